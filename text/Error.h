// The error kind that ends an import run, and the stop request of a run.
#pragma once

#include <exception>
#include <string>
#include <string_view>

// The general error kind: an unexpected failure that carries a message. It ends
// an import run and reaches the operator through the general error display of
// the front end. An error that escapes an import also carries where it happened
// ("While importing <kind> from:\r<source path>"), shown after the message.
class EError : public std::exception
{
public:
    explicit EError(std::u16string message, std::u16string context = {});

    const std::u16string &Message() const noexcept { return FMessage; }
    const std::u16string &Context() const noexcept { return FContext; }
    // The message in UTF-8.
    const char *what() const noexcept override { return FUtf8.c_str(); }

private:
    std::u16string FMessage;
    std::u16string FContext;
    std::string FUtf8;
};

// The error an escaped exception stands for, as the operator is shown it: an
// EError as it is, a lack of memory as "Out of memory.", another standard
// exception by its text, anything else as "Unknown error.". The one place where
// an exception becomes a message and its context.
EError ShownError(std::exception_ptr raised);

// Thrown where a long loop sees that the run was asked to stop (an interrupt of
// the command line). It is not an error: the import that sees it drops what it
// built, and the run ends with the imports that finished before it.
struct TStopRequested
{
};

// Asks the running import to stop at its next row; safe to call from a signal
// handler or another thread.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// Forgets the request, before a new run.
void ClearStopRequest() noexcept;
// Throws TStopRequested when a stop was asked for.
void ThrowIfStopRequested();

#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The general error kind: an unexpected failure that carries a message. It ends
// an import run and reaches the operator through the general error display of
// the front end. An error that escapes an import also carries where it happened
// ("While importing <kind> from:\r<source path>"), shown after the message.
class EError : public std::exception
{
public:
    explicit EError(QString message, QString context = {})
        : FMessage(std::move(message)), FContext(std::move(context)), FUtf8(FMessage.toUtf8())
    {
    }

    const QString &Message() const noexcept { return FMessage; }
    const QString &Context() const noexcept { return FContext; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QString FContext;
    QByteArray FUtf8;
};

// Thrown where a long loop sees that the run was asked to stop (an interrupt of
// the command line). It is not an error: the import that sees it drops what it
// built, and the run ends with the imports that finished before it.
struct TStopRequested
{
};

// Asks the running import to stop at its next row; safe to call from a signal
// handler.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// Forgets the request, before a new run.
void ClearStopRequest() noexcept;
// Throws TStopRequested when a stop was asked for.
void ThrowIfStopRequested();

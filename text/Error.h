#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The general error kind: an unexpected failure that carries only a message.
// It ends an import run and reaches the operator through the general error
// display of the front end.
class EError : public std::exception
{
public:
    explicit EError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

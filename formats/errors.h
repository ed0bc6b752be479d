#pragma once
// The suite's error types. Every failure of a model, a codec or a dialog is a
// TException carrying the text the user is shown; EAbort ends an operation
// silently (the user cancelled) and is never shown.

#include <QString>
#include <exception>
#include <stdexcept>

class TException : public std::runtime_error
{
public:
    explicit TException(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// Cancelling a question or dialog: unwinds the operation, shows nothing.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void RaiseError(const QString& message) { throw TException(message); }
[[noreturn]] inline void Abort() { throw EAbort(); }

// The texts of the platform errors that several models report.
inline const char* const SStreamReadError = "Stream read error";
inline const char* const SStreamWriteError = "Stream write error";
inline const char* const SRangeError = "Range check error";
inline QString ListIndexError(long long index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

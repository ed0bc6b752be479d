#pragma once
// The suite's error types. Every failure of a model, a codec or a dialog is a
// TException carrying the text the user is shown; EAbort ends an operation
// silently (the user cancelled) and is never shown.

#include <QString>
#include <exception>
#include <stdexcept>

#include "formats/language.h"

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

// The suite's own texts that several models and windows report.
inline QString OutOfMemoryText() { return GetLangText(318, QString::fromUtf8("内存不足")); }
inline QString PictureMemoryText(long long width, long long height)
{
    return GetLangText(317, QString::fromUtf8("内存不足,无法建立 %1 x %2 像素的图像")).arg(width).arg(height);
}
// A picture larger than its file format holds.
inline QString PictureTooLargeToSaveText(long long width, long long height)
{
    return GetLangText(319, QString::fromUtf8("位图太大,无法保存: %1 x %2 像素")).arg(width).arg(height);
}
// A program that could not be started or did not finish its work.
inline QString RunFailedText(const QString& program, const QString& reason)
{
    return GetLangText(343, QString::fromUtf8("%1 运行失败: %2")).arg(program, reason);
}
inline QString FolderCreateErrorText(const QString& folder)
{
    return GetLangText(347, QString::fromUtf8("无法建立文件夹 %1")).arg(folder);
}

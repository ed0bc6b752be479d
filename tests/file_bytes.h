#pragma once
// Writing and reading a test's files whole.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// Replaces the file with the bytes; fails the test when it cannot.
inline void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// The file's bytes, or "" when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

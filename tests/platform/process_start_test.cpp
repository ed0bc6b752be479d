/*
 * Runs StartProcess against a real shell, against a program that does not exist, and against a
 * handler that takes its place. The first case has the shell write the folder and arguments it
 * received to a file, which the test reads back. The other two look at the false result and the
 * error text, and the last also at what the handler was given.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/process_start.h"

namespace {

// The program gets its arguments one by one, never through a shell: no
// character in them runs anything.
TEST(ProcessStart, ArgumentsReachTheProgramUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("out");
    // sh takes the word after the -c script as $0, so out names the result file and the four later
    // words become "$@". The empty last one still prints its bar, hence the closing "||".
    const QStringList args = {"-c", "printf '%s|' \"$PWD\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out,
                              "a b", "$(touch pwned)", "; rm -rf ~", ""};
    QString error;
    ASSERT_TRUE(StartProcess("/bin/sh", args, dir.path(), &error)) << error.toStdString();
    QElapsedTimer t;
    t.start();
    // The file gets its final name by mv once it is fully written, so its existence is enough to
    // wait for.
    while (!QFile::exists(out) && t.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), dir.path() + "|a b|$(touch pwned)|; rm -rf ~||");
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(ProcessStart, AProgramThatCannotStartIsReported)
{
    QString error;
    EXPECT_FALSE(StartProcess("/nonexistent/zorvel-pack", {"-app:SlpEditor"}, "/", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProcessStart, TestsCanStandIn)
{
    QStringList seen;
    SetProcessStartHandler([&](const QString& program, const QStringList& arguments, const QString& dir) {
        seen << program << arguments << dir;
        return false;
    });
    QString error;
    EXPECT_FALSE(StartProcess("/x/zp", {"-app:Overview"}, "/x/", &error));
    EXPECT_EQ(seen, (QStringList{"/x/zp", "-app:Overview", "/x/"}));
    EXPECT_FALSE(error.isEmpty());
    // The handler holds a reference to the local seen, so it has to go before the test returns.
    SetProcessStartHandler({});
}

} // namespace

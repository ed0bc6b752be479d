/*
 * Drives the text editor window both as a modal dialog and as a plain object, checking which text
 * comes back to the caller and which bytes reach a file. The modal tests hand WhenModal a handler
 * before they call EditTextModal, because the dialog holds that call until the handler saves,
 * exits or closes it. The file tests put the path for the next file action in TFiles and then run
 * open or save on the form. The last test also replaces the free-memory probe and has to put it
 * back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "drs_editor/text_editor_form.h"
#include "formats/entry_text.h"
#include "platform/memory_status.h"
#include "tests/drs_editor/preview_test_util.h"
#include "tests/file_bytes.h"

namespace {

using namespace preview_test;

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& name, const QByteArray& b) { WriteFileBytes(name, b); }

TEST(TextEditorForm, ReturnWithoutChangesKeepsTheText)
{
    // Between them the cases hold all three kinds of break, empty lines at the end and at the
    // start, and the two bytes D6 D0, which are no valid UTF-8.
    const QByteArray cases[] = {QByteArray("one\rtwo\nthree\r\n\xD6\xD0"), QByteArray("a\r\n\r\n\r\n"),
                                QByteArray("\n\nb")};
    // Lives outside the loop so that Grab runs for the first case only.
    bool grabbed = false;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const TStoredText stored = DecodeStoredText(bytes);
        QString data = stored.Text();
        bool ok = false;
        WhenModal<TTextEditorForm>([&](TTextEditorForm* f) {
            EXPECT_EQ(f->windowTitle(), "Simple Text Editor");
            EXPECT_EQ(f->atSaveAndResult->text(), QString::fromUtf8("返回并保存"));
            if (!grabbed)
                Grab(f, "text-editor");
            grabbed = true;
            f->atSaveAndResult->trigger();
        });
        EditTextModal(data, ok);
        EXPECT_TRUE(ok);
        // The entry's bytes, encoding and breaks come back as they were.
        EXPECT_EQ(EncodeStoredText(stored, data), stored.Bytes);
    }
}

TEST(TextEditorForm, ExitAfterEditingLeavesTheData)
{
    QString data = "abc";
    // Starts as true, so the false expected below can only have been written by the call.
    bool ok = true;
    WhenModal<TTextEditorForm>([](TTextEditorForm* f) {
        f->Memo1->setPlainText("changed");
        f->atExit->trigger();
    });
    EditTextModal(data, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, "abc");
    // The close box cancels too.
    WhenModal<TTextEditorForm>([](TTextEditorForm* f) {
        f->Memo1->setPlainText("changed");
        f->close();
    });
    ok = true;
    EditTextModal(data, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, "abc");
}

TEST(TextEditorForm, AnEditComesBackAsText)
{
    QString data = "a\r\nb";
    bool ok = false;
    WhenModal<TTextEditorForm>([](TTextEditorForm* f) {
        // The box shows CR LF as a plain LF, and an edited text comes back with the LF breaks.
        EXPECT_EQ(f->Text(), "a\nb");
        f->Memo1->appendPlainText(QString::fromUtf8("中"));
        f->atSaveAndResult->trigger();
    });
    EditTextModal(data, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(data, QString::fromUtf8("a\nb\n中"));
}

TEST(TextEditorForm, FilesKeepTheEncodingTheyWereLoadedIn)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.txt"), out = dir.filePath("out.txt");
    // The literal is split after the byte order mark because "\xBF" followed by "caf" would be
    // read as one longer hex escape.
    WriteAll(in, QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\nline\n"));
    TFiles files;
    TTextEditorForm form;
    files.Files = {in};
    form.atOpen->trigger();
    // The file's closing break shows as no extra line; saving writes one again, after "more".
    EXPECT_EQ(form.Text(), QString::fromUtf8("café\nline"));
    form.Memo1->appendPlainText("more");
    files.Files = {out};
    form.atSaveAs->trigger();
    EXPECT_EQ(ReadAll(out), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\nline\nmore\n"));
    EXPECT_EQ(files.Seen.back().DefaultSuffix, "txt");
    // A file that cannot be read changes nothing.
    files.Files = {dir.filePath("missing.txt")};
    // Called directly rather than through the action, so the exception reaches the macro without
    // passing through Qt's signal delivery.
    EXPECT_ANY_THROW(form.atOpenExecute());
    EXPECT_EQ(form.Text(), QString::fromUtf8("café\nline\nmore"));
}

TEST(TextEditorForm, WithoutALoadedFileSavesInTheLegacyCodePage)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    TFiles files;
    files.Files = {out};
    TTextEditorForm form;
    form.LoadFromString(QString::fromUtf8("中\n文"));
    form.atSaveAs->trigger();
    // In GBK 中 is D6 D0 and 文 is CE C4; each line, the last included, ends in CR LF.
    EXPECT_EQ(ReadAll(out), QByteArray("\xD6\xD0\r\n\xCE\xC4\r\n"));
}

} // namespace

TEST(TextEditorForm, OpenKeepsTheTextWithinHalfTheFreeMemory)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("many lines.txt");
    WriteAll(big, QByteArray(20000, '\n'));
    TTextEditorForm form;
    form.LoadFromString("kept");
    TFiles files;
    files.Files = {big};
    // 20,000 lines take some 12 MB in a text box: more than half of 16 MB.
    SetAvailPhysMemOverride([] { return uint64_t(16) << 20; });
    // Only the start of the message is compared: rfind with position 0 gives 0 exactly when the
    // text begins with the prefix.
    const std::string refused = drs_test::MessageOf([&] { form.atOpenExecute(); });
    EXPECT_EQ(refused.rfind(
                  ("文本太大, 编辑它需要的内存超过了可用内存的一半. (" + QDir::toNativeSeparators(big) + ": ")
                      .toStdString(),
                  0),
              0u)
        << refused;
    EXPECT_EQ(form.Text(), "kept");
    // With enough memory the same file loads.
    SetAvailPhysMemOverride([] { return uint64_t(64) << 20; });
    form.atOpenExecute();
    // The override outlives the form and the test, so it is cleared here for the tests that
    // follow.
    SetAvailPhysMemOverride({});
    EXPECT_EQ(form.Text(), QString(20000, '\n'));
}

// The DRS Editor's own file readers, the palette editor and the text
// editor, against the hostile inputs (tests/hostile_inputs.h). The window
// is made beforehand; the child process only reads.
#include "tests/hostile_table.h"

#include <QAction>

#include "drs_editor/palette_editor_form.h"
#include "drs_editor/text_editor_form.h"
#include "tests/dialog_answers.h"

namespace {

using namespace hostile;

TEST(HostileInputs, PaletteEditor)
{
    TPaletteEditorForm form;
    RunTable("palette editor", CommonRows(TOutcome::Refused, "作为文本文件太大", TOutcome::Refused, kTooManyLines),
             [&](const QString& f) { form.LoadFromFile(f); });
}

TEST(HostileInputs, TextEditor)
{
    TTextEditorForm form;
    TFileAnswer files;
    RunTable("text editor", CommonRows(TOutcome::Refused, "作为文本文件太大", TOutcome::Refused, kTooManyLines),
             [&](const QString& f) {
                 files.Files = {f};
                 form.atOpenExecute();
             });
}

} // namespace

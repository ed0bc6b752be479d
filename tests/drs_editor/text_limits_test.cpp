// How much of a text the DRS Editor's text boxes are given.
#include <gtest/gtest.h>

#include "drs_editor/text_limits.h"
#include "formats/errors.h"
#include "platform/memory_status.h"
#include "tests/formats/drs_test_util.h"

namespace {

TEST(TextLimits, ShapeIsTheSameInPiecesAsWhole)
{
    // The expected longest line leaves out its break: "ab", "cde" and "f" give 3.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        uint64_t lines, longest;
        bool zero;
    };
    // A CR LF pair counts as one break, so LF, LF, CR, CR LF make 4 lines, and a break at the very
    // end opens no further line. The zero byte case passes its length because a plain literal
    // would end at the zero.
    const Case cases[] = {
        {"empty", "", 0, 0, false},
        {"one line", "abc", 1, 3, false},
        {"CR LF, CR, LF", "ab\r\ncde\rf\n", 3, 3, false},
        {"last line without a break", "a\nbcdef", 2, 5, false},
        {"breaks only", "\n\n\r\r\n", 4, 0, false},
        {"zero byte", QByteArray("a\0b", 3), 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextShape whole = TextShapeOf(c.bytes);
        EXPECT_EQ(whole.Bytes, uint64_t(c.bytes.size()));
        EXPECT_EQ(whole.Lines, c.lines);
        EXPECT_EQ(whole.LongestLine, c.longest);
        EXPECT_EQ(whole.HasZero, c.zero);
        // Any split, a CR LF pair cut in two included, gives the same.
        for (qsizetype at = 0; at <= c.bytes.size(); ++at) {
            // Each split needs a fresh scan, as the scan carries its state from one Add to the
            // next. The first and last splits also pass an empty piece.
            TTextShapeScan scan;
            scan.Add(c.bytes.constData(), at);
            scan.Add(c.bytes.constData() + at, c.bytes.size() - at);
            const TTextShape s = scan.Shape();
            EXPECT_EQ(s.Lines, whole.Lines) << at;
            EXPECT_EQ(s.LongestLine, whole.LongestLine) << at;
            EXPECT_EQ(s.HasZero, whole.HasZero) << at;
        }
    }
}

TEST(TextLimits, PreviewCutEndsAfterALineBreakOrOnACharacter)
{
    // One row is 80 bytes with its break, so two rows end at 160 and the unfinished "par" is left
    // out.
    const QByteArray lines = QByteArray(79, 'x') + '\n';
    struct Case
    {
        const char* name;
        QByteArray head;
        qsizetype cut;
    };
    // A break wins over a later character: "ab\r\ncd" is cut at 4, not 6. Without a break the cut
    // only drops an unfinished character, so ab, E4 B8 AD, E4 B8 is cut from 7 to 5.
    const Case cases[] = {
        {"after the last break", lines + lines + "par", 160},
        {"CR LF kept whole", "ab\r\ncd", 4},
        {"after the most lines shown", QByteArray(kPreviewMaxLines + 50, '\n'), kPreviewMaxLines},
        {"one line of ASCII", QByteArray(1000, 'a'), 1000},
        // "中" is E4 B8 AD in UTF-8: a cut inside it moves before it.
        {"inside a UTF-8 character", QByteArray("ab\xE4\xB8\xAD\xE4\xB8", 7), 5},
        {"after a UTF-8 lead byte", QByteArray("ab\xE4", 3), 2},
        {"UTF-16 on whole code units", QByteArray("\xFF\xFE" "a\0\n\0b", 7), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreviewCut(c.head), c.cut);
    }
}

TEST(TextLimits, EditingIsRefusedPastHalfTheFreeMemory)
{
    const QByteArray text = QByteArray(1000, '\n');
    // The limits below are built from the estimate itself, so they stay exact if the cost per line
    // changes.
    const uint64_t need = TextEditMemory(TextShapeOf(text));
    EXPECT_GE(need, 1000u * 460u) << "a line of the text box costs hundreds of bytes";
    // Exactly half is still allowed: with need * 2 free, the half equals need.
    SetAvailPhysMemOverride([need] { return need * 2; });
    EXPECT_NO_THROW(CheckTextEditable(TextShapeOf(text), "a.txt"));
    // Two bytes less make the half need - 1, one byte too few.
    SetAvailPhysMemOverride([need] { return need * 2 - 2; });
    const std::string message = drs_test::MessageOf([&] { CheckTextEditable(TextShapeOf(text), "a.txt"); });
    EXPECT_EQ(message.rfind("文本太大, 编辑它需要的内存超过了可用内存的一半. (a.txt: ", 0), 0u) << message;
    // An unreadable probe refuses nothing.
    SetAvailPhysMemOverride([] { return uint64_t(0); });
    EXPECT_NO_THROW(CheckTextEditable(TextShapeOf(text), "a.txt"));
    // Clears the override, which would otherwise reach later tests.
    SetAvailPhysMemOverride({});
}

} // namespace

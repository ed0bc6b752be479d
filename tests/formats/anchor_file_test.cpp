/*
 * Checks how lines of text become points, and that the error message quotes the line that is none.
 */
#include <gtest/gtest.h>

#include "formats/anchor_file.h"
#include "formats/errors.h"

namespace {

TEST(AnchorFile, ReadsEveryLineAsAPoint)
{
    // Both "$10" and "0x10" are hexadecimal for 16, and the two blank lines at the end add no
    // point.
    const auto points = ParseAnchorLines({"3, -7", "  10,20  ", "$10, 0x10", "", "  "});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPoint(3, -7));
    EXPECT_EQ(points[1], QPoint(10, 20));
    EXPECT_EQ(points[2], QPoint(16, 16));
    EXPECT_TRUE(ParseAnchorLines({}).empty());
}

TEST(AnchorFile, RefusesALineThatIsNoPointAndNamesIt)
{
    // The second line is the bad one each time; a blank line counts as bad when a point follows
    // it.
    for (const QStringList& lines : {QStringList{"1, 2", "3,abc", "5, 6"}, QStringList{"1, 2", "", "5, 6"},
                                      QStringList{"1, 2", "3, 1.5"}}) {
        try {
            ParseAnchorLines(lines);
            ADD_FAILURE() << lines.join('|').toStdString();
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("描点文件的第 2 行不是一个坐标: \"%1\"").arg(lines[1].trimmed()));
        }
    }
}

} // namespace

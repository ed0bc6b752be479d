#include <gtest/gtest.h>

#include <limits>

#include "formats/errors.h"
#include "slp_editor/anchor_points.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(AnchorPoints, SumsStayInTheThirtyTwoBitRange)
{
    EXPECT_EQ(AnchorPlus(QPoint(kMax, kMin), 1, -1), QPoint(kMax, kMin));
    EXPECT_EQ(AnchorPlus(QPoint(kMax, kMin), -1, 1), QPoint(kMax - 1, kMin + 1));
    EXPECT_EQ(AnchorPlus(QPoint(10, 20), -int64_t(kMax) * 6, int64_t(kMax) * 6), QPoint(kMin, kMax));
    EXPECT_EQ(SaturateToInt(int64_t(kMin) - 5), kMin);
}

TEST(AnchorPoints, ReadsEveryLineAsAPoint)
{
    const auto points = ParseAnchorLines({"3, -7", "  10,20  ", "$10, 0x10", "", "  "});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPoint(3, -7));
    EXPECT_EQ(points[1], QPoint(10, 20));
    EXPECT_EQ(points[2], QPoint(16, 16));
    EXPECT_TRUE(ParseAnchorLines({}).empty());
}

TEST(AnchorPoints, RefusesALineThatIsNoPointAndNamesIt)
{
    for (const QStringList& lines : {QStringList{"1, 2", "3,abc", "5, 6"}, QStringList{"1, 2", "", "5, 6"},
                                      QStringList{"1, 2", "3, 1.5"}}) {
        try {
            ParseAnchorLines(lines);
            ADD_FAILURE() << lines.join('|').toStdString();
        } catch (const TException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("第 2 行"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Line 2 "))) << e.Message().toStdString();
        }
    }
}

} // namespace

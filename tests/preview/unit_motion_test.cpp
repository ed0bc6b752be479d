/*
 * Checks the two geometry helpers behind turning and moving a unit: GetTrend picks one of eight
 * facings from two points, and LinePoints lists the pixels of the path between them. Both work in
 * screen coordinates, where y grows downward, so a smaller y is up.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "preview/unit_motion.h"

namespace {

// A diagonal begins where the shorter distance is half the longer one: 100 across and 50 up is
// teTopRight, 100 across and 49 up is teRight. A click on the unit itself gives teBottom.
TEST(GetTrend, FacesTheClickedPointFromTheUnit)
{
    const QPoint from(200, 200);
    const struct
    {
        QPoint To;
        TTrend Want;
    } cases[] = {
        {{300, 200}, teRight},      {{200, 100}, teTop},         {{300, 150}, teTopRight},
        {{300, 151}, teRight},      {{100, 300}, teLeftBottom},  {{200, 200}, teBottom},
        {{100, 200}, teLeft},       {{200, 300}, teBottom},      {{100, 100}, teLeftTop},
        {{300, 300}, teRightBottom}, {{250, 100}, teTopRight},   {{249, 100}, teTop},
        {{200, 199}, teTop},        {{201, 200}, teRight},       {{199, 200}, teLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTrend(from, c.To), c.Want) << c.To.x() << "," << c.To.y();
}

TEST(GetTrend, FarPointsDoNotOverflow)
{
    // The x distance is 4000000000, beyond the 32-bit int range.
    EXPECT_EQ(GetTrend(QPoint(-2000000000, 0), QPoint(2000000000, 1)), teRight);
    EXPECT_EQ(GetTrend(QPoint(0, 2000000000), QPoint(0, -2000000000)), teTop);
}

TEST(LinePoints, RunsFromTheUnitToTheReleasePoint)
{
    const QPoint from(200, 200);
    // Both ends count, so 200 pixels along the longer axis give 201 points. At {300, 300} every
    // step moves on both axes, and AlongX could be either value.
    const struct
    {
        QPoint To;
        size_t Length;
        bool AlongX;
    } cases[] = {
        {{400, 300}, 201, true}, {{300, 300}, 101, false}, {{200, 150}, 51, false},
        {{0, 210}, 201, true},   {{190, 0}, 201, false},   {{200, 200}, 1, false},
    };
    for (const auto& c : cases) {
        const TPointArray p = LinePoints(from, c.To);
        ASSERT_EQ(p.size(), c.Length) << c.To.x() << "," << c.To.y();
        EXPECT_EQ(p.front(), from);
        EXPECT_EQ(p.back(), c.To);
        for (size_t i = 1; i < p.size(); ++i) {
            const QPoint d = p[i] - p[i - 1];
            // One pixel along the major axis every point, at most one on
            // the other, always toward the end.
            const int major = c.AlongX ? d.x() : d.y();
            const int minor = c.AlongX ? d.y() : d.x();
            EXPECT_EQ(std::abs(major), 1) << i;
            EXPECT_LE(std::abs(minor), 1) << i;
            const int toward = c.AlongX ? c.To.y() - from.y() : c.To.x() - from.x();
            EXPECT_GE(minor * (toward < 0 ? -1 : 1), 0) << i;
        }
    }
}

TEST(LinePoints, StraightUpKeepsX)
{
    const TPointArray p = LinePoints(QPoint(200, 200), QPoint(200, 150));
    for (const QPoint& q : p)
        EXPECT_EQ(q.x(), 200);
    EXPECT_EQ(p[1], QPoint(200, 199));
}

} // namespace

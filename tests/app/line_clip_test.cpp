/*
 * Runs clip_line over a table of segments against a window from 0,0 to 100,100 and checks whether
 * a piece remains and where its ends lie.
 */
#include <gtest/gtest.h>

#include "app/line_clip.h"

namespace kurvo {
namespace {

TEST(LineClip, KeepsCutsOrDropsSegments)
{
    struct Case {
        LineSegment in;
        bool visible;
        LineSegment out;
    } cases[] = {
        {{10, 10, 90, 90}, true, {10, 10, 90, 90}},         // inside
        {{-100, 50, 200, 50}, true, {0, 50, 100, 50}},       // across both sides
        {{-1e12, -1e12, 1e12, 1e12}, true, {0, 0, 100, 100}},  // far outside, through
        {{150, 0, 150, 100}, false, {}},                     // right of the window
        {{-10, -10, -5, 200}, false, {}},
        {{50, 50, 50, 50}, true, {50, 50, 50, 50}},          // a point inside
        {{0, 0, 1e300 * 1e300, 0}, false, {}},               // infinite end
    };
    for (const Case& c : cases) {
        const auto r = clip_line(c.in, 0, 0, 100, 100);
        ASSERT_EQ(r.has_value(), c.visible) << c.in.x1 << "," << c.in.y1;
        // A dropped segment has no ends to compare, so its empty out in the table is not read.
        if (!r) continue;
        // The tolerance leaves room for rounding when ends as far out as 1e12 are cut back.
        EXPECT_NEAR(r->x1, c.out.x1, 1e-6);
        EXPECT_NEAR(r->y1, c.out.y1, 1e-6);
        EXPECT_NEAR(r->x2, c.out.x2, 1e-6);
        EXPECT_NEAR(r->y2, c.out.y2, 1e-6);
    }
}

}  // namespace
}  // namespace kurvo

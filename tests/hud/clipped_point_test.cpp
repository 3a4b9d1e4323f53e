// The tactical screen's clipped point: drawn on the clip window's border, never a pixel beyond it.
#include "hud_fixture.h"

#include "flight/player_control.h"

namespace {

class ClippedPoint : public HudTest {};

TEST_F(ClippedPoint, DrawsOnTheBorderAndNothingOutside)
{
    set_clip_window(10, 20, 100, 200);
    struct Case {
        int x, y;
        bool drawn;
    } const cases[] = {
        {10, 20, true}, {100, 200, true}, {50, 100, true}, {9, 100, false},
        {101, 100, false}, {50, 19, false}, {50, 201, false},
    };
    for (const Case& c : cases) {
        rec().ClearLog();
        plot_clipped_point(c.x, c.y, 0x10F); // the colour's low byte is the palette entry
        EXPECT_EQ(!lines("DrawPrimitive(1").empty(), c.drawn) << c.x << "," << c.y;
    }
}

} // namespace

// The pitch ladder's labels: turned about the ladder's centre, left out beyond the clip window.
#include "hud_fixture.h"

#include "core/integer_math.h"
#include "crew/object_info.h"
#include "gfx/bitmap_font.h"
#include "hud/screen_batchers.h"
#include "hud/flight_instruments.h"

#include <algorithm>
#include <vector>

namespace {

class MapBlip : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        ladder_centre_x = ladder_centre_y = 100;
        set_clip_window(0, 0, 200, 200);
        device->BeginScene();
    }
    void TearDown() override
    {
        device->EndScene();
        ladder_centre_x = ladder_centre_y = 0;
        HudTest::TearDown();
    }
    // The glyph vertices queued by one label (the font is made by the first one drawn).
    std::vector<FontVertex> label(int x, int y, int cosine, int sine)
    {
        draw_map_blip(x, y, cosine, sine, "10");
        BitmapFont* f = device->current_font;
        std::vector<FontVertex> v;
        if (f) v.assign(f->write - f->vertices, f->write);
        device->FlushText();
        return v;
    }
};

} // namespace

TEST_F(MapBlip, LabelsTurnAboutTheCentreAndStayInsideTheClipWindow)
{
    // Within 10 pixels beyond the left and right edges a label is drawn; above or below it is not.
    EXPECT_FALSE(label(105, 0, FIXED_ONE, 0).empty());
    EXPECT_TRUE(label(111, 0, FIXED_ONE, 0).empty());
    EXPECT_FALSE(label(-110, 0, FIXED_ONE, 0).empty());
    EXPECT_TRUE(label(-111, 0, FIXED_ONE, 0).empty());
    EXPECT_TRUE(label(0, 101, FIXED_ONE, 0).empty());
    EXPECT_TRUE(label(0, -101, FIXED_ONE, 0).empty());

    // Turned a quarter: (90, 0) lands at (100, 190), the text centred on it.
    const std::vector<FontVertex> v = label(90, 0, 0, FIXED_ONE);
    ASSERT_FALSE(v.empty());
    const auto [left, right] = std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.x < b.x; });
    const auto [top, bottom] = std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.y < b.y; });
    EXPECT_LT(left->x, 100.0f);
    EXPECT_GT(right->x, 100.0f);
    EXPECT_LT(top->y, 190.0f);
    EXPECT_GT(bottom->y, 190.0f);
    EXPECT_TRUE(label(111, 0, 0, FIXED_ONE).empty()); // (100, 211): below the window
}

// The heading tape and compass: the heading in degrees, the tape's labels and ticks, the bearing marks
// held at the tape's edge, the waypoint lines, the on-foot legends and the compass texts, and the alpha
// mask of the map textures.
#include "hud/heading_instruments.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "gfx/bitmaps.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SeenText {
    std::string text;
    int x, y, flags;
};
std::vector<SeenText> texts;

class HeadingInstruments : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fill_sine_table();
        texts.clear();
        text_observer = [](const char* text, int x, int y, int flags, int, std::uint32_t, int) {
            texts.push_back({text, x, y, flags});
        };
        region.name = "Home";
        player = std::make_unique<ShipRecord>();
        player->region = &region;
        player->fleet_slot = 1;
        player->radius = 0.0f;
        player_object = player.get();
        blink = blink_fast = 0;
        device->BeginScene();
    }
    void TearDown() override
    {
        device->EndScene();
        text_observer = nullptr;
        player_object = nullptr;
        waypoint_list_reset(1);
        object_definitions.djp_definition = saved_djp;
        object_definitions.supply_platform_definition = saved_supply;
        blink = blink_fast = 0;
        HudTest::TearDown();
    }
    const SeenText* Text(const std::string& t)
    {
        for (const SeenText& s : texts)
            if (s.text == t) return &s;
        return nullptr;
    }
    bool HasLine(int x0, int y0, int x1, int y1)
    {
        for (const FlatPrimitive& p : flat_primitives(rec()))
            if (p.type == 2 && std::lround(p.v[0].x + 0.5f) == x0 && std::lround(p.v[0].y + 0.5f) == y0 &&
                std::lround(p.v[1].x + 0.5f) == x1 && std::lround(p.v[1].y + 0.5f) == y1)
                return true;
        return false;
    }

    Region region;
    std::unique_ptr<ShipRecord> player;
    int saved_djp = object_definitions.djp_definition;
    int saved_supply = object_definitions.supply_platform_definition;
};

TEST_F(HeadingInstruments, HeadingsRoundToTheNearestDegree)
{
    const struct {
        int angle, degrees;
    } cases[] = {{-92, 359}, {-46, 0}, {91, 0}, {92, 1}, {16384, 90}, {-16384, 270}, {0, 0}, {32767, 180}};
    for (const auto& c : cases) EXPECT_EQ(heading_degrees(c.angle), c.degrees) << c.angle;
}

TEST_F(HeadingInstruments, TheTapeLabelsEveryTenDegreesOutsideTheBox)
{
    // 5 degrees: the first label to the right, "10", would stand 16 pixels right of x, inside the box
    // (x +- 17); the labels are 32 pixels apart.
    draw_waypoint_markers(320, 123, 100, 910, 0);
    ASSERT_NE(Text("5"), nullptr);
    EXPECT_EQ(Text("5")->x, 320);
    EXPECT_EQ(Text("10"), nullptr);
    EXPECT_EQ(Text("0"), nullptr);
    ASSERT_NE(Text("20"), nullptr);
    EXPECT_EQ(Text("20")->x, 320 + 16 + 32);
    ASSERT_NE(Text("350"), nullptr);
    EXPECT_EQ(Text("350")->x, 320 + 16 - 64);
    // Eight label places each side (100 / 12): 80 the last on the right, 290 on the left.
    EXPECT_NE(Text("80"), nullptr);
    EXPECT_EQ(Text("90"), nullptr);
    EXPECT_NE(Text("290"), nullptr);
    EXPECT_EQ(Text("280"), nullptr);
    // 17 ticks from the leftmost label place on: 336 - 8 x 32 = 80, to 592.
    EXPECT_TRUE(HasLine(80, 123 + 9 + 2, 80, 123 + 9 + 4));
    EXPECT_TRUE(HasLine(592, 123 + 9 + 2, 592, 123 + 9 + 4));
}

TEST_F(HeadingInstruments, ATargetBehindIsHeldAtTheEdgeAndBlinks)
{
    DynamicObject target;
    target.position = Vector3d(-500.0, 0.0, 0.0);
    player->hud_target = &target;
    for (int pulse : {0, 1}) {
        rec().ClearLog();
        screen_batches_reset();
        blink = pulse;
        draw_waypoint_markers(320, 123, 100, 0, 1);
        // An inverted V hanging from (420, 123 + 9 + 5).
        EXPECT_EQ(HasLine(420, 137, 416, 141), pulse == 0) << pulse;
    }
    // Ahead and a little to the side: on the tape, bearing x 32 / 1820 pixels from x.
    rec().ClearLog();
    screen_batches_reset();
    blink = 1;
    target.position = Vector3d(1000.0, 500.0, 0.0);
    draw_waypoint_markers(320, 123, 100, 0, 1);
    const int offset = bearing_angle(target.position) * 32 / 1820;
    EXPECT_GT(offset, 50);
    EXPECT_LT(offset, 100);
    EXPECT_TRUE(HasLine(320 + offset, 137, 320 + offset - 4, 141));
    player->hud_target = nullptr;
}

TEST_F(HeadingInstruments, AWaypointElsewhereShowsItsRegionName)
{
    // The order list belongs to a fleet craft.
    ShipRecord& craft = fleet_records[1];
    const std::int16_t saved_slot = craft.fleet_slot;
    craft.fleet_slot = 1;
    craft.region = &region;
    player_object = &craft;
    Region away;
    away.name = "Kestrelz";
    WaypointList* list = waypoint_list(1);
    list->kinds[0] = 1;
    list->actions[0] = 1;
    list->regions[0] = &away;
    waypoint_set_current(1, 0);
    draw_waypoint_markers(320, 123, 100, 0, 1);
    ASSERT_NE(Text(" (Kestrel) "), nullptr);
    EXPECT_EQ(Text(" (Kestrel) ")->x, 420);
    EXPECT_EQ(Text(" (Kestrel) ")->y, 123 + 34);
    ASSERT_NE(Text("WP 2"), nullptr);
    EXPECT_EQ(Text("WP 2")->y, 123 + 21);
    // A planet surface keeps its whole name.
    texts.clear();
    away.planet_surface = 1;
    draw_waypoint_markers(320, 123, 100, 0, 1);
    EXPECT_NE(Text("Kestrelz"), nullptr);
    craft.region = nullptr;
    craft.fleet_slot = saved_slot;
}

TEST_F(HeadingInstruments, OnFootTheTapeAndCompassShowJumpPointAndSupplyRanges)
{
    object_definitions.djp_definition = 7;
    object_definitions.supply_platform_definition = 8;
    DynamicObject jump, supply;
    jump.definition_index = 7;
    jump.position = Vector3d(0.0, 3000.0, 0.0);
    supply.definition_index = 8;
    supply.position = Vector3d(12000.0, 0.0, 0.0);
    jump.next = &supply;
    region.objects = &jump;
    const auto starts = [](const char* prefix) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const SeenText& t) { return t.text.rfind(prefix, 0) == 0; });
    };
    // In a craft: no legends.
    draw_waypoint_markers(320, 123, 100, 0, 1);
    EXPECT_FALSE(starts("D:"));
    EXPECT_FALSE(starts("S:"));
    // On foot: both, with their ranges.
    player->fleet_slot = 66;
    texts.clear();
    draw_waypoint_markers(320, 123, 100, 0, 1);
    EXPECT_NE(Text("D:3.00"), nullptr);
    EXPECT_NE(Text("S:12.0"), nullptr);
    // The compass: the supply platform straight ahead has its text 1.2 ring radii above the centre.
    texts.clear();
    draw_compass_rose(560, 90, 50, 50, 0, 0x80FFC000u);
    const SeenText* s = Text("S:12.0");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, 560);
    EXPECT_EQ(s->y, 90 - 60);
    const SeenText* d = Text("D:3.00");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::abs(d->x - 560), 60);
    EXPECT_EQ(d->y, 90);
    region.objects = nullptr;
}

TEST_F(HeadingInstruments, TheAlphaMaskOnlyTouchesOpaqueTextures)
{
    Bitmap* texture = bitmap_alloc(4, 2, "map", kBitmap8888, false);
    const auto alpha = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, texture->rows[std::size_t(y)] + std::size_t(x) * 4, 4);
        return v >> 24;
    };
    const auto set = [&](int x, int y, std::uint32_t v) {
        std::memcpy(texture->rows[std::size_t(y)] + std::size_t(x) * 4, &v, 4);
    };
    // A first pixel that is not opaque: left alone.
    set(0, 0, 0x80112233u);
    apply_alpha_mask(texture, nullptr);
    EXPECT_EQ(alpha(0, 0), 0x80u);
    EXPECT_EQ(alpha(3, 1), 0u);
    // No mask: every alpha 255.
    set(0, 0, 0xff112233u);
    apply_alpha_mask(texture, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(alpha(x, y), 0xffu) << x << "," << y;
    // A 2 x 1 mask, opaque on the left: sampled at the scaled coordinates.
    Bitmap* mask = bitmap_alloc(2, 1, "halfmask.bmp", kBitmap1555, false);
    const std::uint16_t texels[2] = {0x8000, 0x7fff};
    std::memcpy(mask->rows[0], texels, sizeof texels);
    mask->next = bitmap_list;
    bitmap_list = mask;
    apply_alpha_mask(texture, "halfmask.bmp");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(alpha(x, y), x < 2 ? 0xffu : 0u) << x << "," << y;
    // A mask that cannot be found leaves the texture as it is.
    apply_alpha_mask(texture, "nomask.bmp");
    EXPECT_EQ(alpha(0, 0), 0xffu);
    bitmap_free(mask);
    bitmap_free(texture);
}

} // namespace

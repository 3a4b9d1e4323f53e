// The map page: map_project and palette_tint, the space map with its alignment grid, dots, tails and
// target lines, and the planet map with its zoom limit, scanner sweeps and sector grid.
#include "hud/map_page.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "effects/palette.h"
#include "hud/contact_list.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Text {
    std::string text;
    int x, y, flags, palette;
};
struct Fill {
    int x0, y0, x1, y1;
    std::uint32_t colour;
};
std::vector<Text> texts;
std::vector<Fill> fills;

constexpr int kFeature = 1; // a definition whose category word has bit 0x2

// The player's capital ship at the origin with the identity orientation, a 200 x 130 panel at the top
// left (centre 100, 65), map step 10 (1024 units a pixel), and contacts put straight into the list.
class MapPage : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        texts.clear();
        fills.clear();
        text_observer = [](const char* text, int x, int y, int flags, int, std::uint32_t, int palette) {
            texts.push_back({text, x, y, flags, palette});
        };
        fill_observer = [](int x0, int y0, int x1, int y1, std::uint32_t colour) {
            fills.push_back({x0, y0, x1, y1, colour});
        };
        saved_definitions = object_definitions;
        object_definitions.table.assign(2, ObjectDefinition());
        object_definitions.names.assign(2, ObjectDefinitionName());
        object_definitions.count = 2;
        object_definitions.names[kFeature].name_flags = 0x1002;
        surface.planet_surface = 1;
        player = &fleet_records[FLEET_CAPITAL_SHIP];
        player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player->is_capital_ship = 1;
        player->region = &space;
        player->radar_range_step = 10;
        player_object = player;
        contact_list_init();
    }
    void TearDown() override
    {
        text_observer = nullptr;
        fill_observer = nullptr;
        contact_list_free();
        contact_list_region = nullptr;
        contact_count = -1;
        fleet_records[FLEET_CAPITAL_SHIP] = ShipRecord();
        player_object = nullptr;
        object_definitions = saved_definitions;
        if (terrain_engine) {
            terrain_engine->current_planet = nullptr;
            terrain_engine->planet_size = 0;
            terrain_engine = nullptr;
        }
        hud_blink = hud_pulse = 0;
        radar_sweep_timer = 0;
        HudTest::TearDown();
    }
    // The objects become the contact list of the player's region, each in the colour given.
    void Contacts(std::vector<DynamicObject*> objects, int colour)
    {
        contact_count = 0;
        for (DynamicObject* o : objects) {
            o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
            o->definition_index = kFeature;
            o->region = player->region;
            contact_list[contact_count++] = {o, static_cast<std::uint16_t>(colour), o->position, 0, 0};
        }
        contact_list_region = player->region;
    }
    void Clear()
    {
        texts.clear();
        fills.clear();
        rec().ClearLog();
    }
    static const Text* Find(const std::string& text)
    {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    // The line primitives drawn in a colour, as (x0, y0, x1, y1) pixel ends.
    std::vector<std::vector<int>> Lines(std::uint32_t colour)
    {
        std::vector<std::vector<int>> out;
        for (const FlatPrimitive& p : flat_primitives(rec()))
            if (p.type == 2 && p.v[0].colour == colour)
                out.push_back({static_cast<int>(std::lround(p.v[0].x + 0.5f)), static_cast<int>(std::lround(p.v[0].y + 0.5f)),
                               static_cast<int>(std::lround(p.v[1].x + 0.5f)), static_cast<int>(std::lround(p.v[1].y + 0.5f))});
        return out;
    }
    void Draw() { draw_map_page(0, 200, 0, 130, Transform()); }
    static std::uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | r << 16 | g << 8 | b; }

    ShipRecord* player = nullptr;
    ObjectDefinitions saved_definitions;
    Region space, surface;
};

TEST_F(MapPage, MapProjectTruncatesAndShades)
{
    player->position = Vector3d(100.0, 0.0, 0.0);
    struct Case {
        Vector3d at;
        int x, y, shade;
    } cases[] = {
        {{100.0 + 2048.0, 0.0, -3072.0}, 2, -3, 40}, {{100.0 + 1023.0, 0.0, 0.0}, 0, 0, 40},
        {{100.0 - 1500.0, 0.0, 0.0}, -1, 0, 40},     {{100.0, 1000.0, 0.0}, 0, 0, 8},
        {{100.0, -1000.0, 0.0}, 0, 0, 63},           {{100.0, 0.0, 0.0}, 0, 0, 40}, // the player's own point
        {{100.0 + 1e30, 0.0, 0.0}, 2147483647, 0, 40},
    };
    for (const Case& c : cases) {
        Vector3d d;
        int x = 7, y = 7, shade = 7;
        map_project(&d, x, y, &shade, c.at, Transform());
        EXPECT_EQ(x, c.x) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_EQ(y, c.y) << c.at.x;
        EXPECT_EQ(shade, c.shade) << c.at.y;
        EXPECT_EQ(d.z, c.at.z);
    }
    // The camera's rotation turns the offset: a quarter turn about z swaps x and y.
    fill_sine_table();
    Transform turned;
    turned.RotateZ(0x40000000u);
    int x = 0, y = 0;
    map_project(nullptr, x, y, nullptr, Vector3d(100.0, 4096.0, 0.0), turned);
    EXPECT_EQ(std::abs(x), 4);
}

TEST_F(MapPage, PaletteTintWashesLowLevelsTowardWhite)
{
    const PaletteEntry saved = current_palette[200];
    current_palette[200] = {10, 20, 63};
    struct Case {
        int level, r, g, b;
    } cases[] = {
        {255, 40, 80, 252}, {300, 40, 80, 252}, {223, 40, 80, 252}, // level + 32 reaches full: the colour
        {-32, 255, 255, 255}, {-100, 255, 255, 255},                   // nothing left: white
        {96, 147, 167, 253},
    };
    for (const Case& c : cases) {
        int r = 0, g = 0, b = 0, a = 0;
        palette_tint(r, g, b, a, 200, c.level);
        EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{c.r, c.g, c.b, 255})) << c.level;
    }
    current_palette[200] = saved;
}

TEST_F(MapPage, SpaceMapDotsTailsAndTargetLines)
{
    DynamicObject feature, edge;
    feature.position = Vector3d(10240.0, 0.0, 5120.0); // 10, 5 pixels: (110, 60)
    edge.position = Vector3d(102400.0, 0.0, 0.0);      // on the right edge: not drawn
    Contacts({&feature, &edge}, 9);
    Clear();
    Draw();
    const PaletteEntry& e = current_palette[135]; // colour 9 is shown as 135
    const std::uint32_t dot = Rgb(std::min(e.r * 4 + 40, 255), std::min(e.g * 4 + 40, 255), std::min(e.b * 4 + 40, 255));
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ((std::vector<int>{fills[0].x0, fills[0].y0, fills[0].x1, fills[0].y1}), (std::vector<int>{109, 59, 111, 61}));
    EXPECT_EQ(fills[0].colour, dot);
    // The tail: 10 units along the offset's direction (0.894, 0.447).
    EXPECT_EQ(Lines(dot), (std::vector<std::vector<int>>{{110, 60, 118, 56}}));
    EXPECT_NE(Find("R 0"), nullptr);
    EXPECT_NE(Find("C 0"), nullptr);
    EXPECT_NE(Find("x65536"), nullptr);

    // The target: its range in 79 below 1000000, the player's speed in 79 while moving away from it.
    player->hud_target = &feature;
    for (double vx : {-3.0, 3.0}) {
        player->velocity = Vector3d(vx, 0.0, 0.0);
        Clear();
        Draw();
        const Text* range = Find("R 11.4");
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->palette, 79);
        const Text* speed = Find("C 3");
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->palette, vx < 0.0 ? 79 : 95) << vx;
        EXPECT_EQ(Find("R 0"), nullptr);
        EXPECT_TRUE(fills.empty()); // the target's dot is the blink step's
    }
    hud_blink = 1;
    Clear();
    Draw();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, dot);
    feature.position = Vector3d(2000000.0, 0.0, 0.0);
    Clear();
    Draw();
    ASSERT_NE(Find("R 2000.0"), nullptr);
    EXPECT_EQ(Find("R 2000.0")->palette, 95);

    // The zoom factor doubles with each step down.
    for (auto [step, text] : {std::pair{11, "x32768"}, {10, "x65536"}, {25, "x2"}, {26, "x1"}}) {
        player->radar_range_step = step;
        Clear();
        Draw();
        EXPECT_NE(Find(text), nullptr) << step;
    }
}

TEST_F(MapPage, AlignmentGridOnlyTowardATargetInSpace)
{
    DynamicObject target;
    target.position = Vector3d(0.0, 5000.0, 1000.0);
    const std::uint32_t grid = Colour::FromPalette(106);
    struct Case {
        bool target, on_surface;
        std::size_t lines;
    } cases[] = {{true, false, 34}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        player->hud_target = c.target ? &target : nullptr;
        player->region = c.on_surface ? &surface : &space;
        Clear();
        draw_alignment_grid(220, 420, 140, 340, 106);
        EXPECT_EQ(Lines(grid).size(), c.lines) << c.target << c.on_surface;
    }
}

struct Sprite {
    const Bitmap* bitmap;
    int y0, y1, x0, x1, ty0, ty1, tx0, tx1;
    std::uint32_t colour;
};
std::vector<Sprite> sprites;

// The planet map is the terrain's map texture, cut to at most 255 pixels round the panel's centre and
// given the mask's alpha again each time the terrain has written it opaque.
TEST_F(MapPage, PlanetMapWindowDrawsTheMaskedMapTexture)
{
    sprites.clear();
    sprite_observer = [](const Bitmap* b, int y0, int y1, int x0, int x1, int ty0, int ty1, int tx0, int tx1,
                         std::uint32_t colour) { sprites.push_back({b, y0, y1, x0, x1, ty0, ty1, tx0, tx1, colour}); };
    // Without a loaded map nothing is drawn.
    draw_planet_map_window(0, 0, 199, 129);
    EXPECT_TRUE(sprites.empty());

    terrain_engine = &terrain_engine_object();
    const int map = device->CreateTexture(256, 256, "tmap", 21, kTexKeepFormat);
    ASSERT_GE(map, 0);
    terrain_engine->tmap_texture = map;
    const auto write_opaque = [&] {
        int format = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(map, &format, &pitch));
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::uint32_t v = 0xff203040u;
                std::memcpy(bits + y * pitch + x * 4, &v, 4);
            }
        device->UnlockTexture(map);
    };
    const auto alpha = [&](int x, int y) {
        int format = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(map, &format, &pitch));
        std::uint32_t v = 0;
        if (bits) std::memcpy(&v, bits + y * pitch + x * 4, 4);
        device->UnlockTexture(map);
        return v >> 24;
    };
    // A mask opaque on its left half.
    Bitmap* mask = bitmap_alloc(2, 1, "mapmask.bmp", kBitmap1555, false);
    const std::uint16_t texels[2] = {0x8000, 0x7fff};
    std::memcpy(mask->rows[0], texels, sizeof texels);
    mask->next = bitmap_list;
    bitmap_list = mask;

    struct Case {
        int left, top, right, bottom;
        Sprite seen;
    } cases[] = {
        // A panel smaller than the map: the middle of the map, as large as the panel.
        {0, 0, 199, 129, {nullptr, 0, 129, 0, 199, 63, 192, 28, 227, 0xffffffffu}},
        // A larger one: the whole map, 254 pixels round the centre.
        {0, 0, 399, 299, {nullptr, 22, 276, 72, 326, 0, 254, 0, 254, 0xffffffffu}},
    };
    for (const Case& c : cases) {
        write_opaque();
        sprites.clear();
        draw_planet_map_window(c.left, c.top, c.right, c.bottom);
        ASSERT_EQ(sprites.size(), 1u) << c.right;
        const Sprite& s = sprites[0];
        EXPECT_EQ(s.bitmap->texture_id, map);
        EXPECT_EQ(std::vector<int>({s.y0, s.y1, s.x0, s.x1}),
                  std::vector<int>({c.seen.y0, c.seen.y1, c.seen.x0, c.seen.x1}))
            << c.right;
        EXPECT_EQ(std::vector<int>({s.ty0, s.ty1, s.tx0, s.tx1}),
                  std::vector<int>({c.seen.ty0, c.seen.ty1, c.seen.tx0, c.seen.tx1}))
            << c.right;
        EXPECT_EQ(s.colour, c.seen.colour);
        EXPECT_EQ(alpha(0, 0), 0xffu);
        EXPECT_EQ(alpha(100, 200), 0xffu);
        EXPECT_EQ(alpha(128, 0), 0u);
        EXPECT_EQ(alpha(255, 255), 0u);
    }
    sprite_observer = nullptr;
    terrain_engine->tmap_texture = -1;
    device->ReleaseTexture(map);
    bitmap_free(mask);
}

TEST_F(MapPage, PlanetMapZoomLimitAndScannerSweeps)
{
    player->region = &surface;
    player->radar_range_step = 20;
    player->view_heading[0] = 0x40000000; // heading along the map's up axis
    DynamicObject north, east;
    Contacts({&north, &east}, 15);
    Clear();
    Draw();
    EXPECT_EQ(player->radar_range_step, 19);
    EXPECT_TRUE(fills.empty());
    EXPECT_TRUE(texts.empty()); // no contacts, no zoom factor
    EXPECT_EQ(Lines(Colour::FromPalette(95)).size(), 1u); // the heading line

    // At step 14 a pixel is 16384 / 640 units: north 1000 up is 39 pixels up, east 1200 right 46.
    player->radar_range_step = 14;
    north.position = Vector3d(1000.0, 0.0, 0.0);
    east.position = Vector3d(0.0, 1200.0, 0.0);
    struct Case {
        int scanner, timer;
        bool north, east;
    } cases[] = {
        {1, 0, false, true},     // the sweep line points east at 0 ms
        {1, 500, true, false},   // and north a quarter turn later
        {2, 1800, true, false},  // the ring of 40 pixels holds north (39) but not east (46)
        {3, 1800, true, false},
        {3, 1000, false, false}, // a ring as wide as the map counts as none
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        player->scanner_mode = static_cast<std::uint8_t>(c.scanner);
        radar_sweep_timer = c.timer;
        north.swept = east.swept = 0;
        Clear();
        Draw();
        EXPECT_EQ(north.swept != 0, c.north) << c.scanner << " " << c.timer;
        EXPECT_EQ(east.swept != 0, c.east) << c.scanner << " " << c.timer;
        EXPECT_EQ(fills.size(), static_cast<std::size_t>(c.north + c.east)) << c.scanner << " " << c.timer;
        EXPECT_NE(Find("x32"), nullptr);
    }
    // Unswept, a contact with a signal still shows; one on the edge does not.
    player->scanner_mode = 0;
    north.signal = 5;
    east.signal = 5;
    east.position = Vector3d(0.0, 100.0 * 16384.0 / 640.0, 0.0); // 100 pixels right: on the edge
    Clear();
    Draw();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x0, 99);
    EXPECT_EQ(fills[0].y0, 65 - 39 - 1);
}

TEST_F(MapPage, SectorGridOfTheMissionZones)
{
    // A planet of 2 zones a side; zone (0, 0) holds a scene 800 units wide, one pixel at step 19.
    SceneDef scene;
    MzoneScene placed;
    placed.x = placed.z = 102400.0;
    placed.scene = &scene;
    Mzone zone;
    zone.first_scene = zone.last_scene = &placed;
    PlanetDef planet;
    planet.size = 2;
    planet.first_mzone = planet.last_mzone = &zone;
    terrain_engine = &terrain_engine_object();
    terrain_engine->current_planet = &planet;
    terrain_engine->planet_size = 2;
    // The player over the middle of zone (0, 0): terrain x = H + y, terrain z = H - x with H 204800.
    player->region = &surface;
    player->position = Vector3d(102400.0, -102400.0, 0.0);
    player->radar_range_step = 19;
    for (int pulse : {0, 1}) {
        hud_pulse = pulse;
        Clear();
        draw_map_page(0, 400, 0, 300, Transform()); // centre (200, 150)
        // The zone: 204800 units are 250 pixels, centred on the panel's centre.
        std::vector<std::vector<int>> sector = Lines(Colour::FromPalette(14));
        std::sort(sector.begin(), sector.end());
        EXPECT_EQ(sector, (std::vector<std::vector<int>>{
                              {75, 25, 75, 275}, {75, 25, 325, 25}, {75, 275, 325, 275}, {325, 25, 325, 275}}));
        // The scene's box of no width widened by a pixel each side, in 15 or 0 with the pulse.
        std::vector<std::vector<int>> box = Lines(Colour::FromPalette(pulse ? 0 : 15));
        ASSERT_EQ(box.size(), 4u) << pulse;
        int x0 = 1000, x1 = -1000, y0 = 1000, y1 = -1000;
        for (const std::vector<int>& l : box) {
            x0 = std::min({x0, l[0], l[2]});
            x1 = std::max({x1, l[0], l[2]});
            y0 = std::min({y0, l[1], l[3]});
            y1 = std::max({y1, l[1], l[3]});
        }
        EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{199, 149, 201, 151})) << pulse;
    }
}

} // namespace

// The cockpit layer: the external views' captions by view mode, the weapon sight's zoom, the menus' frame
// gate, the HUD drawer's branches and status icons, and the HUD's small drawers and tests.
#include "hud_fixture.h"

#include "commands/hud_layout.h"
#include "commands/menus.h"
#include "core/input_queues.h"
#include "data/object_definitions.h"
#include "core/angles.h"
#include "core/frame_state.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "hud/bar_gauges.h"
#include "hud/camera.h"
#include "hud/cockpit.h"
#include "gfx/bitmap_font.h"
#include "hud/g2d.h"
#include "hud/contact_markers.h"
#include "hud/hud_drawer.h"
#include "hud/hud_panels.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "support/fp_gear_fixture.h"
#include "../dynamics/geometry_fixture.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "support/call_log.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Text {
    std::string text;
    int x, y, flags, font, palette;
};
std::vector<Text> texts;

void log_text(const char* text, int x, int y, int flags, int font, std::uint32_t, int palette)
{
    texts.push_back({text, x, y, flags, font, palette});
}

class Cockpit : public HudTest {
  protected:
    enum Kind { COMMAND, FIGHTER, SHUTTLE, OTHER, FOOT };

    void SetUp() override
    {
        HudTest::SetUp();
        fill_sine_table();
        texts.clear();
        text_observer = log_text;
        frame_ms = 20;
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        text_observer = nullptr;
        gauge_observer = nullptr;
        texts.clear();
        if (player) player->fp_character = nullptr;
        player.reset();
        player_object = nullptr;
        view_mode = -1;
        view_sub_mode = CHASE_LOCKED;
        camera_target = nullptr;
        hud_hidden = 0;
        // A hover over a hot spot of a hidden group shows the group for a while.
        panel_flags = 0;
        for (int& t : panel_timers_ms) t = 0;
        weapon_zoom = 1.0f;
        zoom_in_held = zoom_out_held = 0;
        zoom_sound_guard = 0;
        personnel_screen_open = 0;
        menu_view = 0;
        menu_view_last = -1;
        root_menu = nullptr;
        centre_notice = nullptr;
        target_info_shown = 0;
        hud_groups_revealed = 0;
        blink = blink_fast = 0;
        frame_ms = 0;
        call_logging = false;
        logged_calls().clear();
        last_marker_colour = 0;
        HudTest::TearDown();
    }

    ShipRecord* MakePlayer(Kind kind)
    {
        player = std::make_unique<ShipRecord>();
        player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player->is_capital_ship = kind == COMMAND;
        player->is_fighter = kind == FIGHTER;
        player->is_shuttle = kind == SHUTTLE;
        player->is_other_craft = kind == OTHER;
        player->on_foot = kind == FOOT;
        player->region = &region;
        player_object = player.get();
        return player.get();
    }
    // A powered radar panel brings its radar filter's range bits in line with its mode: a filter left
    // at 0 has them after the panel drew.
    bool RadarDrawn() const
    {
        const bool drawn = player->radar_filter != 0;
        player->radar_filter = 0;
        return drawn;
    }
    // A powered information panel puts a page out of its range back to the first (the map).
    bool InfoDrawn() const
    {
        const bool drawn = player->info_page == 0;
        player->info_page = 9;
        return drawn;
    }
    // A disabled object of the region marked by the TDU, behind the camera: the tagged markers take its
    // colour (7) as the last marker colour without drawing anything.
    void Tag()
    {
        tagged.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        tagged.designation_ms = 1000;
        tagged.disabled = 1;
        tagged.position = Vector3d(0.0, 0.0, -1000.0);
        region.objects = &tagged;
        last_marker_colour = 0;
    }
    static bool MarkersDrawn()
    {
        const bool drawn = last_marker_colour == 7;
        last_marker_colour = 0;
        return drawn;
    }
    static std::vector<std::string> Sounds()
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == "sound_play") out.push_back(c.text);
        return out;
    }
    static const Text* Find(const std::string& text)
    {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }

    Region region;
    DynamicObject tagged;
    std::unique_ptr<ShipRecord> player;
};

// Faces the object along the first axis turned by `turn` about z (columns are the object's axes).
void face(WorldObject& o, std::uint32_t turn)
{
    o.orientation.SetIdentity();
    o.orientation.RotateZ(turn);
}

TEST_F(Cockpit, TheViewModeChoosesHudPersonnelScreenOrCaptions)
{
    ShipRecord* p = MakePlayer(COMMAND);
    p->reactor_running = p->engines_running = 1; // the panels have power
    struct Case {
        int mode;
        bool personnel;
        const char* caption; // key of the caption line, "" for none; null: the HUD or personnel screen
        bool hud = false, personnel_screen = false;
    } cases[] = {
        {0, false, nullptr, true, false},  {0, true, nullptr, false, true},   {6, true, nullptr, true, false},
        {12, false, nullptr, true, false}, {18, false, nullptr, true, false}, {1, false, "COCKPIT_REAR_VIEW"},
        {7, false, "COCKPIT_REAR_VIEW"},   {25, false, "COCKPIT_REAR_VIEW"},  {2, false, "COCKPIT_LEFT_VIEW"},
        {26, false, "COCKPIT_LEFT_VIEW"},  {30, false, "COCKPIT_LEFT_VIEW"},  {3, false, "COCKPIT_RIGHT_VIEW"},
        {21, false, "COCKPIT_RIGHT_VIEW"}, {4, false, "COCKPIT_UP_VIEW"},     {22, false, "COCKPIT_UP_VIEW"},
        {5, false, "COCKPIT_DOWN_VIEW"},   {29, false, "COCKPIT_DOWN_VIEW"},  {20, false, ""},
        {32, false, ""},
    };
    for (const Case& c : cases) {
        view_mode = c.mode;
        personnel_screen_open = c.personnel;
        texts.clear();
        player->radar_filter = 0;
        draw_cockpit_view(&region, camera_transform);
        const bool exit_box = std::any_of(texts.begin(), texts.end(), [](const Text& t) { return t.text == "EXIT"; });
        EXPECT_EQ(exit_box, c.personnel_screen) << c.mode;
        EXPECT_EQ(RadarDrawn(), c.hud) << c.mode;
        if (!c.caption) continue;
        if (*c.caption == '\0') {
            EXPECT_TRUE(texts.empty()) << c.mode;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.mode;
        EXPECT_EQ(texts[0].text, std::string(c.caption) + ": " + object_name(player.get())) << c.mode;
        EXPECT_EQ(texts[0].x, 1);
        // The caption block is lifted so that its last line's cell ends on the 480-row screen.
        EXPECT_EQ(texts[0].y, 444 - 4);
        EXPECT_EQ(texts[0].flags, 0);
        EXPECT_EQ(texts[0].font, 0);
        EXPECT_EQ(texts[0].palette, 15);
    }
}

TEST_F(Cockpit, TheChaseViewNamesItsSubModeTargetRegionAndHeading)
{
    MakePlayer(FIGHTER);
    region.name = "Sol";
    ShipRecord followed, goal;
    followed.flags = goal.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    followed.region = goal.region = &region;
    const std::string followed_name = object_name(&followed);

    view_mode = VIEW_EXTERNAL;
    struct Case {
        int sub_mode;
        bool target;
        std::string caption;
    } cases[] = {
        {CHASE_LOCKED, false, "COCKPIT_VIEW_LOCKED"},
        {CHASE_FLOATING, true, "COCKPIT_VIEW_FLOATING COCKPIT_VIEW_OF " + followed_name},
        {CHASE_STATIC, true, "COCKPIT_VIEW_STATIC COCKPIT_VIEW_OF " + followed_name},
        {CHASE_SPECTATOR, true, "SPECTATOR VIEW COCKPIT_VIEW_OF " + followed_name},
        {CHASE_TACTICAL, true, "COCKPIT_VIEW_TACTICAL COCKPIT_VIEW_OF " + followed_name},
        {CHASE_REVERSE_TACTICAL, true, "COCKPIT_VIEW_ITACTICAL COCKPIT_VIEW_OF " + followed_name},
        {7, true, " COCKPIT_VIEW_OF " + followed_name},
    };
    for (auto [w, h] : {std::pair{640, 480}, {1024, 768}}) {
        screen_width = w;
        screen_height = h;
        // The block is lifted until the third line's cell ends on the screen: at 640x480 only.
        const int lift = std::max(0, design_y(468) + hud_font_descriptors[0].height - h);
        EXPECT_EQ(lift, w == 640 ? 4 : 0);
        for (const Case& c : cases) {
            view_sub_mode = c.sub_mode;
            camera_target = c.target ? &followed : nullptr;
            texts.clear();
            draw_cockpit_view(&region, camera_transform);
            ASSERT_EQ(texts.size(), c.target ? 3u : 1u) << c.sub_mode;
            EXPECT_EQ(texts[0].text, c.caption);
            EXPECT_EQ(texts[0].y, design_y(444) - lift);
            if (!c.target) continue;
            EXPECT_EQ(texts[1].text, "REGION:Sol/NONE/NONE/NONE");
            EXPECT_EQ(texts[1].y, design_y(456) - lift);
            EXPECT_EQ(texts[2].text, "HEADING: 000");
            EXPECT_EQ(texts[2].y, design_y(468) - lift);
        }
        EXPECT_EQ(design_y(444), w == 640 ? 444 : 710);
        EXPECT_EQ(design_y(456), w == 640 ? 456 : 729);
        EXPECT_EQ(design_y(468), w == 640 ? 468 : 748);
    }
}

TEST_F(Cockpit, TheHeadingLineReadsTheFollowedObjectsForwardAxis)
{
    WorldObject o;
    const float h = 0.70710678f;
    struct Case {
        float x, y, z;
        int degrees;
    } cases[] = {{1, 0, 0, 0},   {-1, 0, 0, 180}, {0, 1, 0, 90},     {0, -1, 0, 270},
                 {h, h, 0, 45},  {-h, -h, 0, 225}, {h, 0, h, 0},     {-h, 0, -h, 180},
                 {0, 0, 1, 0},   {0, 0, -1, 0}}; // straight up or down: not defined, shown as 0
    for (const Case& c : cases) {
        o.orientation.SetIdentity();
        o.orientation.rotation[0][0] = c.x;
        o.orientation.rotation[1][0] = c.y;
        o.orientation.rotation[2][0] = c.z;
        EXPECT_EQ(object_heading_degrees(&o), c.degrees) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(Cockpit, ThePlanetSurfaceAddsAltitudeAndAFlownCraftItsSpeed)
{
    MakePlayer(FIGHTER);
    region.name = "Terra";
    region.planet_surface = 1;
    WorldObject rock;
    rock.flags = OBJECT_WORLD;
    rock.region = &region;
    rock.position = Vector3d(0.0, 0.0, 30.48);
    face(rock, 0x80000000u);
    view_mode = VIEW_EXTERNAL;
    view_sub_mode = CHASE_STATIC;
    camera_target = &rock;
    draw_cockpit_view(&region, camera_transform);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].text, "HEADING: 180 ALTITUDE: 100 MSL");
}

TEST_F(Cockpit, TheZoomStepFollowsWheelKeysAndLimits)
{
    ShipRecord* p = MakePlayer(FOOT);
    struct Case {
        const char* what;
        int item;
        bool vision;
        float start;
        int wheel;
        bool out_key, in_key;
        int ms;
        float zoom;
        const char* sound;
    } cases[] = {
        {"wheel in", 12, false, 1.0f, 240, false, false, 20, 1.54f, "WEAPON_ZOOM_IN.WAV"},
        {"keypad 7 out", 12, false, 2.0f, 0, true, false, 20, 1.94f, "WEAPON_ZOOM_OUT.WAV"},
        {"wheel out", 12, false, 2.0f, -240, false, false, 20, 1.46f, "WEAPON_ZOOM_OUT.WAV"},
        {"small wheel moves nothing", 12, false, 2.0f, 100, false, false, 20, 2.0f, nullptr},
        {"out stops at 1.0 without a sound", 5, false, 1.0f, 0, true, false, 100, 1.0f, nullptr},
        {"in stops at the weapon's limit", 5, false, 3.9f, 0, false, true, 100, 4.0f, "WEAPON_ZOOM_IN.WAV"},
        {"at the limit no sound", 7, false, 5.0f, 0, false, true, 100, 5.0f, nullptr},
        {"limit 6", 13, false, 5.9f, 0, false, true, 100, 6.0f, "WEAPON_ZOOM_IN.WAV"},
        {"no sight resets", 1, false, 3.0f, 0, false, true, 20, 1.0f, nullptr},
        {"the vision enhancer zooms to 8", 1, true, 7.9f, 0, false, true, 100, 8.0f, "WEAPON_ZOOM_IN.WAV"},
    };
    for (const Case& c : cases) {
        p->die_active = c.vision;
        weapon_zoom = c.start;
        frame_ms = c.ms;
        zoom_in_held = zoom_out_held = 0;
        zoom_sound_guard = 0;
        logged_calls().clear();
        weapon_zoom_step(p, c.item, c.wheel, c.out_key, c.in_key);
        EXPECT_NEAR(weapon_zoom, c.zoom, 1e-5) << c.what;
        EXPECT_EQ(Sounds(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.what;
    }
}

TEST_F(Cockpit, OneZoomSoundPerPressAndNoneWithinASecond)
{
    ShipRecord* p = MakePlayer(FOOT);
    weapon_zoom = 1.0f;
    for (int frame = 0; frame < 5; ++frame) weapon_zoom_step(p, 12, 0, false, true); // held
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(zoom_sound_guard, 1000);
    weapon_zoom_step(p, 12, 0, false, false); // released
    EXPECT_EQ(zoom_in_held, 0);
    zoom_sound_guard = 400;
    weapon_zoom_step(p, 12, 0, false, true); // pressed again within the guard
    EXPECT_EQ(Sounds().size(), 1u);
    zoom_sound_guard = 0;
    weapon_zoom_step(p, 12, 0, false, true); // still held, the guard over
    EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(Cockpit, LeavingTheOnFootFrontViewEndsTheZoom)
{
    MakePlayer(FOOT);
    for (auto [mode, zoom] : {std::pair{24, 2.0f}, {25, 1.0f}, {31, 1.0f}}) {
        weapon_zoom = 2.0f;
        view_mode = mode;
        draw_cockpit_view(&region, camera_transform); // no first-person record: the sight does not step
        EXPECT_EQ(weapon_zoom, zoom) << mode;
    }
}

TEST_F(Cockpit, TheZoomMaskShowsTheZoomAndTheVisionMaskItsMode)
{
    MakePlayer(FOOT)->energy = 1000000; // enough for the TVM's radar panel
    Tag();
    weapon_zoom = 2.0f;
    draw_zoom_mask();
    const Text* zoom = Find(" X2.00 ");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->x, 320 - 185 + 4);
    EXPECT_EQ(zoom->y, 238);
    EXPECT_EQ(zoom->flags, 0x102);
    EXPECT_TRUE(MarkersDrawn());

    for (auto [mode, caption, panels] : {std::tuple{1, " TVM ", true}, {2, " EVM ", false}, {3, " IVM ", false}}) {
        texts.clear();
        player->radar_filter = 0;
        player->vision_mode = static_cast<std::uint8_t>(mode);
        player->centre_panel_shown = player->left_panel_shown = player->right_panel_shown = 0;
        draw_vision_mask();
        // The radar panel of the TVM shows its empty read-outs first, then the information panel its map;
        // the display panel shows the target page of a person on foot, here without a target.
        if (panels) {
            const auto page = std::find_if(texts.begin(), texts.end(), [](const Text& t) { return t.text == "HUD_NO_TARGET"; });
            ASSERT_NE(page, texts.end());
            texts.erase(page);
            ASSERT_EQ(texts.size(), 8u);
            EXPECT_EQ(texts[0].text, "R 0");
            EXPECT_EQ(texts[3].text, "R 0");
            EXPECT_EQ(texts[5].text, "x65536");
            texts.erase(texts.begin(), texts.begin() + 6);
        }
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, caption);
        EXPECT_EQ(texts[0].y, 240 - 120);
        EXPECT_EQ(texts[1].text, " X2.00 ");
        EXPECT_EQ(RadarDrawn(), panels);
        EXPECT_EQ(MarkersDrawn(), !panels);
        EXPECT_EQ(player->centre_panel_shown, panels ? 1 : 0);
    }
}

TEST_F(Cockpit, TheMenuGateSkipsOneFrameAfterEachChangeOfTheEffectiveView)
{
    ShipRecord* p = MakePlayer(COMMAND);
    Menu* menu = menu_from_text(nullptr, menu_new(1), "TITLE|ITEM", 100, 100, 1, 0);
    const int saved_mouse_x = mouse_x;
    mouse_x = 123; // a frame of the menus takes the cursor as the anchor
    menu_view_last = -1;
    struct Frame {
        int view;
        bool hidden;
        bool runs;
    } frames[] = {
        {0, false, false}, {0, false, true}, {0, false, true}, {6, false, false}, {6, false, true},
        {6, true, false},  {6, true, true},  {30, false, true}, {30, true, true},  {6, false, false},
    };
    int frame = 0;
    for (const Frame& f : frames) {
        menu_view = f.view;
        hud_hidden = f.hidden;
        menu_anchor.x = -1;
        hud_menus_frame();
        EXPECT_EQ(menu_anchor.x == 123, f.runs) << "frame " << frame++;
    }
    // No menu, a beam-up or a self-care action: nothing.
    for (int c = 0; c < 3; ++c) {
        root_menu = c == 0 ? nullptr : menu;
        p->action = c == 1 ? ACTION_BEAM_UP : 0;
        p->self_care_stage = c == 2 ? 1 : 0;
        menu_anchor.x = -1;
        hud_menus_frame();
        EXPECT_EQ(menu_anchor.x, -1) << c;
    }
    root_menu = menu;
    menu_close_all();
    mouse_x = saved_mouse_x;
}

TEST_F(Cockpit, TheHudBranchesByCraftAndGroups)
{
    struct Case {
        const char* what;
        Kind kind;
        bool hidden, naval;
        int groups;
        std::vector<std::string> calls; // of these, in order
        int bars;                       // bar gauges drawn
    } cases[] = {
        {"hidden", COMMAND, true, false, 7, {}, 0},
        // the gauge column's bars: reactor, solar reactor, hull and drive
        {"capital ship", COMMAND, false, false, 3,
         {"draw_radar_panel", "draw_info_panel", "menu_dispatch_code"}, 4},
        {"window instruments hidden", FIGHTER, false, false, 4,
         {"draw_radar_panel", "draw_info_panel", "menu_dispatch_code"}, 0},
        {"naval craft with mounts", OTHER, false, true, 3, {}, 1},
        {"on foot", FOOT, false, false, 2, {"draw_tagged_markers", "menu_dispatch_code", "draw_foot_strip"}, 0},
    };
    // The display panel shows its target page (no target: "HUD_NO_TARGET"), which tells that the panel
    // was drawn; the foot strip's bottom bar shows the commander's score in brackets.
    Tag();
    static int bars;
    gauge_observer = [](const GaugeDrawn& g) { bars += g.kind == GaugeDrawn::Bar; };
    for (const Case& c : cases) {
        ShipRecord* p = MakePlayer(c.kind);
        p->hud_groups = static_cast<std::uint8_t>(c.groups);
        p->autopilot_state = 3;
        p->display_page = 1;
        p->reactor_running = p->engines_running = 1; // the panels have power
        hud_hidden = c.hidden;
        ObjectDefinition naval; // a naval other craft with its IOD option on and its mounts
        if (c.naval) {
            naval.kind = 17;
            p->definition = &naval;
            p->iod_option = 1;
            p->mounts_built = 1;
            p->mounts[0].exists = p->mounts[1].exists = 1;
        }
        p->radar_filter = 0;
        p->info_page = 9;
        texts.clear();
        bars = 0;
        // The hot-spot dispatcher shows by putting the menu anchor at the mouse (at the corner, as in a
        // new game; another test may have left it off the screen, where it would meet the cleared anchor).
        mouse_x = mouse_y = 0;
        menu_anchor = MenuAnchor{-1, -1};
        draw_hud(camera_transform, &region);
        std::vector<std::string> calls;
        if (RadarDrawn()) calls.push_back("draw_radar_panel");
        if (InfoDrawn()) calls.push_back("draw_info_panel");
        if (MarkersDrawn()) calls.push_back("draw_tagged_markers");
        if (std::any_of(texts.begin(), texts.end(), [](const Text& t) { return t.text.find("( 0 )") != std::string::npos; }))
            calls.push_back("draw_foot_strip");
        if (menu_anchor.x == mouse_x && menu_anchor.y == mouse_y) calls.push_back("menu_dispatch_code");
        std::vector<std::string> expected;
        for (const std::string& w : c.calls)
            if (w != "menu_dispatch_code") expected.push_back(w);
        if (std::find(c.calls.begin(), c.calls.end(), "menu_dispatch_code") != c.calls.end())
            expected.push_back("menu_dispatch_code");
        EXPECT_EQ(calls, expected) << c.what;
        const bool panel = std::any_of(texts.begin(), texts.end(), [](const Text& t) { return t.text == "HUD_NO_TARGET"; });
        EXPECT_EQ(panel, !c.hidden && (c.kind == COMMAND || c.kind == FIGHTER)) << c.what;
        EXPECT_EQ(bars, c.bars) << c.what;
        if (c.hidden) {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(p->autopilot_state, c.kind == FOOT ? 0 : 3) << c.what;
    }
}

TEST_F(Cockpit, StatusIconsAreCentredAndMoveTheirHotZones)
{
    EXPECT_EQ(status_icons_first_left(3), 278);
    EXPECT_EQ(status_icons_first_left(4), 264);
    EXPECT_EQ(status_icons_first_left(7), 222);

    // A fighter that is no flown craft: the disruptor, SOS and friendly-target icons.
    ShipRecord* p = MakePlayer(FIGHTER);
    ObjectDefinition fighter_definition;
    fighter_definition.kind = 22;
    p->definition = &fighter_definition;
    p->condition = 100; // its fire control works: a scripted fighter in good condition
    p->script_id = 1;
    std::vector<StatusIcon> list = collect_status_icons();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].icon, 2);
    EXPECT_EQ(list[1].icon, 3);
    EXPECT_EQ(list[2].icon, 4);

    // The capital ship: the alert icon's colour by the alert level in the blink phase.
    p = MakePlayer(COMMAND);
    ObjectDefinition carrier_definition; // its fire control works
    carrier_definition.kind = 24;
    p->definition = &carrier_definition;
    p->fleet_slot = FLEET_CAPITAL_SHIP;
    p->condition = 100;
    Gamer* saved = gamer;
    auto record = std::make_unique<Gamer>();
    gamer = record.get();
    for (auto [phase, level, colour] : {std::tuple{0, 3, 0xFF3FFF3Fu}, {1, 1, 0xFF3FFF3Fu}, {1, 2, 0xFFFFFF00u},
                                        {1, 3, 0xFF3F3FFFu}}) {
        blink_fast = phase;
        gamer->alert_level = static_cast<std::int16_t>(level);
        list = collect_status_icons();
        ASSERT_EQ(list.size(), 6u);
        EXPECT_EQ(list[1].icon, 0);
        EXPECT_EQ(list[1].colour, colour) << phase << " " << level;
    }
    EXPECT_EQ(gamer->condition, 3); // one field by both names
    gamer = saved;
    blink_fast = 0;

    // The capital ship's hot zones 47, 48 and 50 follow icons 2, 5 and 6 (here the second, fifth and no
    // icon); the table keeps them moved.
    HudHotSpot* entries[3] = {hud_hot_spot_by_code(47), hud_hot_spot_by_code(48), hud_hot_spot_by_code(50)};
    ASSERT_TRUE(entries[0] && entries[1] && entries[2]);
    const HudHotSpot before[3] = {*entries[0], *entries[1], *entries[2]};
    EXPECT_EQ(before[2].x0, 403);
    p->hud_groups = 0;
    draw_hud(camera_transform, &region);
    const int first = status_icons_first_left(6);
    EXPECT_EQ(entries[0]->x0, first + 28 * 2 - 1);
    EXPECT_EQ(entries[0]->x1, first + 28 * 3);
    EXPECT_EQ(entries[0]->y0, 325);
    EXPECT_EQ(entries[0]->height, 13);
    EXPECT_EQ(entries[1]->x0, first + 28 * 5 - 1);
    EXPECT_EQ(entries[2]->x0, 403); // a capital ship without definition is no flown craft: no autopilot icon
    EXPECT_EQ(hud_hot_spot_by_code(49), nullptr);
    for (int i = 0; i < 3; ++i) *entries[i] = before[i];
}

TEST_F(Cockpit, RoundFixed16RoundsHalvesAwayFromZero)
{
    struct Case {
        std::int32_t v;
        int r;
    } cases[] = {{0, 0},        {0x7FFF, 0},      {0x8000, 1},   {0x18000, 2},    {-0x4000, 0},
                 {-0x8000, -1}, {-0x10000, -1},   {-0x18000, -2}, {-0x17FFF, -1}, {0x7FFFFFFF, 32768},
                 {-0x7FFFFFFF - 1, -32768}};
    for (const Case& c : cases) EXPECT_EQ(round_fixed16(c.v), c.r) << std::hex << c.v;
}

TEST_F(Cockpit, TheSlotGridsNumberTheirCellsInRows)
{
    struct Case {
        Kind kind;
        bool mines;
        int cells, rows;
    } cases[] = {{FIGHTER, false, 10, 1}, {OTHER, false, 10, 1}, {COMMAND, false, 20, 2}, {SHUTTLE, false, 1, 1},
                 {COMMAND, true, 10, 1}};
    for (const Case& c : cases) {
        MakePlayer(c.kind);
        if (c.mines) player_object = &fleet_records[0];
        ShipRecord* p = player_object;
        const std::uint8_t saved_kind = p->is_capital_ship;
        p->is_capital_ship = c.kind == COMMAND;
        p->hud_lists = 1;
        p->mine_list_shown = 1;
        texts.clear();
        if (c.mines) draw_mine_slots(50, 268, 36);
        else draw_launcher_slots(50, 290, 36);
        ASSERT_EQ(static_cast<int>(texts.size()), c.cells) << c.kind;
        std::vector<int> rows;
        for (int i = 0; i < c.cells; ++i) {
            EXPECT_EQ(texts[i].text, std::to_string(i + 1));
            if (rows.empty() || rows.back() != texts[i].y) rows.push_back(texts[i].y);
        }
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows) << c.kind;
        // The first cell sits one column in, size / 8 up for ten slots, size / 4 for twenty.
        EXPECT_EQ(texts[0].x, 50 + 12 + 4);
        if (!c.mines && c.cells != 1) {
            EXPECT_EQ(texts[0].y, (c.cells == 10 ? 290 - 4 + 9 : 290 - 9 + 9) + 4 + 1);
        }
        p->is_capital_ship = saved_kind;
        p->hud_lists = p->mine_list_shown = 0;
    }
    // Nothing while the bay display is off.
    MakePlayer(FIGHTER);
    texts.clear();
    draw_launcher_slots(50, 290, 36);
    EXPECT_TRUE(texts.empty());
}

TEST_F(Cockpit, TheStatusTestsByPhase)
{
    ShipRecord* p = MakePlayer(FIGHTER);
    ShipRecord other;
    other.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    p->hud_target = &other;
    // sos: p the player's distress, q the selected craft's distress bit.
    for (int pd = 0; pd < 2; ++pd)
        for (int qd = 0; qd < 2; ++qd)
            for (int flash = 0; flash < 2; ++flash) {
                p->distress = static_cast<std::uint8_t>(pd);
                other.distress = static_cast<std::uint8_t>(qd);
                blink = flash;
                const bool expected = (pd && qd) || (pd && !flash) || (qd && flash);
                EXPECT_EQ(sos_indicator(), expected) << pd << qd << flash;
            }
    p->distress = other.distress = 0;
    for (int flash = 0; flash < 2; ++flash)
        for (int phase = 0; phase < 2; ++phase)
            for (int on = 0; on < 2; ++on) {
                blink = flash;
                blink_fast = phase;
                p->autopilot_state = static_cast<std::uint8_t>(on);
                EXPECT_EQ(autopilot_blink(), on && phase);
                if (flash) {
                    EXPECT_FALSE(target_is_friendly_shown());
                }
            }
    // The capital ship armed with a group that has a launcher slot and a target.
    player_object = &fleet_records[0];
    ShipRecord& ship = fleet_records[0];
    const std::uint8_t saved_kind = ship.is_capital_ship;
    ship.is_capital_ship = 1;
    MtdState groups[9];
    MtdState* saved = ship.designations;
    ship.designations = groups;
    ship.weapons_armed = 1;
    EXPECT_FALSE(fatal_weapon_warning());
    groups[0].weapon_index = 3;
    groups[0].target = &other;
    EXPECT_FALSE(fatal_weapon_warning()); // designation 0 is no weapon group
    groups[8].weapon_index = 3;
    groups[8].target = &other;
    EXPECT_TRUE(fatal_weapon_warning());
    ship.weapons_armed = 0;
    EXPECT_FALSE(fatal_weapon_warning());
    ship.designations = saved;
    ship.is_capital_ship = saved_kind;
}

TEST_F(Cockpit, TheAimLockRunsDownOnceAndRestartsOnANewTarget)
{
    ShipRecord* p = MakePlayer(FOOT);
    ShipRecord a, b;
    aim_lock_step(p, &a, 100);
    EXPECT_EQ(p->aim_target, &a);
    EXPECT_EQ(p->lock_timer, 400);
    for (int i = 0; i < 3; ++i) aim_lock_step(p, &a, 100);
    EXPECT_EQ(p->lock_timer, 100);
    EXPECT_TRUE(Sounds().empty());
    aim_lock_step(p, &a, 150);
    EXPECT_EQ(p->lock_timer, 0);
    aim_lock_step(p, &a, 150);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"MENU_SELECT.WAV"});
    aim_lock_step(p, &b, 20);
    EXPECT_EQ(p->lock_timer, 480);
    aim_lock_step(p, nullptr, 20);
    EXPECT_EQ(p->lock_timer, 500); // no target: the lock waits
}

TEST_F(Cockpit, TheCrosshairStaysCentredWhenTheWeaponPointsBehindTheEye)
{
    screen_centre_x = screen_half_width = 320;
    screen_centre_y = screen_half_height = 240;
    projection_matrix.SetIdentity();
    Transform head;
    struct Case {
        Vector3d direction;
        bool projected;
        int sx, sy;
    } cases[] = {{{1.0, 0.0, 0.0}, true, 320, 240},    {{2.0, 1.0, 0.5}, true, 480, 180},
                 {{-1.0, 0.0, 0.0}, false, 320, 240},  {{0.0, 1.0, 0.0}, false, 320, 240},
                 {{-1.0, 5.0, 0.0}, false, 320, 240}};
    for (const Case& c : cases) {
        int sx = 320, sy = 240;
        EXPECT_EQ(sight_point(head, c.direction, sx, sy), c.projected);
        EXPECT_NEAR(sx, c.sx, 1);
        EXPECT_NEAR(sy, c.sy, 1);
    }
    screen_centre_x = screen_half_width = screen_centre_y = screen_half_height = 0;
}

TEST_F(Cockpit, TheDesignatorsCrosshairShowsItsLockAndName)
{
    ShipRecord* p = MakePlayer(FOOT);
    FpTestGear character;
    character.hold(32);
    p->fp_character = character.get();
    // The designated object stands on the line of fire, a box 10 ahead of the player.
    ShipRecord target;
    target.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    target.designation_ms = 125000;
    target.position = target.orientation.translation = Vector3d(10, 0, 1.2);
    target.radius = 1.0f;
    ModelGroup target_box(mesh_node(cube_mesh(1.0f)));
    target.group = target_box.group();
    target.region = &region;
    region.objects = &target;
    frame_ms = 100;
    draw_tdu_countdown();
    std::vector<std::string> shown;
    for (const Text& t : texts) shown.push_back(t.text);
    EXPECT_EQ(shown, (std::vector<std::string>{" TDU ", " TDU ", " 0:40 ", " 2:05 "}));
    for (int i = 0; i < 5; ++i) draw_tdu_countdown();
    texts.clear();
    draw_tdu_countdown();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].text, std::string(" ") + object_name(&target) + " ");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"MENU_SELECT.WAV"});

    // Items without a sight draw nothing but the markers.
    character.hold(26);
    texts.clear();
    draw_tdu_countdown();
    EXPECT_TRUE(texts.empty());
    region.objects = nullptr;
}

TEST_F(Cockpit, TheLandingMarkerStandsOverThePointTheAutopilotLandsOn)
{
    ShipRecord* p = MakePlayer(FIGHTER);
    view_mode = 20; // no caption: the marker's label is the only text
    screen_centre_x = screen_half_width = 320;
    screen_centre_y = screen_half_height = 240;
    const Matrix saved_projection = view_projection;
    view_projection = Matrix{};
    view_projection.m[0][0] = view_projection.m[1][1] = 1.0f;
    // The eye 200 above the region's origin looks along x; the pad lies ahead, below and to the left.
    camera_transform.SetIdentity();
    camera_transform.rotation[0][0] = 0.0f; // view rows: second axis, up axis, forward axis
    camera_transform.rotation[0][1] = 1.0f;
    camera_transform.rotation[1][1] = 0.0f;
    camera_transform.rotation[1][2] = 1.0f;
    camera_transform.rotation[2][2] = 0.0f;
    camera_transform.rotation[2][0] = 1.0f;
    camera_transform.translation = Vector3d(0.0, -200.0, 0.0);
    render_origin = Vector3d();
    p->position = Vector3d(0.0, 0.0, 200.0);
    p->landing_point = Vector3d(1000.0, 250.0, 0.0);
    // As the landing step left it on the way down: the pad at view (250, -200, 1000).
    const int pad_x = 320 + 80, pad_y = 240 + 48;

    struct Case {
        const char* what;
        int action;
        std::uint8_t autopilot;
        bool drawn;
    } cases[] = {
        {"landing under the autopilot", ACTION_LAND, 1, true},
        {"landing by hand", ACTION_LAND, 0, false},
        {"halted under the autopilot", ACTION_HALT, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->action = static_cast<std::uint8_t>(c.action);
        p->autopilot_state = c.autopilot;
        texts.clear();
        draw_cockpit_view(&region, camera_transform);
        const auto label =
            std::find_if(texts.begin(), texts.end(), [](const Text& t) { return t.text.rfind("CALS : ", 0) == 0; });
        ASSERT_EQ(label != texts.end(), c.drawn);
        if (!c.drawn) continue;
        EXPECT_NEAR(label->x, pad_x, 1);
        EXPECT_NEAR(label->y, pad_y, 1);
    }
    view_projection = saved_projection;
    screen_centre_x = screen_half_width = screen_centre_y = screen_half_height = 0;
    camera_transform = Transform();
}

} // namespace

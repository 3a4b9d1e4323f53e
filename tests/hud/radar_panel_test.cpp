// The radar scope's projection and panel, the contact markers over the view and the designation locks.
#include "hud_fixture.h"

#include "commands/menus.h"
#include "commands/key_commands.h"
#include "commands/ship_commands.h"
#include "core/angles.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "data/language_texts.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/contact_markers.h"
#include "gfx/bitmap_font.h"
#include "hud/g2d.h"
#include "hud/radar_panel.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"
#include "hud/target_locks.h"
#include "hud/view_state.h"
#include "support/call_log.h"
#include "support/said_messages.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Text {
    std::string text;
    int x, y, flags, font, palette;
};
std::vector<Text> texts;
std::vector<std::string> outputs;

void log_text(const char* text, int x, int y, int flags, int font, std::uint32_t, int palette)
{
    texts.push_back({text, x, y, flags, font, palette});
}

void record_message(int speaker, const char* text, const char* const* voices, int time_ms, int colour, int prompt)
{
    outputs.push_back("say " + std::to_string(speaker) + " " + text + " " + (voices && voices[0] ? voices[0] : "") +
                      " " + std::to_string(time_ms) + " " + std::to_string(colour) + " " + std::to_string(prompt));
}
int record_sound(const char* wav, const char*, WorldObject*, float, float volume, float)
{
    outputs.push_back(std::string("play ") + wav + " " + std::to_string(static_cast<int>(volume * 10.0f)));
    return 0;
}
void record_delayed(const char* wav, int delay_ms)
{
    outputs.push_back(std::string("later ") + wav + " " + std::to_string(delay_ms));
}

constexpr int kTargetKind = 1;
constexpr int kMissile = 2;
constexpr int kMine = 3;
// A missile item whose model the missile definition names, and the item of an empty stores slot.
constexpr int kMissileItem = 401;
constexpr const char* kMissileModel = "RKT_ADT.3D";
constexpr int kEmptySlot = 9999;

// The player's capital ship at the origin of space, looking along +z through an identity camera on a
// 640 x 480 screen, with a target definition and a missile of range band 300..6000. A commander record
// without a ship class holds the stores slots behind the hard points and powers every consumer from its
// shared slot.
class Radar : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fill_sine_table();
        Screen(640, 480);
        projection_matrix.SetIdentity();
        render_origin = Vector3d();
        texts.clear();
        outputs.clear();
        text_observer = log_text;
        logged_calls().clear();
        call_logging = true;
        ship_command_outputs = {record_message, record_sound, record_delayed};
        frame_ms = 20;

        saved_definitions = object_definitions;
        object_definitions.table.assign(4, ObjectDefinition());
        object_definitions.names.assign(4, ObjectDefinitionName());
        object_definitions.count = 4;
        object_definitions.names[kTargetKind].name_flags = 0x1001; // long range, a craft class
        object_definitions.names[kMissile].name_flags = 0x1200;
        object_definitions.table[kMissile].engage_range_low = 300.0f;
        object_definitions.table[kMissile].engage_range_high = 6000.0f;
        object_definitions.names[kMissile].model_file = kMissileModel;
        object_definitions.table[kMine].kind = 10;

        player = &fleet_records[FLEET_CAPITAL_SHIP];
        saved_designations = player->designations;
        player->designations = designations;
        player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player->is_command_craft = 1;
        player->weapons_armed = 1;
        player->fleet_slot = FLEET_CAPITAL_SHIP;
        player->reactor_running = 1; // the panel's power comes from the running reactor
        player->region = &space;
        player->radius = 0.0f;
        player->hud_colour_choice = 3;
        player_object = player;

        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        for (std::int16_t& item : gamer->weapon_slot_item) item = kEmptySlot;
        for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, kEmptySlot);
        for (auto& fighter : gamer->fighters)
            for (std::int16_t& item : fighter.stores) item = kEmptySlot;
        gamer->power[19] = 100; // no class: every consumer, the radar's 4 included, shares slot 19

        target.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        target.definition_index = kTargetKind;
        target.region = &space;
        target.radius = 0.0f;
        surface.planet_surface = 1;
        contact_list_init();
        Armed(0, kMissileItem);
    }
    void TearDown() override
    {
        text_observer = nullptr;
        texts.clear();
        ship_command_outputs_reset();
        object_definitions = saved_definitions;
        player_object = nullptr;
        *player = ShipRecord();
        player->designations = saved_designations;
        gamer = saved_gamer;
        commander.reset();
        hud_blink = hud_pulse = 0;
        frame_ms = 0;
        open_menu_count = 0;
        label_detail = 0;
        last_marker_colour = 0;
        contact_list_free();
        contact_list_region = nullptr;
        contact_count = -1;
        designation_locks = 0;
        mouse_x = mouse_y = 0;
        projection_matrix.SetIdentity();
        screen_centre_x = screen_centre_y = screen_half_width = screen_half_height = view_centre_y = 0;
        call_logging = false;
        logged_calls().clear();
        HudTest::TearDown();
    }
    static void Screen(int width, int height)
    {
        screen_width = width;
        screen_height = height;
        screen_centre_x = screen_half_width = width / 2;
        screen_centre_y = screen_half_height = height / 2;
        view_centre_y = height / 2;
        reset_clip_window();
    }
    // Designation i holds the weapon on hard point i, fed by stores slot i of the player's craft (the
    // capital ship's weapon slot, a fighter's stores slot), which is loaded with the item.
    void Armed(int i, int item)
    {
        designations[i].weapon_index = static_cast<std::uint8_t>(i);
        const int slot = player->fleet_slot;
        if (slot == FLEET_CAPITAL_SHIP)
            gamer->weapon_slot_item[i] = static_cast<std::int16_t>(item);
        else if (slot >= 1 && slot <= 16)
            gamer->fighters[slot - 1].stores[i] = static_cast<std::int16_t>(item);
    }
    void Designate(int i, int state, double distance)
    {
        target.position = Vector3d(0.0, 0.0, distance);
        designations[i].state = static_cast<std::uint8_t>(state);
        designations[i].target = &target;
        designations[i].x = 320;
        designations[i].y = 240;
    }
    static const Text* Find(const std::string& text)
    {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    static std::vector<std::string> TextsAt(int x, int y)
    {
        std::vector<std::string> out;
        for (const Text& t : texts)
            if (t.x == x && t.y == y) out.push_back(t.text);
        return out;
    }
    int Draws() { return static_cast<int>(rec().LogLines("DrawPrimitive").size()); }

    ShipRecord* player = nullptr;
    MtdState designations[9];
    MtdState* saved_designations = nullptr;
    ObjectDefinitions saved_definitions;
    std::unique_ptr<Gamer> commander;
    Gamer* saved_gamer = nullptr;
    Region space, surface;
    DynamicObject target;
};

TEST(RadarProject, PointsLandOnTheSphereProjection)
{
    fill_sine_table();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, z;
        bool on;
        int px, py;
    } cases[] = {
        {0, 0, 100, true, 0, 0},      {100, 0, 0, true, 31, 0},  {-100, 0, 0, true, -30, 0},
        {0, 100, 0, true, 0, 30},     {0, 0, -100, true, 63, 0}, {0, 0, 0, true, 0, 0},
        {3, 4, 5, false, 0, 0},       {nan, 0, 100, false, 0, 0}, {0, 0, nan, false, 0, 0},
        {0, -100, 0, true, 0, -30},
    };
    for (const Case& c : cases) {
        int px = -99, py = -99;
        const bool on = radar_project(c.x, c.y, c.z, px, py, 63);
        EXPECT_EQ(on, c.on) << c.x << "," << c.y << "," << c.z;
        if (c.on) {
            EXPECT_EQ(px, c.px) << c.x << "," << c.y << "," << c.z;
            EXPECT_EQ(py, c.py) << c.x << "," << c.y << "," << c.z;
        }
    }
}

TEST(RadarSignal, AWeakSignalWashesTheDotWithinAChannel)
{
    struct Case {
        int component, signal, washed;
    } cases[] = {{0, 127, 127}, {0, 1, 253}, {200, 127, 227}, {0, -3, 255}, {0, -128, 255}, {255, -128, 255}};
    for (const Case& c : cases) EXPECT_EQ(radar_signal_wash(c.component, c.signal), c.washed) << c.signal;
}

TEST_F(Radar, TheProjectionRefusesPointsAtOrBehindItsDepthOffset)
{
    projection_matrix.m[3][2] = -1.0f; // near plane at 1
    int sx = 7, sy = 7;
    EXPECT_FALSE(project_to_screen(Vector3d(10, 10, 1.0), sx, sy));
    EXPECT_FALSE(project_to_screen(Vector3d(10, 10, 0.5), sx, sy));
    EXPECT_EQ(sx, 7);
    EXPECT_TRUE(project_to_screen(Vector3d(100, -50, 101.0), sx, sy));
    EXPECT_EQ(sx, 320 + 320);
    EXPECT_EQ(sy, 240 + 120);
    // Just past the offset the point lands far away but inside the int range.
    EXPECT_TRUE(project_to_screen(Vector3d(1e9, -1e9, 1.0 + 1e-6), sx, sy));
    EXPECT_EQ(sx, 320 + (1 << 30));
    EXPECT_EQ(sy, 240 + (1 << 30));
}

TEST_F(Radar, ThePanelLaysOutItsScopeAndTextsAtBothSizes)
{
    struct Case {
        int width, height;
        int x0, x1, y0, y1;
        int cx, cy, name_y, r_x, text_y, c_x, a_x, a_y;
    } cases[] = {
        {640, 480, 220, 419, 344, 477, 319, 410, 347, 225, 358, 414, 415, 475},
        {1024, 768, 352, 670, 550, 763, 511, 656, 553, 357, 571, 665, 666, 761},
    };
    for (const Case& c : cases) {
        Screen(c.width, c.height);
        texts.clear();
        // No target: zero read-outs.
        player->hud_target = nullptr;
        player->radar_mode = 2;
        SpriteBatcher sprites;
        draw_radar_panel(sprites, c.x0, c.x1, c.y0, c.y1, camera_transform);
        ASSERT_NE(Find("R 0"), nullptr);
        EXPECT_EQ(Find("R 0")->x, c.r_x);
        EXPECT_EQ(Find("R 0")->y, c.text_y);
        EXPECT_EQ(Find("C 0")->x, c.c_x);
        EXPECT_EQ(Find("A 0")->x, c.a_x);
        EXPECT_EQ(Find("A 0")->y, c.a_y);

        // A target straight ahead sits on the centre, one off to the right at 90 degrees on the inner
        // ring (R 62 + 1 on the capital ship).
        region_add_object(&space, &target, nullptr);
        player->hud_target = &target;
        target.position = Vector3d(0, 0, 500);
        contact_count = -1;
        mouse_x = c.cx;
        mouse_y = c.cy;
        texts.clear();
        draw_radar_panel(sprites, c.x0, c.x1, c.y0, c.y1, camera_transform);
        ASSERT_GE(contact_count, 1);
        const RadarContact& entry = contact_list[target.contact_index];
        EXPECT_EQ(entry.screen_x, c.cx);
        EXPECT_EQ(entry.screen_y, c.cy);
        EXPECT_EQ(TextsAt(c.cx, c.name_y).size(), 1u) << "the target's name";
        EXPECT_NE(Find("R 0.50"), nullptr);
        EXPECT_EQ(Find("R 0.50")->y, c.text_y);
        EXPECT_EQ(Find("C 0")->x, c.c_x);
        EXPECT_EQ(designations[0].target, &target) << "the main designation follows the drawn target";
        region_remove_object(&space, &target, 0);
    }
}

TEST_F(Radar, WithoutPowerThePanelShowsMalfunctionAndSkipsTheLocks)
{
    player->reactor_running = 0;
    Designate(0, 1, 3000);
    SpriteBatcher sprites;
    draw_radar_panel(sprites, 220, 419, 344, 477, camera_transform);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "MALFUNCTION");
    EXPECT_EQ(texts[0].x, 319);
    EXPECT_EQ(texts[0].y, 410);
    EXPECT_EQ(texts[0].font, 1);
    EXPECT_EQ(texts[0].palette, 4);
    EXPECT_EQ(designations[0].state, 1) << "no lock step";
}

TEST_F(Radar, TheCapitalShipTurnsModesFourAndFiveIntoTwo)
{
    for (int mode : {4, 5}) {
        player->radar_mode = static_cast<std::uint8_t>(mode);
        SpriteBatcher sprites;
        draw_radar_panel(sprites, 220, 419, 344, 477, camera_transform);
        EXPECT_EQ(player->radar_mode, 2);
        EXPECT_EQ(player->radar_filter & 0x1C00, 0x1000);
    }
}

TEST_F(Radar, RangeTextColoursItsClosingSpeedWhenTheTwoSeparate)
{
    target.position = Vector3d(0, 0, 2000);
    target.velocity = Vector3d(0, 0, 50); // moving away
    draw_target_range_text(&target, 10, 20, 0, 30, 40, 4, 95);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "R 2.00");
    EXPECT_EQ(texts[0].palette, 79);
    EXPECT_EQ(texts[1].text, "C 50");
    EXPECT_EQ(texts[1].palette, 4);
    texts.clear();
    target.velocity = Vector3d(0, 0, -50);
    target.position = Vector3d(0, 0, 2e6);
    draw_target_range_text(&target, 10, 20, 0, 30, 40, 4, 95);
    EXPECT_EQ(texts[0].palette, 95);
    EXPECT_EQ(texts[1].palette, 95);
    texts.clear();
    draw_target_range_text(nullptr, 10, 20, 0, 30, 40, 4, 95);
    EXPECT_TRUE(texts.empty());
}

TEST_F(Radar, MarkerSizeDecidesLabelMarginAndTheScreenEdgeIsInclusive)
{
    target.progress_ms = 0;
    struct Case {
        float radius;
        double x, y, z;
        bool drawn;
        int name_y; // 240 + 1 + margin, margin = s + 2
    } cases[] = {
        {10, 0, 0, 1000, true, 249},   // s 6
        {10, 0, 0, 1250, true, 247},   // s 4
        {100, 0, 0, 250, true, 245},   // s 240 falls back to 2
        {0, 0, 100, 100, true, 245},   // top row of the screen (sy 0): s 2
        {0, 0, 100.5, 100, false, 0},  // one row above
    };
    for (const Case& c : cases) {
        texts.clear();
        target.radius = c.radius;
        const Vector3d point(c.x, c.y, c.z);
        target.position = point;
        draw_contact_marker(&target, player->position, point, 10, MARKER_BOX, 1, 0, 0);
        const int sy = c.y == 0 ? 240 : 0;
        EXPECT_EQ(!texts.empty(), c.drawn) << c.radius << " at " << c.z;
        if (c.drawn) {
            EXPECT_EQ(texts[0].y, c.name_y - 240 + sy) << c.radius << " at " << c.z;
        }
    }
}

TEST_F(Radar, LabelDetailHidesNamesValuesAndCodes)
{
    target.progress_ms = 0;
    target.position = Vector3d(0, 0, 1000);
    target.shield = 11;
    target.armor = 22;
    target.condition = 33;
    struct Case {
        int detail;
        bool name, codes, values;
    } cases[] = {{0, true, true, true}, {1, false, true, true}, {2, true, true, false},
                 {4, true, false, true}, {7, false, false, false}};
    for (const Case& c : cases) {
        label_detail = c.detail;
        texts.clear();
        draw_contact_marker(&target, player->position, target.position, 10, MARKER_BOX, 1, 0, 0);
        // Margin 4 (s 2): name below, codes below it (a whole font cell below a shown name), values
        // left, right and above.
        const int codes_y = 244 + (c.name ? std::max(9, hud_font_descriptors[0].height) : 9);
        EXPECT_EQ(TextsAt(320, 245).size(), c.name ? 1u : 0u) << c.detail;
        EXPECT_EQ(TextsAt(320, codes_y).size(), c.codes ? 1u : 0u) << c.detail;
        EXPECT_EQ(Find("11") != nullptr, c.values) << c.detail;
        EXPECT_EQ(Find("22") != nullptr, c.values) << c.detail;
        EXPECT_EQ(Find("33") != nullptr, c.values) << c.detail;
    }
}

TEST_F(Radar, AMineCountsDownAndAnUnidentifiedObjectShowsItsRange)
{
    target.progress_ms = 0;
    target.definition = &object_definitions.table[kMine];
    target.lifetime_ms = 125000;
    target.position = Vector3d(0, 0, 1000);
    draw_contact_marker(&target, player->position, target.position, 10, MARKER_BOX, 1, 0, 0);
    ASSERT_NE(Find("2:05"), nullptr);
    EXPECT_EQ(Find("2:05")->x, 316);
    texts.clear();
    hud_pulse = 1;
    draw_contact_marker(&target, player->position, target.position, 10, MARKER_BOX, 1, 0, 0);
    EXPECT_NE(Find("2 05"), nullptr);

    // Not identified yet: the range above the marker instead of codes and values.
    texts.clear();
    target.progress_ms = 1;
    draw_contact_marker(&target, player->position, target.position, 10, MARKER_BOX, 0, 0, 0);
    ASSERT_NE(Find("1.00"), nullptr);
    EXPECT_EQ(Find("1.00")->y, 240 - 4 + 1);
    EXPECT_EQ(Find("2 05"), nullptr);
}

TEST_F(Radar, NameMarkersShowOnlyInsideTheirDistanceBand)
{
    struct Case {
        bool on_surface;
        double distance;
        bool shown;
    } cases[] = {{false, 1000, false}, {false, 1001, true}, {false, 149999, true}, {false, 150000, false},
                 {true, 49999, true},  {true, 50000, false}};
    for (const Case& c : cases) {
        player->region = c.on_surface ? &surface : &space;
        target.position = Vector3d(0, 0, c.distance);
        texts.clear();
        draw_contact_marker(&target, player->position, target.position, 10, MARKER_NAME, 0, 0, 0);
        EXPECT_EQ(texts.size(), c.shown ? 1u : 0u) << c.on_surface << " " << c.distance;
    }
    // A name marker without an object names nothing.
    texts.clear();
    draw_contact_marker(nullptr, player->position, Vector3d(0, 0, 5000), 10, MARKER_NAME, 0, 0, 0);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(last_marker_colour, 10);
}

TEST_F(Radar, AHiddenObjectMarksTheListStale)
{
    target.set_effect_flag(DynamicObject::EFFECT_RADAR_HIDDEN, true);
    contact_count = 3;
    draw_contact_marker(&target, player->position, Vector3d(0, 0, 1000), 10, MARKER_BOX, 1, 0, 0);
    EXPECT_EQ(contact_count, -1);
    EXPECT_TRUE(texts.empty());
}

TEST_F(Radar, TheTargetBehindIsPointedAtOnlyInBlinkFrames)
{
    player->hud_target = &target;
    target.position = Vector3d(3000, 0, -1000);
    for (int phase : {0, 1}) {
        hud_blink = phase;
        rec().ClearLog();
        draw_target_pointer(240, camera_transform, 10, 10, 630, 470);
        EXPECT_EQ(Draws() > 0, phase == 1) << phase;
    }
    // On screen: no pointer.
    target.position = Vector3d(30, 0, 1000);
    rec().ClearLog();
    draw_target_pointer(240, camera_transform, 10, 10, 630, 470);
    EXPECT_EQ(Draws(), 0);
}

TEST_F(Radar, LockStatesFollowTheReticleTheRangeBandAndTheView)
{
    struct Case {
        const char* what;
        int designation;
        int state;
        double distance;
        int reticle_dx;
        int expected;
        bool sounds;
    } cases[] = {
        {"reticle within 8 px", 0, 0, 3000, 8, 1, false},
        {"reticle 9 px off", 0, 0, 3000, 9, 0, false},
        {"inside the band", 0, 1, 3000, 0, 2, true},
        {"at the minimum", 0, 1, 300, 0, 1, false},
        {"at the maximum", 0, 1, 6000, 0, 1, false},
        {"just inside the maximum", 0, 1, 5999, 0, 2, true},
        {"already locked", 0, 2, 3000, 0, 2, false},
        {"locked out of the band", 0, 2, 7000, 0, 1, false},
        {"behind: the main designation scans", 0, 2, -3000, 0, 0, false},
        {"behind: an extra keeps its state", 1, 2, -3000, 0, 2, false},
        {"extra locks too", 1, 1, 3000, 0, 2, true},
    };
    for (const Case& c : cases) {
        for (MtdState& d : designations) d = MtdState();
        Armed(c.designation, kMissileItem);
        Designate(c.designation, c.state, c.distance);
        designations[c.designation].x = static_cast<std::int16_t>(320 + c.reticle_dx);
        outputs.clear();
        update_target_locks(camera_transform);
        EXPECT_EQ(designations[c.designation].state, c.expected) << c.what;
        EXPECT_EQ(!outputs.empty(), c.sounds) << c.what;
    }
}

TEST_F(Radar, NothingLocksOnASurfaceWithoutTheLongScannersAndEmdBreaksALock)
{
    player->region = &surface;
    for (int scanner = 0; scanner < 4; ++scanner) {
        player->scanner_mode = static_cast<std::uint8_t>(scanner);
        Designate(0, 1, 3000);
        update_target_locks(camera_transform);
        EXPECT_EQ(designations[0].state, scanner >= 2 ? 2 : 1) << scanner;
    }
    player->region = &space;
    Designate(0, 2, 3000);
    target.emd_flags = 0x80;
    update_target_locks(camera_transform);
    EXPECT_EQ(designations[0].state, 0);
}

TEST_F(Radar, AWeaponGoneClearsItsDesignationAndDisarmedNothingChanges)
{
    Designate(0, 2, 3000);
    player->weapons_armed = 0;
    update_target_locks(camera_transform);
    EXPECT_EQ(designations[0].state, 2) << "disarmed, the step does not run";
    player->weapons_armed = 1;
    Armed(0, kEmptySlot);
    update_target_locks(camera_transform);
    EXPECT_EQ(designations[0].state, 0);
    EXPECT_EQ(designations[0].target, nullptr);
    EXPECT_EQ(designations[0].weapon_index, 255);
}

TEST_F(Radar, LockSoundsByCraftAndRelation)
{
    message_tree_free();
    message_body_merge("PILOT_LOCK \"12,1\"\nPILOT_MSG12A \"Locked on\"\n");
    // Fighter 3's pilot (fleet slot 3) is aboard to say it.
    fleet_records[3].state = SLOT_IN_USE;
    seat_fighter_pilot(0, 2);
    SaidMessages said;
    struct Case {
        bool capital, fighter, hostile;
        std::vector<std::string> expected;
    } cases[] = {
        {true, false, false, {"later JXV5.WAV 2000", "say 3 JXV83CCM JXV83CCM.WAV 500 15 4"}},
        {false, true, false, {"play BEEP10.WAV 9"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        player->is_command_craft = c.capital;
        player->is_fighter = c.fighter;
        player->fleet_slot = c.fighter ? 3 : 0;
        Armed(0, kMissileItem); // the craft's own stores slot (a fighter's in its record) feeds its hard point
        Designate(0, 1, 3000);
        outputs.clear();
        logged_calls().clear();
        said.clear();
        update_target_locks(camera_transform);
        EXPECT_EQ(designations[0].state, 2);
        EXPECT_EQ(outputs, c.expected);
        // The fighter's pilot says the message of the key's voice code.
        EXPECT_EQ(said.lines(), c.fighter ? std::vector<std::string>{"9 Locked on JXV12ASC.WAV 500 15 0"}
                                          : std::vector<std::string>{});
        // Dropping to tracking and locking again sounds again.
        designations[0].state = 1;
        outputs.clear();
        update_target_locks(camera_transform);
        EXPECT_EQ(outputs, c.expected);
    }
    fleet_records[3] = ShipRecord();
    message_tree_free();
}

TEST_F(Radar, TheScanningReticleWandersUnlessAMenuIsOpen)
{
    Designate(0, 0, 3000);
    draw_lock_reticles(320, 240, 40);
    EXPECT_EQ(designations[0].x, 320 + 64);
    EXPECT_EQ(designations[0].y, 240 + 32);
    EXPECT_EQ(designations[0].scan_a, 64 * 20);
    EXPECT_EQ(designations[0].scan_b, 29 * 20);
    open_menu_count = 1;
    draw_lock_reticles(320, 240, 40);
    EXPECT_EQ(designations[0].scan_a, 64 * 20);
    // A tracked reticle that left the view scans again.
    open_menu_count = 0;
    designations[0].state = 1;
    designations[0].x = 700;
    draw_lock_reticles(320, 240, 40);
    EXPECT_EQ(designations[0].state, 0);
}

} // namespace

// The tactical screen's overlays and planet map: markers and their display-list marks, the launch flare
// clock, the set-position marker, world texts, the waypoint lists with their legs and labels, the craft
// group labels, and the planet stages (stage choice, planet load, hour scale, regions and zones).
#include "hud/hud_fixture.h"
#include "hud/flat_primitives.h"

#include "commands/craft_groups.h"
#include "commands/order_request.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/scene_draw.h"
#include "support/test_planet.h"
#include "terrain/planet_meshes.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// One text as the observer received it. It holds a copy of the string, so a test can still read it
// after the drawing call has returned.
struct SeenText {
    std::string text;
    int x, y, flags, font;
    std::uint32_t colour;
    int palette;
};
// Filled in drawing order and shared by the tests. SetUp empties it, and a test that draws several
// times clears it in between, or older texts would be found first.
std::vector<SeenText> seen_texts;

void observe_text(const char* text, int x, int y, int flags, int font, std::uint32_t colour, int palette)
{
    seen_texts.push_back(SeenText{text, x, y, flags, font, colour, palette});
}

// A camera 10000 units above the map looking straight down: a world point (x, y, 0) is seen 10000 ahead
// at screen (320 + 32 x / 1000, 240 + 32 y / 1000) of a 640 x 480 screen.
class TacopsOverlays : public HudTest {
  protected:
    // The overlays read globals, so every one the tests depend on gets a known value here: the
    // view, the contact list, the display flags and the waypoint table.
    void SetUp() override
    {
        HudTest::SetUp();
        contact_list_init();
        contact_count = 0;
        screen_centre_x = screen_half_width = 320;
        screen_centre_y = screen_half_height = 240;
        view_projection = Matrix();
        // The y scale of 4/3 makes up for the smaller half height: 240 x 4/3 = 320 = 320 x 1. Both
        // axes thus give 320 pixels per unit of offset over depth, and 1000 units at depth 10000
        // make 32 pixels.
        view_projection.m[0][0] = 1.0f;
        view_projection.m[1][1] = 4.0f / 3.0f;
        view_projection.m[3][2] = 0.0f;
        camera_transform = Transform();
        // Turning both y and z round is a half turn about x, not a mirror image: the view
        // direction points down at the map and growing world y runs down the screen.
        camera_transform.rotation[1][1] = -1.0f;
        camera_transform.rotation[2][2] = -1.0f;
        camera_transform.translation = Vector3d(0.0, 0.0, 10000.0);
        render_origin = Vector3d();
        TacopsResetAll();
        tacops_view_mode = TACOPS_SPACE;
        tacops_display_flags = TACOPS_DISPLAY_FLAGS_START;
        tacops_mark_count = 0;
        waypoints_init();
        region.name = "Tarsis";
        command_view_region = &region;
        seen_texts.clear();
        text_observer = observe_text;
    }
    // The globals point at members of this fixture (region, player, objects), which die with the
    // test, so the pointers are cleared here. The contact count goes to -1, the value the screen
    // tests also find once the screen has been left.
    void TearDown() override
    {
        text_observer = nullptr;
        contact_list_free();
        contact_count = -1;
        command_view_region = nullptr;
        commanded_object = nullptr;
        player_object = nullptr;
        waypoints_init();
        TacopsResetAll();
        tacops_view_mode = TACOPS_SPACE;
        tacops_mark_count = 0;
        tacops_flare_ms = 0;
        tacops_palette_reload = 1;
        tacops_set_marker_colour = 15;
        frame_ms = 0;
        view_projection = Matrix();
        camera_transform = Transform();
        screen_centre_x = screen_centre_y = screen_half_width = screen_half_height = 0;
        HudTest::TearDown();
    }
    // Appends at contact_count, so a test that fills an entry by hand must raise the count first.
    // The objects are held by unique_ptr, so the returned pointer stays valid when the vector
    // grows.
    DynamicObject* Object(double x, double y, std::uint16_t colour)
    {
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject* o = objects.back().get();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->position = Vector3d(x, y, 0.0);
        o->radius = 10.0f;
        o->region = &region;
        contact_list[contact_count].object = o;
        contact_list[contact_count].colour = colour;
        contact_list[contact_count].position = o->position;
        ++contact_count;
        return o;
    }
    // The radius of the circle of that palette colour around the point (0 when none is drawn there).
    int CircleRadius(int colour, int cx, int cy)
    {
        int r = 0;
        for (const FlatPrimitive& p : flat_primitives(rec()))
            if (p.type == 1 && p.v[0].colour == Colour::FromPalette(colour)) {
                // Adding 0.5 takes out the half-pixel shift of the drawn vertices before rounding.
                // Only vertices within one row of the centre count, because there the horizontal
                // distance equals the radius.
                const int dx = int(std::lround(p.v[0].x + 0.5f)) - cx, dy = int(std::lround(p.v[0].y + 0.5f)) - cy;
                if (std::abs(dy) <= 1) r = std::max(r, std::abs(dx));
            }
        // The largest distance in the whole log wins, so a test measuring a second circle of the
        // same colour has to clear the log first.
        return r;
    }
    // Tells markers apart by palette colour, which is why the tests give each contact a colour of
    // its own.
    bool LinesIn(int colour)
    {
        for (const FlatPrimitive& p : flat_primitives(rec()))
            if (p.type == 2 && p.v[0].colour == Colour::FromPalette(colour)) return true;
        return false;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const SeenText& t : seen_texts) out.push_back(t.text);
        return out;
    }
    // Returns the first match in drawing order, or null. The pointer leads into seen_texts and is
    // invalid once that list is cleared or grows.
    const SeenText* Text(const std::string& text) const
    {
        for (const SeenText& t : seen_texts)
            if (t.text == text) return &t;
        return nullptr;
    }

    Region region;
    ShipRecord player;
    std::vector<std::unique_ptr<DynamicObject>> objects;
};

// ORed into an object's flags. It gives the object the EVAC text and keeps it visible on planets
// without a fleet slot or crew index.
constexpr std::uint32_t EVACUEE = 0x08000000u;

TEST_F(TacopsOverlays, MarkersFollowTheViewModeAndTheDisplayFlags)
{
    // The player, an evacuee, a plain contact and the commanded one, each in a colour of its own.
    player.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    player.position = Vector3d(2000.0, 0.0, 0.0);
    player.region = &region;
    player.fleet_slot = 0;
    player_object = &player;
    // The player is a ShipRecord of the fixture, so its entry is written by hand. With the count
    // at 1, Object() puts the next three contacts at entries 1 to 3.
    contact_list[0] = RadarContact{&player, 20, player.position, 0, 0};
    contact_count = 1;
    DynamicObject* evacuee = Object(0.0, 1000.0, 21);
    evacuee->flags |= EVACUEE;
    Object(-1000.0, 0.0, 22);
    DynamicObject* commanded = Object(0.0, -1000.0, 23);
    commanded_object = commanded;

    TacopsDrawMarkers(false);
    ASSERT_EQ(tacops_mark_count, 4);
    // World x 2000 gives 320 + 64 = 384, and the evacuee's y 1000 gives 240 + 32 = 272. The
    // commanded contact at y -1000 lies at 208, the centre used for its circle below.
    EXPECT_EQ(tacops_marks[0].screen_x, 384);
    EXPECT_EQ(tacops_marks[1].screen_y, 272);
    EXPECT_EQ(tacops_marks[2].object, contact_list[2].object);
    ASSERT_NE(Text(" EVAC "), nullptr);
    EXPECT_EQ(Text(" EVAC ")->flags, 265);
    EXPECT_EQ(CircleRadius(15, 320, 208), 5) << "five units of 640 round the commanded contact";
    for (int colour : {20, 21, 22, 23}) EXPECT_TRUE(LinesIn(colour)) << colour;

    // Commanded, the evacuee carries a circle of 17 instead.
    rec().ClearLog();
    commanded_object = evacuee;
    // Back to 0, so that the marks counted after a draw can only come from that draw.
    tacops_mark_count = 0;
    TacopsDrawMarkers(false);
    EXPECT_EQ(CircleRadius(15, 320, 272), 17);

    // Flag 0x2 alone: markers only for the commanded contact and evacuees; every contact keeps its mark.
    rec().ClearLog();
    commanded_object = commanded;
    tacops_display_flags = 0x2;
    tacops_mark_count = 0;
    TacopsDrawMarkers(false);
    // Marks and markers are separate: the marks are what the screen's mouse picks from, the
    // markers are the lines. Hiding the lines of colours 20 and 22 leaves all four marks in place.
    EXPECT_EQ(tacops_mark_count, 4);
    EXPECT_FALSE(LinesIn(20));
    EXPECT_FALSE(LinesIn(22));
    EXPECT_TRUE(LinesIn(21));
    EXPECT_TRUE(LinesIn(23));

    // The planet map: the player alone, at half its x.
    tacops_display_flags = TACOPS_DISPLAY_FLAGS_START;
    tacops_view_mode = TACOPS_MAP;
    tacops_mark_count = 0;
    TacopsDrawMarkers(true);
    ASSERT_EQ(tacops_mark_count, 1);
    EXPECT_EQ(tacops_marks[0].object, &player);
    // Half of x 2000 is 1000, hence 320 + 32 = 352 instead of the 384 seen in space.
    EXPECT_EQ(tacops_marks[0].screen_x, 352);
}

TEST_F(TacopsOverlays, OnPlanetsOnlyTheFleetAndItsPeopleAreShown)
{
    struct Case {
        const char* what;
        int slot, crew, mode;
        std::uint32_t flags;
        bool commanded, shown;
    };
    // A slot or crew index of -1 means none. Each row after the first changes one thing about the
    // stranger, so each reason for being shown is tested alone.
    const Case cases[] = {
        {"a stranger", -1, -1, TACOPS_ZONE, 0, false, false},
        {"a fleet craft", 3, -1, TACOPS_ZONE, 0, false, true},
        {"a crew member", -1, 12, TACOPS_ZONE, 0, false, true},
        {"an evacuee", -1, -1, TACOPS_ZONE, EVACUEE, false, true},
        {"the commanded object", -1, -1, TACOPS_ZONE, 0, true, true},
        {"anything close up", -1, -1, TACOPS_CLOSE, 0, false, true},
    };
    for (const Case& c : cases) {
        DynamicObject o;
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC | c.flags;
        o.fleet_slot = std::int16_t(c.slot);
        o.crew_index = std::int16_t(c.crew);
        tacops_view_mode = c.mode;
        commanded_object = c.commanded ? &o : nullptr;
        EXPECT_EQ(tacops_object_visible(&o), c.shown) << c.what;
    }
    // The object of the last pass no longer exists, so no pointer to one may stay behind.
    commanded_object = nullptr;
    EXPECT_TRUE(tacops_object_visible(&fleet_records[FLEET_CAPITAL_SHIP]));

    // A hidden contact gets neither marker nor mark on a planet.
    region.planet_surface = 1;
    // The last case left the close-up stage, where any object is shown, so the zone stage has to
    // be set again for the contact to be hidden.
    tacops_view_mode = TACOPS_ZONE;
    Object(0.0, 0.0, 22);
    TacopsDrawMarkers(true);
    EXPECT_EQ(tacops_mark_count, 0);
    EXPECT_FALSE(LinesIn(22));
}

TEST_F(TacopsOverlays, TheFlareClockWrapsAndTheSetPositionMarkerKeepsItsSize)
{
    tacops_ots_state = 1;
    tacops_ots_point = Vector3d(0.0, 0.0, 0.0);
    // The clock runs at twice the frame time: 1990 + 2 x 4 = 1998, still within 1999. The next
    // step would give 2006 and starts again at 0, without carrying the 7 over.
    tacops_flare_ms = 1990;
    frame_ms = 4;
    TacopsDrawMarkers(false);
    EXPECT_EQ(tacops_flare_ms, 1998);
    TacopsDrawMarkers(false);
    EXPECT_EQ(tacops_flare_ms, 0) << "past 1999 the flare starts again";
    tacops_view_mode = TACOPS_MAP;
    TacopsDrawMarkers(false);
    EXPECT_EQ(tacops_flare_ms, 0) << "no flare on the planet map";
    tacops_view_mode = TACOPS_SPACE;
    // The flare is switched off so that the circles measured below belong to the set-position
    // marker.
    tacops_ots_state = 0;

    // The circle is 1000 / depth across, never less than 3.
    tacops_position_set = 1;
    struct Case {
        double depth;
        int radius;
    };
    // 1000 / 10 = 100 and 1000 / 200 = 5. Depth 1000 would give 1 and depth 5000 less than 1, so
    // both are raised to 3.
    for (const Case c : {Case{10.0, 100}, Case{200.0, 5}, Case{1000.0, 3}, Case{5000.0, 3}}) {
        // CircleRadius returns the largest circle logged, so without this the 100 of the first
        // case would hide the smaller ones.
        rec().ClearLog();
        // The camera stands at z 10000 and looks down, so a point at a given depth lies that far
        // below 10000.
        tacops_set_position = Vector3d(0.0, 0.0, 10000.0 - c.depth);
        TacopsDrawMarkers(false);
        EXPECT_EQ(CircleRadius(15, 320, 240), c.radius) << c.depth;
    }
    rec().ClearLog();
    tacops_set_position = Vector3d(0.0, 0.0, 20000.0);
    TacopsDrawMarkers(false);
    EXPECT_EQ(CircleRadius(15, 320, 240), 0) << "behind the camera";
}

TEST_F(TacopsOverlays, WorldTextsAreCutToTheirLimit)
{
    // A limit of 3 keeps "ABC", and -1 means no limit. The third point is above the camera and so
    // behind it; the fourth would land at x 320 + 640 = 960, off the 640-wide screen.
    TacopsWorldText("ABCDEF", Vector3d(1000.0, 0.0, 0.0), 5, 1, 0xFFFFFFFEu, 3);
    TacopsWorldText("ABCDEF", Vector3d(1000.0, 0.0, 0.0), 5, 1, 0xFFFFFFFEu, -1);
    TacopsWorldText("ABCDEF", Vector3d(0.0, 0.0, 20000.0), 5, 1, 0xFFFFFFFEu, -1);
    TacopsWorldText("ABCDEF", Vector3d(20000.0, 0.0, 0.0), 5, 1, 0xFFFFFFFEu, -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ABC", "ABCDEF"})) << "nothing behind or outside the view";
    EXPECT_EQ(seen_texts[0].x, 352);
    EXPECT_EQ(seen_texts[0].flags, 5);
}

TEST_F(TacopsOverlays, WaypointListsShowTheirLegsMarksAndLabels)
{
    WaypointList& list = waypoint_table[3];
    DynamicObject target;
    target.position = Vector3d(1000.0, 0.0, 0.0);
    const std::uint8_t kinds[3] = {WAYPOINT_POSITION, WAYPOINT_TARGET, WAYPOINT_POSITION};
    // The position stored for the target waypoint stays at the origin, away from the target at x
    // 1000. A mark taken from the list instead of the target would therefore show up as wrong.
    const Vector3d at[3] = {Vector3d(0.0, 0.0, 0.0), Vector3d(), Vector3d(1000.0, 1000.0, 0.0)};
    for (int k = 0; k < 3; ++k) {
        list.actions[k] = 1;
        list.kinds[k] = kinds[k];
        list.positions[k] = at[k];
        list.regions[k] = &region;
    }
    list.targets[1] = &target;
    list.reached = 0; // heading for waypoint 1
    // Another list in another region, and one whose first action ends it.
    waypoint_table[20].actions[0] = 1;
    // This list has an action but no region, so it does not belong to the region in view. List 21
    // has the region but its first action stays 0. Neither adds a mark.
    waypoint_table[20].kinds[0] = WAYPOINT_POSITION;
    waypoint_table[21].kinds[0] = WAYPOINT_POSITION;
    waypoint_table[21].regions[0] = &region;

    TacopsDrawWaypoints();
    ASSERT_EQ(tacops_mark_count, 3);
    struct Mark {
        int x, y, reference, sub, kind;
    };
    // The reference is the group number, the sub index is the waypoint within its list, and the
    // kind is 1 for a position and 2 for a target.
    const Mark expected[3] = {{320, 240, 3, 0, 1}, {352, 240, 3, 1, 2}, {352, 272, 3, 2, 1}};
    for (int i = 0; i < 3; ++i) {
        const TacopsMark& m = tacops_marks[i];
        EXPECT_EQ(m.screen_x, expected[i].x) << i;
        EXPECT_EQ(m.screen_y, expected[i].y) << i;
        EXPECT_EQ(m.reference, expected[i].reference);
        EXPECT_EQ(m.sub_index, expected[i].sub);
        EXPECT_EQ(m.kind, expected[i].kind);
    }
    EXPECT_EQ(tacops_marks[1].world_position.x, 1000.0) << "a target waypoint marks its target";
    // Both legs are 1000 units long and read "1.00", and they are drawn before any label. The
    // group's name follows the number of its first waypoint.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.00", "1.00", "1", "FC3", "2", "3"}));
    EXPECT_EQ(Text("FC3")->y, 247) << "seven units of 640 under the first symbol";
    EXPECT_EQ(Text("FC3")->palette, 10) << "in the fighters' colour";

    // Flag 0x400 hides the leg lengths, except for the selected group placing a waypoint.
    seen_texts.clear();
    tacops_mark_count = 0;
    tacops_display_flags |= 0x400;
    // With nothing reached yet the group heads for waypoint 0, so the label goes from 247 to 249.
    list.reached = -1; // the first waypoint carries the bracket: its label moves 2 more down
    TacopsDrawWaypoints();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "FC3", "2", "3"}));
    EXPECT_EQ(Text("FC3")->y, 249);
    seen_texts.clear();
    // Flag 0x400 is still set here. The lengths return because group 3 is selected and click mode
    // 5 is on.
    tacops_selected_group = 3;
    tacops_click_mode = 5;
    list.current = 2;
    TacopsDrawWaypoints();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.00", "1.00", "1", "FC3", "2", "3", "FC3"}))
        << "the selected group is labelled at its current waypoint too";
    // Text() finds the label at the first waypoint. Selection changes its colour from 10 to 15.
    EXPECT_EQ(Text("FC3")->palette, 15);
}

TEST_F(TacopsOverlays, SurfaceWaypointsStandOnStalksWithTheirHeightInFeet)
{
    LaidGround ground(-1000.0);
    region.planet_surface = 1;
    // Another group is selected so that group 0 is drawn in its own colour 7 and not in the colour
    // of a selected group.
    tacops_selected_group = 5;
    WaypointList& list = waypoint_table[0];
    list.actions[0] = 1;
    list.kinds[0] = WAYPOINT_POSITION;
    list.positions[0] = Vector3d(0.0, 0.0, 524.0);
    list.regions[0] = &region;
    TacopsDrawWaypoints();
    // The waypoint at z 524 stands 1524 units above the ground at -1000, about 5000 feet. The cast
    // drops the fraction and 0.3048 has no exact binary form, so the text is computed and not
    // written out.
    const std::string feet = std::to_string(int(1524.0 / 0.3048));
    ASSERT_NE(Text(feet), nullptr);
    EXPECT_EQ(Text(feet)->palette, 10);
    EXPECT_EQ(Text("CC")->palette, 7);

    seen_texts.clear();
    tacops_display_flags |= 0x200;
    TacopsDrawWaypoints();
    EXPECT_EQ(Text(feet), nullptr) << "flag 0x200 hides the heights";

    // A stalk in space ends in the camera's plane.
    region.planet_surface = 0;
    tacops_camera = Vector3d(0.0, 0.0, -50.0);
    Vector3d foot;
    // The foot is returned through the third argument: x and y of the top, with z from
    // tacops_camera. The view transform passed in has z 10000 and does not set it.
    TacopsDrawStalk(camera_transform, Vector3d(5.0, 6.0, 7.0), foot, 0xFFFFFFFFu, 0, 0, 4.0f, 1);
    EXPECT_EQ(foot.z, -50.0);
    EXPECT_EQ(foot.x, 5.0);
}

// After 0 for the capital ship the numbers run in blocks of 16, each counted from 1 again: 17 is
// SC1 because 17 - 16 = 1, and 64 is TEAM16 because 64 - 48 = 16.
TEST(CraftGroupLabel, NamesEachGroupAndLeavesOtherNumbersAlone)
{
    struct Case {
        int group;
        const char* label;
    };
    for (const Case c : {Case{0, "CC"}, Case{1, "FC1"}, Case{16, "FC16"}, Case{17, "SC1"}, Case{32, "SC16"},
                         Case{33, "OC1"}, Case{48, "OC16"}, Case{49, "TEAM1"}, Case{64, "TEAM16"}, Case{65, "x"},
                         Case{-1, "x"}}) {
        // The buffer starts as "x" so that a number outside 0 to 64 can be seen to leave it
        // untouched. The form without a buffer returns an empty string for those numbers.
        char buffer[8] = "x";
        craft_group_label(c.group, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.label) << c.group;
        EXPECT_STREQ(craft_group_label(c.group), std::string(c.label) == "x" ? "" : c.label);
    }
    // Three bytes hold two characters and the terminating zero.
    char small[3] = "x";
    craft_group_label(49, small, sizeof small);
    EXPECT_STREQ(small, "TE") << "cut to the buffer";
}

// The planet stages over a planet of 64 zones a side (H = 6553600).
class TacopsPlanet : public TacopsOverlays {
  protected:
    void SetUp() override
    {
        // The base has to run first, since it sets the region's name and the camera height that
        // are replaced below.
        TacopsOverlays::SetUp();
        region.name = "TarsisPrime";
        region.planet_surface = 1;
        map.flags = kBitmapTexture;
        map.texture_id = 0;
        map.width = 1024;
        map.height = 512;
        // Picture and region share one index in two arrays, so the pair must be set and cleared
        // together. Both point at members of the fixture and are taken out in TearDown.
        planet_texture_slots[3] = &map;
        planet_texture_keys[3] = &region;
        tacops_palette_reload = 0;
        camera_transform.translation = Vector3d(0.0, 0.0, 1.6e7);
    }
    void TearDown() override
    {
        planet_texture_slots[3] = nullptr;
        planet_texture_keys[3] = nullptr;
        // Forgets which planet is loaded, so the next test does not find this name and go on with
        // a planet that is gone.
        pte_loaded_for.clear();
        TacopsOverlays::TearDown();
    }
    Bitmap map;
    LaidGround ground{0.0};
};

TEST_F(TacopsPlanet, TheZoomChoosesTheStage)
{
    // Without a planet (nor a device to start the terrain on) nothing is drawn, but the stage is chosen
    // all the same.
    GfxDevice* device = gfx_device;
    gfx_device = nullptr;
    struct Case {
        float zoom;
        int mode;
        float after;
    };
    // The map needs a zoom above 819200, and 819200 itself is already the zone stage. That stage
    // fixes the zoom at 204800 whether it came from above or below, while the map and the close-up
    // keep theirs. At 25600 the close-up has begun.
    for (const Case c : {Case{819201.0f, TACOPS_MAP, 819201.0f}, Case{819200.0f, TACOPS_ZONE, 204800.0f},
                         Case{100000.0f, TACOPS_ZONE, 204800.0f}, Case{25600.0f, TACOPS_CLOSE, 25600.0f},
                         Case{3.0f, TACOPS_CLOSE, 3.0f}}) {
        // Set back before each case, so the stage found afterwards was chosen by this call and not
        // left by the last one.
        tacops_view_mode = TACOPS_SPACE;
        tacops_zoom = c.zoom;
        TacopsDrawPlanet(&region);
        EXPECT_EQ(tacops_view_mode, c.mode) << c.zoom;
        EXPECT_EQ(tacops_zoom, c.after) << c.zoom;
    }
    EXPECT_EQ(tacops_mark_count, 0);
    // The checks in the loop are EXPECT ones, which do not leave the test, so the device is put
    // back even when one fails.
    gfx_device = device;
}

TEST_F(TacopsPlanet, TheMapTypesOutItsRegionsAndFliesItsZonesIn)
{
    TestPlanet planet("tarsisprime", 64);
    for (int i = 0; i < 2; ++i) {
        // region_storage owns the region, while the next pointers form the list that is walked.
        // The region lives on the heap, so the reference and the links stay valid when the storage
        // grows.
        auto& r = *planet.def->region_storage.emplace_back(std::make_unique<TerrainRegion>());
        r.col_first = r.row_first = 10 * i;
        r.col_last = r.row_last = 10 * i + 5;
        if (planet.def->last_region)
            planet.def->last_region->next = &r;
        else
            planet.def->first_region = &r;
        planet.def->last_region = &r;
    }
    // With fewer than 64 zones i / 64 stays 0, so they all lie in one line along the planet's
    // edge.
    for (int i = 0; i < 63; ++i) planet.AddZone("Z", i % 64, i / 64);
    tacops_zoom = TACOPS_ZOOM_MAX;
    tacops_display_flags = 0x1; // labels, no map picture
    const int loads = pte_planet_loads;

    struct Case {
        unsigned anim;
        int lines;                       // four to a region or zone drawn
        std::vector<std::string> labels; // typed out one character every 128 ms
    };
    // Region 1 runs 64 ms behind region 0, so 4 lines at 128 become 8 by 192, and at 320 the
    // labels have two characters and one. At 4000 the two regions and two zones make 4 x 4 = 16
    // lines, and at 4032 a third zone makes 20.
    const Case cases[] = {
        {127, 0, {}},
        {128, 4, {""}},
        {192, 8, {" ", ""}},
        {320, 8, {" M", " "}},
        {4000, 16, {}}, // zones 0 and 62 fly in together
        {4032, 20, {}},
    };
    for (const Case& c : cases) {
        tacops_anim_ms = c.anim;
        rec().ClearLog();
        seen_texts.clear();
        tacops_mark_count = 0;
        TacopsDrawPlanet(&region);
        EXPECT_EQ(tacops_view_mode, TACOPS_MAP);
        // Holds even at 127 ms, when no line is drawn yet: a zone's mark does not wait for the
        // zone to fly in.
        EXPECT_EQ(tacops_mark_count, 63) << "every zone is marked";
        EXPECT_EQ(tacops_marks[62].kind, 3);
        EXPECT_EQ(tacops_marks[62].reference, 62);
        EXPECT_EQ(int(rec().LogLines("DrawPrimitiveUP(2, 1").size()), c.lines) << c.anim;
        // The empty label lists of the last two cases are placeholders, as only the lines are
        // checked there.
        if (c.anim < 4000) {
            EXPECT_EQ(Texts(), c.labels) << c.anim;
        }
    }
    EXPECT_EQ(pte_planet_loads, loads) << "a name differing in case only is the loaded planet";
    EXPECT_FLOAT_EQ(tacops_zoom, planet_view_extent()) << "the map is never zoomed out further";
}

TEST_F(TacopsPlanet, TheHourScaleFollowsTheDayClock)
{
    tacops_zoom = TACOPS_ZOOM_MAX;
    tacops_display_flags = 0x4;
    {
        TestPlanet planet("tarsisprime", 64, 1440);
        // At minute 30 hour 0 lies 30 minutes back, which wraps to 1410 of 1440, and hour 1 lies
        // 30 ahead. The map reaches 131 pixels either side of row 240, so the hours fall about 125
        // pixels below and above it, at 365 and 115.
        planet.engine.day_clock = 30;
        TacopsDrawPlanet(&region);
        ASSERT_NE(Text("00"), nullptr);
        EXPECT_EQ(Text("00")->y, 365) << "hour 0 lies 1410 minutes along the map";
        EXPECT_EQ(Text("01")->y, 115);
        // The factor 0x010101 repeats one value in red, green and blue: hour 0 is a dim grey of
        // 80, hour 12 full white.
        EXPECT_EQ(Text("00")->colour, 80u * 0x010101u);
        EXPECT_EQ(Text("12")->colour, 255u * 0x010101u);
    }
    seen_texts.clear();
    // The first planet ended with its block, so this one of the same name takes its place, with a
    // day length of 0.
    TestPlanet endless("tarsisprime", 64, 0);
    TacopsDrawPlanet(&region);
    EXPECT_EQ(Text("00"), nullptr) << "a planet without a day length has no hours";
}

} // namespace

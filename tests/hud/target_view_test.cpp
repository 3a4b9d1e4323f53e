// The target page and view: scanning bar, camera, data texts and gauges, capture aim, stores manifest,
// and the wire globe of far features.
#include "hud/target_page.h"
#include "hud/target_view.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include "commands/tacops.h"
#include "core/frame_state.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "core/vector.h"
#include "crew/object_info.h"
#include "data/anomalies.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "flight/cargo_transfer.h"
#include "hud/bar_gauges.h"
#include "hud/sphere_grid.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "world/fleet_records.h"
#include "world/object_removed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One call of the text observer. The text is copied into a string, so it stays readable after the
// drawing code has reused its buffer; the observer's raw colour argument is dropped and the
// palette index kept.
struct SeenText {
    std::string text;
    int x, y, flags, font, palette;
};
struct SeenFill {
    int x0, y0, x1, y1;
    std::uint32_t argb;
};
struct SeenLines {
    int count;
    std::uint32_t argb;
};
// The observers below are lambdas without captures, so what they see goes into these
// namespace-scope vectors. They outlive a test, which is why SetUp empties them.
std::vector<SeenText> texts;
std::vector<GaugeDrawn> gauges;
std::vector<SeenFill> fills;
std::vector<SeenLines> world_lines;

// A player ship with one target, a "Raider" 1000 units along x with radius 50, and observers that
// record what the panel draws. Tests change the two objects, draw, and look through the recorded
// texts, gauges, fills and world lines. The objects hold raw pointers into the fixture and into
// globals, so the order of TearDown matters.
class TargetView : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        texts.clear();
        gauges.clear();
        fills.clear();
        world_lines.clear();
        text_observer = [](const char* text, int x, int y, int flags, int font, std::uint32_t, int palette) {
            texts.push_back({text, x, y, flags, font, palette});
        };
        gauge_observer = [](const GaugeDrawn& g) { gauges.push_back(g); };
        fill_observer = [](int x0, int y0, int x1, int y1, std::uint32_t argb) { fills.push_back({x0, y0, x1, y1, argb}); };
        world_line_observer = [](int count, std::uint32_t argb) { world_lines.push_back({count, argb}); };
        // The definition table is a global: it is saved here and put back in TearDown, so that
        // later tests find it unchanged.
        saved_definitions = object_definitions;
        // Entry 0 stays blank and entry 1 is the target's. The target keeps a pointer into this
        // table, so the table must not be resized while a test runs.
        object_definitions.table.assign(2, ObjectDefinition{});
        object_definitions.names.assign(2, ObjectDefinitionName{});
        object_definitions.count = 2;
        object_definitions.names[1].display_name = "Raider";

        player = std::make_unique<ShipRecord>();
        player->is_capital_ship = 1;
        player->fleet_slot = 0;
        player->flags |= OBJECT_DYNAMIC;
        player_object = player.get();
        target = std::make_unique<DynamicObject>();
        target->flags |= OBJECT_DYNAMIC;
        target->definition_index = 1;
        target->definition = &object_definitions.table[1];
        target->position = Vector3d(1000, 0, 0);
        target->radius = 50.0f;
        target->model = &model;
        name = "raider";
        // A borrowed pointer into the fixture's string. A test that assigns a new name has to take
        // data() again, as the assignment may move the characters.
        target->display_name = name.data();
        player->hud_target = target.get();
    }
    void TearDown() override
    {
        text_observer = nullptr;
        gauge_observer = nullptr;
        fill_observer = nullptr;
        world_line_observer = nullptr;
        // The links are cut before the objects go. The model and the name belong to the fixture,
        // and an anomaly is a test's local variable, already gone here if a failed ASSERT left the
        // test before its own cleanup.
        target->model = nullptr;
        target->display_name = nullptr;
        target->anomaly = nullptr;
        // The array comes from GiveCargo. Without cargo the pointer is null, which delete[]
        // accepts.
        delete[] target->cargo_packed;
        target->cargo_packed = nullptr;
        player->hud_target = nullptr;
        player->towed = nullptr;
        target.reset();
        player.reset();
        // These globals would otherwise point to the destroyed player or to locals of the finished
        // test.
        player_object = nullptr;
        player_missile = nullptr;
        tacops_follow_object = nullptr;
        tacops_camera = Vector3d();
        view_mode = 0;
        blink = 0;
        blink_fast = 0;
        object_definitions = saved_definitions;
        clear_cargo_buffer();
        HudTest::TearDown();
    }
    // The first recorded text that matches exactly, its padding blanks included, or null. The
    // pointer goes into `texts`, so it is good until the next draw or clear.
    const SeenText* Find(const std::string& text) const
    {
        for (const SeenText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    // Draws the target in a rectangle from x 200 to 400 and y 100 to 300, with the camera at twice
    // the target's radius, where target_page_camera would put it. `stores` 0 gives the data form
    // and 1 the manifest. Texts and gauges start afresh, but fills, world lines and the device's
    // log keep what came before.
    void DrawData(int stores = 0)
    {
        texts.clear();
        gauges.clear();
        Transform camera;
        camera.translation = Vector3d(0, 0, 100);
        draw_target_view(200, 400, 100, 300, camera, target.get(), stores, false, &subpage);
    }
    // Cargo of `kinds` item kinds, one of each.
    void GiveCargo(int kinds)
    {
        // TearDown frees this with delete[], so it must come from new[]. A second call would lose
        // the first array: a test that calls twice frees the first one itself.
        target->cargo_packed = new CargoPair[static_cast<std::size_t>(kinds)];
        target->cargo_pairs = kinds;
        for (int i = 0; i < kinds; ++i) {
            // Each kind gets its own commodity number, from 10 up, so no two entries could be
            // merged into one row.
            target->cargo_packed[i].commodity = static_cast<std::int16_t>(10 + i);
            target->cargo_packed[i].count = 1;
        }
    }

    ObjectDefinitions saved_definitions;
    std::unique_ptr<ShipRecord> player;
    std::unique_ptr<DynamicObject> target;
    ModelNode model;
    std::string name;
    // Read and written by the view: a page out of range comes back corrected.
    std::int8_t subpage = 0;
};

TEST(TargetViewTexts, EtaAndRatingLines)
{
    // 3725000 ms are 3725 s: 3600 + 2 * 60 + 5, so 1:02:05. The second argument turns the colons
    // into blanks without changing the length, and a negative time shows as zero.
    EXPECT_EQ(target_eta_text(3725000, false), "  ETA: 1:02:05  ");
    EXPECT_EQ(target_eta_text(3725000, true), "  ETA: 1 02 05  ");
    EXPECT_EQ(target_eta_text(-400, false), "  ETA: 0:00:00  ");

    // The columns do not follow the array: bit 8 shows ratings[3] first, then bit 4 ratings[0],
    // bit 2 ratings[1] and bit 1 ratings[2]. A clear bit leaves dashes. Bit 0x10 overrides the
    // rest: 0x1f gives the same lone "040 " as 0x10.
    const std::uint8_t ratings[4] = {10, 20, 30, 40};
    const struct {
        int mask;
        const char* text;
    } cases[] = {{8 | 4, "040 010 --- ---"}, {0x10, "040 "}, {0x1f, "040 "}, {1, "--- --- --- 030"},
                 {15, "040 010 020 030"}, {0, "--- --- --- ---"}};
    for (const auto& c : cases) EXPECT_EQ(target_rating_text(c.mask, ratings), c.text) << c.mask;
}

TEST(TargetViewTexts, StateWordsInTheirOrder)
{
    // Each case adds one condition to those of the next: the word of the first that holds wins.
    DynamicObject other;
    Anomaly anomaly;
    // Declared after the two objects it ends up pointing to, so it is destroyed before them.
    DynamicObject d;
    // The rows run from the weakest condition to the strongest and work on the same object. The
    // first six overwrite one field, mission, and the last six overwrite nav_mode; the route step,
    // orbit body, anomaly and tower between them stay set. So " HJ " must win over an orbit and a
    // route step still present, and " FLOATING " over the tow as well. Moving a row changes what
    // the test proves.
    const struct {
        void (*set)(DynamicObject&, WorldObject*, Anomaly*);
        const char* word;
    } steps[] = {
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.mission = MISSION_SAD; }, " SAD "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.mission = MISSION_PATROL; }, " PATROL "},
        {[](DynamicObject& o, WorldObject* w, Anomaly*) { o.mission = MISSION_ESCORT, o.escorted = w; }, " ESCORT "},
        {[](DynamicObject& o, WorldObject* w, Anomaly*) { o.mission = MISSION_STRIKE, o.target = w; }, " ATTACK "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.mission = MISSION_LEAVE; }, " FLEE "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.mission = MISSION_DOCK; }, " RTB "},
        {[](DynamicObject& o, WorldObject* w, Anomaly*) { o.route_step = w; }, " NAV "},
        {[](DynamicObject& o, WorldObject* w, Anomaly*) { o.orbit_body = w; }, " ORBIT "},
        {[](DynamicObject& o, WorldObject*, Anomaly* a) { o.anomaly = a; }, " HJ "},
        {[](DynamicObject& o, WorldObject* w, Anomaly*) { o.towed_by = w; }, " TOWED "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.nav_mode = NAV_ON_SEABED; }, " BEACHED "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.nav_mode = NAV_BEACHED; }, " BEACHED "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.nav_mode = NAV_SUNK; }, " SINKING "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.nav_mode = NAV_SINKING; }, " SINKING "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.nav_mode = NAV_LISTING; }, " LISTING "},
        {[](DynamicObject& o, WorldObject*, Anomaly*) { o.nav_mode = NAV_FLOATING; }, " FLOATING "},
    };
    d.mission = MISSION_NONE;
    // No state gives a null pointer, not an empty string, so a caller has to test for it.
    EXPECT_EQ(target_state_word(&d), nullptr);
    for (const auto& step : steps) {
        step.set(d, &other, &anomaly);
        const char* word = target_state_word(&d);
        ASSERT_NE(word, nullptr) << step.word;
        EXPECT_STREQ(word, step.word);
    }
    // An attack or escort mission names nothing without its target or escorted object.
    DynamicObject lone;
    lone.mission = MISSION_STRIKE;
    EXPECT_EQ(target_state_word(&lone), nullptr);
    lone.mission = MISSION_ESCORT;
    EXPECT_EQ(target_state_word(&lone), nullptr);
}

TEST_F(TargetView, DataFormGaugesClampAndDistress)
{
    // Both values lie outside their range, one above its maximum and one below zero. Drawing cuts
    // them to 0..maximum and writes the result into the object, so this draw changes game state.
    target->shield = 150;
    target->shield_max = 100;
    target->armor = -5;
    target->armor_max = 200;
    target->condition = 9;
    // Both conditions hold at once to show their order: the distress word hides " DISABLED " until
    // `abandoned` is cleared further down.
    target->abandoned = 1;
    target->disabled_flags = 1;
    DrawData();

    EXPECT_EQ(target->shield, 100); // stored back
    EXPECT_EQ(target->armor, 0);
    ASSERT_EQ(gauges.size(), 2u);
    EXPECT_EQ(gauges[0].value, 100);
    EXPECT_EQ(gauges[0].style, 1);
    EXPECT_EQ(gauges[1].value, 0);
    EXPECT_EQ(gauges[1].style, 0);
    // A condition below 10 draws the ratings in colour 4.
    const auto ratings = std::find_if(texts.begin(), texts.end(), [](const SeenText& t) { return t.y == 100 + 12 && t.flags == 8; });
    // The ratings are found by their place, one 12-pixel line below the top edge at 100, and by
    // their flags. Without a match the iterator is the end and must not be read.
    ASSERT_NE(ratings, texts.end());
    EXPECT_EQ(ratings->palette, 4);
    EXPECT_NE(Find(" SOS "), nullptr);
    EXPECT_EQ(Find(" DISABLED "), nullptr);
    target->abandoned = 0;
    DrawData();
    EXPECT_NE(Find(" DISABLED "), nullptr);
    EXPECT_EQ(target->shield, 100); // stays cut
}

TEST_F(TargetView, KindNameOnlyWhenItDiffersIgnoringCase)
{
    // "raider" and the definition's "Raider" differ in case alone, so the kind line is left out.
    DrawData();
    EXPECT_EQ(Find("Raider"), nullptr);
    EXPECT_NE(Find(object_name(target.get())), nullptr);
    name = "Night Hawk";
    target->display_name = name.data();
    DrawData();
    const SeenText* kind = Find("Raider");
    ASSERT_NE(kind, nullptr);
    // The kind takes the third line: two steps of 12 pixels below the top at 100.
    EXPECT_EQ(kind->y, 100 + 24);
}

TEST_F(TargetView, JumpEtaAndMissileData)
{
    Anomaly anomaly;
    // The time left is duration minus timer: 3726000 - 1000 = 3725000 ms, hence 1:02:05. A timer
    // other than zero shows that it is subtracted.
    anomaly.duration_ms = 3725000 + 1000;
    anomaly.timer_ms = 1000;
    target->anomaly = &anomaly;
    DrawData();
    const SeenText* eta = Find("  ETA: 1:02:05  ");
    ASSERT_NE(eta, nullptr);
    // The ETA is placed at the centre of the rectangle: (200 + 400) / 2 and (100 + 300) / 2.
    EXPECT_EQ(eta->x, 300);
    EXPECT_EQ(eta->y, 200);
    blink = 1; // the pulse
    DrawData();
    EXPECT_NE(Find("  ETA: 1 02 05  "), nullptr);
    DrawData(1); // the stores form shows no ETA
    EXPECT_EQ(Find("  ETA: 1 02 05  "), nullptr);
    // The anomaly is a local, so the target must let go of it before it goes out of scope.
    target->anomaly = nullptr;

    // The player's own missile replaces the ratings by its burn, speed and range.
    DynamicObject missile;
    missile.flags |= OBJECT_DYNAMIC;
    // The missile counts as the player's own through `home`.
    missile.home = player.get();
    missile.lifetime_ms = 12500;
    player_missile = &missile;
    DrawData();
    bool burn = false;
    // 12500 ms show as 12 whole seconds. Looking for ": 12" alone keeps the test independent of
    // the label in front.
    for (const SeenText& t : texts) burn = burn || t.text.find(": 12") != std::string::npos;
    EXPECT_TRUE(burn);
    // The shield and armor gauges give way as well.
    EXPECT_EQ(gauges.size(), 0u);
    player_missile = nullptr;
}

TEST_F(TargetView, CaptureAim)
{
    // Counts the device's line primitives by the colour of their first vertex, which tells the
    // brackets, colour 3, from the aim, colour 79.
    const auto lines_in = [&](int palette) {
        int n = 0;
        for (const FlatPrimitive& p : flat_primitives(rec()))
            if (p.type == 2 && p.v[0].colour == Colour::FromPalette(palette)) ++n;
        return n;
    };
    // A capture is held when both ends of the link are set. Later `towed_by` is cleared while
    // `towed` stays, which is the state of still aiming.
    player->towed = target.get();
    target->towed_by = player.get();
    // DrawData does not clear this log, so lines of an earlier draw would be counted too.
    rec().ClearLog();
    DrawData();
    ASSERT_NE(Find(message_text("HUD_CAPTURE")), nullptr);
    EXPECT_EQ(Find(message_text("HUD_CAPTURE"))->palette, 11);
    EXPECT_EQ(lines_in(3), 8); // four corner brackets
    EXPECT_EQ(lines_in(79), 0);

    // Not yet held: the range and, for an object that cannot be towed, the triple cross.
    target->towed_by = nullptr;
    rec().ClearLog();
    DrawData();
    EXPECT_EQ(Find(message_text("HUD_CAPTURE")), nullptr);
    // Three crosses of two lines each.
    EXPECT_EQ(lines_in(79), 6);
    EXPECT_EQ(lines_in(3), 8);
    // The pulse hides range and aim, never the brackets.
    blink = 1;
    rec().ClearLog();
    DrawData();
    EXPECT_EQ(lines_in(79), 0);
    EXPECT_EQ(lines_in(3), 8);
}

TEST_F(TargetView, ManifestPagesAndClosedStores)
{
    target->script_id = 5;
    target->race = 1;
    player->race = 1;
    object_definitions.table[1].kind = 4; // its stores are always shown
    GiveCargo(25);
    // 10 rows: (200 - 16) / 12 = 15 in 640 x 480; a rectangle 136 high gives (136 - 16) / 12 = 10.
    const struct {
        int subpage_in, subpage_out;
        const char* page;
    } cases[] = {{0, 0, "1/3"}, {1, 1, "2/3"}, {5, 2, "3/3"}, {-4, 0, "1/3"}};
    // 25 kinds at 10 rows make pages of 10, 10 and 5. The sub-page counts from 0 and its label
    // from 1: 5 is cut to 2 and shows "3/3", -4 is raised to 0 and shows "1/3".
    for (const auto& c : cases) {
        texts.clear();
        subpage = static_cast<std::int8_t>(c.subpage_in);
        Transform camera;
        draw_target_view(200, 400, 100, 236, camera, target.get(), 1, false, &subpage);
        EXPECT_EQ(subpage, c.subpage_out);
        EXPECT_NE(Find(c.page), nullptr) << c.page;
        int rows = 0;
        // A manifest row is recognised by a text that ends in ": " with something before it. The
        // length test comes first, so substr never starts before the text.
        for (const SeenText& t : texts) rows += t.text.size() > 2 && t.text.substr(t.text.size() - 2) == ": ";
        EXPECT_EQ(rows, c.subpage_out == 2 ? 5 : 10) << c.page;
    }

    // No cargo: 0 of 0 and the sub-page -1.
    delete[] target->cargo_packed;
    target->cargo_packed = nullptr;
    target->cargo_pairs = 0;
    subpage = 3;
    // With no pages the last valid index is -1, and the upper limit wins over the lower one: 3
    // becomes -1, not 0.
    DrawData(1);
    EXPECT_NE(Find("0/0"), nullptr);
    EXPECT_EQ(subpage, -1);

    // A window lower than a title and a row still pages one row at a time.
    GiveCargo(3);
    texts.clear();
    subpage = 0;
    Transform camera;
    // The window is 15 high: (15 - 16) / 12 is 0 in whole numbers. The row count is held at 1 at
    // least, which avoids a division by zero and gives three pages for three kinds.
    draw_target_view(200, 400, 100, 115, camera, target.get(), 1, false, &subpage);
    EXPECT_NE(Find("1/3"), nullptr);

    // Stores of an object the player is not friendly to (one towed by another) are closed.
    DynamicObject tower;
    // Kind 4 would show its stores whatever the relation, so the closed case needs another kind.
    object_definitions.table[1].kind = 22;
    target->towed_by = &tower;
    DrawData(1);
    EXPECT_NE(Find("NO STORES INFO"), nullptr);
    EXPECT_EQ(Find(message_text("HUD_CARGO_MANIFEST")), nullptr);
    target->towed_by = nullptr;
}

TEST_F(TargetView, PageScanningBarAndNoTarget)
{
    target->progress_ms = 3355443; // 40 %
    draw_target_panel(200, 400, 100, 300, 0);
    ASSERT_NE(Find(message_text("HUD_SCANNING")), nullptr);
    ASSERT_NE(Find("40%"), nullptr);
    // The bar keeps a margin of 4 on each side: 192 * 40 / 100 is 76 in whole numbers, so it runs
    // from 204 to 280.
    const int bar = (400 - 200 - 8) * 40 / 100;
    // Checked before the next draw, because the fills are not cleared between draws here.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x0, 204);
    EXPECT_EQ(fills[0].x1, 204 + bar);
    EXPECT_EQ(fills[0].argb, Colour::FromPalette(105));
    bool frame = false;
    for (const FlatPrimitive& p : flat_primitives(rec()))
        frame = frame || (p.type == 2 && p.v[0].colour == Colour::FromPalette(111));
    EXPECT_TRUE(frame);

    texts.clear();
    // The pulse hides the caption and leaves the percentage. It stays on for the rest of the test,
    // so the "no target" text is shown not to blink.
    blink = 1;
    draw_target_panel(200, 400, 100, 300, 0);
    EXPECT_EQ(Find(message_text("HUD_SCANNING")), nullptr);
    EXPECT_NE(Find("40%"), nullptr);

    // No target and a target without a model give the same text. The first round removes the
    // target and the end of the loop restores it; the model goes in the last round and needs no
    // restoring.
    for (bool without_model : {false, true}) {
        texts.clear();
        if (without_model) {
            target->model = nullptr;
        } else {
            player->hud_target = nullptr;
        }
        draw_target_panel(200, 400, 100, 300, 0);
        const SeenText* none = Find(message_text("HUD_NO_TARGET"));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->font, 1);
        player->hud_target = target.get();
    }
}

TEST_F(TargetView, CameraLooksAtTheObject)
{
    Transform camera;
    // Starts as true so that the check below proves the call wrote it.
    bool far = true;
    ASSERT_TRUE(target_page_camera(target.get(), Vector3d(), camera, far));
    EXPECT_FALSE(far);
    // The object straight ahead at twice its radius.
    EXPECT_NEAR(camera.translation.x, 0.0, 1e-6);
    EXPECT_NEAR(camera.translation.y, 0.0, 1e-6);
    EXPECT_NEAR(camera.translation.z, 100.0, 1e-6);

    // Straight above the viewer: the up axis is the world's y axis.
    target->position = Vector3d(0, 0, 500);
    // Viewer and target differ in z alone, so a z up axis would be parallel to the line of sight
    // and give no rotation. Row 1 of the matrix is the up axis, row 2 the direction of view.
    ASSERT_TRUE(target_page_camera(target.get(), Vector3d(), camera, far));
    EXPECT_NEAR(camera.rotation[1][0], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.rotation[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(camera.rotation[1][2], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.rotation[2][2], 1.0f, 1e-6f);

    // On the object's point there is nothing to look at.
    EXPECT_FALSE(target_page_camera(target.get(), Vector3d(0, 0, 499.5), camera, far));
    // A distance of exactly 0 is refused like the half unit before it: there is no direction to
    // normalise.
    EXPECT_FALSE(target_page_camera(target.get(), target->position, camera, far));
}

TEST_F(TargetView, FleetCommandViewShowsTheFollowedObject)
{
    DynamicObject followed;
    followed.flags |= OBJECT_DYNAMIC;
    followed.definition_index = 1;
    followed.definition = &object_definitions.table[1];
    followed.position = Vector3d(0, 5000, 0);
    followed.radius = 20.0f;
    followed.model = &model;
    std::string own = "Tracked One";
    followed.display_name = own.data();
    tacops_follow_object = &followed;
    tacops_camera = Vector3d(0, 4000, 0);
    view_mode = VIEW_FLEET_COMMAND;
    // The panel moves the projection centre into its own rectangle while it draws, so the value is
    // kept for comparison.
    const int centre = screen_centre_x;
    draw_target_panel(200, 400, 100, 300, 0);
    EXPECT_NE(Find(object_name(&followed)), nullptr);
    EXPECT_EQ(Find(object_name(target.get())), nullptr);
    // Its own viewport: far plane four radii, near a fifth of one.
    EXPECT_FLOAT_EQ(device->viewports[1].far_distance, 80.0f);
    EXPECT_FLOAT_EQ(device->viewports[1].near_distance, 4.0f);
    // Both edges belong to the viewport: 400 - 200 + 1.
    EXPECT_EQ(device->viewports[1].width, 201);
    EXPECT_EQ(device->current_viewport, 0);
    // The projection centre is back on the screen's.
    EXPECT_EQ(screen_centre_x, centre);
    // `own` is declared after `followed` and is destroyed before it, so the borrowed pointers are
    // cleared first.
    followed.model = nullptr;
    followed.display_name = nullptr;
}

TEST_F(TargetView, FarFeatureIsAGlobe)
{
    Transform camera;
    WorldObject globe;
    // The far flag selects the globe: this object has been given no model, and the view does not
    // need one. The depth range is fixed and does not follow the radius as for a near object; the
    // near plane comes to about 9.16.
    draw_target_view(200, 400, 100, 300, camera, &globe, 0, true, &subpage);
    EXPECT_FLOAT_EQ(device->viewports[1].far_distance, 600000.0f);
    EXPECT_FLOAT_EQ(device->viewports[1].near_distance, 600000.0f / 65536.0f);
    ASSERT_EQ(world_lines.size(), 1u);
    EXPECT_GT(world_lines[0].count, 0);
}

TEST_F(TargetView, MissileClearedWhenItLeavesTheWorld)
{
    DynamicObject missile;
    player_missile = &missile;
    object_removed(&missile, 0);
    EXPECT_EQ(player_missile, &missile); // a region change keeps it
    object_removed(&missile, 1);
    EXPECT_EQ(player_missile, nullptr);
}

TEST(SphereGrid, TablesCloseTheGlobeAndLeaveThePolesOpen)
{
    const auto& p = sphere_grid_points();
    for (int i = 0; i < kSphereGridRows; ++i) {
        // The last column repeats the first. The comparison is exact, since even a rounding
        // difference would leave a gap in the seam.
        EXPECT_EQ(p[i][0].x, p[i][kSphereGridColumns - 1].x);
        EXPECT_EQ(p[i][0].y, p[i][kSphereGridColumns - 1].y);
        EXPECT_EQ(p[i][0].z, p[i][kSphereGridColumns - 1].z);
        for (int j = 0; j < kSphereGridColumns; ++j) {
            EXPECT_NEAR(p[i][j].Length(), 1400.0f, 0.05f);
            // No point comes nearer the poles than 85 degrees.
            EXPECT_LE(std::fabs(p[i][j].y), 1400.0f * std::sin(85.0f * 3.14159265f / 180.0f) + 0.05f);
        }
    }
    // The first row lies on the limit itself, about 1394.67, so the bound checked above is reached
    // and not merely kept.
    EXPECT_NEAR(std::fabs(p[0][0].y), 1400.0f * std::sin(85.0f * 3.14159265f / 180.0f), 0.05f);
}

TEST_F(TargetView, SphereGridDrawsTheNearCapInOneBatch)
{
    const struct {
        const char* name;
        double angle; // about the axis (1, 1, 1) / sqrt 3
    } cases[] = {{"unturned", 0.0}, {"turned", 0.7}, {"half turned", 3.14159265}};
    for (const auto& c : cases) {
        world_lines.clear();
        Transform orientation;
        // Rodrigues' formula: the rotation is I + sin(a) * K + (1 - cos(a)) * K * K, where K is
        // the cross-product matrix of the unit axis. `k` is each component of that axis, about
        // 0.577, and `kk` below is one element of K * K.
        const double k = std::sqrt(1.0 / 3.0), s = std::sin(c.angle), o = 1.0 - std::cos(c.angle);
        const double cross[3][3] = {{0, -k, k}, {k, 0, -k}, {-k, k, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double kk = 0;
                for (int m = 0; m < 3; ++m) kk += cross[i][m] * cross[m][j];
                orientation.rotation[i][j] = static_cast<float>((i == j ? 1.0 : 0.0) + s * cross[i][j] + o * kk);
            }
        // Each call starts on a fresh line buffer, as the first world lines of a frame do: one batch.
        screen_batches_reset();
        draw_sphere_grid(orientation, 0x80405060u);
        ASSERT_EQ(world_lines.size(), 1u) << c.name;
        EXPECT_EQ(world_lines[0].argb, 0x80405060u);
        // Each drawn cell adds 4 to the count, so a remainder would mean a cell drawn in part.
        EXPECT_EQ(world_lines[0].count % 4, 0);
        // From 4000 away a globe of radius 1400 shows about a third of its cells: those toward the viewer.
        EXPECT_GE(world_lines[0].count, 4 * 30) << c.name;
        // The visible share of a sphere is (1 - 1400 / 4000) / 2 = 0.325 of its surface, however
        // it is turned. The limits of 120 and 256 leave room for cells on the rim, whose number
        // changes with the angle.
        EXPECT_LE(world_lines[0].count, 4 * 64) << c.name;
    }
}

} // namespace

// The display panel: its pages by craft, its power and background, the power page, the system icons of
// the systems page with the hit highlight, and the mission page.
#include "hud/display_panel.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "data/asset_names.h"
#include "gfx/bitmaps.h"
#include "hud/bar_gauges.h"
#include "hud/screen_projection.h"
#include "hud/system_icons.h"
#include "support/call_log.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// One text call as the text observer saw it. The observer drops the colour argument, so tests tell
// colours apart by the palette number.
struct SeenText {
    std::string text;
    int x, y, flags, font, palette;
};
struct SeenIcon {
    int frame, x, y, w, h;
    std::uint32_t colour;
};
// Corners of a sprite as really drawn. The sprite observer receives y before x, while these fields
// hold x first, so the order in the SetUp lambda matters.
struct SeenSprite {
    int x0, x1, y0, y1;
};
// These lists stand at namespace scope because the observer lambdas capture nothing. They outlive
// a single test, so SetUp empties them before each one.
std::vector<SeenText> texts;
std::vector<SeenIcon> icons;
std::vector<SeenSprite> sprites;
std::vector<GaugeDrawn> gauges;

// Fixture that swaps the global gamer, player, noise table and observers for its own. A test makes
// a craft with MakePlayer, calls Clear, draws, and then reads the recorded lists; TearDown puts
// the globals back.
class DisplayPanel : public HudTest {
  protected:
    // The craft the player is in. Failure messages stream it as a plain number, so COMMAND shows
    // as 0 and FOOT as 4.
    enum Kind { COMMAND, FIGHTER, SHUTTLE, OTHER, FOOT };

    void SetUp() override
    {
        HudTest::SetUp();
        texts.clear();
        icons.clear();
        sprites.clear();
        gauges.clear();
        text_observer = [](const char* text, int x, int y, int flags, int font, std::uint32_t, int palette) {
            texts.push_back({text, x, y, flags, font, palette});
        };
        icon_observer = [](int frame, int x, int y, int w, int h, std::uint32_t colour) {
            icons.push_back({frame, x, y, w, h, colour});
        };
        sprite_observer = [](const Bitmap*, int y0, int y1, int x0, int x1, int, int, int, int, std::uint32_t) {
            sprites.push_back({x0, x1, y0, y1});
        };
        gauge_observer = [](const GaugeDrawn& g) { gauges.push_back(g); };
        // The sheet is linked by hand at the head of the global bitmap list. The hit highlight
        // test relies on it when it expects icons_bitmap(2) to return a bitmap.
        Bitmap* sheet = bitmap_alloc(256, 256, "icons2.tga", kBitmap8888, false);
        sheet->next = bitmap_list;
        bitmap_list = sheet;
        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        // Every ship system starts whole and working, so a test only needs to lower the ones it is
        // about.
        for (ShipSystem& s : gamer->systems) {
            s.condition = 100;
            s.state = SYSTEM_OPERATIONAL;
        }
        // The gamer points at the fixture's own ship_class, so a test that edits power_entries or
        // excluded_systems changes what the drawing code reads.
        gamer->asset_cache = &ship_class;
        // Power for the panel (consumer 4) in the ship's budget.
        ship_class.power_entries = {{std::string(power_consumer_name(4)), 5, 5}};
        // Power is indexed by the place of the entry in power_entries, not by consumer number: the
        // sole entry is at 0, and 5 matches both of its figures.
        gamer->power[0] = 5;
        // A noise table with bits set, so that interference shows.
        std::copy(std::begin(random_table), std::end(random_table), saved_random);
        for (int i = 0; i < 97; ++i) random_table[i] = 0x5555 ^ i;
        // The log is emptied and switched on last, so calls made while setting up don't count
        // against a test.
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        text_observer = nullptr;
        icon_observer = nullptr;
        sprite_observer = nullptr;
        gauge_observer = nullptr;
        // The hit highlight test points this at a bitmap from the list that bitmap_free_all
        // releases below, so it must not keep the old pointer.
        icon_sheet = nullptr;
        call_logging = false;
        logged_calls().clear();
        player.reset();
        player_object = nullptr;
        // The old gamer must be back before the fixture is destroyed, since commander then frees
        // the one the global pointed to.
        gamer = saved_gamer;
        std::copy(std::begin(saved_random), std::end(saved_random), random_table);
        acm_state = 0;
        acm_current = nullptr;
        acm_next_minute = 0;
        blink = 0;
        frame_ms = 0;
        // Releases the sheet that SetUp linked into the list, before the base fixture takes down
        // its own part.
        bitmap_free_all();
        HudTest::TearDown();
    }
    // Builds a fresh record with exactly one craft flag set and makes it the global player. The
    // previous record is destroyed, so pointers from an earlier call are dead and fields such as
    // display_page must be set again.
    ShipRecord* MakePlayer(Kind kind)
    {
        player = std::make_unique<ShipRecord>();
        player->is_capital_ship = kind == COMMAND;
        player->is_fighter = kind == FIGHTER;
        player->is_shuttle = kind == SHUTTLE;
        player->is_other_craft = kind == OTHER;
        player->on_foot = kind == FOOT;
        // Slots 1, 17 and 33 go with the first fighter, shuttle and other craft: the tests prepare
        // fighters[0], shuttles[0] and other_craft[0] for them. On foot there is no slot, hence
        // -1.
        player->fleet_slot = kind == COMMAND ? 0 : kind == FIGHTER ? 1 : kind == SHUTTLE ? 17 : kind == OTHER ? 33 : -1;
        player->reactor_running = player->engines_running = 1; // the panel has power
        player_object = player.get();
        return player.get();
    }
    // Keeps only the names of the logged calls, in order; their arguments don't take part in the
    // comparison.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls()) out.push_back(c.name);
        return out;
    }
    // Returns the first text that matches in full, so "0" doesn't find "unit 0", or null if there
    // is none. The pointer leads into texts and dies with the next Clear or draw.
    static const SeenText* Find(const std::string& text)
    {
        for (const SeenText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    // Call before each draw that is checked. It also empties the recorder's log, which
    // Interference and flat_primitives read; otherwise points from an earlier frame would still
    // count.
    void Clear()
    {
        texts.clear();
        icons.clear();
        sprites.clear();
        gauges.clear();
        logged_calls().clear();
        rec().ClearLog();
    }
    // Interference is the only thing the panel draws as points.
    bool Interference() { return !lines("DrawPrimitive(1,").empty(); }

    // Holds the global gamer between SetUp and TearDown; it is not owned here.
    Gamer* saved_gamer = nullptr;
    std::unique_ptr<Gamer> commander;
    std::unique_ptr<ShipRecord> player;
    AssetClass ship_class;
    // Must have as many entries as random_table, because SetUp copies the whole table in without a
    // bounds check.
    int saved_random[97] = {};
};

TEST_F(DisplayPanel, PagesByCraft)
{
    // Each case sets page, draws once and expects page_after to be written back to the record. An
    // unknown page falls back to 0, or to 1 on foot, where page 0 also gives 1. The call that
    // falls back draws no text yet, hence the null text.
    struct Case {
        const char* what;
        Kind kind;
        int page, page_after;
        std::vector<std::string> calls;
        const char* text; // a text of the page drawn, or null
    } cases[] = {
        {"capital ship, target page", COMMAND, 2, 2, {}, "HUD_NO_TARGET"},
        {"capital ship, officers", COMMAND, 4, 4, {}, "HUD_OFF_SELF"},
        {"capital ship, support craft", COMMAND, 5, 5, {}, "NO SUPPORT CRAFT"},
        {"capital ship, radar filter", COMMAND, 7, 7, {}, "0: PERSONNEL"},
        {"capital ship, power", COMMAND, 3, 3, {}, "POWER SYSTEMS STATUS"},
        {"fighter, officers give way to the mission", FIGHTER, 4, 6, {}, "HUD_A_THEATRE"},
        {"shuttle, power gives way to the mission", SHUTTLE, 3, 6, {}, "HUD_A_THEATRE"},
        {"other craft, radar filter", OTHER, 7, 7, {}, "0: PERSONNEL"},
        {"on foot, systems become the target page", FOOT, 0, 1, {}, "HUD_NO_TARGET"},
        {"on foot, support craft give way to the mission", FOOT, 5, 6, {}, "HUD_A_THEATRE"},
        {"capital ship, no such page", COMMAND, 9, 0, {}, nullptr},
        {"fighter, no such page", FIGHTER, 200, 0, {}, nullptr},
        {"on foot, no such page", FOOT, 8, 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        ShipRecord* p = MakePlayer(c.kind);
        p->display_page = static_cast<std::uint8_t>(c.page);
        Clear();
        // The arguments run left, right, top, bottom. The contents sit two pixels inside this
        // frame, which is where 444, 635, 346 and 475 in the expectations come from.
        draw_display_panel(442, 637, 344, 477);
        EXPECT_EQ(p->display_page, c.page_after) << c.what;
        EXPECT_EQ(Calls(), c.calls) << c.what;
        // With a text given, that page must have been drawn; with neither text nor calls, the
        // panel must have stayed without any text.
        if (c.text) {
            EXPECT_NE(Find(c.text), nullptr) << c.what;
        } else if (c.calls.empty()) {
            EXPECT_TRUE(texts.empty()) << c.what;
        }
    }
    // Where each radar filter page goes: centred for the capital ship and fighters, at the inner corner
    // for the others.
    for (Kind kind : {COMMAND, FIGHTER, SHUTTLE}) {
        MakePlayer(kind)->display_page = 7;
        Clear();
        draw_display_panel(442, 637, 344, 477);
        const SeenText* first = Find("0: PERSONNEL");
        ASSERT_NE(first, nullptr) << kind;
        const bool centred = kind != SHUTTLE;
        EXPECT_EQ(first->x, centred ? 444 + 16 : 444) << kind;
        // Centred, a block 120 high between 346 and 475 starts at 701 / 2 = 350; for the shuttle
        // it starts at the inner top edge, 346.
        EXPECT_EQ(first->y, centred ? (346 + 475 - 120) / 2 : 346) << kind;
    }
}

TEST_F(DisplayPanel, BackgroundPowerAndInterference)
{
    ShipRecord* p = MakePlayer(COMMAND);
    p->display_page = 4;
    for (int focus : {2, 0}) {
        p->selection_class = static_cast<std::uint8_t>(focus);
        Clear();
        draw_display_panel(442, 637, 344, 477);
        // The background has to be the first primitive, since the page goes over it. Only its
        // alpha depends on selection_class: 0x80 for 2 and 0x40 for 0, with the same red, green
        // and blue.
        const std::vector<FlatPrimitive> drawn = flat_primitives(rec());
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].v[0].colour, focus == 2 ? 0x80181864u : 0x40181864u);
        EXPECT_FALSE(Interference());
    }
    // Disruption or the toggle add interference over the page.
    p->system_toggles = 0x20;
    Clear();
    draw_display_panel(442, 637, 344, 477);
    EXPECT_TRUE(Interference());
    p->system_toggles = 0;

    // Without power: "MALFUNCTION" alone, the page kept, the clip window as it was.
    p->reactor_running = 0;
    // Four different values, so that a wrong or missing restore shows. The order here is x0, y0,
    // x1, y1, unlike the panel's own arguments.
    set_clip_window(10, 20, 30, 40);
    Clear();
    draw_display_panel(442, 637, 344, 477);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "MALFUNCTION");
    // The middle of the inner frame with integer division: x is 1079 / 2 = 539 and, below, y is
    // 821 / 2 = 410.
    EXPECT_EQ(texts[0].x, (444 + 635) / 2);
    EXPECT_EQ(texts[0].y, (346 + 475) / 2);
    EXPECT_EQ(texts[0].palette, 4);
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_EQ(p->display_page, 4);
    EXPECT_EQ(clip_window.x0, 10);
    EXPECT_EQ(clip_window.y1, 40);
}

TEST_F(DisplayPanel, PowerPageColumnsSubPagesAndEmptyConsumers)
{
    ship_class.power_entries.clear();
    // Fourteen consumers fill one sub-page of ten and leave four for the second. Each has a full
    // figure of 10, so a power of i should read as i * 10 percent.
    for (int i = 0; i < 14; ++i) ship_class.power_entries.push_back({"unit " + std::to_string(i), 2, 10});
    ship_class.power_entries[0].second_figure = 0; // a consumer with no full power figure
    for (int i = 0; i < 14; ++i) gamer->power[i] = static_cast<std::int16_t>(i);
    gamer->power[0] = 5;
    gamer->power[1] = 0;
    ShipRecord* p = MakePlayer(COMMAND);

    // Name column and font by screen width.
    struct Width {
        int w, h, font, share;
    } widths[] = {{640, 480, 2, 28}, {800, 600, 2, 40}, {1024, 768, 0, 30}, {1152, 864, 0, 35}, {1280, 1024, 0, 40}};
    for (const Width& c : widths) {
        screen_width = c.w;
        screen_height = c.h;
        Clear();
        draw_power_systems_panel(400, 600, 100, 0);
        const SeenText* title = Find("POWER SYSTEMS STATUS");
        ASSERT_NE(title, nullptr) << c.w;
        // The name column takes share percent of the 200 pixel panel, measured from its right
        // edge: at 640 that is 600 - 56 = 544, at 1024 it is 600 - 60 = 540.
        EXPECT_EQ(title->x, 600 - 200 * c.share / 100) << c.w;
        EXPECT_EQ(title->font, c.font) << c.w;
        EXPECT_EQ(title->flags, kTextRight);
        ASSERT_FALSE(gauges.empty());
        EXPECT_EQ(gauges[0].fine_ticks, c.w >= 800 ? 1 : 0) << c.w;
    }
    // The loop left the screen at 1280 by 1024; the rest of the test works at 640 by 480.
    screen_width = 640;
    screen_height = 480;

    // Sub-pages: 0..9, then 10..13; 2 reads as 0, -1 as 1.
    struct Sub {
        int set, reads, first, count;
    } subs[] = {{0, 0, 0, 10}, {1, 1, 10, 4}, {2, 0, 0, 10}, {-1, 1, 10, 4}};
    for (const Sub& c : subs) {
        // The sub-page is kept per page, and 3 is the power page. Drawing wraps a value out of
        // range and writes it back, which the next check reads.
        p->display_subpage[3] = static_cast<std::int8_t>(c.set);
        Clear();
        draw_power_systems_panel(400, 600, 100, 0);
        EXPECT_EQ(p->display_subpage[3], c.reads) << c.set;
        EXPECT_NE(Find(c.reads ? "(2)" : "(1)"), nullptr) << c.set;
        ASSERT_EQ(static_cast<int>(gauges.size()), c.count) << c.set;
        EXPECT_NE(Find("unit " + std::to_string(c.first)), nullptr) << c.set;
        // The consumer just past the sub-page must be absent: "unit 10" on the first. On the
        // second this would be "unit 14", which is not in the list at all.
        EXPECT_EQ(Find("unit " + std::to_string(c.first + c.count)), nullptr) << c.set;
    }

    // Consumer 1 has no power: "0" in colour 4 and an empty gauge; consumer 0 has power but no full
    // figure, which must not read as a full gauge; consumer 5 has half its full power.
    p->display_subpage[3] = 0;
    Clear();
    draw_power_systems_panel(400, 600, 100, 0);
    ASSERT_EQ(gauges.size(), 10u);
    const SeenText* zero = Find("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->palette, 4);
    // Consumers 0 and 5 both have a power of 5, so this checks whichever is drawn first.
    EXPECT_EQ(Find("5")->palette, 99);
    EXPECT_EQ(gauges[1].value, 0);
    // A power of 5 with a full figure of 0 has no percentage, so the gauge must stay at 0.
    EXPECT_EQ(gauges[0].value, 0);
    EXPECT_EQ(gauges[5].value, 50);
    EXPECT_EQ(gauges[5].style, 1);
}

TEST_F(DisplayPanel, IconColoursByConditionFittingAndRepair)
{
    MakePlayer(COMMAND);
    // System 51 is not fitted in this class. The first case gives it condition 10 to show that it
    // is passed over and system 50, at 50, decides the colour.
    ship_class.excluded_systems = {51};
    // A group of systems shares one icon, and its colour comes from walking the list. In the
    // repair case system 24 at condition 5 would be the worst, yet system 27 under repair sets the
    // colour.
    struct Case {
        const char* what;
        std::vector<int> systems;
        std::vector<std::pair<int, int>> conditions; // system, condition
        int repair;                                  // a system under repair, -1 none
        bool pulse;
        std::uint32_t colour;
    } cases[] = {
        {"first not fitted, second at 50", {51, 50}, {{51, 10}, {50, 50}}, -1, false, 0xffffff00u},
        {"all whole", {24, 27}, {}, -1, false, 0xff7f0000u},
        {"the worst decides", {24, 27}, {{27, 20}}, -1, false, 0x0fff0000u},
        {"the worst, pulsing", {24, 27}, {{27, 25}}, -1, true, 0xff7f0000u},
        {"a repair ends the walk", {24, 27, 61}, {{24, 5}}, 27, false, 0xff3f3fffu},
        {"a repair, pulsing", {27}, {}, 27, true, 0xff7f0000u},
        {"nothing fitted", {51}, {}, -1, false, 0xff3f3f3fu},
    };
    for (const Case& c : cases) {
        // Conditions and states carry over in the gamer, so each case starts again from a whole
        // ship.
        for (ShipSystem& s : gamer->systems) {
            s.condition = 100;
            s.state = SYSTEM_OPERATIONAL;
        }
        for (auto [n, condition] : c.conditions) gamer->systems[n].condition = static_cast<std::int16_t>(condition);
        if (c.repair >= 0) gamer->systems[c.repair].state = SYSTEM_UNDER_REPAIR;
        blink = c.pulse ? 1 : 0;
        Clear();
        draw_system_group_icon(10, 10, 24, 20, 3, c.systems.data(), static_cast<int>(c.systems.size()));
        ASSERT_EQ(icons.size(), 1u) << c.what;
        EXPECT_EQ(icons[0].colour, c.colour) << c.what;
    }

    // A fighter's failing system stays bright between pulses; one its class lacks is grey.
    MakePlayer(FIGHTER);
    ship_class.excluded_systems = {9};
    gamer->fighters[0].systems[6].condition = 20;
    // System 9 is whole on purpose: the grey must come from the class lacking it, not from its
    // condition.
    gamer->fighters[0].systems[9].condition = 100;
    blink = 0;
    Clear();
    draw_fighter_system_icon(0, 0, 24, 20, 0, 6);
    draw_fighter_system_icon(0, 0, 24, 20, 8, 9);
    ASSERT_EQ(icons.size(), 2u);
    // Full alpha with blink at 0, where the capital ship's failing group above has only 0x0f.
    EXPECT_EQ(icons[0].colour, 0xffff0000u);
    EXPECT_EQ(icons[1].colour, 0xff3f3f3fu);
}

TEST_F(DisplayPanel, TheSystemHitLastShrinksFromTheClipWindowToItsPlace)
{
    ShipRecord* p = MakePlayer(COMMAND);
    // The sprite observer shows where the icon really lands, and the icon observer only where it
    // was asked for, so the movement can be seen in sprites alone.
    icon_sheet = icons_bitmap(2);
    ASSERT_NE(icon_sheet, nullptr);
    set_clip_window(100, 100, 300, 200);
    p->last_hit_system = 27;
    p->hit_highlight_ms = 500;
    frame_ms = 250;
    const int group[] = {24, 27};
    draw_system_group_icon(150, 150, 20, 20, 12, group, 2);
    // Halfway: the centre moved half the way to the window's (200, 150), the size half way to its.
    EXPECT_EQ(p->hit_highlight_ms, 250);
    ASSERT_EQ(sprites.size(), 1u);
    // The icon's centre is (160, 160), so halfway it is (180, 155). The size is halfway between 20
    // by 20 and 200 by 100, that is 110 by 60, which gives a left edge of 180 - 55 = 125 and a top
    // of 155 - 30 = 125.
    EXPECT_EQ(sprites[0].x0, 125);
    EXPECT_EQ(sprites[0].x1, 125 + 110);
    EXPECT_EQ(sprites[0].y0, 125);
    EXPECT_EQ(sprites[0].y1, 125 + 60);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].x, 150) << "the observer sees the icon's own place";
    // Run out: the icon at its place; an icon of another system never moves.
    Clear();
    // The second frame takes the last 250 ms, so the counter ends at exactly 0.
    draw_system_group_icon(150, 150, 20, 20, 12, group, 2);
    EXPECT_EQ(p->hit_highlight_ms, 0);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x0, 150);
    EXPECT_EQ(sprites[0].x1, 170);
    p->hit_highlight_ms = 500;
    Clear();
    const int other[] = {3};
    draw_system_group_icon(150, 150, 20, 20, 17, other, 1);
    // Only the icon whose group holds the system hit counts the time down. If others did too, the
    // highlight would run out faster the more icons the page draws.
    EXPECT_EQ(p->hit_highlight_ms, 500);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x0, 150);
}

TEST_F(DisplayPanel, SystemsPageGridFlickerAndClipWindow)
{
    MakePlayer(COMMAND);
    set_clip_window(5, 6, 7, 8);
    // The capital ship: 22 icons in four rows, whole display: no interference.
    draw_systems_status_panel(444, 635, 346, 475);
    ASSERT_EQ(icons.size(), 22u);
    // Notes a row whenever y changes from one icon to the next, so the count of four also needs
    // the icons to be drawn row by row.
    std::vector<int> rows;
    for (const SeenIcon& i : icons)
        if (rows.empty() || rows.back() != i.y) rows.push_back(i.y);
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(icons[0].frame, 0);
    EXPECT_EQ(icons[0].w, 24);
    EXPECT_EQ(icons[0].h, 20);
    // The first icon starts 76 pixels left of the panel's middle, 539, so at 463.
    EXPECT_EQ(icons[0].x, 539 - (24 + 2 * 26));
    EXPECT_FALSE(Interference());
    EXPECT_EQ(clip_window.x0, 5);
    EXPECT_EQ(clip_window.y1, 8);

    // The tactical computer's condition: at 9 never, at 25 always, below 90 with interference.
    struct Case {
        int condition;
        int shown_of_50;
        bool interference;
    } cases[] = {{9, 0, false}, {25, 50, true}, {95, 50, false}};
    // Each condition is drawn 50 times because showing the page is partly a matter of chance. At 9
    // no interference is expected either, although that is below 90: the page stops before drawing
    // it.
    for (const Case& c : cases) {
        gamer->systems[12].condition = static_cast<std::int16_t>(c.condition);
        int shown = 0;
        bool noise = false;
        for (int frame = 0; frame < 50; ++frame) {
            Clear();
            draw_systems_status_panel(444, 635, 346, 475);
            shown += !icons.empty();
            noise |= Interference();
            EXPECT_EQ(clip_window.x0, 5) << "restored also when the page stops early";
        }
        EXPECT_EQ(shown, c.shown_of_50) << c.condition;
        EXPECT_EQ(noise, c.interference) << c.condition;
    }
    // Somewhere in between the display flickers.
    gamer->systems[12].condition = 17;
    int shown = 0;
    for (int frame = 0; frame < 100; ++frame) {
        Clear();
        draw_systems_status_panel(444, 635, 346, 475);
        shown += !icons.empty();
    }
    // Only the bounds are checked, as the exact number of frames shown depends on the random
    // numbers: at 17 at least one must show and at least one must not.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100);

    // Each craft kind its own grid; nothing on foot.
    struct Kinds {
        Kind kind;
        std::size_t icons;
    } kinds[] = {{FIGHTER, 14}, {SHUTTLE, 10}, {OTHER, 10}, {FOOT, 0}};
    for (const Kinds& k : kinds) {
        MakePlayer(k.kind);
        // All three are set whatever the kind, so that a poor condition in the craft's own systems
        // doesn't hide the page. The capital ship's system 12 is still at 17 here and must not
        // affect these counts.
        gamer->fighters[0].systems[3].condition = 100;
        gamer->shuttles[0].systems[1].condition = 100;
        gamer->other_craft[0].systems[2].condition = 100;
        Clear();
        draw_systems_status_panel(444, 635, 346, 475);
        EXPECT_EQ(icons.size(), k.icons) << k.kind;
    }
}

TEST_F(DisplayPanel, MissionPageByPhase)
{
    MakePlayer(COMMAND);
    AcmRecord record;
    record.region = 9999; // no such region: an empty theatre
    // Three different lengths, so that a mix-up between phases shows in the expected times. The 60
    // of phase 1 appears in none of them.
    record.phase1_minutes = 60;
    record.phase2_minutes = 1441;
    record.phase3_minutes = 30;
    // The record is local to this test, so the global must not be read after it ends; TearDown
    // sets it to null.
    acm_current = &record;
    gamer->clock = 1000;
    // The value beside each time label: its text and colour.
    auto value_of = [](const char* label) {
        for (std::size_t i = 0; i + 1 < texts.size(); ++i)
            if (texts[i].text == label) return std::make_pair(texts[i + 1].text, texts[i + 1].palette);
        return std::make_pair(std::string("?"), -1);
    };
    // The phase under way counts down from due minus the clock of 1000: 1090 leaves 90 minutes,
    // "000:01:30". Later phases show their full length, 1441 as "001:00:01", and past ones show
    // zero in palette 8. Phases 0 and 4 have no times, so they show dashes.
    struct Case {
        int phase, due;
        std::pair<std::string, int> start, end, next;
        const char* theatre;
    } cases[] = {
        {0, 0, {"---:--:--", 8}, {"---:--:--", 8}, {"---:--:--", 8}, "--------"},
        {4, 0, {"---:--:--", 8}, {"---:--:--", 8}, {"---:--:--", 8}, "--------"},
        {1, 1090, {"000:01:30", 79}, {"001:00:01", 95}, {"000:00:30", 95}, ""},
        {2, 1061, {"000:00:00", 8}, {"000:01:01", 79}, {"000:00:30", 95}, ""},
        {3, 1005, {"000:00:00", 8}, {"000:00:00", 8}, {"000:00:05", 99}, ""},
        {1, 900, {"000:00:00", 79}, {"001:00:01", 95}, {"000:00:30", 95}, ""}, // overdue: no negative time
    };
    for (const auto& c : cases) {
        acm_state = c.phase;
        acm_next_minute = c.due;
        Clear();
        draw_mission_status_panel(444, 635, 346, 475);
        EXPECT_EQ(value_of("HUD_A_START"), c.start) << c.phase;
        EXPECT_EQ(value_of("HUD_A_END"), c.end) << c.phase;
        EXPECT_EQ(value_of("HUD_A_NEXT"), c.next) << c.phase;
        EXPECT_EQ(value_of("HUD_A_THEATRE").first, c.theatre) << c.phase;
    }
    // Labels end at x, values start there; nine lines under the heading.
    const SeenText* start = Find("HUD_A_START");
    ASSERT_NE(start, nullptr);
    // The inner width is 635 - 444 = 191, so x is 444 + 95 - 23 = 516, a little left of the
    // middle.
    EXPECT_EQ(start->x, 444 + 191 / 2 - 191 / 8);
    EXPECT_EQ(start->flags, kTextRight);
    EXPECT_EQ(Find("HUD_STATUS")->x, start->x + 3);

    // Days, hours and minutes: 1441 is one day of 1440 minutes and one minute more. Negative input
    // gives zero.
    EXPECT_EQ(format_minutes_dhm(1441), "001:00:01");
    EXPECT_EQ(format_minutes_dhm(0), "000:00:00");
    EXPECT_EQ(format_minutes_dhm(-5), "000:00:00");
    // 2880 + 1380 + 59 = 4319, one minute short of three days, so hours and minutes are both at
    // their highest.
    EXPECT_EQ(format_minutes_dhm(2 * 1440 + 23 * 60 + 59), "002:23:59");
}

} // namespace

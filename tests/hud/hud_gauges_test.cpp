// The gauge column: the elements each craft kind shows, their placement, the one-frame readings and
// their colours, the reading fonts, the cloak timer and the percentages the bars get.
#include "hud_fixture.h"

#include "commands/hud_layout.h"
#include "core/frame_state.h"
#include "core/start_switches.h"
#include "crew/craft_energy.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/asset_names.h"
#include "data/object_definitions.h"
#include "effects/scene_lighting.h"
#include "hud/bar_gauges.h"
#include "hud/hud_drawer.h"
#include "hud/hud_gauges.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Text {
    std::string text;
    int x, y, flags, font, palette;
};
// Texts are kept in drawing order, which several tests compare. Nothing empties the list between
// two draws, so a test clears it before the frame it wants to look at.
std::vector<Text> texts;

// The signature is the one text_observer calls. The text is copied into a string, so the entry
// does not depend on the caller's buffer; the unnamed colour argument is dropped.
void log_text(const char* text, int x, int y, int flags, int font, std::uint32_t, int palette)
{
    texts.push_back({text, x, y, flags, font, palette});
}

// A test makes a record with MakePlayer, sets its fields and calls a draw function. That function
// reads the record through player_object, and the two observers collect what it draws in texts and
// bars for the checks.
class Gauges : public HudTest {
  protected:
    enum Kind { COMMAND, FIGHTER, SHUTTLE, OTHER };

    void SetUp() override
    {
        HudTest::SetUp();
        texts.clear();
        text_observer = log_text;
        // The lambda captures nothing, which is why bars is a static member. Gauges of other kinds
        // than Bar are left out.
        gauge_observer = [](const GaugeDrawn& g) {
            if (g.kind == GaugeDrawn::Bar) bars.push_back(g.value);
        };
        ClearCalls();
    }
    void TearDown() override
    {
        text_observer = nullptr;
        gauge_observer = nullptr;
        texts.clear();
        bars.clear();
        player.reset();
        player_object = nullptr;
        // A request is a global flag that is cleared when its gauge is drawn. A test that ends
        // early could leave one set, and the next test would then show a reading in place of a
        // bar.
        for (int code : {39, 41, 44, 45, 46, 103, 109}) *reading_request(code) = 0;
        blink = blink_fast = 0;
        cheat_mode = 0;
        HudTest::TearDown();
    }
    // Just one of the kind flags is set, and it selects the layout table. The call replaces the
    // record before it, so a pointer from an earlier call is dead afterwards.
    ShipRecord* MakePlayer(Kind kind)
    {
        player = std::make_unique<ShipRecord>();
        player->is_capital_ship = kind == COMMAND;
        player->is_fighter = kind == FIGHTER;
        player->is_shuttle = kind == SHUTTLE;
        player->is_other_craft = kind == OTHER;
        player_object = player.get();
        return player.get();
    }
    // This changes the screen size the layout reads, not the device made by the fixture.
    // HudTest::SetUp puts 640 x 480 back for the next test.
    void Resize(int w, int h)
    {
        screen_width = w;
        screen_height = h;
    }
    // The first match in drawing order, or null. The pointer goes into texts, so it must be used
    // before the next draw or clear.
    static const Text* Find(const std::string& text)
    {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    // The values of the bar gauges drawn since the last ClearCalls.
    static std::vector<std::int64_t> Bars() { return bars; }
    // This empties the bars but leaves texts alone; a test that needs both fresh clears texts
    // itself.
    static void ClearCalls()
    {
        bars.clear();
    }
    static inline std::vector<std::int64_t> bars;

    std::unique_ptr<ShipRecord> player;
};

TEST_F(Gauges, EachCraftKindShowsTheElementsOfItsTable)
{
    const std::vector<std::string> all = {"NREACTOR", "SREACTOR", "SHIELD",  "ARMOR", "HULL",     "CLOAK",
                                          "HDRIVE",   "GUNS",     "TURRETS", "MINES", "MISSILES", "LOCATION"};
    struct Case {
        Kind kind;
        std::vector<std::string> shown;
    } cases[] = {
        {COMMAND, all},
        {FIGHTER, {"SHIELD", "ARMOR", "HDRIVE", "GUNS", "MISSILES", "LOCATION"}},
        {SHUTTLE, {"SHIELD", "ARMOR", "HDRIVE", "LOCATION"}},
        {OTHER, {"SHIELD", "ARMOR", "GUNS", "MISSILES", "LOCATION"}},
    };
    for (const Case& c : cases) {
        MakePlayer(c.kind);
        texts.clear();
        draw_gauge_column();
        std::vector<std::string> labels; // the bars' numbers left out
        // A text made up of digits alone is a bar's number: find_first_not_of finds nothing in it
        // and returns npos. A label has at least one other character.
        for (const Text& t : texts)
            if (t.text.find_first_not_of("0123456789") != std::string::npos) labels.push_back(t.text);
        // The comparison covers the order as well as the set, so moving a row in a layout table
        // makes this fail.
        EXPECT_EQ(labels, c.shown) << c.kind;
    }
    // One element's entry: the fighter's shield row; a shuttle has no gun row.
    MakePlayer(FIGHTER);
    ASSERT_NE(hud_hot_spot_by_code(41), nullptr);
    EXPECT_EQ(hud_hot_spot_by_code(41)->y0, 220);
    MakePlayer(SHUTTLE);
    EXPECT_EQ(hud_hot_spot_by_code(45), nullptr);

    // On foot there is no table and no column.
    MakePlayer(FIGHTER)->on_foot = 1;
    // A null table is a normal answer, so callers of hud_layout_table must check for it. The
    // lookup by code and the column below both cope with it.
    EXPECT_EQ(hud_layout_table(), nullptr);
    EXPECT_EQ(hud_hot_spot_by_code(41), nullptr);
    texts.clear();
    draw_gauge_column();
    EXPECT_TRUE(texts.empty());
}

TEST_F(Gauges, LabelsAreCentredInTheirBoxesAtEverySize)
{
    MakePlayer(COMMAND);
    // The scale from 640 to 1024 is 1.6. The x follows it, 27 x 1.6 = 43, but the y does not
    // quite: 119 x 1.6 would be 190 where 189 is expected, so the y cannot be checked by scaling
    // alone.
    for (auto [w, h, x, y] : {std::tuple{640, 480, 27, 119}, {1024, 768, 43, 189}}) {
        Resize(w, h);
        texts.clear();
        draw_gauge_column();
        const Text* label = Find("NREACTOR");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x, x) << w;
        EXPECT_EQ(label->y, y) << w;
        // Labels keep font 2 at both sizes, unlike the readings, whose font follows the screen
        // width.
        EXPECT_EQ(label->font, 2);
    }
}

TEST_F(Gauges, AMalfunctionGreysTheLabelAndDropsTheBar)
{
    // No commander record: the class lacks ship system 20, so the cloak is out of order.
    ShipRecord* p = MakePlayer(COMMAND);
    p->cloak_exposure_ms = 200000;
    draw_gauge_column();
    const Text* cloak = Find("CLOAK");
    ASSERT_NE(cloak, nullptr);
    // Palette 40 is the grey of an element that is out of order. The reactor's label beside it
    // keeps the HUD colour, so the fault is marked for one element and not for the column.
    EXPECT_EQ(cloak->palette, 40);
    EXPECT_EQ(Find("NREACTOR")->palette, hud_colour());
    // reactor, solar reactor, hull and drive only: no cloak bar
    EXPECT_EQ(Bars().size(), 4u);
}

TEST_F(Gauges, AReadingShowsForTheFrameOfItsRequest)
{
    // The palettes tell the states apart: 79 for something off, disarmed or without power, 71 for
    // guns that are armed but have no power, 10 for normal working.
    struct Case {
        const char* what;
        Kind kind;
        int code;
        void (*set)(ShipRecord*);
        std::string text;
        int palette;
    } cases[] = {
        {"reactor off", COMMAND, 39, [](ShipRecord* p) { p->reactor_running = 0; }, "PWR:OFF  RLVL:    0", 79},
        {"shield 30 %, power 0", FIGHTER, 41,
         [](ShipRecord* p) {
             p->shield_max = 1000;
             p->shield = 300;
             p->shield_setting = 0;
         },
         "PWR:000%", 79},
        {"shield 30 %, powered", FIGHTER, 41,
         [](ShipRecord* p) {
             // The percentage shown is the power setting against the maximum, 500 / 1000 = 50, and
             // not the shield's strength of 300 / 1000 = 30. With no maximum, as in the next case,
             // it reads 000 instead of dividing by zero.
             p->shield_max = 1000;
             p->shield = 300;
             p->shield_setting = 500;
         },
         "PWR:050%", 10},
        {"no shield at all", FIGHTER, 41, [](ShipRecord* p) { p->shield_setting = 20; }, "PWR:000%", 79},
        {"capital shield", COMMAND, 41,
         [](ShipRecord* p) {
             p->shield_max = 200;
             p->shield = 200;
             p->shield_setting = 100;
         },
         "PWR:050% PLVL:    0", 10},
        {"guns disarmed", FIGHTER, 45,
         [](ShipRecord* p) {
             // Weapon power runs in tenths, so 7 reads as 70%. The reading still gives the power
             // while the guns are disarmed; the colour is what shows that they are.
             p->weapons_armed = 0;
             p->weapon_power = 7;
         },
         "PWR:70%", 79},
        {"guns unpowered", FIGHTER, 45,
         [](ShipRecord* p) {
             p->weapons_armed = 1;
             p->weapon_power = 0;
         },
         "PWR:0%", 71},
        {"guns powered", OTHER, 45,
         [](ShipRecord* p) {
             p->weapons_armed = 1;
             p->weapon_power = 10;
         },
         "PWR:100%", 10},
        {"engine off", FIGHTER, 44, [](ShipRecord* p) { p->engines_running = 0; }, "ENGINE: OFF", 79},
        {"engine on", SHUTTLE, 44, [](ShipRecord* p) { p->engines_running = 1; }, "ENGINE: ON", 10},
    };
    for (const Case& c : cases) {
        c.set(MakePlayer(c.kind));
        *reading_request(c.code) = 1;
        texts.clear();
        draw_gauge_column();
        const Text* reading = Find(c.text);
        ASSERT_NE(reading, nullptr) << c.what;
        EXPECT_EQ(reading->palette, c.palette) << c.what;
        // Drawing uses the request up. Whoever wants a reading to stay must set the flag again
        // before every frame.
        EXPECT_EQ(*reading_request(c.code), 0) << c.what;

        texts.clear();
        draw_gauge_column();
        EXPECT_EQ(Find(c.text), nullptr) << c.what << ": the next frame shows the bar again";
    }
}

TEST_F(Gauges, ReadingsTakeTheirFontByScreenWidth)
{
    MakePlayer(FIGHTER);
    // From 1024 up the large font 0 is taken, at 1000 font 1, and at 800 and below font 2. The
    // 1000 case pins the middle step, which the usual screen widths would miss.
    for (auto [w, font] : {std::pair{1024, 0}, {1000, 1}, {800, 2}, {640, 2}, {1280, 0}}) {
        Resize(w, w * 3 / 4);
        EXPECT_EQ(reading_font(), font) << w;
        *reading_request(44) = 1;
        texts.clear();
        draw_gauge_column();
        // A fresh record has its engines off, so this text appears without setting any field.
        const Text* reading = Find("ENGINE: OFF");
        ASSERT_NE(reading, nullptr);
        // The font recorded at the draw must agree with reading_font(), so the column may not pick
        // a font by a rule of its own.
        EXPECT_EQ(reading->font, font) << w;
    }
}

TEST_F(Gauges, TheCloakTimerShowsSecondsAndBlinksItsColons)
{
    int colour = 0;
    // 90000 ms is 90 s, shown as 0:01:30. Of the four combinations of the two switches, just one,
    // false and then true, turns the colons into spaces.
    EXPECT_EQ(cloak_timer_text(90000, 0, true, true, &colour, false), "TIMER 0:01:30 ILVL:    0");
    // 90 s gives 79 although the flash is off, while the 9 s below take the base colour, so the
    // time left decides the colour too.
    EXPECT_EQ(colour, 79);
    EXPECT_EQ(cloak_timer_text(90000, 0, false, true, &colour, false), "TIMER 0 01 30 ILVL:    0");
    EXPECT_EQ(cloak_timer_text(90000, 0, false, false, &colour, false), "TIMER 0:01:30 ILVL:    0");
    // 3725000 ms is 3725 s: one hour (3600), two minutes (120) and five seconds.
    EXPECT_EQ(cloak_timer_text(3725000, 3, true, false, &colour, false), "TIMER 1:02:05 ILVL:    3");
    // Short times in the base colour (15 while visible or decloaking, 10 else) unless the flash is on.
    cloak_timer_text(9000, 0, true, false, &colour, false);
    EXPECT_EQ(colour, 15);
    cloak_timer_text(9000, 0, false, false, &colour, false);
    EXPECT_EQ(colour, 10);
    cloak_timer_text(9000, 0, false, false, &colour, true);
    EXPECT_EQ(colour, 79);
    // A time below zero is shown as zero, so an overrun countdown gives no minus sign.
    EXPECT_EQ(cloak_timer_text(-5000, 0, true, false, &colour, false), "TIMER 0:00:00 ILVL:    0");

    // On the capital ship, the cloak time left of the record while cloaked.
    ShipRecord* p = MakePlayer(COMMAND);
    p->cloak_reserve = 90000;
    // State 2 is the cloaked one. With blink at 0 this is the phase without colons, so the
    // expected text has spaces.
    p->cloak_state = 2;
    blink = 0;
    *reading_request(103) = 1;
    draw_gauge_column();
    EXPECT_NE(Find("TIMER 0 01 30 ILVL:    0"), nullptr);
}

TEST_F(Gauges, BarPercentagesStayWithinTheGaugeAndNeverDivideByZero)
{
    // The definition lives outside the loop because the record holds a plain pointer to it. It is
    // reset for every case so that one case's recharge time or gun count does not reach the next.
    ObjectDefinition definition;
    struct Case {
        const char* what;
        Kind kind;
        void (*set)(ShipRecord*);
        std::vector<std::int64_t> bars;
    } cases[] = {
        // shield, armour, drive (the fighter's guns are disarmed; no shield or armour maximum: no bar)
        {"no drive recharge time", FIGHTER,
         [](ShipRecord* p) {
             // Shield and armour stand above their maximum, 250 and 150 of 100, and are held at
             // 100. The definition's recharge time is 0, so the drive counts as ready, 100,
             // without a division.
             p->shield_max = 100;
             p->shield = 250;
             p->armor_max = 100;
             p->armor = 150;
             p->jump_recharge_ms = 5000;
         },
         {100, 100, 100}},
        {"recharge timer above the recharge time", FIGHTER,
         [](ShipRecord* p) {
             // Negative strengths are held at 0. The timer counts down from the recharge time, so
             // 3000 left of 1000 would give -200 percent and is held at 0 as well.
             p->shield_max = 100;
             p->shield = -20;
             p->armor_max = 100;
             p->armor = -5;
             p->definition->jump_recharge_ms = 1000;
             p->jump_recharge_ms = 3000;
         },
         {0, 0, 0}},
        {"a jump charge running takes the place of the recharge timer", FIGHTER,
         [](ShipRecord* p) {
             // The charge gives 100 - 1000 x 100 / 4000 = 75. The recharge timer alone would give
             // 50, so the 75 proves which of the two is shown.
             p->definition->jump_recharge_ms = 1000;
             p->jump_recharge_ms = 500;
             p->jump_charge_total_ms = 4000;
             p->jump_charge_elapsed_ms = 1000;
         },
         {75}},
        {"jump charge elapsed past its total", FIGHTER,
         [](ShipRecord* p) {
             // 9000 of 4000 would come out below zero, so the bar stops at 0.
             p->jump_charge_total_ms = 4000;
             p->jump_charge_elapsed_ms = 9000;
         },
         {0}},
        {"half recharged, guns armed", FIGHTER,
         [](ShipRecord* p) {
             // Shield 40 / 100 = 40, armour 100 / 200 = 50, drive 500 of 1000 left = 50, and a gun
             // charge of 15000 makes 50, half of a full 30000.
             p->shield_max = 100;
             p->shield = 40;
             p->armor_max = 200;
             p->armor = 100;
             p->definition->jump_recharge_ms = 1000;
             p->jump_recharge_ms = 500;
             p->definition->gun_count = 1; // guns on a craft without a class: no system missing
             p->weapons_armed = 1;
             p->weapon_power = 5;
             p->weapon_charge = 15000;
         },
         {40, 50, 50, 50}},
        {"armed without guns: the guns malfunction and get no bar", FIGHTER,
         [](ShipRecord* p) {
             p->shield_max = 100;
             p->shield = 40;
             p->armor_max = 200;
             p->armor = 100;
             p->definition->jump_recharge_ms = 1000;
             p->jump_recharge_ms = 500;
             p->weapons_armed = 1;
             p->weapon_power = 5;
             p->weapon_charge = 15000;
         },
         {40, 50, 50}},
    };
    for (const Case& c : cases) {
        definition = ObjectDefinition{};
        ShipRecord* p = MakePlayer(c.kind);
        // The definition must be linked before the case's setter runs, since several setters write
        // through p->definition.
        p->definition = &definition;
        c.set(p);
        ClearCalls();
        draw_gauge_column();
        EXPECT_EQ(Bars(), c.bars) << c.what;
    }

    // Turrets of a definition without turrets read 100; the capital ship's guns (its definition has
    // guns, it holds the capital ship's fleet slot and has no class to lack a system) show the record's
    // charge of 29999; the hull reads the commander record's hull system.
    Gamer* saved_gamer = gamer;
    auto commander = std::make_unique<Gamer>();
    gamer = commander.get();
    // The system is found by name, not by a fixed index. The 73 differs from the other bars'
    // values, so the hull's bar cannot be mistaken for another.
    system_set_condition(gamer->ship_system(system_id_by_name("JX_HULL")), 73);
    ShipRecord* p = MakePlayer(COMMAND);
    definition = ObjectDefinition{};
    definition.gun_count = 1;
    p->definition = &definition;
    p->fleet_slot = FLEET_CAPITAL_SHIP;
    // A single turret is enough to give the craft a turret list. It lives on the stack while the
    // record lives until TearDown, so the list is unlinked again at the end.
    Turret turret;
    p->turrets = &turret;
    p->weapons_armed = 1;
    p->pta_setting = 10;
    p->turrets_enabled = 1;
    ClearCalls();
    draw_gauge_column();
    // reactor, solar reactor, hull, drive, guns, turrets
    EXPECT_EQ(Bars(), (std::vector<std::int64_t>{0, 0, 73, 100, 99, 100}));
    p->turrets = nullptr;
    gamer = saved_gamer;
}

// The solar reactor's gauge shows what the capital ship's frame update collects from the sun: with the sun
// straight above the ship and its two solar systems at 80 and 60 percent, 100 x (40 + 30) / 100 = 70; with
// the sun below it, nothing.
TEST_F(Gauges, TheSolarReactorShowsWhatTheShipCollectsFromTheSun)
{
    Gamer* saved_gamer = gamer;
    auto commander = std::make_unique<Gamer>();
    gamer = commander.get();
    gamer->systems[56].condition = 80;
    gamer->systems[59].condition = 60;
    SceneLighting* lighting = SceneLighting::Instance();
    // SceneLighting is one shared instance, so its direction is saved here and put back for the
    // tests that follow.
    const Vector saved_light = lighting->light_direction;
    ShipRecord* p = MakePlayer(COMMAND);
    ObjectDefinition definition;
    p->definition = &definition;
    p->fleet_slot = FLEET_CAPITAL_SHIP;
    p->slot_state = SLOT_IN_USE;
    const std::size_t solar = 1; // the bars: reactor, solar reactor, hull, drive
    struct Case {
        float light_z;
        std::int64_t bar;
    } cases[] = {{-1.0f, 70}, {1.0f, 0}};
    for (const Case& c : cases) {
        // The vector is the way the light travels: z = -1 shines down on the ship from above, z =
        // +1 comes from below.
        lighting->SetDirection(Vector(0.0f, 0.0f, c.light_z));
        // The update has to run before the draw, as it collects the solar power that the gauge
        // then shows.
        update_ship_records(p);
        ClearCalls();
        draw_gauge_column();
        // This check has to stop the test, because the next line indexes the list and a missing
        // bar would read past its end.
        ASSERT_GT(Bars().size(), solar);
        EXPECT_EQ(Bars()[solar], c.bar) << "light " << c.light_z;
        EXPECT_EQ(gamer->solar_output, c.bar) << "the power page's solar rating is the same figure";
    }
    lighting->light_direction = saved_light;
    gamer = saved_gamer;
}

TEST_F(Gauges, TheButtonsFollowTheCheatSwitchTheCarriedCraftAndTheSlot)
{
    ObjectDefinition definition;
    // Palette 40 marks a greyed button. The pairs sit on limits: a shuttle's cargo button is
    // usable in slot 31 and greyed in 32. Without flag 0x20 another craft gets no buttons, not
    // even CHEATS with the cheats on.
    struct Case {
        const char* what;
        Kind kind;
        int slot;
        bool cheats;
        std::uint32_t definition_flags;
        std::vector<std::pair<std::string, int>> labels; // label and palette (-1 the HUD colour)
    } cases[] = {
        {"capital ship without a class", COMMAND, 0, false, 0,
         {{"COMMAND", -1}, {"FIGHTERS", 40}, {"SHUTTLES", 40}}},
        {"capital ship, cheats on", COMMAND, 0, true, 0,
         {{"COMMAND", -1}, {"FIGHTERS", 40}, {"SHUTTLES", 40}, {"CHEATS", -1}}},
        {"fighter", FIGHTER, 3, false, 0, {{"COMMAND", -1}}},
        {"shuttle in slot 32", SHUTTLE, 32, false, 0,
         {{"COMMAND", -1}, {"VEHICLES", 40}, {"DRONES", -1}, {"CREW", -1}, {"CARGO", 40}}},
        {"shuttle in slot 31", SHUTTLE, 31, false, 0,
         {{"COMMAND", -1}, {"VEHICLES", 40}, {"DRONES", -1}, {"CREW", -1}, {"CARGO", -1}}},
        {"other craft in slot 48", OTHER, 48, true, 0x20,
         {{"COMMAND", -1}, {"CREW", -1}, {"CARGO", 40}, {"CHEATS", -1}}},
        {"other craft in slot 16", OTHER, 16, false, 0x20, {{"COMMAND", -1}, {"CREW", -1}, {"CARGO", 40}}},
        {"other craft without flag 0x20", OTHER, 40, true, 0x10, {}},
    };
    for (const Case& c : cases) {
        ShipRecord* p = MakePlayer(c.kind);
        definition.flags = c.definition_flags;
        p->definition = &definition;
        p->fleet_slot = static_cast<std::int16_t>(c.slot);
        cheat_mode = c.cheats ? 1 : 0;
        texts.clear();
        draw_button_column();
        std::vector<std::pair<std::string, int>> labels;
        // The HUD colour is asked for at run time, so it is turned into -1 to compare with the
        // table. The order of the buttons is checked along with their colours.
        for (const Text& t : texts) labels.emplace_back(t.text, t.palette == hud_colour() ? -1 : t.palette);
        EXPECT_EQ(labels, c.labels) << c.what;
    }
}

TEST_F(Gauges, TheCommandPopOutShowsOnlyInTheFramesOfItsRequest)
{
    for (auto [w, h] : {std::pair{640, 480}, {1024, 768}}) {
        Resize(w, h);
        ShipRecord* p = MakePlayer(FIGHTER);
        p->fleet_slot = 2;
        // The frame without a request stands between two with one, so the test sees the pop-out
        // disappear and also come back.
        for (int request : {1, 0, 1}) {
            reading_request_command = static_cast<std::uint8_t>(request);
            texts.clear();
            draw_button_column();
            EXPECT_EQ(texts.size(), request ? 2u : 1u) << w;
            EXPECT_EQ(reading_request_command, 0);
            if (!request) continue;
            // The pop-out is drawn before the button's own label, so it is the first text of the
            // frame.
            const Text& popout = texts[0];
            const int width = text_width(reading_font(), popout.text.c_str());
            // The pop-out's x lies 3 units and half its width left of 584, so its length moves it:
            // at 640 pixels, a text 40 wide is placed at 584 - 3 - 20 = 561.
            EXPECT_EQ(popout.x, design_x(584 - 3 - width / 2)) << w;
            EXPECT_EQ(popout.font, reading_font());
        }
    }
}

} // namespace

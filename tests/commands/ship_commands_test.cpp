/*
 * Runs the ship commands on a prepared fleet and checks two results: the fields left on the craft
 * and, in order, the lines logged for what was said, shown or played. Reading the log with said()
 * also empties it, so an expectation covers just the calls since the last reading, and a bare
 * said() throws away lines a test does not care for. State carries over from step to step within a
 * test, so the order of the steps matters. The kinds of craft are told apart by flags the tests
 * set on their fleet records.
 */
#include "commands/craft_orders.h"

#include "crew/fleet_fixture.h"
#include "data/asset_classes.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "tools/commands/ship_command_log.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The player's capital ship with a shield maximum of 100, its reactor running, power for every
// consumer and its systems in working order; what the commands say and play is logged.
class ShipCommandsTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        for (std::int16_t& p : gamer->power) p = 100;
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        // Written after init(), so that full condition holds whatever init() leaves there.
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        capital->is_command_craft = 1;
        capital->fleet_slot = FLEET_CAPITAL_SHIP;
        capital->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        capital->max_throttle = 100;
        capital->shield_setting = 0;
        capital->reactor_running = 1;
        // One percent of 1200 is 12, so the thrust presets come out as whole numbers.
        definition.max_speed = 1200;
        capital->definition = &definition;
        target.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        // Started last, so that the first said() holds nothing from the setup.
        ship_command_log_start();
    }
    void TearDown() override
    {
        ship_command_log_stop();
        // Runs after every test, though only the tractor test sets the contact list up.
        contact_list_free();
        FleetTest::TearDown();
    }
    // The log since the last call.
    static Lines said()
    {
        // Copied before the clear, because ship_command_log() hands out the log itself.
        Lines out = ship_command_log();
        ship_command_log().clear();
        return out;
    }
    // A tow is a pair of pointers, one on each craft, and a release has to clear both. Linking
    // them by hand goes round tractor_engage() with its checks and its lowering of the shields.
    void tow(ShipRecord* craft)
    {
        craft->towed = &target;
        target.towed_by = craft;
    }

    ObjectDefinition definition;
    DynamicObject target;
};

TEST_F(ShipCommandsTest, ShieldPowerStepsByQuartersWithTheOfficersVoice)
{
    const int expected[] = {25, 50, 75, 100, 100};
    const char* voices[] = {"voice 8 JXV87FTO 500 4", "voice 8 JXV87HTO 500 4", "voice 8 JXV87HTO 500 4",
                            "voice 8 JXV87HTO 500 4", nullptr};
    for (int i = 0; i < 5; ++i) {
        // Throttle here means shield power: mode 1 adds a quarter of max_throttle to
        // shield_setting, while engine thrust has its own presets. The fifth step finds the
        // shields full, so it changes nothing and says nothing. The step up from zero has a voice
        // line of its own.
        player_set_throttle(1, 0);
        EXPECT_EQ(capital->shield_setting, expected[i]) << i;
        EXPECT_EQ(said(), voices[i] ? Lines{voices[i]} : Lines{}) << i;
    }
    capital->shield_setting = 10;
    // Mode 3 takes the quarter off again: 10 - 25 stops at 0, and arriving at zero has its own
    // line.
    player_set_throttle(3, 0);
    EXPECT_EQ(capital->shield_setting, 0) << "floored, not -15";
    EXPECT_EQ(said(), Lines{"voice 8 JXV87GTO 500 4"});

    // Mode 0 takes its percent as it comes; 2 is full and 4 zero.
    player_set_throttle(0, 150);
    // Above the maximum of 100, so this mode is not capped.
    EXPECT_EQ(capital->shield_setting, 150);
    player_set_throttle(2, 0);
    EXPECT_EQ(capital->shield_setting, 100);
    player_set_throttle(4, 0);
    EXPECT_EQ(capital->shield_setting, 0);

    // Another craft's changes are silent; the capital ship without shield power ignores the command.
    ShipRecord& fighter = fleet_records[1];
    fighter.is_fighter = 1;
    fighter.max_throttle = 40;
    fighter.shield_setting = 0;
    said();
    craft_set_throttle(&fighter, 1, 0);
    // The quarter is of the craft's own maximum: 40 / 4.
    EXPECT_EQ(fighter.shield_setting, 10);
    EXPECT_EQ(said(), Lines{});
    // Consumer 8 feeds the shields. The setting is still 0 from mode 4, so a command that got
    // through would show as 100.
    gamer->power[gamer->ship_consumer_slot(8)] = 0;
    player_set_throttle(2, 0);
    EXPECT_EQ(capital->shield_setting, 0);
    EXPECT_EQ(said(), Lines{});
}

TEST_F(ShipCommandsTest, RaisedShieldsReleaseTheTractorAndAFullStopQueuesTwoVoices)
{
    tow(capital);
    // Raising the shields drops the tow first, so the tractor's line comes before the shields'
    // line.
    player_set_throttle(1, 0);
    EXPECT_EQ(capital->towed, nullptr);
    EXPECT_EQ(target.towed_by, nullptr);
    EXPECT_EQ(said(), (Lines{"voice 8 JXV88ITO 500 4", "voice 8 JXV87FTO 500 4"}));

    capital->shield_level = 7;
    // This stop works on the shields: it clears the setting, 25 from the step above, and the level
    // with it. Both voices are queued as delayed ones.
    craft_full_stop(capital);
    EXPECT_EQ(capital->shield_setting, 0);
    EXPECT_EQ(capital->shield_level, 0);
    EXPECT_EQ(said(), (Lines{"delayed JXV15.WAV 1000", "delayed JXV29.WAV 1000"}));
    craft_full_stop(capital);
    EXPECT_EQ(said(), Lines{}) << "nothing to lower";
    // Another craft lowers its shields silently.
    fleet_records[1].shield_setting = 30;
    craft_full_stop(&fleet_records[1]);
    EXPECT_EQ(fleet_records[1].shield_setting, 0);
    EXPECT_EQ(said(), Lines{});
}

TEST_F(ShipCommandsTest, ThrustPresetsOfTheDefinitionsMaximum)
{
    // In percent of 1200: 1, 5, 10, 20, 35, 50, 67, 75, 100 and 0. Preset 0 is therefore the
    // slowest speed, and preset 9 is the stop.
    const int expected[] = {12, 60, 120, 240, 420, 600, 804, 900, 1200, 0};
    capital->reactor_running = 0; // the engines stay off
    for (int i = 0; i < 10; ++i) {
        player_set_thrust_preset(i);
        EXPECT_EQ(capital->thrust_setting, expected[i]) << i;
    }

    // From standstill the capital ship's helm answers and the engines start with the reactor running.
    capital->thrust_setting = 0;
    capital->reactor_running = 1;
    said();
    player_set_thrust_preset(0);
    EXPECT_EQ(capital->thrust_setting, 12);
    EXPECT_EQ(capital->engines_running, 1);
    EXPECT_EQ(said(), (Lines{"voice 2 JXV81AFO 500 4", "sound CC_ENGINE_START.WAV"}));
    bool shaken = false;
    // A single nonzero entry is enough; the test does not fix the amounts.
    for (std::int8_t s : capital->view_shake) shaken = shaken || s != 0;
    EXPECT_TRUE(shaken);
    EXPECT_NE(capital->effect_flags & 1, 0) << "trails attached";

    capital->thrust_setting = 600;
    // From 600 to zero the helm's line comes alone: no engine stop sound is logged, unlike after
    // engines_stop().
    player_set_thrust_preset(9);
    EXPECT_EQ(said(), Lines{"voice 2 JXV81BFO 500 4"});

    // A fighter's presets say nothing.
    ShipRecord& fighter = fleet_records[1];
    fighter.is_fighter = 1;
    fighter.definition = &definition;
    fighter.fleet_slot = 1;
    // The player commands act on whatever player_object points at, so this turns them from the
    // capital ship to the fighter.
    player_object = &fighter;
    player_set_thrust_preset(4);
    EXPECT_EQ(fighter.thrust_setting, 420);
    EXPECT_EQ(said(), Lines{});
}

TEST_F(ShipCommandsTest, EnginesNeedPowerFuelAndAMobileCraft)
{
    // One row for each rule. A row that must fail differs in a single value from the starting row
    // of its kind, so a failed check names the rule that broke.
    struct Case {
        const char* what;
        bool capital;
        int engine_power;
        int fuel;
        bool disabled;
        bool ground_vehicle;
        bool starts;
    };
    const Case cases[] = {
        {"capital ship", true, 5, 1, false, false, true},
        {"capital ship, engines below 5", true, 4, 1, false, false, false},
        {"capital ship, no fuel", true, 5, 0, false, false, false},
        {"capital ship, immobile", true, 5, 1, true, false, false},
        {"fighter", false, 0, 1, false, false, true},
        {"fighter, no fuel", false, 0, 0, false, false, false},
        {"fighter, immobile", false, 0, 1, true, false, false},
        {"ground vehicle, immobile", false, 0, 1, true, true, true},
    };
    for (const Case& c : cases) {
        // Rows of one kind share a fleet record, so the fields under test are written afresh for
        // each row; otherwise engines started by one row would still be running in the next.
        ShipRecord& r = c.capital ? *capital : fleet_records[c.ground_vehicle ? 33 : 1];
        r.is_command_craft = c.capital ? 1 : 0;
        r.is_other_craft = c.ground_vehicle ? 1 : 0;
        r.is_fighter = !c.capital && !c.ground_vehicle ? 1 : 0;
        r.reactor_running = 1;
        r.engines_running = 0;
        r.fuel_reserve = c.fuel;
        r.disabled = c.disabled ? 1 : 0;
        // Consumer 3 feeds the capital ship's engines and needs at least 5: 5 starts them, 4 does
        // not. The fighter and the ground vehicle start with 0 here, so the limit is the capital
        // ship's alone.
        gamer->power[gamer->ship_consumer_slot(3)] = static_cast<std::int16_t>(c.engine_power);
        engines_start(&r);
        EXPECT_EQ(r.engines_running, c.starts ? 1 : 0) << c.what;
        said();
    }
    // Not without the reactor; a stop takes the thrust with it.
    fleet_records[1].engines_running = 0;
    fleet_records[1].reactor_running = 0;
    engines_start(&fleet_records[1]);
    EXPECT_EQ(fleet_records[1].engines_running, 0);
    fleet_records[1].engines_running = 1;
    fleet_records[1].thrust_setting = 300;
    engines_stop(&fleet_records[1]);
    EXPECT_EQ(fleet_records[1].thrust_setting, 0);
    EXPECT_EQ(said(), Lines{"sound FIGHTER_ENGINE_STOP.WAV"});
}

TEST_F(ShipCommandsTest, ReactorStopShutsEverythingDownInOrder)
{
    capital->state_flags = 0x80;
    capital->shield_setting = 50;
    capital->engines_running = 1;
    capital->thrust_setting = 400;
    capital->cloak_state = 2;
    tow(capital);
    gamer->reactor_output = 100;
    // The log below gives the sequence: shields, engines, tractor, cloak, and the reactor last.
    // The systems stop themselves with their usual lines, so moving a step in reactor_stop()
    // changes the expected list.
    reactor_stop(capital);
    EXPECT_EQ(capital->state_flags & 0x80, 0);
    EXPECT_EQ(capital->shield_setting, 0);
    EXPECT_EQ(capital->engines_running, 0);
    EXPECT_EQ(capital->thrust_setting, 0);
    EXPECT_EQ(capital->towed, nullptr);
    EXPECT_EQ(capital->cloak_state, 0); // no cloak effect shown: visible at once
    EXPECT_EQ(capital->reactor_running, 0);
    EXPECT_EQ(gamer->reactor_output, 0);
    EXPECT_EQ(said(), (Lines{"delayed JXV15.WAV 1000", "delayed JXV29.WAV 1000", "sound CC_ENGINE_STOP.WAV",
                             "voice 8 JXV88ITO 500 4", "voice 8 JXV87DTO 500 4", "sound CC_REACTOR_STOP.WAV"}));
    // Returns true even with nothing left to stop, so the result does not tell whether the reactor
    // was running.
    EXPECT_TRUE(player_reactor_stop());
    EXPECT_EQ(said(), Lines{}) << "already off";

    // The start needs a mobile capital ship in use with fuel.
    capital->fuel_reserve = 0;
    // A refused start is silent: the next said() covers this call and the two after it, and finds
    // one sound.
    reactor_start(capital);
    EXPECT_EQ(capital->reactor_running, 0);
    capital->fuel_reserve = 1;
    capital->state = SLOT_IN_FLIGHT;
    reactor_start(capital);
    EXPECT_EQ(capital->reactor_running, 0);
    capital->state = SLOT_IN_USE;
    reactor_start(capital);
    EXPECT_EQ(capital->reactor_running, 1);
    // The stop had set the output to 0; the start brings it back to 100.
    EXPECT_EQ(gamer->reactor_output, 100);
    EXPECT_EQ(said(), Lines{"sound CC_REACTOR_START.WAV"});
    fleet_records[1].is_fighter = 1;
    reactor_start(&fleet_records[1]);
    EXPECT_EQ(fleet_records[1].reactor_running, 0) << "only the capital ship";
}

TEST_F(ShipCommandsTest, TractorLocksOnTheTargetByTheSystemsCondition)
{
    capital->hud_target = &target;
    capital->shield_setting = 40;
    // 19 and 20 lie on either side of the limit: 20 is the lowest condition at which the tractor
    // locks on.
    gamer->systems[29].condition = 19;
    tractor_engage(capital);
    EXPECT_EQ(capital->towed, nullptr);
    EXPECT_EQ(capital->mission_parameter, 0);
    EXPECT_EQ(capital->tow_order, 4) << "written before the checks";
    EXPECT_EQ(said(), Lines{"message 0 MAINLOOP_TRACTOR_DAMAGED BEEP01.WAV 1000 4"});

    // The target is on the radar: its contact turns to the towed colour.
    gamer->systems[29].condition = 20;
    contact_list_init();
    // The contact is matched by its object, so it has to point at the target; its colour starts at
    // 0 and turns to 11.
    contact_list[0] = RadarContact{&target, 0, {}, 0, 0};
    contact_count = 1;
    tractor_engage(capital);
    EXPECT_EQ(capital->towed, &target);
    EXPECT_EQ(capital->shield_setting, 0) << "shields down";
    EXPECT_EQ(contact_list[0].colour, 11);
    said();

    // Without the class's system 29, with the power refused, or aimed at itself: nothing.
    AssetClass no_tractor;
    no_tractor.excluded_systems = {29};
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"no system 29", [&] { capital->asset = &no_tractor; }},
        {"power refused (reactor off)", [&] { capital->reactor_running = 0; }},
        {"itself", [&] { capital->hud_target = capital; }},
    };
    for (const Case& c : cases) {
        // Put back to a state in which the tractor would engage, before c.set() spoils one thing.
        // The lambdas capture by reference, so they change the live craft.
        capital->towed = nullptr;
        capital->hud_target = &target;
        capital->asset = nullptr;
        capital->reactor_running = 1;
        c.set();
        tractor_engage(capital);
        EXPECT_EQ(capital->towed, nullptr) << c.what;
        // These refusals give no message, unlike the damaged system above.
        EXPECT_EQ(said(), Lines{}) << c.what;
    }
    capital->reactor_running = 1;

    // A shuttle's strength is its own system 10.
    ShipRecord& shuttle = fleet_records[17];
    shuttle.is_shuttle = 1;
    shuttle.fleet_slot = 17;
    shuttle.hud_target = &target;
    // Slot 17 belongs to shuttles[0]. Its own condition decides: 10 is refused and 80 tows,
    // whatever the capital ship's system 29 is at.
    gamer->shuttles[0].systems[10].condition = 10;
    tractor_engage(&shuttle);
    EXPECT_EQ(shuttle.towed, nullptr);
    gamer->shuttles[0].systems[10].condition = 80;
    tractor_engage(&shuttle);
    EXPECT_EQ(shuttle.towed, &target);

    // The shuttle's class is the one its bay holds in the capital ship's class; without the tractor
    // system there it tows nothing.
    AssetClass ship_class, shuttle_class;
    shuttle_class.excluded_systems = {10};
    ship_class.sc_list = {&shuttle_class};
    gamer->asset_cache = &ship_class;
    // The engagement above linked both craft; unlinked by hand, a refusal can be seen as a null
    // pointer.
    shuttle.towed = nullptr;
    target.towed_by = nullptr;
    tractor_engage(&shuttle);
    EXPECT_EQ(shuttle.towed, nullptr);
    // Nothing else changes between the two calls, so the exclusion alone caused the refusal.
    shuttle_class.excluded_systems.clear();
    tractor_engage(&shuttle);
    EXPECT_EQ(shuttle.towed, &target);
    // The cached class is a local of this test, so the pointer must not outlast it.
    gamer->asset_cache = nullptr;
}

TEST_F(ShipCommandsTest, ATowDuringAJumpIsKept)
{
    tow(capital);
    // The release is held back by a pointer that is not null, so the target's address can pass for
    // an anomaly.
    Anomaly* jump = reinterpret_cast<Anomaly*>(&target);
    capital->jump_anomaly = jump;
    EXPECT_EQ(capital->anomaly_link, jump) << "one pointer";
    tractor_release(capital);
    EXPECT_EQ(capital->towed, &target);
    capital->jump_anomaly = nullptr;
    tractor_release(capital);
    EXPECT_EQ(capital->towed, nullptr);
    // One line for two calls: the release held back by the jump was silent.
    EXPECT_EQ(said(), Lines{"voice 8 JXV88ITO 500 4"});
}

TEST_F(ShipCommandsTest, CloakNeedsPowerAndSupply)
{
    capital->reactor_running = 0; // no power
    cloak_toggle(capital);
    EXPECT_EQ(said(), Lines{"message 1 MAINLOOP_NO_CLOAK_POWER - 500 4"});
    capital->reactor_running = 1;

    // With power but an empty reserve the refusal is a voice line and no longer the message, so
    // the two causes can be told apart.
    capital->cloak_reserve = 0;
    cloak_toggle(capital);
    EXPECT_EQ(capital->cloak_state, 0);
    EXPECT_EQ(said(), Lines{"voice 1 JXV97CCE 1000 4"});

    capital->cloak_reserve = 5000;
    cloak_toggle(capital);
    EXPECT_NE(capital->cloak_state, 0);
    EXPECT_EQ(said(), Lines{"voice 8 JXV87CTO 500 4"});

    // Cloaking or cloaked: nothing and silence; decloaking or restored: dropped.
    for (int state : {1, 2}) {
        capital->cloak_state = state;
        cloak_toggle(capital);
        EXPECT_EQ(capital->cloak_state, state);
        EXPECT_EQ(said(), Lines{});
    }
    capital->cloak_state = 4;
    cloak_toggle(capital);
    EXPECT_EQ(capital->cloak_state, 0); // no cloak effect shown: visible at once
    // Dropped through the toggle, the cloak gets the same line as when it was raised; cloak_off()
    // has another one, JXV87DTO.
    EXPECT_EQ(said(), Lines{"voice 8 JXV87CTO 500 4"});

    // cloak_off: silent when visible or decloaking.
    for (int state : {0, 3}) {
        capital->cloak_state = state;
        cloak_off(capital);
        EXPECT_EQ(said(), Lines{});
    }
    capital->cloak_state = 2;
    cloak_off(capital);
    EXPECT_EQ(capital->cloak_state, 0); // no cloak effect shown: visible at once
    EXPECT_EQ(said(), Lines{"voice 8 JXV87DTO 500 4"});
}

TEST_F(ShipCommandsTest, ArmingAndStandingDown)
{
    capital->weapons_armed = 0;
    weapons_arm(capital);
    EXPECT_EQ(capital->weapons_armed, 1);
    EXPECT_EQ(said(), Lines{"voice 8 JXV87MTO 500 4"});
    // Arming twice is harmless: the second call finds the weapons armed and says nothing.
    weapons_arm(capital);
    EXPECT_EQ(said(), Lines{});

    // The capital ship stays armed but drops the extra designations; a shuttle disarms.
    for (int i = 0; i < 9; ++i) {
        designations[i].weapon_index = 3;
        designations[i].target = &target;
    }
    weapons_stand_down(capital);
    EXPECT_EQ(capital->weapons_armed, 1);
    EXPECT_EQ(designations[0].weapon_index, 3);
    for (int i = 1; i < 9; ++i) EXPECT_EQ(designations[i].target, nullptr) << i;
    ShipRecord& shuttle = fleet_records[17];
    shuttle.is_shuttle = 1;
    shuttle.weapons_armed = 1;
    weapons_stand_down(&shuttle);
    EXPECT_EQ(shuttle.weapons_armed, 0);
    ShipRecord& vehicle = fleet_records[33];
    // A craft of this kind stays armed as the capital ship does; of the three tried here, only the
    // shuttle disarms.
    vehicle.is_other_craft = 1;
    vehicle.weapons_armed = 1;
    weapons_stand_down(&vehicle);
    EXPECT_EQ(vehicle.weapons_armed, 1);
}

} // namespace

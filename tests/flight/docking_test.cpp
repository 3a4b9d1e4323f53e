// Docking requests of the player, the hold pattern and its countdown, and the landing of craft and
// people on their carriers.
#include "flight/docking.h"

#include "core/frame_state.h"
#include "core/start_switches.h"
#include "crew/commander_fixture.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/class_database.h"
#include "crew/object_info.h"
#include "flight/flight_fixture.h"
#include "onfoot/fp_character.h"
#include "support/said_messages.h"
#include "world/fleet_records.h"

#include <filesystem>

namespace {

struct Docking : FlightFixture {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    SaidMessages said;
    RecordGuard ship{0}, fighter2{2}, shuttle2{18}, oc2{34}, foot{66};
    ObjectDefinition person_def;
    int launch_slot = 0;

    Docking()
    {
        gamer = new Gamer;
        seat_bridge_officers();
        std::filesystem::create_directories(dir.path() / "save"); // for the captain's log
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        launch_slot = gamer->ship_consumer_slot(14);
        gamer->power[launch_slot] = 5;
        person_def.kind = 5;
        Fleet(ship.record, 0, &fighter, Vector3d());
        ship.record.is_capital_ship = 1;
        ship.record.radius = 100.0f;
        Fleet(fighter2.record, 2, &fighter, Vector3d(700, 0, 0));
        fighter2.record.is_fighter = 1;
        Fleet(shuttle2.record, 18, &fighter, Vector3d(0, 700, 0));
        shuttle2.record.is_shuttle = 1;
        Fleet(oc2.record, 34, &fighter, Vector3d(0, 0, 700));
        oc2.record.is_other_craft = 1;
        Fleet(foot.record, 66, &person_def, Vector3d(5000, 0, 0));
        foot.record.on_foot = 1;
        foot.record.crew_index = 0;
        cheat_mode = 0;
    }
    ~Docking() override
    {
        init_message_queue();
        delete gamer;
        gamer = nullptr;
        active_screen = 0;
        screen_message.clear();
        dock_candidate = nullptr;
        docking_station = nullptr;
        boarding_target = nullptr;
    }
    static void Fleet(ShipRecord& r, int slot, ObjectDefinition* definition, Vector3d at)
    {
        r.fleet_slot = static_cast<std::int16_t>(slot);
        r.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        r.life_state = LIFE_ACTIVE;
        r.definition = definition;
        r.position = r.orientation.translation = at;
        r.radius = 10.0f;
        r.state = SLOT_IN_USE;
        r.hold_timer_ms = 0;
        r.cloak_state = 0;
        r.is_capital_ship = r.is_fighter = r.is_shuttle = r.is_other_craft = r.on_foot = 0;
    }
    // Queued as "SPEAKER TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> Messages() const { return said.lines(); }
    // What an officer said while the player flew a craft of the fleet: the captain's log has it.
    static std::vector<std::string> Logged() { return captains_log_entries(); }
    static std::string Officer(int post, const char* text) { return std::string(station_name(post)) + ": " + text; }
    void Condition(int system, int percent) { system_set_condition(&gamer->systems[system], percent); }
};

TEST_F(Docking, WithoutATargetTheFlightOfficerSaysSo)
{
    player_object = &fighter2.record;
    RequestDocking();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Logged(), std::vector<std::string>{Officer(2, "JXV81KFO")});
    EXPECT_EQ(dock_candidate, nullptr);
    // A target that is no dynamic object (a planet, a gate) ends the request silently.
    WorldObject rock;
    fighter2.record.selected_target = &rock;
    RequestDocking();
    EXPECT_EQ(Logged().size(), 1u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(dock_candidate, nullptr);
}

// The answer is the flight officer's: away from the bridge he says nothing, and nobody answers for him.
TEST_F(Docking, WithoutATargetOrFlightOfficerNothingIsSaid)
{
    gamer->officers[2]->location_code = 0;
    struct Case {
        const char* what;
        ShipRecord* player;
    } const cases[] = {{"in a fighter", &fighter2.record}, {"in the capital ship", &ship.record}};
    for (const Case& c : cases) {
        player_object = c.player;
        RequestDocking();
        EXPECT_TRUE(Logged().empty()) << c.what;
        EXPECT_TRUE(Messages().empty()) << c.what;
    }
}

TEST_F(Docking, RangeAllowanceIsAcceptedAtEquality)
{
    struct Case {
        ShipRecord* player;
        double distance;
        bool accepted;
    };
    // 500 plus both radii for a craft (10 + 100), 1 plus both radii on foot.
    const Case cases[] = {{&fighter2.record, 610.0, true},
                          {&fighter2.record, 610.01, false},
                          {&foot.record, 111.0, true},
                          {&foot.record, 111.01, false}};
    for (const Case& c : cases) {
        logged_calls().clear();
        said.clear();
        player_object = c.player;
        c.player->position = Vector3d(c.distance, 0, 0);
        c.player->selected_target = &ship.record;
        EXPECT_EQ(check_dock_range(), c.accepted) << c.distance;
        if (!c.accepted) {
            const char* key = c.player == &foot.record ? "TRANSIT_FP_DOCK_RANGE_EXCEEDED" : "TRANSIT_DOCK_RANGE_EXCEEDED";
            EXPECT_EQ(Messages(), std::vector<std::string>{"0 " + std::string(key) + " BEEP12.WAV 1100 15 0"});
        }
    }
    cheat_mode = 1;
    EXPECT_TRUE(check_dock_range());
    cheat_mode = 0;
    fighter2.record.selected_target = nullptr;
    player_object = &fighter2.record;
    EXPECT_FALSE(check_dock_range());
}

TEST_F(Docking, ACloakedCraftMayNotDock)
{
    player_object = &fighter2.record;
    fighter2.record.position = Vector3d(300, 0, 0);
    fighter2.record.cloak_state = 2;
    fighter2.record.selected_target = &ship.record;
    RequestDocking();
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 TRANSIT_DOCK_CLOAKED BEEP12.WAV 1100 15 0"});
    EXPECT_EQ(dock_candidate, &ship.record);
    EXPECT_EQ(fighter2.record.hold_timer_ms, 0);
    EXPECT_EQ(fighter2.record.state, SLOT_IN_USE);
}

TEST_F(Docking, HoldPatternWaitsForTheBayAndLaunchControl)
{
    struct Case {
        ShipRecord* craft;
        int bay_system, bay, deck_system, deck, launch_power;
        int hold_ms;
        std::vector<std::string> messages;
    };
    // The player flies the craft: the officers' reports go to the captain's log.
    const std::string engineer = Officer(1, "JXV96PCE");
    const std::string combat = Officer(5, "JXV89QCO");
    const Case cases[] = {
        {&fighter2.record, 35, 40, 55, 100, 5, 1800000, {combat, Officer(5, "FC-2 TRANSIT_HOLD_PATTERN")}},
        {&fighter2.record, 35, 40, 55, 100, 4, 1830000, {engineer, combat, Officer(5, "FC-2 TRANSIT_HOLD_PATTERN")}},
        {&fighter2.record, 35, 50, 55, 45, 5, 1650000, {combat, Officer(5, "FC-2 TRANSIT_HOLD_PATTERN")}},
        // Shuttles and other craft wait for the shuttle launch bay, under their own names.
        {&shuttle2.record, 58, 40, 51, 100, 5, 1800000, {combat, Officer(5, "SC-2 TRANSIT_HOLD_PATTERN")}},
        {&shuttle2.record, 51, 10, 58, 100, 5, 0, {}},
        {&oc2.record, 58, 20, 55, 100, 5, 2400000, {combat, Officer(5, "OV-2 TRANSIT_HOLD_PATTERN")}},
    };
    for (const Case& c : cases) {
        logged_calls().clear();
        said.clear();
        std::filesystem::remove(dir.path() / "save/player.log");
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) Condition(k, 100);
        Condition(c.bay_system, c.bay);
        Condition(c.deck_system, c.deck);
        gamer->power[launch_slot] = static_cast<std::int16_t>(c.launch_power);
        player_object = c.craft;
        c.craft->hold_timer_ms = 0;
        c.craft->state = SLOT_IN_USE;
        enter_hold_pattern(c.craft->fleet_slot);
        EXPECT_TRUE(Messages().empty());
        std::vector<std::string> messages = Logged();
        if (c.hold_ms == 0) {
            // No wait and no hold-pattern message: it comes aboard at once.
            EXPECT_EQ(c.craft->hold_timer_ms, 0);
            for (const std::string& m : messages) EXPECT_EQ(m.find("HOLD_PATTERN"), std::string::npos) << m;
            continue;
        }
        EXPECT_EQ(c.craft->hold_timer_ms, c.hold_ms) << c.craft->fleet_slot;
        EXPECT_EQ(messages, c.messages) << c.craft->fleet_slot;
    }
}

TEST_F(Docking, AHeldCraftLandsOnlyUnderThePlayersControl)
{
    frame_ms = 600;
    for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) Condition(k, 100);
    player_object = &ship.record;
    fighter2.record.hold_timer_ms = 1000;
    shuttle2.record.hold_timer_ms = 1200;
    fleet_slot_timers_step();
    EXPECT_EQ(fighter2.record.hold_timer_ms, 400);
    EXPECT_EQ(shuttle2.record.hold_timer_ms, 600);
    fleet_slot_timers_step(); // the shuttle's timer ends exactly now: it parks too
    fleet_slot_timers_step();
    EXPECT_EQ(fighter2.record.hold_timer_ms, 1);
    EXPECT_EQ(shuttle2.record.hold_timer_ms, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Logged().empty());
    // Taken again, the fighter asks to land: the commander record has no bay for it here, so it is
    // refused and escorts its carrier with the reason on screen.
    player_object = &fighter2.record;
    fleet_slot_timers_step();
    EXPECT_EQ(fighter2.record.hold_timer_ms, 0);
    EXPECT_EQ(fighter2.record.state, SLOT_IN_USE);
    EXPECT_EQ(fighter2.record.mission, MISSION_ESCORT);
    EXPECT_EQ(fighter2.record.action, ACTION_PURSUE);
    EXPECT_EQ(fighter2.record.escorted, &ship.record);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].substr(0, 2), "0 ");
    EXPECT_EQ(player_object, &fighter2.record);
}

TEST_F(Docking, FinishingADocking)
{
    // A craft whose slot is not in use: false, silent.
    fighter2.record.state = SLOT_FREE;
    EXPECT_FALSE(finish_docking(&ship.record, &fighter2.record));
    EXPECT_TRUE(Messages().empty());

    // A fighter whose crew sits in a pod: the pod's crew is recovered and the fighter docks.
    fighter2.record.state = 2;
    player_object = &ship.record;
    EXPECT_TRUE(finish_docking(&ship.record, &fighter2.record));
    EXPECT_EQ(Messages(), std::vector<std::string>{"6 JXV92AMO JXV92AMO.WAV 500 15 0"});
    EXPECT_EQ(fighter2.record.state, SLOT_FREE);

    // A stolen fighter that reaches a foreign carrier is lost to the fleet.
    logged_calls().clear();
    DynamicObject* foreign = Make(&fighter);
    fighter2.record.state = SLOT_IN_FLIGHT;
    fighter2.record.race = 9;
    gamer->fighters[0].state = gamer->fighters[1].state = CRAFT_STOLEN;
    EXPECT_TRUE(finish_docking(foreign, &fighter2.record));
    EXPECT_EQ(gamer->fighters[1].state, CRAFT_LOST);
    EXPECT_EQ(gamer->fighters[0].state, CRAFT_STOLEN);
    EXPECT_EQ(fighter2.record.state, SLOT_FREE);
    EXPECT_EQ(fighter2.record.race, ship.record.race);
}

TEST_F(Docking, OnFootTheCapitalShipIsBoardedAtOnce)
{
    // Far beyond the allowance and cloaked: no checks, no hold.
    foot.record.cloak_state = 2;
    // The character takes his body's model aboard: the record lets go of it, so that releasing the
    // ship's character and the record later cannot both reach it.
    FpCharacter body;
    ModelNode* model = reinterpret_cast<ModelNode*>(&body); // a token: never drawn or freed here
    body.model = model;
    FpCharacter* character = &body;
    foot.record.fp_character = character;
    foot.record.model = model;
    foot.record.selected_target = &ship.record;
    player_object = &foot.record;
    RequestDocking();
    EXPECT_EQ(player_object, &ship.record);
    EXPECT_EQ(ship.record.fp_character, character);
    EXPECT_EQ(foot.record.fp_character, nullptr);
    EXPECT_EQ(foot.record.model, nullptr);
    body.model = nullptr;
    EXPECT_EQ(foot.record.state, SLOT_FREE);
    EXPECT_EQ(gamer->player_craft_class, 0);
    ship.record.fp_character = nullptr;
}

TEST_F(Docking, AVehicleMayNotBoardAShuttleThatCarriesOne)
{
    gamer->shuttles[1].carried_oc = 0;
    player_object = &oc2.record;
    oc2.record.selected_target = &shuttle2.record;
    RequestDocking();
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 SC-2 TRANSIT_ATV_DOCK_CONFLICT - 1000 15 0"});
    EXPECT_EQ(oc2.record.state, SLOT_IN_USE);
    // A fighter cannot dock with another fighter.
    logged_calls().clear();
    said.clear();
    player_object = &shuttle2.record;
    shuttle2.record.selected_target = &fighter2.record;
    RequestDocking();
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 TRANSIT_INVALID_DOCK_TARGET - 500 15 0"});
}

TEST_F(Docking, ACourtMartialOpensItsScreenWithTheWholeWeeks)
{
    player_object = &ship.record;
    gamer->status = 1;
    gamer->clock = 100000;
    ship.record.hearing_date = 100000 - 3 * 10080 - 7;
    dock_at_base();
    EXPECT_EQ(active_screen, 17);
    EXPECT_EQ(screen_message, "T3");
    // Without a hearing it is the base's screen.
    ship.record.hearing_date = 0;
    std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "GALCOMHQ");
    dock_at_base();
    EXPECT_EQ(active_screen, 1);
    EXPECT_EQ(screen_message, "GALCOMHQ");
}

TEST_F(Docking, IntrudersCostExperienceAndCredits)
{
    player_object = &ship.record;
    for (int k = 0; k < 3; ++k) gamer->intruders[k] = std::make_unique<TestPerson>(197 + k);
    gamer->finances = 12000;
    gamer->experience = 5000;
    release_detainees();
    // 5000 credits each while more than 5000 are left; the third finds 2000 and costs 250 more.
    EXPECT_EQ(gamer->experience, 4000);
    EXPECT_EQ(gamer->finances, 2000);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(gamer->intruders[k]->is_aboard()) << k; // their posts emptied
    // Only for the capital ship.
    player_object = &fighter2.record;
    release_detainees();
    EXPECT_EQ(gamer->experience, 4000);
}


TEST_F(Docking, TheCapitalShipDocksAtAStationAfterItsQuestion)
{
    // A station whose class names its dock, within 500 plus both radii of the capital ship.
    ClassEntry starbase;
    starbase.variables.push_back({24, std::make_unique<ClassValue>()});
    starbase.variables[0].value->tag = class_tag_string;
    starbase.variables[0].value->text = "STARBASE";
    starbase.variables[0].value->has_text = true;
    ObjectDefinition station_def;
    station_def.kind = 26;
    DynamicObject* station = Make(&station_def, Vector3d(600, 0, 0));
    station->class_entry = &starbase;
    EXPECT_STREQ(dock_name_of_object(station), "STARBASE");
    EXPECT_EQ(docking_target_kind(station), 2);
    EXPECT_EQ(docking_station, station);

    // Open to capture and of another race: the capture question first.
    player_object = &ship.record;
    ship.record.selected_target = station;
    station->disabled_state = 1;
    station->race = 3;
    RequestDocking();
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 TRANSIT_CAPTURE? BEEP12.WAV 0 271 14"});
    EXPECT_EQ(active_screen, 0);
    EXPECT_STREQ(gamer->dock_location, "STARBASE");
    // Declined: the ship docks; a station releases the detainees and opens its screen.
    answer_capture(false);
    EXPECT_TRUE(Calls("capture_object").empty());
    EXPECT_EQ(active_screen, 5);
    EXPECT_EQ(screen_message, "STARBASE");

    // A base of kind 25 is no place for the capital ship.
    logged_calls().clear();
    said.clear();
    active_screen = 0;
    station_def.kind = 25;
    RequestDocking();
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 TRANSIT_INVALID_DOCK_TARGET - 500 15 0"});
    EXPECT_EQ(active_screen, 0);
}

} // namespace

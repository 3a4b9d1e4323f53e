// Fleet Command and Control: the state, its reasons in their order, and the announcement of a change.
#include "crew/crew_fixture.h"

#include "core/start_switches.h"
#include "crew/fleet_command.h"
#include "support/said_messages.h"
#include "data/object_definitions.h"
#include "world/fleet_records.h"

namespace {

// A carrier with every consumer the checks read and all eight officers.
const char fleet_classes[] = R"(
CLASS {
  ASSET { CARRIER, command carrier, Flag, FLAG.3D, 1 }
  POWER { tactical systems, 20, 10 }
  POWER { navigation systems, 20, 10 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
}
)";

// Compared whole against SaidMessage::line(), so the voice file, time, colour and prompt have to
// match as well as the text.
constexpr const char* LOST = "You no longer have Fleet Command & Control BEEP12.WAV 1000 15 0";

// Each test starts from the state reset() builds, where every check passes, then spoils some of it
// and evaluates again. The inputs and results are globals (gamer, fleet_records, player_object,
// fleet_command_state), so whatever a test sets there has to be undone in reset() or TearDown().
class FleetCommand : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        // The class list is exchanged before start() and reset(), because reset() finds the
        // consumers' slots through the POWER entries of the ship's class.
        asset_list.Free();
        asset_list.Parse(fleet_classes);
        start("FLAG.3D");
        reset();
    }
    // Everyone at the post, every check met, command not held yet.
    void reset()
    {
        // Person 0 is the commander, 3 the Comms Officer and 8 the Tactical Officer; the tests
        // below take these away to produce reasons.
        for (int n : {0, 3, 8}) {
            CrewMember* p = person(n);
            p->state = CREW_PRESENT;
            p->location_code = LOCATION_ON_STATION;
        }
        // Rank 1 is already too low, as the rank case in ReasonsInTheirOrder shows.
        gamer->rank = 2;
        gamer->career = 0;
        // Power is allotted by slot, not by consumer number, so the slot is looked up instead of
        // written down.
        gamer->power[gamer->ship_consumer_slot(4)] = 10;
        gamer->power[gamer->ship_consumer_slot(6)] = 10;
        for (int n : {2, 3, 4, 12}) gamer->systems[n].condition = 100;
        fleet_records_init();
        // Record 0 is filled in after the init, so that these values stand on top of whatever the
        // init leaves.
        fleet_records[0].flags |= OBJECT_DYNAMIC;
        fleet_records[0].caste = 0;
        player_object = &fleet_records[0];
        // Starting from "not held" makes the first successful evaluation a change, which is what
        // gets announced.
        fleet_command_state = 0;
        fleet_command_override = 0;
        cheat_mode = 0;
    }
    void TearDown() override
    {
        player_object = nullptr;
        // The records go back to the untouched state the next test expects, not to a set-up fleet.
        fleet_records_free_designations();
        // The designations are freed before this loop because assigning an empty record overwrites
        // the pointer to them.
        for (ShipRecord& record : fleet_records) record = ShipRecord();
        fleet_command_state = 0;
        fleet_command_override = 0;
        cheat_mode = 0;
        CrewRecordTest::TearDown();
    }

    std::vector<std::string> reasons() const
    {
        std::vector<std::string> texts;
        // Null entries are skipped, so tests compare which reasons are given and in what order,
        // not their positions in the array.
        for (const char* r : fleet_command_reasons)
            if (r) texts.emplace_back(r);
        return texts;
    }
    // The messages queued, as "TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> announcements() const
    {
        std::vector<std::string> texts;
        for (const SaidMessage& m : said.all()) texts.push_back(m.line());
        return texts;
    }
    // One frame's evaluation with a fresh list of what it said.
    void frame()
    {
        // Clearing comes before the evaluation, so an empty announcements() afterwards means that
        // this very frame said nothing.
        logged_calls().clear();
        said.clear();
        update_fleet_command();
    }

    SaidMessages said;
};

TEST_F(FleetCommand, EveryoneAtTheirPostGivesCommandOnce)
{
    frame();
    EXPECT_EQ(fleet_command_state, 1);
    EXPECT_TRUE(reasons().empty());
    EXPECT_EQ(announcements(), std::vector<std::string>{"You now have Fleet Command & Control BEEP12.WAV 1000 15 0"});
    // The state stays 1 in the second frame; only the change from 0 to 1 is announced.
    frame();
    EXPECT_TRUE(announcements().empty());
}

TEST_F(FleetCommand, TheCommsOfficerLeavingTheBridgeEndsCommandWithOneBeep)
{
    // Command has to be gained first, or the next frame would have no change from 1 to 0 to
    // announce.
    frame();
    person(3)->location_code = LOCATION_OFF_DUTY;
    frame();
    EXPECT_EQ(fleet_command_state, 0);
    EXPECT_EQ(reasons(), std::vector<std::string>{"The Comms Officer is not on station"});
    EXPECT_EQ(announcements(), std::vector<std::string>{LOST});
    EXPECT_EQ(said.all().at(0).speaker, 0); // the ship's computer speaks
    frame();
    EXPECT_TRUE(announcements().empty());
}

TEST_F(FleetCommand, ReasonsInTheirOrder)
{
    // Each case names the spoiling step, the caste of record 0 and the full list of reasons
    // expected. The steps are plain function pointers, so the lambdas can't capture anything and
    // work on globals.
    const struct {
        const char* name;
        void (*change)(FleetCommand&);
        int caste;
        std::vector<std::string> reasons;
    } cases[] = {
        {"MIL needs its tactical officer", [](FleetCommand&) { gamer->crew_member(8)->location_code = 0; }, 0,
         {"The Tactical Officer is not on station"}},
        {"POL does not", [](FleetCommand&) { gamer->crew_member(8)->location_code = 0; }, 5, {}},
        {"nobody aboard", [](FleetCommand&) { gamer->crew_member(3)->state = 0; gamer->crew_member(8)->state = 0; }, 0,
         {"No Comms Officer aboard", "No Tactical Officer aboard"}},
        {"rank and systems",
         [](FleetCommand&) {
             // Four faults at once show that the order of the reasons is fixed by the evaluation.
             // A condition of 89 fails just as 10 does.
             gamer->rank = 1;
             gamer->systems[3].condition = 89;
             gamer->systems[2].condition = 10;
             gamer->power[gamer->ship_consumer_slot(6)] = 0;
         },
         0,
         {"You do not have the required rank", "Main Computer is not operational", "Navitron Computer is not operational",
          "Navigation systems need power"}},
        {"a pilot off the capital ship", [](FleetCommand&) { gamer->career = 1; player_object = &fleet_records[1]; }, 0,
         {"You do not have the required rank"}},
    };
    for (const auto& c : cases) {
        reset();
        // Set after reset(), which puts the caste back to 0. Caste 0 needs the Tactical Officer
        // and caste 5 does not.
        fleet_records[0].caste = static_cast<std::uint8_t>(c.caste);
        c.change(*this);
        update_fleet_command();
        EXPECT_EQ(reasons(), c.reasons) << c.name;
        // No reasons means command is held: the caste 5 case expects state 1, the others 0.
        EXPECT_EQ(fleet_command_state, c.reasons.empty() ? 1 : 0) << c.name;
    }
}

TEST_F(FleetCommand, APilotCareerLosesCommandSilently)
{
    frame();
    // Same fall from 1 to 0 as when an officer leaves, but with career 1 and the player in record
    // 1 nothing is queued.
    gamer->career = 1;
    player_object = &fleet_records[1];
    frame();
    EXPECT_EQ(fleet_command_state, 0);
    EXPECT_TRUE(announcements().empty());
}

TEST_F(FleetCommand, ACourtMartialOffTheBridgeSendsOrderedShipsHome)
{
    frame();
    // Two manned craft in flight, whose home is the capital ship.
    ObjectDefinition manned;
    // The records keep the address of this local, so it has to outlive the frame that reads them.
    manned.kind = 21;
    for (int slot : {5, 6}) {
        fleet_records[slot].flags |= OBJECT_DYNAMIC;
        fleet_records[slot].definition = &manned;
        fleet_records[slot].slot_state = SLOT_IN_FLIGHT;
        fleet_records[slot].home = &fleet_records[FLEET_CAPITAL_SHIP];
    }
    // Flag 0x08 is the one that loss of command acts on: craft 5 is sent to dock at its home,
    // while craft 6 with 0x01 keeps a null dock target.
    fleet_records[5].order_flags = 0x08;
    fleet_records[6].order_flags = 0x01; // an order of its own, not the player's
    gamer->status = 1;
    fleet_records[0].hearing_date = 1;
    person(0)->location_code = LOCATION_OFF_DUTY;
    frame();
    EXPECT_EQ(reasons(), (std::vector<std::string>{"A courtmartial hearing is pending", "Your Alter-Ego is not on the Bridge"}));
    EXPECT_EQ(fleet_records[5].mission, MISSION_DOCK);
    EXPECT_EQ(fleet_records[5].dock_target, &fleet_records[FLEET_CAPITAL_SHIP]);
    EXPECT_EQ(fleet_records[6].dock_target, nullptr);
    EXPECT_EQ(announcements(), std::vector<std::string>{LOST});
}

TEST_F(FleetCommand, CheatModeAndTheScriptsOverride)
{
    person(0)->location_code = LOCATION_OFF_DUTY;
    person(3)->state = 0;
    // With the commander off station and no Comms Officer, the cheat still gives command, as state
    // 2 and not the ordinary 1, and without any logged call.
    cheat_mode = 1;
    frame();
    EXPECT_EQ(fleet_command_state, 2);
    EXPECT_TRUE(reasons().empty());
    EXPECT_TRUE(logged_calls().empty());

    cheat_mode = 0;
    // Both people are still missing here, so the override alone accounts for state 1 and the empty
    // reasons.
    fleet_command_override = 1;
    frame();
    EXPECT_EQ(fleet_command_state, 1);
    EXPECT_TRUE(reasons().empty());
}

} // namespace

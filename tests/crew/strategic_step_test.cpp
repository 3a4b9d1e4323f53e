#include "fleet_fixture.h"

#include "core/game_random.h"
#include "crew/launch_control.h"
#include "crew/ship_location.h"
#include "crew/strategic_step.h"
#include "flight/view_sequences.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "crew/commander_save.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

// A class with three fighters and three shuttles.
const char strategic_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  CRAFTS { fighter, space superiority, F.3D, 0, 3 }
  CRAFTS { shuttle, transport, S.3D, 0, 3 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS { ASSET { SHUTTLE, transport, Bus, S.3D, 0 } }
)";

constexpr int WAITING = 16;

class StrategicStep : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        asset_list.Free();
        asset_list.Parse(strategic_classes);
        use_class("TESTER.3D");
        gamer->officers[0] = std::make_unique<TestPerson>(0);
        saved_clock_ = game_clock_minutes;
        saved_screen_ = active_screen;
        saved_return_ = return_screen;
        saved_message_ = screen_message;
        previous_commander_location = 0;
    }
    void TearDown() override
    {
        game_clock_minutes = saved_clock_;
        active_screen = saved_screen_;
        return_screen = saved_return_;
        screen_message = saved_message_;
        previous_commander_location = 0;
        FleetTest::TearDown();
    }
    // The profile save writes into the game directory.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};

    void use_class(const char* model)
    {
        set_text(gamer->asset_model, model);
        gamer->asset_cache = nullptr;
    }
    void commander_in(ShipLocation* room) { gamer->officers[0]->enter_room(room); }
    std::vector<std::int64_t> values(const std::string& name)
    {
        std::vector<std::int64_t> out;
        for (const LoggedCall& c : calls(name)) out.push_back(c.value);
        return out;
    }

    ShipLocation bridge{3, 10, 0, "BRIDGE", -1};
    ShipLocation galley{10, 10, 0, "GALLEY", -1};
    ShipLocation shuttle_3{77, 4, 0, "SHUTTLE 3", -1};
    ShipLocation fighter_2{60, 2, 0, "FC 2", -1};

  private:
    int saved_clock_ = 0;
    std::int16_t saved_screen_ = 0, saved_return_ = 0;
    std::string saved_message_;
};

} // namespace

TEST_F(StrategicStep, SkippedMinutesRunFiveStepsAMinute)
{
    gamer->init_ship_systems();
    struct Case {
        int pending, steps, minutes;
    } cases[] = {{120, 601, 120}, {0, 1, 0}, {-5, 1, 0}, {1, 6, 1}};
    for (const Case& c : cases) {
        minute_step_phase = 0;
        gamer->clock = 0;
        game_clock_minutes = 1000;
        gamer->pending_minutes = static_cast<std::int16_t>(c.pending);
        elapse_time();
        // The first of each five steps moves the record's clock.
        EXPECT_EQ(gamer->clock, (c.steps + 4) / 5) << c.pending;
        EXPECT_EQ(minute_step_phase, c.steps % 5) << c.pending;
        EXPECT_EQ(game_clock_minutes, 1000 + c.minutes) << c.pending;
        EXPECT_EQ(gamer->pending_minutes, 0) << c.pending;
    }
    minute_step_phase = 0;
}

TEST_F(StrategicStep, NothingWithoutAPlayerOrACommander)
{
    gamer->pending_minutes = 7;
    player_object = nullptr;
    strategic_step();
    EXPECT_EQ(gamer->pending_minutes, 7);
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_TRUE(said.all().empty());
}

// A breached core while the reactors still give power loses the ship in the clock's step.
TEST_F(StrategicStep, ShipLostInAnyMinuteStep)
{
    gamer->init_ship_systems();
    gamer->reactor_output = 1000;
    system_set_condition(&gamer->systems[54], 10);
    minute_step_phase = 3;
    gamer->pending_minutes = 1;
    const std::uint8_t slot_state = fleet_records[0].slot_state;
    elapse_time();
    EXPECT_EQ(view_sequence_phase, 4) << "the capital ship's loss sequence runs";
    EXPECT_EQ(fleet_records[0].slot_state, 3);
    view_sequence_phase = 0;
    fleet_records[0].slot_state = slot_state;
    minute_step_phase = 0;
}

// The cloak's exposure contaminates a deck only above 379980 ms, with one chance in 20 each step; the
// decks are tried in the order 1, 2, 0, 3 and the first one still clean is contaminated.
TEST_F(StrategicStep, DeckEventsAboveTheExposureLimit)
{
    gamer->init_ship_systems();
    gamer->build_ship_locations();
    auto contaminated = [] {
        std::vector<int> decks;
        for (int deck : {1, 2, 0, 3})
            if (gamer->deck_contaminated(deck)) decks.push_back(deck);
        return decks;
    };
    capital->cloak_exposure_ms = 379980;
    game_srand(7);
    for (int n = 0; n < 100; ++n) elapse_time();
    EXPECT_TRUE(contaminated().empty());

    const std::vector<int> order{1, 2, 0, 3};
    capital->cloak_exposure_ms = 379981;
    std::size_t seen = 0;
    for (int n = 0; n < 400; ++n) {
        elapse_time();
        const std::vector<int> now = contaminated();
        ASSERT_LE(now.size(), seen + 1) << n; // at most one deck a step
        EXPECT_EQ(now, std::vector<int>(order.begin(), order.begin() + static_cast<long>(now.size()))) << n;
        seen = now.size();
    }
    EXPECT_EQ(seen, 4u);
    minute_step_phase = 0;
}

// A deployed fighter is offline (9) during the minute steps unless it stands on a planet's ground
// attached to nothing; afterwards it is deployed (10) again.
TEST_F(StrategicStep, DeployedFightersOfflineDuringTheSteps)
{
    Region surface;
    surface.planet_surface = 1;
    Region space;
    WorldObject pad;
    struct Craft {
        Region* region;
        int on_ground;
        WorldObject* attached_to;
    } craft[] = {{&surface, 1, nullptr}, {&surface, 1, &pad}, {&surface, 0, nullptr}, {&space, 1, nullptr}};
    for (int i = 0; i < 4; ++i) {
        ShipRecord& r = fleet_records[1 + i];
        r.state = SLOT_IN_FLIGHT;
        r.region = craft[i].region;
        r.on_ground = static_cast<std::uint8_t>(craft[i].on_ground);
        r.attached_to = craft[i].attached_to;
        gamer->fighters[i].state = 10;
    }
    gamer->fighters[4].state = 10; // deployed, but its record is not in use
    gamer->fighters[5].state = 6;

    elapse_time();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gamer->fighters[i].state, 10) << i;
    EXPECT_EQ(gamer->fighters[5].state, 6);
}

TEST_F(StrategicStep, CommanderOnStationWhenHeReachesTheBridge)
{
    set_text(gamer->name, "Ada Quill");
    commander_in(&galley);
    strategic_prepare();
    EXPECT_EQ(previous_commander_location, 10);
    commander_in(&bridge);
    elapse_time();
    EXPECT_EQ(messages(), std::vector<std::string>{"0: Ada Quill is now On-Station BEEP01.WAV 500 15 4"});

    logged_calls().clear();
    said.clear();
    strategic_step(); // already there at the step's start
    EXPECT_TRUE(messages().empty());
}

// Craft left waiting in hyperspace are launched, each once; the commander aboard one is lost.
TEST_F(StrategicStep, CraftWaitingInHyperspaceAreLaunched)
{
    commander_in(&shuttle_3);
    gamer->shuttles[2].state = WAITING;
    gamer->shuttles[0].state = WAITING;
    fleet_records[17].state = SLOT_IN_USE; // shuttle 0 is out already
    gamer->shuttles[3].state = WAITING;    // beyond the class's three
    gamer->fighters[1].state = WAITING;
    elapse_time();
    EXPECT_EQ(fleet_records[19].state, SLOT_FROM_HYPERSPACE);
    EXPECT_EQ(fleet_records[2].state, SLOT_FROM_HYPERSPACE);
    EXPECT_EQ(fleet_records[20].state, SLOT_FREE);
    EXPECT_EQ(active_screen, SCREEN_CAREER_END);
    EXPECT_EQ(screen_message, "S");
    EXPECT_EQ(gamer->status, 4);
    // The profile is saved, and the career-end screen still goes back to flight.
    EXPECT_TRUE(path_exists(commander_save_path(0)));
    EXPECT_EQ(return_screen, SCREEN_FLIGHT);

    // Marked launched (the launch itself, the stolen craft's, is the launch control's), they are not taken
    // again, and the commander is not lost twice.
    gamer->status = 0;
    screen_message.clear();
    elapse_time();
    EXPECT_EQ(fleet_records[19].state, SLOT_FROM_HYPERSPACE);
    EXPECT_EQ(gamer->status, 0);
    EXPECT_EQ(screen_message, "");
}

TEST_F(StrategicStep, CommanderAboardAWaitingFighterIsLostWithoutSavingInInstantAction)
{
    commander_in(&fighter_2);
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->fighters[1].state = WAITING;
    elapse_time();
    EXPECT_EQ(screen_message, "S");
    EXPECT_EQ(gamer->status, 4);
    EXPECT_FALSE(path_exists(commander_save_path(0)));

    // Aboard the capital ship he stays.
    logged_calls().clear();
    said.clear();
    screen_message.clear();
    gamer->status = 0;
    fleet_records[2].state = SLOT_FREE;
    commander_in(&bridge);
    elapse_time();
    EXPECT_EQ(fleet_records[2].state, SLOT_FROM_HYPERSPACE);
    EXPECT_EQ(screen_message, "");
    EXPECT_EQ(gamer->status, 0);
}

TEST_F(StrategicStep, FightersFuelFiguresInMillions)
{
    fleet_records[1].state = SLOT_IN_FLIGHT;
    fleet_records[1].fuel = 55999999;
    fleet_records[3].fuel = 77000000; // not in use
    gamer->fighters[2].charge = 12;
    strategic_prepare();
    EXPECT_EQ(gamer->fighters[0].charge, 55);
    EXPECT_EQ(gamer->fighters[2].charge, 12);
}

// The capital ship's figures from the four levels: power from the reactor and the engine, armour and
// shield maxima from the definition.
TEST_F(StrategicStep, CapitalShipFiguresFromTheLevels)
{
    ObjectDefinition def;
    def.armor_max = 30000;
    def.shield_max = 20000;
    capital->definition = &def;
    gamer->upgrades[0] = 2;
    gamer->upgrades[1] = 1;
    gamer->reactor_output = 80;
    for (int k : {50, 51, 54}) gamer->systems[k].condition = 100;
    gamer->systems[52].condition = 70;
    gamer->systems[63].condition = 40;

    strategic_finish();
    EXPECT_EQ(capital->power_a, 280);
    EXPECT_EQ(capital->power_b, 170);
    EXPECT_EQ(gamer->systems[63].condition, 100); // a new maximum repairs the armour
    EXPECT_EQ(capital->armor_max, 30000);
    EXPECT_EQ(capital->armor, 30000);
    EXPECT_EQ(capital->shield_max, 20000);
    EXPECT_EQ(capital->shield, 20000);

    // The armour follows its system's condition; an unchanged shield maximum leaves the shield alone.
    gamer->systems[63].condition = 50;
    capital->shield = 1234;
    strategic_finish();
    EXPECT_EQ(capital->armor, 15000);
    EXPECT_EQ(capital->shield, 1234);

    // Level 1 of armour: 45000, kept whole rather than as 16 bits (-20536).
    gamer->upgrades[2] = 1;
    strategic_finish();
    EXPECT_EQ(capital->armor_max, 45000);
    EXPECT_EQ(capital->armor, 45000);

    // Level 4 of the shield: 5000 whatever the definition says.
    gamer->upgrades[3] = 4;
    strategic_finish();
    EXPECT_EQ(capital->shield_max, 5000);
    EXPECT_EQ(capital->shield, 5000);
    gamer->upgrades[3] = 3;
    strategic_finish();
    EXPECT_EQ(capital->shield_max, 50000);
}

TEST_F(StrategicStep, WeaponSlotsRebuiltForRecordsInStateOne)
{
    for (int k : {0, 5, 48}) fleet_records[k].fleet_slot = static_cast<std::int16_t>(k);
    fleet_records[5].state = SLOT_IN_FLIGHT;
    fleet_records[48].state = SLOT_IN_USE;
    fleet_records[49].state = SLOT_IN_USE;
    strategic_finish();
    // The capital ship's list has its 30 slots, the other craft's its 10; the craft in flight keeps none.
    EXPECT_EQ(fleet_records[0].n_missiles, 30);
    EXPECT_EQ(fleet_records[48].n_missiles, 10);
    EXPECT_EQ(fleet_records[5].n_missiles, 0);
}

TEST_F(StrategicStep, CourtMartialNoticeGivenOnce)
{
    gamer->status = 1;
    strategic_finish();
    EXPECT_EQ(screen_message, "M");
    EXPECT_EQ(active_screen, SCREEN_CAREER_END);
    EXPECT_NE(capital->hearing_date, 0);
    screen_message.clear();
    strategic_finish();
    EXPECT_EQ(screen_message, "");

    gamer->status = 0;
    strategic_finish();
    EXPECT_EQ(capital->hearing_date, 0);
}

// Launch control: the fighters' launch and docking checks, bays, readying and charging, the flight
// engineers, losses and pods; shuttles, the craft and drones they carry, damage, cargo, texts; who is
// counted aboard each craft.
#include "commander_fixture.h"

#include "core/game_random.h"
#include "crew/craft_status.h"
#include "crew/crew_classes.h"
#include "crew/launch_control.h"
#include "crew/report_queue.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "dynamics/dynamic_object.h"
#include "support/call_log.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A carrier with launch control, four fighters, two shuttles of 100 cargo units and one other craft.
const char launch_classes[] = R"(
CLASS {
  ASSET { CARRIER, launch carrier, Launcher, LAUNCHER.3D, 1 }
  POWER { engine, 20, 5 }
  POWER { launch control, 6, 5 }
  CRAFTS { fighter, space superiority, F.3D, 0, 4 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
  CARGOBAY { 1, 100 }
}
CLASS {
  ASSET { gv, rover, Rover, G.3D, 0 }
  CARGOBAY { 1, 10 }
}
)";

// Item kinds with their cargo units: the other craft's and the drone's room, two goods.
std::string item_lines()
{
    const std::map<int, int> sizes = {{10, 1}, {11, 2}, {71, 0}, {98, 40}, {188, 20}, {283, 1}};
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        char line[96];
        const auto found = sizes.find(kind);
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", "GOODS", 1,
                      kind == 71 ? 5 : 0, "CM", "", found == sizes.end() ? 0 : found->second);
        body += line;
    }
    return body;
}

// A person hostile at large.
class TestIntruder : public TestPerson {
  public:
    explicit TestIntruder(int roster) : TestPerson(roster) {}
    std::uint16_t flags() override { return static_cast<std::uint16_t>(TestPerson::flags() | CREW_HOSTILE); }
};

class LaunchControl : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        asset_list.Free();
        asset_list.Parse(launch_classes);
        items_parse(item_lines());
        build_ship("LAUNCHER.3D");
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            gamer->fighters[k].fighter_bay_init(k);
            gamer->bay_fighter[k] = static_cast<std::uint8_t>(k < 4 ? k : 255);
            gamer->shuttles[k].shuttle_bay_init(k);
            gamer->other_craft[k].oc_bay_init(k);
            gamer->drones[k].drone_bay_init();
        }
        gamer->power[gamer->ship_consumer_slot(14)] = 5;
        gamer->has_carrier = 1;
        game_srand(7);
        minute_step_phase = 0;
    }
    void TearDown() override
    {
        minute_step_phase = 0;
        items_free();
        CommanderTest::TearDown();
    }

    // The roster slot of an index.
    static std::unique_ptr<CrewMember>& slot(int index)
    {
        if (index <= 8) return gamer->officers[index];
        if (index <= 16) return gamer->pilots[index - 9];
        if (index <= 36) return gamer->system_engineers[index - 17];
        if (index <= 56) return gamer->flight_engineers[index - 37];
        if (index <= 116) return gamer->marines[index - 77];
        return gamer->intruders[index - 197];
    }
    template <class P = TestPerson> P* add(int index, int code, int room_id = -1)
    {
        auto person = std::make_unique<P>(index);
        P* p = person.get();
        slot(index) = std::move(person);
        p->location_code = static_cast<std::int16_t>(code);
        if (room_id >= 0) put(p, room_id);
        return p;
    }
    // A pilot of the game's class (counting sorties) at a pilot post, or the commander at 0.
    Pilot* add_pilot(int index, int code, int room_id)
    {
        std::unique_ptr<Pilot> p;
        if (index == 0)
            p = std::make_unique<AlterEgo>();
        else
            p = std::make_unique<PilotScorpion>();
        p->init(static_cast<std::int16_t>(index));
        p->location_code = static_cast<std::int16_t>(code);
        Pilot* raw = p.get();
        slot(index) = std::move(p);
        put(raw, room_id);
        return raw;
    }
    void put(CrewMember* p, int room_id)
    {
        if (p->location_record()) p->location_record()->remove_person(p);
        p->enter_location(room(room_id));
    }
    static std::vector<std::string> reports()
    {
        std::vector<std::string> out;
        for (const CrewReport* r : *gamer->crew_reports)
            out.push_back(std::to_string(r->speaker) + ":" + std::to_string(r->code));
        gamer->crew_reports->clear();
        return out;
    }
    static bool neighbours(int a, int b)
    {
        const ShipLocation* ra = list_nth(gamer->locations.get(), a);
        return ra->neighbours.contains(list_nth(gamer->locations.get(), b));
    }
    static bool holds_system(int room_id, const ShipSystem& s)
    {
        return list_nth(gamer->locations.get(), room_id)->systems.contains(&s);
    }
    static void destroy(ShipSystem& s) { system_set_condition(&s, 0); }
};

TEST_F(LaunchControl, FighterLaunchRefusalsInOrder)
{
    FighterRecord& f = gamer->fighters[2];
    add_pilot(9, 747, 32); // FC 3's pilot, standing in the flight deck
    const struct {
        int state;
        const char* text;
    } states[] = {{7, "FC 3 IS STILL READYING"}, {10, "FC 3 IS ALREADY DEPLOYED"}, {3, "FC 3 IS DESTROYED"},
                  {13, "FC 3 IS DESTROYED"},     {8, "FC 3 IS UNDER REPAIR"},      {9, "FC 3 IS OFFLINE"}};
    for (const auto& c : states) {
        f.state = static_cast<std::int16_t>(c.state);
        EXPECT_STREQ(gamer->launch_fighter(2), c.text) << c.state;
    }
    // A state without a text keeps the last one.
    f.state = 11;
    EXPECT_STREQ(gamer->launch_fighter(2), "FC 3 IS OFFLINE");
    f.state = CRAFT_READY;
    EXPECT_STREQ(gamer->launch_fighter(2), "FC 3 IS MISSING PILOT(S)");
    // An intruder in the cockpit passes the pilot check.
    add<TestIntruder>(200, 0, 61);
    destroy(gamer->systems[36]);
    EXPECT_STREQ(gamer->launch_fighter(2), "FC BAY 3 IS BADLY DAMAGED");
    gamer->systems[36].restore_system();
    destroy(gamer->systems[55]);
    EXPECT_STREQ(gamer->launch_fighter(2), "FLIGHT DECK IS BADLY DAMAGED");
    gamer->systems[55].restore_system();
    gamer->power[gamer->ship_consumer_slot(14)] = 0;
    EXPECT_STREQ(gamer->launch_fighter(2), "LAUNCH CONTROL NEEDS POWER");
    gamer->power[gamer->ship_consumer_slot(14)] = 5;
    // FC 3 is charged by the second charger: destroyed, it costs 5..21 of the charge and writes nothing.
    destroy(gamer->systems[33]);
    EXPECT_STREQ(gamer->launch_fighter(2), "LAUNCH CONTROL NEEDS POWER");
    EXPECT_GE(f.charge, 100 - 21);
    EXPECT_LE(f.charge, 100 - 5);
    EXPECT_EQ(f.state, CRAFT_READY);
    gamer->systems[33].restore_system();
    f.charge = 9;
    EXPECT_STREQ(gamer->launch_fighter(2), "FC 3 FC REACTOR POWER LESS THAN 10");
    EXPECT_EQ(f.state, CRAFT_OFFLINE);
}

TEST_F(LaunchControl, KillsGoToPilotsAndTheCrewKeepsItsCraftAlive)
{
    Pilot* pilot = add_pilot(9, 746, 60);    // FC 2's pilot in its cockpit
    Pilot* copilot = add_pilot(10, 762, 60); // and its copilot
    Pilot* commander = add_pilot(0, 748, 62);
    CrewMember* marine = add(77, 843, 76); // aboard shuttle 2

    // A kill counts for a pilot (the commander's own person is one); anyone else has no kill count.
    crew_add_kill(9);
    crew_add_kill(9);
    commander_add_kill();
    crew_add_kill(77);
    crew_add_kill(-1);
    crew_add_kill(500);
    EXPECT_EQ(pilot->kills, 2);
    EXPECT_EQ(copilot->kills, 0);
    EXPECT_EQ(commander->kills, 1);
    pilot->kills = std::numeric_limits<std::int16_t>::max();
    crew_add_kill(9);
    EXPECT_EQ(pilot->kills, std::numeric_limits<std::int16_t>::max());

    // A craft's crew lives while anyone aboard lives; a craft nobody is aboard has none to lose.
    DynamicObject fighter, shuttle, unmanned, capital;
    fighter.fleet_slot = 2;
    shuttle.fleet_slot = 18;
    unmanned.fleet_slot = 40;
    capital.fleet_slot = 0;
    struct Case {
        const char* what;
        int pilot_life, copilot_life, marine_life;
        bool fighter_alive, shuttle_alive;
    } const cases[] = {
        {"all alive", 100, 100, 100, true, true},
        {"pilot dead", 0, 100, 100, true, true},
        {"both pilots dead", 0, 0, 100, false, true},
        {"marine dead", 100, 100, 0, true, false},
    };
    for (const Case& c : cases) {
        pilot->life = static_cast<std::int8_t>(c.pilot_life);
        copilot->life = static_cast<std::int8_t>(c.copilot_life);
        marine->life = static_cast<std::int8_t>(c.marine_life);
        EXPECT_EQ(craft_crew_alive(&fighter), c.fighter_alive) << c.what;
        EXPECT_EQ(craft_crew_alive(&shuttle), c.shuttle_alive) << c.what;
        EXPECT_TRUE(craft_crew_alive(&unmanned)) << c.what;
        EXPECT_TRUE(craft_crew_alive(&capital)) << c.what;
    }
    Gamer* record = std::exchange(gamer, nullptr);
    EXPECT_TRUE(craft_crew_alive(&fighter));
    gamer = record;
}

TEST_F(LaunchControl, ALaunchEmptiesTheBayAndCountsSorties)
{
    Pilot* pilot = add_pilot(9, 746, 60);    // FC 2's pilot in its cockpit
    Pilot* copilot = add_pilot(10, 762, 60); // and its copilot
    CrewMember* searching = add(20, 858, 60);
    CrewMember* engineer = add(38, 794);
    add(8, LOCATION_ON_STATION);
    ASSERT_TRUE(neighbours(34, 60));
    ASSERT_TRUE(holds_system(34, gamer->fighters[1].systems[0]));
    EXPECT_EQ(gamer->launch_fighter(1), nullptr);
    EXPECT_EQ(gamer->fighters[1].state, CRAFT_DEPLOYED);
    EXPECT_EQ(gamer->bay_fighter[1], 255);
    EXPECT_FALSE(neighbours(34, 60));
    EXPECT_FALSE(neighbours(60, 34));
    EXPECT_FALSE(holds_system(34, gamer->fighters[1].systems[0]));
    EXPECT_EQ(searching->room_id, 34);
    EXPECT_EQ(engineer->location(), LOCATION_ON_STATION);
    EXPECT_EQ(pilot->sorties, 1);
    EXPECT_EQ(copilot->sorties, 1);
    EXPECT_EQ(reports(), std::vector<std::string>{"8:201"});
}

TEST_F(LaunchControl, DockingChoosesTheBestFreeBay)
{
    for (int b = 0; b < 4; ++b) gamer->bay_fighter[b] = 255;
    gamer->fighters[1].state = CRAFT_DEPLOYED;
    const int bay_conditions[4] = {60, 80, 100, 100};
    for (int b = 0; b < 4; ++b) system_set_condition(&gamer->systems[34 + b], bay_conditions[b]);
    system_set_condition(&gamer->systems[33], 60);
    // (60 + 100) / 2, (80 + 100) / 2, (100 + 60) / 2 twice: bay 2 (index 1).
    EXPECT_EQ(gamer->recover_fighter(1), nullptr);
    EXPECT_EQ(gamer->bay_fighter[1], 1);
    EXPECT_TRUE(neighbours(34, 60));
    EXPECT_TRUE(holds_system(34, gamer->fighters[1].systems[5]));
    // Ties keep the lower bay: bays 0, 2 and 3 all give 80.
    EXPECT_EQ(gamer->best_free_fighter_bay(3), 0);
    // Without the second charger the bays it serves are taken only when no other bay is free: the
    // free bay with the best intact bay system then.
    destroy(gamer->systems[33]);
    destroy(gamer->systems[32]);
    EXPECT_EQ(gamer->best_free_fighter_bay(2), 2);
    destroy(gamer->systems[37]);
    EXPECT_STREQ(gamer->recover_fighter(0), "NO INTERCEPTOR BAYS ARE AVAILABLE");
    destroy(gamer->systems[55]);
    EXPECT_STREQ(gamer->recover_fighter(0), "FLIGHT DECK IS BADLY DAMAGED");
    gamer->systems[55].restore_system();
    gamer->power[gamer->ship_consumer_slot(14)] = 0;
    EXPECT_STREQ(gamer->recover_fighter(0), "LAUNCH CONTROL NEEDS POWER");
}

TEST_F(LaunchControl, DockingStartsTheReadyingAndPutsTheCommanderOnStation)
{
    gamer->bay_fighter[3] = 255;
    gamer->fighters[3].state = CRAFT_DEPLOYED;
    CrewMember* commander = add_pilot(0, 748, 62);
    add(5, LOCATION_ON_STATION)->ability = 10;
    add(8, LOCATION_ON_STATION);
    CrewMember* engineer = add(37, 796);
    EXPECT_EQ(gamer->recover_fighter(3), nullptr);
    EXPECT_EQ(gamer->fighters[3].state, CRAFT_READYING);
    EXPECT_EQ(gamer->fighters[3].ready_minutes, 15);
    EXPECT_EQ(commander->location(), LOCATION_ON_STATION);
    EXPECT_EQ(reports(), (std::vector<std::string>{"8:203", "5:274"}));
    // Without readying engineers the fighter goes offline.
    engineer->location_code = LOCATION_ON_STATION;
    gamer->fighters[3].state = CRAFT_DEPLOYED;
    gamer->bay_fighter[3] = 255;
    EXPECT_EQ(gamer->recover_fighter(3), nullptr);
    EXPECT_EQ(gamer->fighters[3].state, CRAFT_OFFLINE);
}

TEST_F(LaunchControl, ReadyingTimes)
{
    // With the combat officer away the readying takes 25 to 36 minutes.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        game_srand(seed);
        gamer->fighters[0].state = CRAFT_OFFLINE;
        gamer->ready_fighter(0);
        EXPECT_GE(gamer->fighters[0].ready_minutes, 25);
        EXPECT_LE(gamer->fighters[0].ready_minutes, 36);
    }
    add(5, LOCATION_ON_STATION);
    gamer->fighters[0].state = CRAFT_OFFLINE;
    gamer->ready_fighter(0);
    EXPECT_EQ(gamer->fighters[0].ready_minutes, 15);
}

TEST_F(LaunchControl, ReadyingAndChargingOverTheMinutes)
{
    FighterRecord& f = gamer->fighters[0];
    add(37, 793);
    add(38, 793);
    f.begin_readying(30);
    gamer->clock = 1000;
    EXPECT_EQ(gamer->fighter_readiness(0), 1015);
    minute_step_phase = 2;
    EXPECT_EQ(gamer->fighter_readiness(0), 1014);
    minute_step_phase = 0;
    // No charging needed: two engineers, 15 minute steps.
    for (int i = 0; i < 14; ++i) gamer->craft_minute_steps();
    EXPECT_EQ(f.state, CRAFT_READYING);
    gamer->craft_minute_steps();
    EXPECT_EQ(f.state, CRAFT_READY);
    EXPECT_EQ(gamer->crew_member(37)->location(), LOCATION_ON_STATION);

    // Charging from item 71 by at most 10 a minute up to the reactor's condition; the readying does not
    // end while it charges.
    add(37, 793);
    f.charge = 50;
    system_set_condition(&f.systems[6], 95);
    gamer->stock[71] = 25;
    f.begin_readying(2);
    for (int charge : {60, 70, 75, -1, 85, 95}) {
        if (charge < 0) {
            EXPECT_EQ(gamer->stock[71], 0);
            gamer->stock[71] = 100;
            continue;
        }
        gamer->fighter_minute_step(0, 1);
        EXPECT_EQ(f.charge, charge);
        EXPECT_EQ(f.state, CRAFT_READYING);
    }
    // Charged up to the reactor: nothing more to charge, the readying ends.
    gamer->fighter_minute_step(0, 1);
    EXPECT_EQ(f.charge, 95);
    EXPECT_EQ(f.state, CRAFT_READY);
    EXPECT_EQ(gamer->stock[71], 80);

    // A fighter back with charge 8 is readied but goes offline at once.
    f.charge = 8;
    gamer->ready_fighter(0);
    EXPECT_EQ(f.state, CRAFT_OFFLINE);

    // Systems under repair: state 8; the ones nobody works on are suspended.
    f.charge = 100;
    f.systems[3].state = SYSTEM_UNDER_REPAIR;
    f.systems[4].state = SYSTEM_UNDER_REPAIR;
    add(17, f.systems[4].system_index); // a systems engineer on system 4's job
    gamer->ready_fighter(0);
    EXPECT_EQ(f.state, CRAFT_ENGINEERING);
    gamer->fighter_minute_step(0, 1);
    EXPECT_EQ(f.systems[3].state, SYSTEM_SUSPENDED);
    EXPECT_EQ(f.systems[4].state, SYSTEM_UNDER_REPAIR);
    // Its one engineer finishes the repair's minutes from the present minute on.
    gamer->clock = 1000;
    f.systems[4].minutes_left_ = 234;
    EXPECT_EQ(gamer->fighter_readiness(0), 1234);
}

TEST_F(LaunchControl, FlightEngineersAreDispatched)
{
    add(5, LOCATION_ON_STATION)->ability = 80;
    // Fifteen engineers on station, two of them tired; five off duty are rested.
    for (int e = 0; e < 20; ++e) add(37 + e, e < 15 ? LOCATION_ON_STATION : LOCATION_OFF_DUTY);
    gamer->crew_member(37)->fatigue = 30;
    gamer->crew_member(38)->fatigue = 30;
    // Fighter 1 readies with a tired engineer; fighter 2 is ready with one still at work.
    gamer->crew_member(38)->location_code = 794;
    gamer->crew_member(39)->location_code = 795;
    gamer->fighters[1].state = CRAFT_READYING;
    gamer->fighters[0].state = CRAFT_READYING;
    game_srand(11);
    gamer->dispatch_flight_engineers();
    for (int k = 0; k < 4; ++k) {
        int count = 0;
        for (int e = 0; e < 20; ++e) count += gamer->crew_member(37 + e)->location() == 793 + k;
        EXPECT_EQ(count, k < 2 ? 2 : 0) << k;
        for (int n = 0; n < 2; ++n) {
            if (const int post = gamer->fighter_ready_crew(k, n); post != 255) {
                EXPECT_LT(gamer->crew_member(37 + post)->fatigue, 26) << k;
            }
        }
    }
    EXPECT_EQ(gamer->crew_member(38)->location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(gamer->crew_member(39)->location(), LOCATION_ON_STATION);
    EXPECT_EQ(gamer->crew_member(37)->location(), LOCATION_OFF_DUTY);
    EXPECT_TRUE(reports().empty());
    // Nobody off duty: report 293, once.
    for (int e = 0; e < 20; ++e) gamer->crew_member(37 + e)->location_code = LOCATION_ON_STATION;
    gamer->dispatch_flight_engineers();
    gamer->dispatch_flight_engineers();
    EXPECT_EQ(reports(), std::vector<std::string>{"5:293"});
}

TEST_F(LaunchControl, LossesEjectionsAndPods)
{
    CrewMember* pilot = add_pilot(9, 745, 59);
    CrewMember* copilot = add_pilot(10, 761, 59);
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->lose_fighter(0);
    EXPECT_EQ(gamer->fighters[0].state, CRAFT_LOST);
    EXPECT_EQ(gamer->bay_fighter[0], 0);
    EXPECT_GT(pilot->life, 0);

    gamer->assignment = GAME_MODE_ROAM;
    gamer->fighter_crew_eject(0);
    EXPECT_EQ(gamer->fighters[0].state, CRAFT_EJECTED);
    EXPECT_EQ(pilot->location(), 777);
    EXPECT_EQ(copilot->location(), 777);
    CrewMember* commander = add_pilot(0, 777, 59);
    // A pilot who died in the pod (still in its seat) is not brought out.
    CrewMember* dead = add_pilot(12, 777, 59);
    dead->state = CREW_DEAD;
    gamer->recover_evac_pod(0);
    EXPECT_EQ(gamer->fighters[0].state, CRAFT_LOST);
    for (CrewMember* p : {pilot, copilot}) {
        EXPECT_EQ(p->room_id, 32);
        EXPECT_EQ(p->location(), LOCATION_OFF_DUTY);
    }
    EXPECT_EQ(dead->room_id, 59);
    EXPECT_EQ(dead->location(), 777);
    EXPECT_EQ(commander->room_id, 32);
    EXPECT_EQ(commander->location(), LOCATION_ON_STATION);

    // A fighter lost in its bay: its people die, the bay is emptied, its engineers go on station.
    CrewMember* aboard = add_pilot(11, 746, 60);
    CrewMember* engineer = add(38, 794);
    add(8, LOCATION_ON_STATION);
    gamer->lose_fighter(1);
    EXPECT_EQ(aboard->life, 0);
    EXPECT_EQ(gamer->bay_fighter[1], 255);
    EXPECT_FALSE(neighbours(34, 60));
    EXPECT_EQ(engineer->location(), LOCATION_ON_STATION);
    EXPECT_EQ(reports(), std::vector<std::string>{"8:207"});
    // The pod lost with its crew.
    pilot->location_code = 778;
    gamer->kill_evac_pod_crew(1);
    EXPECT_EQ(pilot->life, 0);
}

TEST_F(LaunchControl, ShuttleLaunchAndDocking)
{
    ShuttleRecord& s = gamer->shuttles[1];
    s.carried_oc = 0;
    const struct {
        int state;
        const char* text;
    } states[] = {{3, "SHUTTLE 2 IS DESTROYED"},
                  {10, "SHUTTLE 2 IS ALREADY DEPLOYED"},
                  {16, "SHUTTLE 2 IS STOLEN"},
                  {9, "SHUTTLE 2 IS STOLEN"}};
    for (const auto& c : states) {
        s.state = static_cast<std::int16_t>(c.state);
        EXPECT_STREQ(gamer->launch_shuttle(1), c.text) << c.state;
    }
    s.state = CRAFT_READY;
    // The crew stands in the launch bay.
    CrewMember* a = add(77, 843, 53);
    CrewMember* b = add(78, 843, 53);
    EXPECT_STREQ(gamer->launch_shuttle(1), "SHUTTLE 2 HAS NO CREW ON BOARD");
    destroy(gamer->systems[58]);
    EXPECT_STREQ(gamer->launch_shuttle(1), "SHUTTLE LAUNCH BAY IS DESTROYED");
    EXPECT_STREQ(gamer->recover_shuttle(1), "SHUTTLE LAUNCH BAY IS DESTROYED");
    gamer->systems[58].restore_system();
    gamer->power[gamer->ship_consumer_slot(14)] = 0;
    EXPECT_STREQ(gamer->launch_shuttle(1), "LAUNCH CONTROL NEEDS POWER");
    gamer->power[gamer->ship_consumer_slot(14)] = 5;

    put(a, 76);
    CrewMember* searching = add(79, 858, 76);
    add(8, LOCATION_ON_STATION);
    EXPECT_EQ(gamer->launch_shuttle(1), nullptr);
    EXPECT_EQ(s.state, CRAFT_DEPLOYED);
    EXPECT_EQ(b->location(), LOCATION_OFF_DUTY); // the absent one dropped the code
    EXPECT_EQ(a->location(), 843);
    EXPECT_EQ(searching->location(), 843);
    EXPECT_FALSE(neighbours(53, 76));
    EXPECT_FALSE(neighbours(53, 91));
    EXPECT_FALSE(holds_system(53, s.systems[0]));
    EXPECT_FALSE(holds_system(53, gamer->other_craft[0].systems[0]));
    EXPECT_EQ(reports(), std::vector<std::string>{"8:211"});

    // Docking drops the other craft destroyed while aboard.
    gamer->other_craft[0].state = CRAFT_LOST;
    CrewMember* commander = add_pilot(0, 843, 76);
    s.charge = 20;
    system_set_condition(&gamer->systems[57], 80);
    EXPECT_EQ(gamer->recover_shuttle(1), nullptr);
    EXPECT_EQ(s.state, CRAFT_READY);
    EXPECT_EQ(s.carried_oc, 99);
    EXPECT_EQ(s.charge, 80);
    EXPECT_TRUE(neighbours(53, 76));
    EXPECT_FALSE(neighbours(53, 91));
    EXPECT_TRUE(holds_system(53, s.systems[0]));
    EXPECT_FALSE(holds_system(53, gamer->other_craft[0].systems[0]));
    EXPECT_EQ(commander->location(), LOCATION_ON_STATION);
    EXPECT_EQ(reports(), std::vector<std::string>{"8:213"});
}

TEST_F(LaunchControl, CarriedCraftCargoAndTransfers)
{
    ShuttleRecord& s = gamer->shuttles[0];
    EXPECT_EQ(gamer->shuttle_cargo_space(0), 100);
    s.cargo[10] = 30;
    s.cargo[11] = 10;
    EXPECT_EQ(gamer->shuttle_cargo_space(0), 50);
    // An over-full hold has no space, and a pick-up is refused.
    s.cargo[11] = 60;
    EXPECT_EQ(gamer->shuttle_cargo_space(0), 0);
    gamer->other_craft[0].state = CRAFT_DEPLOYED;
    EXPECT_EQ(gamer->pick_up_oc(0, 0), 1);
    s.cargo[11] = 0;
    add(5, LOCATION_ON_STATION);
    EXPECT_EQ(gamer->pick_up_oc(0, 0), 0);
    EXPECT_EQ(s.carried_oc, 0);
    EXPECT_EQ(gamer->other_craft[0].state, CRAFT_READY);
    EXPECT_EQ(gamer->shuttle_cargo_space(0), 100 - 30 - 40);
    EXPECT_EQ(gamer->pick_up_oc(0, 0), 1); // already carried
    EXPECT_EQ(reports(), std::vector<std::string>{"5:294"});

    // Four fit in the other craft, twenty in the shuttle.
    for (int i = 0; i < 5; ++i) add(77 + i, 842, 75);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gamer->transfer_to_carried_oc(77 + i, 0), 1) << i;
    EXPECT_EQ(gamer->transfer_to_carried_oc(81, 0), 0);
    EXPECT_EQ(gamer->crew_member(77)->location(), 883);
    EXPECT_EQ(gamer->crew_member(77)->room_id, 91);
    EXPECT_EQ(gamer->oc_occupant(0, 3), 80);
    for (int i = 0; i < 19; ++i) add(90 + i, 842, 75);
    EXPECT_EQ(gamer->transfer_from_carried_oc(77, 0), 0);
    room(75)->remove_person(gamer->crew_member(108));
    slot(108).reset();
    EXPECT_EQ(gamer->transfer_from_carried_oc(77, 0), 1);
    EXPECT_EQ(gamer->crew_member(77)->location(), 842);
    EXPECT_EQ(gamer->crew_member(77)->room_id, 75);

    // The other craft set down and the drone deployed.
    gamer->deploy_carried_oc(0, 12);
    EXPECT_EQ(gamer->other_craft[0].state, CRAFT_DEPLOYED);
    EXPECT_EQ(gamer->other_craft[0].deploy_place, 12);
    EXPECT_EQ(s.carried_oc, 99);
    EXPECT_STREQ(gamer->oc_status_text(0), "DEPLOYED ON SPACE");
    s.carried_drone = 4;
    gamer->deploy_carried_drone(0, 0);
    EXPECT_EQ(gamer->drones[4].state, CRAFT_DEPLOYED);
    EXPECT_EQ(gamer->pick_up_drone(4, 0), 0);
    EXPECT_EQ(s.carried_drone, 4);
}

TEST_F(LaunchControl, ShuttleHullHitsTakeCargoAndHurtCarriedCraft)
{
    ShuttleRecord& s = gamer->shuttles[0];
    for (int seed = 1; seed < 30; ++seed) {
        game_srand(static_cast<std::uint32_t>(seed));
        s.cargo[10] = 1000;
        s.cargo[11] = 50;
        gamer->damage_shuttle_system(0, 11, 30);
        EXPECT_GE(s.cargo[10], 800) << seed;
        EXPECT_LE(s.cargo[10], 900) << seed;
        EXPECT_GE(s.cargo[11], 40) << seed;
        EXPECT_LE(s.cargo[11], 45) << seed;
        s.systems[11].restore_system();
    }
    // A carried drone's slots lose their units; an emptied slot is freed.
    s.cargo[10] = s.cargo[11] = 0;
    s.carried_drone = 2;
    DroneRecord& drone = gamer->drones[2];
    drone.held_items[0] = 50;
    drone.held_counts[0] = 100;
    drone.held_items[1] = 51;
    drone.held_counts[1] = 1;
    gamer->damage_shuttle_system(0, 11, 90);
    EXPECT_GE(drone.held_counts[0], 40);
    EXPECT_LE(drone.held_counts[0], 70);
    EXPECT_EQ(drone.held_counts[1], 1); // a loss below one unit takes nothing

    // The carried other craft's system is drawn from its 14: the generator's top value names the last.
    s.carried_drone = 99;
    s.carried_oc = 0;
    std::uint32_t state = 0;
    for (;; ++state) {
        game_rand_set_state(state);
        game_rand();
        if (game_rand() == GAME_RAND_MAX) break;
    }
    game_rand_set_state(state);
    gamer->damage_shuttle_system(0, 11, 50);
    EXPECT_LT(gamer->other_craft[0].systems[13].condition, 100);
    EXPECT_EQ(gamer->other_craft[1].systems[0].condition, 100);
}

TEST_F(LaunchControl, DronesAreHitAndCollect)
{
    DroneRecord& drone = gamer->drones[3];
    gamer->shuttles[1].carried_drone = 3;
    add(1, LOCATION_ON_STATION);
    drone.condition = 100;
    gamer->damage_drone(3, 85);
    EXPECT_EQ(drone.condition, 15);
    EXPECT_EQ(drone.state, CRAFT_READY);
    drone.condition = 100;
    gamer->damage_drone(3, 90);
    EXPECT_EQ(drone.state, CRAFT_LOST);
    EXPECT_EQ(gamer->shuttles[1].carried_drone, 99);
    EXPECT_EQ(reports(), std::vector<std::string>{"1:447"});
    EXPECT_STREQ(gamer->drone_status_text(3), "DESTROYED");

    // Collecting: 1..10 units a minute of items 41..94, up to 1000.
    drone.drone_bay_init();
    drone.state = CRAFT_DEPLOYED;
    drone.deploy_place = 5;
    drone.condition = 100;
    game_srand(3);
    std::vector<int> items;
    for (int i = 0; i < 6; ++i) {
        int before[10];
        std::copy(std::begin(drone.held_counts), std::end(drone.held_counts), before);
        gamer->drone_minute_step(3);
        for (int s = 0; s < 10; ++s)
            if (drone.held_counts[s] != before[s]) items.push_back(drone.held_items[s]);
    }
    ASSERT_EQ(items.size(), 6u);
    for (int item : items) {
        EXPECT_GE(item, 41);
        EXPECT_LE(item, 94);
    }
    // Replaying the seed fills the slots the same way.
    const DroneRecord first = drone;
    drone.drone_bay_init();
    drone.state = CRAFT_DEPLOYED;
    drone.deploy_place = 5;
    game_srand(3);
    for (int i = 0; i < 6; ++i) gamer->drone_minute_step(3);
    EXPECT_TRUE(std::equal(std::begin(drone.held_items), std::end(drone.held_items), std::begin(first.held_items)));
    EXPECT_TRUE(std::equal(std::begin(drone.held_counts), std::end(drone.held_counts), std::begin(first.held_counts)));
    EXPECT_STREQ(gamer->drone_status_text(3), (std::string("SPACE - ") + drone.drone_fill_text()).c_str());

    // At 995 units a draw of 8 gives 5, and at 1000 the drone collects no more.
    drone.drone_bay_init();
    drone.state = CRAFT_DEPLOYED;
    drone.deploy_place = 5;
    drone.held_items[0] = 41;
    drone.held_counts[0] = 995;
    std::uint32_t state = 0;
    for (;; ++state) {
        game_rand_set_state(state);
        if (static_cast<int>(random_float(9) + 1) == 8) break;
    }
    game_rand_set_state(state);
    gamer->drone_minute_step(3);
    int total = 0;
    for (int s = 0; s < 10; ++s) total += drone.held_items[s] == EMPTY_ITEM ? 0 : drone.held_counts[s];
    EXPECT_EQ(total, 1000);
    gamer->drone_minute_step(3);
    gamer->drone_minute_step(3);
    total = 0;
    for (int s = 0; s < 10; ++s) total += drone.held_items[s] == EMPTY_ITEM ? 0 : drone.held_counts[s];
    EXPECT_EQ(total, 1000);
    EXPECT_STREQ(gamer->drone_status_text(3), "SPACE - FULL");

    // Ten slots of kinds the weights never give: the minute gives up instead of drawing for ever.
    drone.drone_bay_init();
    drone.state = CRAFT_DEPLOYED;
    drone.deploy_place = 5;
    for (int s = 0; s < 10; ++s) {
        drone.held_items[s] = static_cast<std::int16_t>(200 + s);
        drone.held_counts[s] = 1;
    }
    gamer->drone_minute_step(3);
    for (int s = 0; s < 10; ++s) EXPECT_EQ(drone.held_counts[s], 1);
}

TEST_F(LaunchControl, TextsAndOrderNames)
{
    const struct {
        int state;
        const char* oc;
        const char* drone;
    } cases[] = {{3, "DESTROYED", "DESTROYED"},
                 {6, "AVAILABLE", "AVAILABLE"},
                 {10, "DEPLOYED ON SPACE", "0% FULL"},
                 {7, "UNKNOWN", "UNKNOWN"}};
    for (const auto& c : cases) {
        gamer->other_craft[0].state = static_cast<std::int16_t>(c.state);
        gamer->drones[0].state = static_cast<std::int16_t>(c.state);
        EXPECT_STREQ(gamer->oc_status_text(0), c.oc) << c.state;
        EXPECT_STREQ(gamer->drone_status_text(0), c.drone) << c.state;
    }
    gamer->other_craft[0].state = gamer->drones[0].state = CRAFT_READY;
    gamer->shuttles[1].carried_oc = 0;
    gamer->shuttles[1].carried_drone = 0;
    EXPECT_STREQ(gamer->oc_status_text(0), "LOADED ON SHUTTLE 2");
    EXPECT_STREQ(gamer->drone_status_text(0), "LOADED ON SHUTTLE 2");
    EXPECT_STREQ(Gamer::shuttle_order_name(0), "NONE");
    EXPECT_STREQ(Gamer::shuttle_order_name(8), "EXTRACT OC");
    EXPECT_STREQ(Gamer::shuttle_order_name(9), "UNKNOWN");
    EXPECT_STREQ(Gamer::shuttle_order_name(-1), "UNKNOWN");
    EXPECT_STREQ(Gamer::oc_order_name(3), "SEARCH AND DESTROY");
    EXPECT_STREQ(Gamer::oc_order_name(4), "UNKNOWN");
}

TEST_F(LaunchControl, PeopleCountedAboardTheCraft)
{
    add_pilot(11, 747, 61); // a pilot on duty in FC 3
    add_pilot(12, 763, 61); // a copilot: not counted
    add(77, 843, 76);       // a marine aboard shuttle 2
    add(78, 843, 53);       // another one outside it
    add(79, 0, 3);          // someone on the bridge
    count_pilots_aboard_craft();
    EXPECT_EQ(craft_pilot_counts[3], 1);
    EXPECT_EQ(craft_pilot_counts[18], 1);
    EXPECT_EQ(craft_pilot_counts[0], 1);
    EXPECT_TRUE(fighter_has_pilot(2));
    EXPECT_TRUE(shuttle_has_pilot(1));
    EXPECT_FALSE(oc_has_crew(0));
    EXPECT_FALSE(craft_place_manned(49));
    // The first four craft of a kind count only while ready in their bays.
    gamer->fighters[2].state = CRAFT_DEPLOYED;
    count_pilots_aboard_craft();
    EXPECT_EQ(craft_pilot_counts[3], 0);
    // An intruder in shuttle 2's cabin empties its entry.
    add<TestIntruder>(200, 0, 76);
    count_pilots_aboard_craft();
    EXPECT_EQ(craft_pilot_counts[18], 0);
    EXPECT_EQ(gamer->shuttle_occupant(1, 0), 77);
    EXPECT_EQ(gamer->shuttle_occupant(1, 2), 200);
}

} // namespace

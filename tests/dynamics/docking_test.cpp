// Docking, resupply, tow links and cargo counts.
#include "dynamics/docking.h"
#include "crew/base_markets.h"

#include "crew/commander_fixture.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/nav_chart.h"
#include "data/object_definitions.h"
#include "dynamics/cargo.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/towing.h"
#include "hud/contact_list.h"
#include "support/call_log.h"
#include "support/said_messages.h"
#include "world/events.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<const LoggedCall*> calls(const char* name)
{
    std::vector<const LoggedCall*> out;
    for (const LoggedCall& c : logged_calls())
        if (c.name == name) out.push_back(&c);
    return out;
}

class Docking : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        craft.kind = 21;
        person.kind = 5;
        station.kind = KIND_STATION;
        call_logging = true;
        logged_calls().clear();
        contact_count = 0;
    }
    void TearDown() override
    {
        for (int slot : used_slots) fleet_records[slot] = ShipRecord();
        free_events(minute_events);
        navchart_free();
        call_logging = false;
        logged_calls().clear();
        contact_count = 0;
        CommanderTest::TearDown();
    }
    static constexpr int KIND_STATION = 26;

    DynamicObject* Make(const ObjectDefinition& definition, int fleet_slot = -1)
    {
        DynamicObject* o;
        if (fleet_slot >= 0) {
            o = &fleet_records[fleet_slot];
            used_slots.push_back(fleet_slot);
        } else {
            o = &objects.emplace_back();
        }
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->region = &region;
        o->definition = const_cast<ObjectDefinition*>(&definition);
        o->fleet_slot = static_cast<std::int16_t>(fleet_slot);
        return o;
    }
    static void Tow(DynamicObject* tower, DynamicObject* towed)
    {
        tower->towed = towed;
        towed->towed_by = tower;
    }
    // A person of the roster at a location code.
    TestPerson* Person(int roster, int code)
    {
        auto p = std::make_unique<TestPerson>(roster);
        TestPerson* raw = p.get();
        raw->location_code = static_cast<std::int16_t>(code);
        if (roster <= 8)
            gamer->officers[roster] = std::move(p);
        else if (roster >= 77 && roster <= 116)
            gamer->marines[roster - 77] = std::move(p);
        return raw;
    }

    Region region;
    ObjectDefinition craft, person, station;
    std::deque<DynamicObject> objects;
    std::vector<int> used_slots;
};

TEST_F(Docking, CargoCountsComeFromWhereTheObjectKeepsThem)
{
    // A crew member's own counts.
    TestPerson* crew = Person(5, LOCATION_ON_STATION);
    DynamicObject* walker = Make(person);
    walker->crew_index = 5;
    crew->kit[25] = 3;
    EXPECT_EQ(cargo_count(walker, 25), 3);
    cargo_add(walker, 25, -5);
    EXPECT_EQ(crew->kit[25], 0) << "-5 on 3 leaves 0";

    // The fleet: the capital ship's stores; a shuttle's and a ground vehicle's stores blocks, which
    // cargo_add leaves alone as it does a fighter's; nothing for the slots past the vehicles.
    DynamicObject* capital = Make(craft, FLEET_CAPITAL_SHIP);
    DynamicObject* fighter = Make(craft, 3);
    DynamicObject* shuttle = Make(craft, 18);
    DynamicObject* vehicle = Make(craft, 34);
    DynamicObject* extra = Make(craft, 50);
    gamer->stock[30] = 7;
    gamer->shuttles[1].cargo[30] = 4;
    gamer->other_craft[1].cargo[30] = 6;
    EXPECT_EQ(cargo_count(capital, 30), 7);
    EXPECT_EQ(cargo_count(fighter, 30), 0);
    EXPECT_EQ(cargo_count(shuttle, 30), 4);
    EXPECT_EQ(cargo_count(vehicle, 30), 6);
    EXPECT_EQ(cargo_count(extra, 30), 0);
    for (DynamicObject* o : {fighter, shuttle, vehicle, extra}) cargo_add(o, 30, 5);
    EXPECT_EQ(gamer->stock[30], 7);
    EXPECT_EQ(gamer->shuttles[1].cargo[30], 4);
    EXPECT_EQ(gamer->other_craft[1].cargo[30], 6);
    cargo_add(capital, 30, -10);
    EXPECT_EQ(gamer->stock[30], 0);

    // A person who is no crew member: the unpacked counts.
    std::int16_t hold[462] = {};
    DynamicObject* stranger = Make(person);
    stranger->cargo_unpacked = hold;
    hold[40] = 3;
    EXPECT_EQ(cargo_count(stranger, 40), 3);
    cargo_add(stranger, 40, -5);
    EXPECT_EQ(hold[40], 0);
    cargo_add(stranger, 40, 2);
    EXPECT_EQ(hold[40], 2);

    // Packed pairs: a commodity without a pair is not added.
    CargoPair pairs[2] = {{30, 3}, {31, 8}};
    DynamicObject* freighter = Make(craft);
    freighter->cargo_packed = pairs;
    freighter->cargo_pairs = 2;
    EXPECT_EQ(cargo_count(freighter, 31), 8);
    EXPECT_EQ(cargo_count(freighter, 32), 0);
    cargo_add(freighter, 32, 5);
    EXPECT_EQ(cargo_count(freighter, 32), 0);
    cargo_add(freighter, 30, -5);
    EXPECT_EQ(pairs[0].count, 0);
    cargo_add(freighter, 31, 32767);
    EXPECT_EQ(pairs[1].count, 32767) << "saturates";

    // Commodities outside the 462 item kinds (from scripts or a saved game) count 0 and change nothing.
    for (int n : {-1, 462, 40000}) {
        for (DynamicObject* o : {walker, capital, shuttle, stranger, freighter}) {
            EXPECT_EQ(cargo_count(o, n), 0) << n;
            cargo_add(o, n, 5);
        }
    }
    EXPECT_EQ(pairs[0].count, 0);
    EXPECT_EQ(pairs[1].count, 32767);
}

TEST_F(Docking, AShuttleTowingAStrangerCannotDockWithTheCapitalShip)
{
    DynamicObject* capital = Make(craft, FLEET_CAPITAL_SHIP);
    DynamicObject* shuttle = Make(craft, 17);
    DynamicObject* fighter = Make(craft, 2);
    DynamicObject* wreck = Make(craft);
    DynamicObject* base = Make(station);

    // Towing a fleet fighter, or a tow not yet caught (one-sided): allowed.
    Tow(shuttle, fighter);
    EXPECT_TRUE(dock_allowed(shuttle, capital));
    shuttle->towed = wreck;
    EXPECT_TRUE(dock_allowed(shuttle, capital));
    // Another target, or another craft: allowed.
    Tow(shuttle, wreck);
    EXPECT_TRUE(dock_allowed(shuttle, base));
    EXPECT_TRUE(dock_allowed(fighter, capital));
    EXPECT_TRUE(logged_calls().empty());

    // Refused: the shuttle is told and escorts the capital ship.
    SaidMessages said;
    EXPECT_FALSE(dock_allowed(shuttle, capital));
    ASSERT_EQ(said.all().size(), 1u);
    EXPECT_EQ(said.all()[0].line(),
              std::string("SC-1 Cannot dock while towing ") + object_name_plain(wreck) + " BEEP01.WAV 1000 15 0");
    EXPECT_EQ(shuttle->escorted, capital);
    EXPECT_EQ(shuttle->mission, MISSION_ESCORT);

    // Towing the capital ship itself: it halts.
    Tow(shuttle, capital);
    EXPECT_FALSE(dock_allowed(shuttle, capital));
    EXPECT_EQ(shuttle->mission, MISSION_HOLD);
    EXPECT_EQ(shuttle->action, ACTION_HALT);

    // dock_with stops there; a fleet craft that may dock is handed to the transit code, which keeps
    // it by the carrier while the bay cannot take it (launch control has no power here).
    fleet_records[17].slot_state = SLOT_IN_FLIGHT;
    fleet_records[2].slot_state = SLOT_IN_FLIGHT;
    dock_with(shuttle, capital);
    EXPECT_EQ(shuttle->action, ACTION_HALT);
    Tow(shuttle, fighter);
    dock_with(shuttle, capital);
    dock_with(fighter, capital);
    for (DynamicObject* o : {shuttle, fighter}) {
        EXPECT_EQ(o->mission, MISSION_ESCORT);
        EXPECT_EQ(o->action, ACTION_PURSUE);
        EXPECT_EQ(o->escorted, capital);
    }
    EXPECT_EQ(shuttle->towed, fighter) << "the transit code takes over";
}

TEST_F(Docking, APersonBoardsAFleetCraftOnlyWhereASeatIsFree)
{
    build_ship("TESTER.3D");
    DynamicObject* shuttle = Make(craft, 18); // shuttle 2
    DynamicObject* vehicle = Make(craft, 33); // ground vehicle 1
    TestPerson* crew = Person(77, LOCATION_ON_STATION);
    DynamicObject* walker = Make(person);
    walker->crew_index = 77;

    // Twenty aboard the shuttle: the person halts outside and stays.
    for (int i = 0; i < 20; ++i) Person(78 + i, 843);
    walker->mission = MISSION_SAD;
    dock_with(walker, shuttle);
    EXPECT_EQ(walker->mission, MISSION_HOLD);
    EXPECT_EQ(walker->action, ACTION_HALT);
    EXPECT_TRUE(walker->IsActive());
    EXPECT_TRUE(calls("vanish_object").empty());
    EXPECT_EQ(crew->location(), LOCATION_ON_STATION);

    // A seat free: the person takes it and leaves the region.
    gamer->marines[78 - 77].reset();
    logged_calls().clear();
    walker->mission = MISSION_SAD;
    dock_with(walker, shuttle);
    EXPECT_EQ(walker->mission, MISSION_SAD);
    EXPECT_EQ(crew->location(), 843);
    EXPECT_EQ(crew->room_id, 76); // the cabin of shuttle 2
    EXPECT_EQ(calls("vanish_object").size(), 1u);

    // A ground vehicle is full when its fourth seat is taken.
    walker->life_state = LIFE_ACTIVE;
    crew->location_code = LOCATION_ON_STATION;
    for (int i = 0; i < 4; ++i) Person(100 + i, 883);
    logged_calls().clear();
    walker->mission = MISSION_SAD;
    dock_with(walker, vehicle);
    EXPECT_EQ(walker->mission, MISSION_HOLD);
    EXPECT_EQ(crew->location(), LOCATION_ON_STATION);
    gamer->marines[103 - 77].reset();
    logged_calls().clear();
    dock_with(walker, vehicle);
    EXPECT_EQ(crew->location(), 883);
    EXPECT_EQ(crew->room_id, 91);
}

TEST_F(Docking, ACraftIsStowedInItsCarriersLaunchSlotAndRearms)
{
    DynamicObject* carrier = Make(craft);
    DynamicObject* fighter = Make(craft);
    LaunchSlot slots[3];
    carrier->launch_slots = slots;
    carrier->n_launch_slots = 3;
    slots[2].object = fighter;
    slots[2].state = 2;
    fighter->target = carrier; // its navigation goal
    fighter->condition = 60;
    craft.rearm_time = 240000;
    fighter->dock_delay_ms = -1;
    dock_with(fighter, carrier);
    EXPECT_EQ(slots[2].state, 3);
    EXPECT_EQ(slots[2].object, nullptr);
    EXPECT_EQ(slots[2].timer, game_minutes() + 120); // 240000 x (120 - 60) / 120000
    // Hidden for good inside the carrier.
    EXPECT_EQ(fighter->life_state, LIFE_WRECK);
    EXPECT_EQ(fighter->wreck_ms, 0x7fffffff);
    EXPECT_EQ(fighter->dock_delay_ms, -1);
    EXPECT_EQ(contact_count, -1);
}

TEST_F(Docking, ACivilShipRestocksTheMarketOfTheStationItReaches)
{
    // The chart: region VESTA with a station "Vesta Dock" (location 0) and a town (location 1).
    auto location = [](const char* name, char flag) {
        std::string l(30, ' ');
        l[0] = ',';
        l.replace(1, std::string(name).size(), name);
        l[16] = flag;
        l.replace(19, 4, "2 TR");
        return l + "\n";
    };
    navchart_parse(":Reach,Terran\n.VESTA\n" + location("Vesta Dock", 's') + location("Vesta Town", ' '));
    ASSERT_EQ(nav_location_count(), 2);
    region.name = "VESTAZ"; // a space region: the chart names it without its final Z

    DynamicObject* base = Make(station);
    char name[] = "VESTA town";
    base->display_name = name;
    struct Case {
        int kind, caste;
        bool restocks;
    } cases[] = {{21, 13, true}, {23, 1, true}, {24, 18, true}, {22, 13, false}, {21, 3, false}};
    // Two markets with every stock at 100000: a restock moves each restocked kind by at least 10.
    location_markets.assign(2, LocationStock{});
    auto stock_full = [] {
        for (LocationStock& m : location_markets) std::fill(std::begin(m.stock), std::end(m.stock), 100000);
    };
    auto restocked = [](int location) { return location_markets[static_cast<std::size_t>(location)].stock[0] != 100000; };
    for (const Case& c : cases) {
        ObjectDefinition trader;
        trader.kind = static_cast<std::int16_t>(c.kind);
        DynamicObject* ship = Make(trader);
        ship->caste = static_cast<std::uint8_t>(c.caste);
        logged_calls().clear();
        stock_full();
        dock_with(ship, base);
        EXPECT_EQ(restocked(1), c.restocks) << c.kind << " " << c.caste;
        EXPECT_FALSE(restocked(0));
        EXPECT_EQ(calls("vanish_object").size(), 1u) << "dock delay 0: gone";
    }
    // A station of no chart location of its region: no restock.
    char other[] = "Nowhere";
    base->display_name = other;
    DynamicObject* ship = Make(craft);
    ship->caste = 13;
    logged_calls().clear();
    stock_full();
    dock_with(ship, base);
    base->display_name = name;
    region.name = "Ceres";
    ship->life_state = LIFE_ACTIVE;
    dock_with(ship, base);
    EXPECT_FALSE(restocked(0));
    EXPECT_FALSE(restocked(1));
    location_markets.clear();
}

TEST_F(Docking, ASupplyRunQueuesTheResupplyAndHandsOverItsCargo)
{
    DynamicObject* base = Make(station);
    // Each holds kind 5 in its pairs.
    const auto give = [](DynamicObject* o, int count) {
        delete[] o->cargo_packed;
        o->cargo_packed = new CargoPair[1]{{5, static_cast<std::int16_t>(count)}};
        o->cargo_pairs = 1;
    };
    struct Case {
        std::uint32_t flags;
        bool event, cargo;
    } cases[] = {
        {0x01, true, false}, {0x08, true, false}, {0x20, true, false}, {0x10, false, true}, {0x39, true, true}};
    for (const Case& c : cases) {
        DynamicObject* run = Make(craft);
        give(run, 3);
        run->mission_parameter_word = c.flags;
        free_events(minute_events);
        give(base, 2);
        dock_with(run, base);
        if (c.event) {
            ASSERT_NE(minute_events, nullptr) << c.flags;
            EXPECT_EQ(minute_events->kind, EVENT_RESUPPLY);
            EXPECT_EQ(minute_events->object, base);
            EXPECT_EQ(minute_events->due, game_minutes() + 5);
            EXPECT_EQ(minute_events->value, static_cast<int>(c.flags));
        } else {
            EXPECT_EQ(minute_events, nullptr) << c.flags;
        }
        EXPECT_EQ(cargo_count(base, 5), c.cargo ? 5 : 2) << c.flags;
        EXPECT_EQ(cargo_count(run, 5), c.cargo ? 0 : 3) << c.flags;
        EXPECT_EQ(run->mission_parameter_word, 0u);
    }
}

TEST_F(Docking, WhatBecomesOfTheDockedObject)
{
    DynamicObject* base = Make(station);
    struct Case {
        int delay;
        bool vanishes;
        int wreck_ms;
    } cases[] = {{0, true, 0}, {-1, false, 0x7fffffff}, {90000, false, 90000}};
    for (const Case& c : cases) {
        DynamicObject* o = Make(craft);
        o->dock_delay_ms = c.delay;
        logged_calls().clear();
        dock_with(o, base);
        EXPECT_EQ(calls("vanish_object").size(), c.vanishes ? 1u : 0u) << c.delay;
        if (c.vanishes) continue;
        EXPECT_EQ(o->life_state, LIFE_WRECK);
        EXPECT_EQ(o->wreck_ms, c.wreck_ms);
        EXPECT_EQ(o->dock_delay_ms, -1);
    }
    // The capital ship stays as it is; an object that is not active is refused.
    DynamicObject* capital = Make(craft, FLEET_CAPITAL_SHIP);
    capital->dock_delay_ms = 5000;
    DynamicObject* wreck = Make(craft);
    wreck->life_state = LIFE_WRECK;
    logged_calls().clear();
    dock_with(capital, base);
    dock_with(wreck, base);
    EXPECT_TRUE(capital->IsActive());
    EXPECT_EQ(capital->dock_delay_ms, 0);
    EXPECT_TRUE(calls("vanish_object").empty());
}

TEST_F(Docking, TowedObjectsDockFirstAndARingDocksEachOnce)
{
    DynamicObject* base = Make(station);
    DynamicObject* a = Make(craft);
    DynamicObject* b = Make(craft);
    DynamicObject* c = Make(craft);
    Tow(a, b);
    Tow(b, c);
    dock_with(a, base);
    auto gone = calls("vanish_object");
    ASSERT_EQ(gone.size(), 3u);
    EXPECT_EQ(gone[0]->object, c);
    EXPECT_EQ(gone[1]->object, b);
    EXPECT_EQ(gone[2]->object, a);
    EXPECT_EQ(a->towed, nullptr);

    // A tows B and B tows A.
    DynamicObject* d = Make(craft);
    DynamicObject* e = Make(craft);
    Tow(d, e);
    Tow(e, d);
    ASSERT_TRUE(tow_chain_is_cyclic(d));
    logged_calls().clear();
    dock_with(d, base);
    gone = calls("vanish_object");
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0]->object, e);
    EXPECT_EQ(gone[1]->object, d);
}

TEST_F(Docking, TowLinks)
{
    DynamicObject* tug = Make(craft);
    DynamicObject* hulk = Make(craft);
    DynamicObject* old = Make(craft);
    DynamicObject* base = Make(station);

    // Towing itself does nothing.
    EXPECT_EQ(tow_object(tug, tug, 5, base, 3), tug);
    EXPECT_EQ(tug->mission, 0);

    // A new tow cuts the old one, goes after the object and stores value and flag.
    Tow(tug, old);
    tow_object(tug, hulk, 5, base, 3);
    EXPECT_EQ(old->towed_by, nullptr);
    EXPECT_EQ(tug->towed, hulk);
    EXPECT_EQ(tug->goal, hulk);
    EXPECT_EQ(tug->target, hulk);
    EXPECT_EQ(tug->tow_target, base);
    EXPECT_EQ(tug->action, 7);
    EXPECT_EQ(tug->mission, 27);
    EXPECT_EQ(tug->mission_parameter, 5);
    EXPECT_EQ(tug->tow_order, 3);

    // Towing the object to itself: no tow target, value 2 and flag 1.
    tow_object(tug, hulk, 5, hulk, 3);
    EXPECT_EQ(tug->tow_target, nullptr);
    EXPECT_EQ(tug->mission_parameter, 2);
    EXPECT_EQ(tug->tow_order, 1);

    // Once the link is mutual: steer to the tow target with value 0 and flag 1.
    hulk->towed_by = tug;
    tow_object(tug, hulk, 5, base, 3);
    EXPECT_EQ(hulk->towed_by, tug);
    EXPECT_EQ(tug->tow_target, base);
    EXPECT_EQ(tug->target, base);
    EXPECT_EQ(tug->goal, nullptr);
    EXPECT_EQ(tug->action, 2);
    EXPECT_EQ(tug->mission_parameter, 0);
    EXPECT_EQ(tug->tow_order, 1);

    // Release.
    tug->goal = hulk;
    tug->target = hulk;
    tow_object(tug, nullptr, 0, nullptr, 0);
    EXPECT_EQ(tug->towed, nullptr);
    EXPECT_EQ(hulk->towed_by, nullptr);
    EXPECT_EQ(tug->goal, nullptr);
    EXPECT_EQ(tug->target, nullptr);

    // Chains: a ring is cyclic; a second link without its back pointer ends the walk.
    DynamicObject* x = Make(craft);
    Tow(tug, hulk);
    Tow(hulk, x);
    x->towed = tug;
    EXPECT_FALSE(tow_chain_is_cyclic(tug));
    tug->towed_by = x;
    EXPECT_TRUE(tow_chain_is_cyclic(tug));
    hulk->towed_by = nullptr;
    EXPECT_FALSE(tow_chain_is_cyclic(tug));
}

TEST_F(Docking, HandingATowedObjectOver)
{
    ObjectDefinition pod;
    pod.kind = 4;
    DynamicObject* tug = Make(craft);
    DynamicObject* hulk = Make(craft);
    DynamicObject* crate = Make(pod);
    DynamicObject* fighter = Make(craft, 4);
    DynamicObject* base = Make(station);
    WorldObject scenery;
    struct Case {
        const char* what;
        DynamicObject* towed;
        WorldObject* other;
        bool mutual, allowed;
    } cases[] = {
        {"to a station", hulk, base, true, true},    {"one-sided link", hulk, base, false, false},
        {"to itself", hulk, hulk, true, false},      {"no other", hulk, nullptr, true, false},
        {"a cargo pod", crate, base, true, false},   {"a fleet craft", fighter, base, true, false},
        {"to scenery", hulk, &scenery, true, false},
    };
    for (const Case& c : cases) {
        tug->towed = c.towed;
        c.towed->towed_by = c.mutual ? tug : nullptr;
        EXPECT_EQ(tow_transfer_allowed(tug, c.towed, c.other), c.allowed) << c.what;
    }
    hulk->towed_by = tug;
    tug->towed = hulk;
    hulk->life_state = LIFE_WRECK;
    EXPECT_FALSE(tow_transfer_allowed(tug, hulk, base)) << "not active";
    EXPECT_FALSE(tow_transfer_allowed(tug, nullptr, base));
}

} // namespace

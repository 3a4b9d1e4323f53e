// The AI of craft, stations and carriers: reach, the sensor sweep, the target choice, the threat
// reaction, launches of defenders, break-off, leaving, leadership and the re-think itself.
#include "dynamics/combat_fixture.h"
#include "data/language_texts.h"
#include "dynamics/object_fixture.h"

#include "commands/diagnostics.h"
#include "core/game_random.h"
#include "crew/crew_member.h"
#include "dynamics/object_init.h"
#include "flight/carrier_ai.h"
#include "flight/craft_ai.h"
#include "flight/sensors.h"
#include "flight/view_sequences.h"
#include "support/said_messages.h"
#include "world/probes.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int HOSTILE = 7; // a caste that the tests make hostile to caste 0 both ways

class CraftAi : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        std::memcpy(saved_kinds_, kind_engagement, sizeof saved_kinds_);
        caste_relations[0][HOSTILE] = caste_relations[HOSTILE][0] = 5;
        caste_relations[HOSTILE][HOSTILE] = 2;
        object_definitions.table.reserve(256); // objects keep pointers to their definitions
        fighter = armed(add_definition(22, 0, 0x20, "FIGHTER.3D", 200));
        kind_engagement[22][22] = 1;
        view_sequence_phase = 0;
        disable_object_tracking = 0;
    }
    void TearDown() override
    {
        for (Region* r : {&region(0), &region(1), &region(2)}) {
            r->contents = nullptr;
            r->content_count = 0;
            r->flags = 0;
        }
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o))
            if (o->turrets == turrets_.data()) o->turrets = nullptr;
        std::memcpy(kind_engagement, saved_kinds_, sizeof saved_kinds_);
        view_sequence_phase = 0;
        CombatTest::TearDown();
    }

    static ObjectDefinition& def(int index) { return object_definitions.table[static_cast<size_t>(index)]; }
    // One missile tube: armed for the re-think.
    static int armed(int definition)
    {
        def(definition).tube_count = 1;
        def(definition).tube_points = {{Vector3d(1, 0, 0), Vector3d(2, 0, 0)}};
        return definition;
    }
    // A carrier definition of a kind with two bays and its launch slots: (count, definition) pairs.
    int carrier_definition(int kind, std::initializer_list<std::pair<int, int>> slots, const char* model)
    {
        const int d = add_definition(kind, 0, 0, model);
        def(d).bay_count = 2;
        def(d).bay_points = {{Vector3d(0, 50, 0), Vector3d(0, 60, 0)}, {Vector3d(0, -50, 0), Vector3d(0, -60, 0)}};
        def(d).engage_range_high = 20000;
        ClassValue* list = list_of({});
        for (auto [count, craft] : slots) list->items.emplace_back(count_and_class(count, class_for_object_def(craft)));
        list->count = static_cast<int>(list->items.size());
        ObjectWorld::set_variable(class_for_object_def(d), 4, list);
        return d;
    }

    // An object of a definition made as the game makes it, placed and linked into a region.
    DynamicObject* make(int definition, const char* name, const Vector3d& at = Vector3d(), int caste = 0,
                        int region_index = 0)
    {
        auto* o = new DynamicObject;
        init_dynamic(o, &region(region_index), definition, nullptr, false);
        set_name(o, name);
        set_object_position(o, at);
        o->caste = static_cast<std::uint8_t>(caste);
        o->mission = MISSION_SAD;
        o->mission_parameter = -1;
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }
    ShipRecord& make_fleet(int slot, int definition, const char* name, const Vector3d& at = Vector3d())
    {
        ShipRecord& r = fleet(slot);
        r.fleet_slot = static_cast<std::int16_t>(slot);
        init_dynamic(&r, &region(0), definition, nullptr, true);
        r.slot_state = SLOT_IN_USE;
        set_name(&r, name);
        set_object_position(&r, at);
        region_add_object(&region(0), &r, nullptr);
        return r;
    }
    static std::string name_of(const WorldObject* o)
    {
        const DynamicObject* d = as_dynamic(o);
        return !o ? "-" : d && d->display_name ? d->display_name : "?";
    }
    // The launch slots' states, one digit each.
    static std::string slot_states(const DynamicObject* carrier)
    {
        std::string s;
        for (int i = 0; i < carrier->n_launch_slots; ++i) s += char('0' + carrier->launch_slots[i].state);
        return s;
    }
    // The kinds of what the carrier launched (slots in state 1), in slot order.
    static std::vector<int> launched_kinds(const DynamicObject* carrier)
    {
        std::vector<int> kinds;
        for (int i = 0; i < carrier->n_launch_slots; ++i)
            if (carrier->launch_slots[i].state == 1) kinds.push_back(as_dynamic(carrier->launch_slots[i].object)->definition->kind);
        return kinds;
    }
    // Fighter `slot` (1..8) flown by pilot slot - 1, who says its voice messages.
    static void crew_fighter(int slot) { seat_fighter_pilot(slot - 1, slot - 1); }
    // What the pilot of fighter `slot` says for a voice key: "SPEAKER JXVnn", nn the key's message number.
    static std::string voice(int slot, const char* key)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", std::atoi(message_text(key)));
        return std::to_string(8 + slot) + " JXV" + number;
    }
    // The pilots' messages said, as voice() gives them.
    std::vector<std::string> voices() const
    {
        std::vector<std::string> out;
        for (const SaidMessage& m : said.all())
            if (m.speaker >= 9 && m.speaker <= 16) out.push_back(std::to_string(m.speaker) + " " + m.voice.substr(0, 5));
        return out;
    }

    SaidMessages said;

    int fighter = 0;
    std::array<Turret, 3> turrets_{};

  private:
    std::uint8_t saved_kinds_[KIND_COUNT][KIND_COUNT] = {};
};

// ---------------------------------------------------------------------------------------------------
// Reach.

TEST_F(CraftAi, ReachDependsOnPlanetDistanceKindAndHeight)
{
    const int person = add_definition(5, 0, 0, "PERSON.3D");
    const int aircraft = add_definition(22, 0, 0x8, "JET.3D");
    const int truck = add_definition(18, 0, 0, "TRUCK.3D");
    struct Row {
        const char* what;
        int region;
        int kind;
        std::uint32_t flags;
        float floor, ceiling, low, high;
        int target; // definition
        double height;
        double d;
        int profile; // -1: not a fleet craft
        bool expected;
    } rows[] = {
        {"space", 0, 11, 0, 0, 1000, 100, 100, 0, 99999, 1e7, -1, true},
        {"planet beyond 250000", 2, 22, 0, 0, 0, 0, 0, 0, 0, 250001, -1, false},
        {"planet at 250000", 2, 22, 0, 0, 0, 0, 0, 0, 0, 250000, -1, true},
        {"two non-persons under 500", 2, 22, 0, 0, 0, 0, 0, 0, 0, 499, -1, false},
        {"a person under 500", 2, 22, 0, 0, 0, 0, 0, 1, 0, 10, -1, true},
        {"kind 24 aircraft", 2, 24, 0x8, 0, 100, 10, 10, 2, 5000, 9000, -1, true},
        {"ceiling 0", 2, 11, 0, 0, 0, 10, 10, 2, 90000, 9000, -1, true},
        {"below the base", 2, 11, 0, 0, 1000, 5000, 5000, 2, -1, 600, -1, false},
        {"aircraft above the ceiling, near", 2, 11, 0, 0, 1000, 5000, 5000, 2, 1001, 600, -1, false},
        {"aircraft below the floor", 2, 11, 0, 200, 1000, 5000, 5000, 2, 199, 600, -1, false},
        {"interpolated, inside", 2, 11, 0, 0, 1000, 2000, 4000, 2, 500, 2999, -1, true},
        {"interpolated, outside", 2, 11, 0, 0, 1000, 2000, 4000, 2, 500, 3001, -1, false},
        {"ground target takes the low range", 2, 11, 0, 0, 1000, 2000, 4000, 3, 500, 2001, -1, false},
        {"low-flying fleet craft, a quarter", 2, 11, 0, 0, 1000, 2000, 4000, 2, 500, 749, 1, true},
        {"low-flying fleet craft, beyond", 2, 11, 0, 0, 1000, 2000, 4000, 2, 500, 751, 1, false},
        {"high-flying fleet craft", 2, 11, 0, 0, 1000, 2000, 4000, 2, 500, 2999, 2, true},
        // A band of no height: the low range, where the interpolation would divide by zero.
        {"band of no height", 2, 11, 0, 500, 500, 3000, 6000, 2, 500, 2999, -1, true},
        {"band of no height, beyond", 2, 11, 0, 500, 500, 3000, 6000, 2, 500, 3001, -1, false},
    };
    const int targets[] = {fighter, person, aircraft, truck};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int shooter = add_definition(row.kind, 0, row.flags, "GUN.3D");
        def(shooter).engage_floor = row.floor;
        def(shooter).engage_ceiling = row.ceiling;
        def(shooter).engage_range_low = row.low;
        def(shooter).engage_range_high = row.high;
        DynamicObject* o = new_object(shooter);
        o->region = &region(row.region);
        o->position = Vector3d(0, 0, 100);
        DynamicObject* t = nullptr;
        if (row.profile >= 0) {
            ShipRecord& r = fleet(20);
            r.definition = &def(targets[row.target]);
            r.flight_profile = static_cast<std::uint8_t>(row.profile);
            t = &r;
        } else {
            t = new_object(targets[row.target]);
        }
        t->region = o->region;
        t->position = Vector3d(0, 0, 100 + row.height);
        EXPECT_EQ(ai_can_engage(o, t, row.d), row.expected);
        delete o;
        if (row.profile < 0) delete t;
    }
}

// ---------------------------------------------------------------------------------------------------
// The sweep.

TEST_F(CraftAi, TheSweepKeepsTheNearestSortedAndHandsThemToTheTurrets)
{
    DynamicObject* o = make(fighter, "Self");
    o->radius = 10;
    o->max_tracked = 3;
    auto contact = [&](const char* name, double x, int caste = HOSTILE) {
        DynamicObject* c = make(fighter, name, Vector3d(x, 0, 0), caste);
        c->radius = 10;
        return c;
    };
    DynamicObject* a = contact("A", 120);       // gap 100
    DynamicObject* b = contact("B", 70, 0);     // gap 50, a friend: tracked too
    DynamicObject* c = contact("C", -120);      // gap 100 like A: goes behind it
    contact("D", 220);                          // gap 200: falls off
    DynamicObject* cloaked = contact("E", 30);  // cloaked
    cloaked->cloak_state = 2;
    contact("F", 25)->effect_flags = 0x20;      // left out of sweeps
    DynamicObject* towed = contact("G", 25);
    towed->towed_by = a;

    // Turrets 0 and 2 look along -y, where no contact stands: turret 0 takes nothing and keeps its old
    // target, turret 2 inherits turret 1's. Turret 1 looks along +x: it passes the friend B and takes A.
    def(fighter).turret_count = 3;
    def(fighter).weapon_range = 1000;
    def(fighter).turret_points = {{Vector3d(), Vector3d(0, -10, 0)},
                                  {Vector3d(), Vector3d(10, 0, 0)},
                                  {Vector3d(), Vector3d(0, -10, 0)}};
    o->turrets = turrets_.data();
    turrets_[0].target = towed;
    update_tracked_contacts(o);
    EXPECT_EQ(name_of(o->tracked[0]) + name_of(o->tracked[1]) + name_of(o->tracked[2]), "BAC");
    EXPECT_EQ(turrets_[0].target, towed);
    EXPECT_EQ(turrets_[1].target, a);
    EXPECT_EQ(turrets_[2].target, a);
    def(fighter).turret_count = 0;
    def(fighter).turret_points.clear();
    def(fighter).weapon_range = 0;

    // With cloak detection the cloaked contact is nearest; the rest move down and C falls off. The
    // detector works on the capital ship with its item, power, engineers and tactical officer.
    struct Officer : CrewMember {
        explicit Officer(int roster)
        {
            roster_index_ = static_cast<std::int16_t>(roster);
            state = CREW_PRESENT;
            location_code = LOCATION_ON_STATION;
            ability = 80;
        }
        std::int16_t rest_place(std::int16_t) override { return -1; }
    };
    o->fleet_slot = FLEET_CAPITAL_SHIP;
    gamer->stock[437] = 1;
    gamer->power[19] = 100; // no class: every consumer shares slot 19
    for (int roster : {1, 7, 8}) gamer->officers[roster] = std::make_unique<Officer>(roster);
    update_tracked_contacts(o);
    EXPECT_EQ(name_of(o->tracked[0]) + name_of(o->tracked[1]) + name_of(o->tracked[2]), "EBA");
    (void)b;
    (void)c;
}

// ---------------------------------------------------------------------------------------------------
// The target choice.

TEST_F(CraftAi, TheNearestHostileByRangeFlagsAndReach)
{
    DynamicObject* o = make(fighter, "Self", Vector3d(), 0, 2); // on a planet
    DynamicObject* reference = make(fighter, "Ref", Vector3d(1000, 0, 0), 0, 2);
    DynamicObject* far = make(fighter, "Far", Vector3d(250001, 0, 0), HOSTILE, 2);
    // Range 0 is unlimited, but a planet still ends at 250000.
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 0), nullptr);
    far->position = Vector3d(249000, 0, 0);
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 0), far);
    EXPECT_EQ(ai_nearest_hostile(o, o, 100000, 0), nullptr);

    DynamicObject* first = make(fighter, "First", Vector3d(0, 3000, 0), HOSTILE, 2);
    DynamicObject* second = make(fighter, "Second", Vector3d(0, -3000, 0), HOSTILE, 2);
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 0), first); // equal distances keep the earlier
    // Flag 2: only those after the reference; flag 4: only those after the object itself.
    second->target = reference;
    far->target = o;
    EXPECT_EQ(ai_nearest_hostile(o, reference, 0, 2), second);
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 4), far);
    // A seeker's definition keeps within its high engagement range.
    def(fighter).guidance = 9;
    def(fighter).engage_range_high = 2999;
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 0), nullptr);
    def(fighter).engage_range_high = 3000;
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 0), first);
    def(fighter).guidance = 0;
    // Kinds that do not engage, friends and persons are never chosen.
    kind_engagement[22][22] = 0;
    EXPECT_EQ(ai_nearest_hostile(o, o, 0, 0), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The threat reaction.

TEST_F(CraftAi, AFleetFighterReportsNewHostilesOnceAndSearchesOtherwise)
{
    ShipRecord& f = make_fleet(3, fighter, "Wing");
    crew_fighter(3);
    f.shield_max = 800;
    f.shield_setting = 0;
    f.ai_think_ms = f.ai_think_interval = 5000;
    f.mission = MISSION_SAD;
    ai_find_target(&f);
    EXPECT_EQ(voices(), std::vector<std::string>{voice(3, "PILOT_SEARCHING")});
    EXPECT_EQ(f.ai_think_interval, 15000);
    EXPECT_EQ(f.ai_think_ms, 15000);

    record_calls();
    said.clear();
    DynamicObject* h = make(fighter, "Raider", Vector3d(5000, 0, 0), HOSTILE);
    ai_find_target(&f);
    EXPECT_EQ(voices(), std::vector<std::string>{voice(3, "PILOT_ONE_HOSTILE")});
    EXPECT_EQ(f.weapons_armed, 1);
    EXPECT_EQ(f.shield_setting, 800);
    // Already tracked before the sweep: nothing again.
    record_calls();
    said.clear();
    f.shield_setting = 0;
    f.weapons_armed = 0;
    ai_find_target(&f);
    EXPECT_TRUE(voices().empty());
    EXPECT_EQ(f.weapons_armed, 0);
    EXPECT_EQ(f.shield_setting, 0);

    // Only persons: "multiple hostiles".
    h->caste = 0;
    ai_find_target(&f); // the friend leaves the array without a hostile
    record_calls();
    said.clear();
    make(add_definition(5, 0, 0, "TROOPER.3D"), "Trooper", Vector3d(900, 0, 0), HOSTILE);
    ai_find_target(&f);
    EXPECT_EQ(voices(), std::vector<std::string>{voice(3, "PILOT_MULTIPLE_HOSTILES")});
}

TEST_F(CraftAi, AStationSeeingOnlyCraftLaunchesTwoFightersAndNoPersons)
{
    const int marine = add_definition(7, 0, 0, "MARINE.3D");
    DynamicObject* station = make(carrier_definition(26, {{3, fighter}, {2, marine}}, "STATION.3D"), "Station");
    DynamicObject* raider = make(fighter, "Raider", Vector3d(6000, 0, 0), HOSTILE);
    raider->target = station;
    ai_find_target(station);
    EXPECT_EQ(slot_states(station), "11000");
    // The answer to the raider attacking the station sends one of the idle new fighters at it.
    const auto* a = as_dynamic(station->launch_slots[0].object);
    const auto* b = as_dynamic(station->launch_slots[1].object);
    EXPECT_EQ(a->goal, raider);
    EXPECT_EQ(a->mission, MISSION_STRIKE);
    EXPECT_EQ(b->goal, nullptr);
    EXPECT_EQ(b->mission, MISSION_ESCORT); // the second of one launch escorts the first
    EXPECT_EQ(b->escorted, a);
    // At the next look two are out already: nothing more is launched.
    ai_find_target(station);
    EXPECT_EQ(slot_states(station), "11000");
}

TEST_F(CraftAi, DefendersAnswerTheKindOfTheContact)
{
    const int k19 = add_definition(19, 0, 0, "K19.3D"), k22 = fighter, k23 = add_definition(23, 0, 0, "K23.3D");
    const int k24 = add_definition(24, 0, 0, "K24.3D"), trooper = add_definition(7, 0, 0, "TROOPER.3D");
    struct Row {
        int carrier_kind;
        int contact_kind;
        bool attacks_carrier;
        std::vector<int> launched;
    } rows[] = {
        {11, 18, true, {19}},       {25, 18, true, {19}},      {11, 19, true, {22}},      {11, 22, true, {22}},
        {24, 22, true, {}},         {24, 24, true, {22, 22}},  {25, 5, true, {7, 7}},     {11, 14, false, {19}},
        {24, 23, false, {22, 22}},  {11, 23, false, {22}},     {11, 22, false, {22}},     {24, 26, false, {22, 22}},
        {11, 5, false, {7, 7}},     {27, 5, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.carrier_kind) + " against " + std::to_string(row.contact_kind) +
                     (row.attacks_carrier ? " attacking it" : ""));
        const int carrier = carrier_definition(row.carrier_kind,
                                               {{2, k19}, {2, k22}, {1, k23}, {1, k24}, {2, trooper}}, "CARRIER.3D");
        DynamicObject* c = make(carrier, "Carrier");
        const int contact_definition = add_definition(row.contact_kind, 0, 0, "CONTACT.3D");
        DynamicObject* h = make(contact_definition, "Contact", Vector3d(3000, 0, 0), HOSTILE);
        if (row.attacks_carrier) h->target = c;
        ai_find_target(c);
        EXPECT_EQ(launched_kinds(c), row.launched);
        region_free(&region(0));
    }
}

// ---------------------------------------------------------------------------------------------------
// Carrier launches.

TEST_F(CraftAi, LaunchingAgainstAnAttacker)
{
    const int carrier = carrier_definition(24, {{4, fighter}}, "CARRIER.3D");
    DynamicObject* c = make(carrier, "Carrier");
    DynamicObject* attacker = make(fighter, "Attacker", Vector3d(3000, 0, 0), HOSTILE);

    // A slot held past its minute is free again; the first new craft strikes and bears a grudge, the
    // second escorts it.
    c->launch_slots[0].state = 4;
    c->launch_slots[0].timer = 9;
    game_clock_minutes = 10;
    DynamicObject* first = launch_from_carrier(c, attacker, 22, 0, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot_states(c), "1100");
    EXPECT_EQ(c->launch_slots[0].object, first);
    auto* second = as_dynamic(c->launch_slots[1].object);
    EXPECT_EQ(first->mission, MISSION_STRIKE);
    EXPECT_EQ(first->goal, attacker);
    ASSERT_NE(first->relations, nullptr);
    EXPECT_EQ(first->relations->object, attacker);
    EXPECT_EQ(first->relations->grudge, 1);
    EXPECT_EQ(second->mission, MISSION_ESCORT);
    EXPECT_EQ(second->escorted, first);
    EXPECT_EQ(second->goal, attacker);
    EXPECT_NE(std::strstr(probe_report_text, message_text("DYN_AI_LAUNCH")), nullptr) << probe_report_text;

    // Two already chase it: nothing.
    EXPECT_EQ(launch_from_carrier(c, attacker, 22, 0, 2), nullptr);
    EXPECT_EQ(slot_states(c), "1100");
    // One chases it and one launched craft is idle: the idle one is sent, nothing launches.
    second->goal = nullptr;
    EXPECT_EQ(launch_from_carrier(c, attacker, 22, 0, 1), nullptr);
    EXPECT_EQ(second->goal, attacker);
    EXPECT_EQ(slot_states(c), "1100");
    // Switched off, or a self-guided attacker: nothing.
    first->goal = second->goal = nullptr;
    c->launches_off = 1;
    EXPECT_EQ(launch_from_carrier(c, nullptr, 0, 0, 1), nullptr);
    c->launches_off = 0;
    def(fighter).flags |= 0x4000;
    EXPECT_EQ(launch_from_carrier(c, attacker, 0, 0, 1), nullptr);
    def(fighter).flags &= ~0x4000u;
    EXPECT_EQ(slot_states(c), "1100");
}

TEST_F(CraftAi, PersonsSentAsDefendersEscortTheCarrierAndStrike)
{
    const int trooper = add_definition(7, 0, 0, "TROOPER.3D");
    DynamicObject* c = make(carrier_definition(25, {{3, trooper}}, "BASE.3D"), "Base");
    DynamicObject* attacker = make(fighter, "Attacker", Vector3d(3000, 0, 0), HOSTILE);
    launch_defenders(c, attacker, 1, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(slot_states(c), "100");
    auto* p = as_dynamic(c->launch_slots[0].object);
    EXPECT_EQ(p->escorted, c);
    EXPECT_EQ(p->escort_threat, c);
    EXPECT_EQ(p->mission, MISSION_STRIKE);
    EXPECT_EQ(p->target, attacker);
    // Asking for two while one chases the attacker launches one more.
    launch_defenders(c, attacker, 2, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(slot_states(c), "110");
    // A cloaked carrier whose AI may not cloak sends nobody.
    c->cloak_device = 1;
    launch_defenders(c, attacker, 3, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(slot_states(c), "110");
}

TEST_F(CraftAi, RescueShuttlesForLaunchedCraftInTrouble)
{
    const int shuttle = add_definition(20, 0, 0, "SHUTTLE.3D");
    DynamicObject* c = make(carrier_definition(24, {{2, fighter}, {2, shuttle}}, "CARRIER.3D"), "Carrier");
    DynamicObject* wreck = make(fighter, "Wreck", Vector3d(2000, 0, 0));
    DynamicObject* fine = make(fighter, "Fine", Vector3d(3000, 0, 0));
    c->launch_slots[0].state = 1;
    c->launch_slots[0].object = wreck;
    c->launch_slots[1].state = 2;
    c->launch_slots[1].object = fine;
    wreck->engine_rating = 9; // in trouble
    ai_send_rescue(c);
    EXPECT_EQ(slot_states(c), "1210");
    EXPECT_EQ(wreck->action, ACTION_HALT);
    EXPECT_NE(fine->action, ACTION_HALT) << "only the craft in trouble halts";
    EXPECT_EQ(as_dynamic(c->launch_slots[2].object)->towed, wreck);
    EXPECT_EQ(as_dynamic(c->launch_slots[2].object)->tow_target, c);
    // Once another launched craft tows it, no second shuttle goes.
    as_dynamic(c->launch_slots[2].object)->towed = wreck;
    ai_send_rescue(c);
    EXPECT_EQ(slot_states(c), "1210");

    // A tower takes the last disabled, towable object nobody tows to a friendly station of the region.
    const int station_definition = add_definition(26, 0, 0, "DEPOT.3D");
    DynamicObject* depot = make(station_definition, "Depot", Vector3d(0, 9000, 0));
    def(fighter).flags |= 0x200000; // towable
    DynamicObject* tug = make(fighter, "Tug");
    fine->disabled = 1;
    record_calls();
    ai_tow_disabled_to_station(tug);
    EXPECT_EQ(fine->action, ACTION_HALT);
    EXPECT_EQ(tug->towed, fine);
    EXPECT_EQ(tug->tow_target, depot);
    // Nothing to tow: home.
    fine->disabled = 0;
    record_calls();
    ai_tow_disabled_to_station(tug);
    EXPECT_EQ(tug->mission, MISSION_DOCK);
    EXPECT_EQ(tug->dock_target, tug->home);
}

// ---------------------------------------------------------------------------------------------------
// Break-off, leaving and leadership.

TEST_F(CraftAi, BreakingOffReturnsTheSlotAndEveryChaserReports)
{
    const int carrier = carrier_definition(26, {{2, fighter}}, "STATION.3D");
    DynamicObject* home = make(carrier, "Home");
    DynamicObject* o = make(fighter, "Raider", Vector3d(1000, 0, 0), HOSTILE);
    o->home = home;
    home->launch_slots[1].state = 1;
    home->launch_slots[1].object = o;
    make_fleet(2, fighter, "Two").target = o;
    make_fleet(5, fighter, "Five").selected_target = o;
    make_fleet(6, fighter, "Six").slot_state = SLOT_IN_FLIGHT; // not state 1
    fleet_records[6].target = o;
    for (int slot : {2, 5, 6}) crew_fighter(slot);
    DynamicObject* wing = make(fighter, "Wing", Vector3d(1100, 0, 0), HOSTILE);
    wing->escorted = o;
    ai_break_off(o);
    EXPECT_EQ(voices(), (std::vector<std::string>{voice(2, "PILOT_TARGET_BREAK"), voice(5, "PILOT_TARGET_BREAK")}));
    EXPECT_EQ(slot_states(home), "02");
    // It heads home, and its wingman leads in its place, with its goal.
    EXPECT_EQ(o->dock_target, home);
    EXPECT_EQ(wing->goal, home);
    EXPECT_EQ(wing->escorted, nullptr);
}

TEST_F(CraftAi, LeavingTheRegion)
{
    const int gate_definition = add_definition(27, 0, 0, "GATE.3D");
    DynamicObject* gate = make(gate_definition, "Gate", Vector3d(90000, 0, 0));
    RegionContent contents[2];
    contents[0].type = content_jump_gate;
    contents[0].object = gate;
    contents[1].type = 8; // a station place: never left through
    region(0).contents = contents;
    region(0).content_count = 2;
    DynamicObject* o = make(fighter, "Raider", Vector3d(1000, 0, 0), HOSTILE);
    make_fleet(2, fighter, "Two").target = o;
    make_fleet(3, fighter, "Three").selected_target = o;
    crew_fighter(2);
    crew_fighter(3);

    // A live home: it goes home instead.
    DynamicObject* home = make(fighter, "Home");
    o->home = home;
    o->mission = MISSION_STRIKE;
    ai_leave_region(o, 0);
    EXPECT_EQ(o->mission, MISSION_DOCK);
    EXPECT_EQ(o->dock_target, home);

    // No home: through a feature of the region, and only the first chaser reports.
    o->home = nullptr;
    game_srand(4);
    ai_leave_region(o, 0);
    EXPECT_EQ(o->mission, MISSION_LEAVE);
    EXPECT_EQ(o->action, ACTION_COLLIDE);
    EXPECT_EQ(o->nav_mode, NAV_FOLLOW);
    EXPECT_EQ(o->target, gate); // no planet: the second search takes the gate
    EXPECT_EQ(o->goal, gate);
    EXPECT_EQ(voices(), std::vector<std::string>{voice(2, "PILOT_TARGET_FLEE")});
    // Already leaving: no second report.
    record_calls();
    said.clear();
    ai_leave_region(o, 0);
    EXPECT_TRUE(voices().empty());
}

TEST_F(CraftAi, ARandomFeatureCanMissTenTimes)
{
    RegionContent contents[10];
    for (RegionContent& c : contents) c.type = 8;
    contents[3].type = content_planet;
    DynamicObject* planet = make(fighter, "Planet");
    contents[3].object = planet;
    region(0).contents = contents;
    region(0).content_count = 10;
    DynamicObject* o = make(fighter, "Self");
    bool missed = false, found = false;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // The ten draws it will make.
        game_srand(seed);
        bool hit = false;
        for (int i = 0; i < 10 && !hit; ++i) hit = game_rand() % 10 == 3;
        game_srand(seed);
        EXPECT_EQ(random_region_feature(o, 0, 1), hit ? planet : nullptr) << seed;
        (hit ? found : missed) = true;
    }
    EXPECT_TRUE(missed);
    EXPECT_TRUE(found);
    EXPECT_EQ(random_region_feature(o, 1, 0), nullptr); // gates only: there are none
}

TEST_F(CraftAi, TheLeadPassesToTheStrongestKindOfTheWeakestCondition)
{
    const int shuttle = armed(add_definition(20, 0, 0x20, "SHUTTLE.3D"));
    DynamicObject* lead = make(fighter, "Lead");
    DynamicObject* target = make(fighter, "Target", Vector3d(5000, 0, 0), HOSTILE);
    DynamicObject* protected_object = make(fighter, "Protected");
    lead->goal = target;
    lead->target = target;
    lead->escorted = protected_object;
    lead->mission = MISSION_STRIKE;
    DynamicObject* a = make(fighter, "A");
    DynamicObject* b = make(fighter, "B");
    DynamicObject* c = make(shuttle, "C");      // weaker but of a lower kind
    DynamicObject* scripted = make(fighter, "S"); // scripted: never takes the lead of an AI leader
    DynamicObject* follower = make(fighter, "Follower");
    for (DynamicObject* e : {a, b, c, scripted}) e->escorted = lead;
    a->condition = 80;
    b->condition = 50;
    c->condition = 10;
    scripted->condition = 5;
    scripted->script_id = 4100;
    follower->goal = lead;
    ai_pass_leadership(lead);
    EXPECT_EQ(b->goal, target);
    EXPECT_EQ(b->target, target);
    EXPECT_EQ(b->escorted, protected_object);
    EXPECT_EQ(b->mission, MISSION_STRIKE);
    EXPECT_EQ(a->escorted, b);
    EXPECT_EQ(c->escorted, b);
    EXPECT_EQ(scripted->escorted, b);
    EXPECT_EQ(follower->goal, b);
}

// ---------------------------------------------------------------------------------------------------
// The re-think.

TEST_F(CraftAi, MissionNoneWaitsForTheTargetSearch)
{
    DynamicObject* o = make(fighter, "Self");
    DynamicObject* h = make(fighter, "Raider", Vector3d(5000, 0, 0), HOSTILE);
    o->mission = MISSION_NONE;
    o->action = ACTION_PURSUE;
    ai_update_craft(o);
    EXPECT_EQ(o->mission, MISSION_NONE);
    EXPECT_EQ(o->target, nullptr);
    o->action = ACTION_TARGET_SEARCH;
    ai_update_craft(o);
    EXPECT_EQ(o->mission, MISSION_SAD);
    EXPECT_EQ(o->target, h);
    EXPECT_EQ(o->action, ACTION_PURSUE);
}

TEST_F(CraftAi, AnEscortFollowsItsLeaderAcrossRegionsAndDefendsIt)
{
    DynamicObject* o = make(fighter, "Escort");
    DynamicObject* leader = make(fighter, "Leader");
    leader->region = &region(1); // jumped away
    o->mission = MISSION_ESCORT;
    o->escorted = leader;
    DynamicObject* near_self = make(fighter, "NearSelf", Vector3d(0, 40000, 0), HOSTILE);
    near_self->target = o;
    ai_update_craft(o);
    EXPECT_EQ(o->target, leader); // after the leader, without looking for attackers
    EXPECT_EQ(o->goal, nullptr);

    // Same region: attackers of the leader within 80000, then at any distance, then those after
    // the escort within 48000.
    leader->region = &region(0);
    DynamicObject* far_attacker = make(fighter, "Far", Vector3d(500000, 0, 0), HOSTILE);
    far_attacker->target = leader;
    ai_update_craft(o);
    EXPECT_EQ(o->goal, far_attacker);
    EXPECT_EQ(o->action, ACTION_PURSUE);
    DynamicObject* near_attacker = make(fighter, "Near", Vector3d(79000, 0, 0), HOSTILE);
    near_attacker->target = leader;
    ai_update_craft(o);
    EXPECT_EQ(o->goal, near_attacker);
    near_attacker->target = far_attacker->target = nullptr;
    ai_update_craft(o);
    EXPECT_EQ(o->goal, near_self);
}

TEST_F(CraftAi, ArmourGrowsBackByKind)
{
    for (auto [kind, gain] : {std::pair{24, 5}, {25, 5}, {26, 5}, {21, 1}, {23, 1}, {22, 0}}) {
        SCOPED_TRACE(kind);
        DynamicObject* o = make(armed(add_definition(kind, 0, 0, "ARMOUR.3D")), "Self");
        o->armor_max = 100;
        o->armor = 90;
        ai_update_craft(o);
        EXPECT_EQ(o->armor, 90 + gain);
        o->armor = 98;
        ai_update_craft(o);
        EXPECT_EQ(o->armor, std::min(98 + gain, 100)); // never beyond the maximum
    }
}

TEST_F(CraftAi, ThePlayerAndViewSequencesStopAfterTheThreatReaction)
{
    ShipRecord& player = make_fleet(4, armed(add_definition(24, 0, 0, "SHIP.3D")), "Player");
    player_object = &player;
    player.armor_max = 100;
    player.armor = 50;
    player.mission = MISSION_NONE;
    player.action = ACTION_TARGET_SEARCH;
    ai_update_craft(&player);
    EXPECT_EQ(player.mission, MISSION_NONE);

    DynamicObject* o = make(armed(add_definition(25, 0, 0, "BASE.3D")), "Base");
    o->armor_max = 100;
    o->armor = 50;
    view_sequence_phase = 2;
    ai_update_craft(o);
    EXPECT_EQ(o->armor, 50);
    view_sequence_phase = 0;
    ai_update_craft(o);
    EXPECT_EQ(o->armor, 55);
}

TEST_F(CraftAi, TheWarningSoundsWhenAHostileTurnsOnThePlayer)
{
    ShipRecord& player = make_fleet(1, fighter, "Player", Vector3d(3000, 0, 0));
    player_object = &player;
    player.caste = HOSTILE;
    DynamicObject* o = make(fighter, "Raider");
    ai_update_craft(o);
    EXPECT_EQ(o->target, &player);
    EXPECT_EQ(calls("sound_queue_delayed"), std::vector<std::string>{"sound_queue_delayed - - 4000 JXV3.WAV"});
    // The same target again: no second warning; nor on foot.
    record_calls();
    ai_update_craft(o);
    EXPECT_TRUE(calls("sound_queue_delayed").empty());
    object_set_target(o, nullptr);
    player.is_on_foot = 1;
    ai_update_craft(o);
    EXPECT_TRUE(calls("sound_queue_delayed").empty());
}

TEST_F(CraftAi, TheWalkingCycle)
{
    DynamicObject* o = make(fighter, "Walker");
    o->action = ACTION_WALK_AHEAD;
    ai_update_craft(o);
    EXPECT_EQ(o->action, ACTION_WALK_PAUSE);
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        o->action = ACTION_WALK_PAUSE;
        game_srand(seed);
        const bool left = (game_rand() & 8) != 0;
        game_srand(seed);
        ai_update_craft(o);
        EXPECT_EQ(o->action, left ? ACTION_WALK_TURN_LEFT : ACTION_WALK_TURN_RIGHT) << seed;
    }
    for (int state : {20, 21, 22, 23, 24}) {
        o->action = static_cast<std::uint8_t>(state);
        ai_update_craft(o);
        EXPECT_EQ(o->action, ACTION_WALK_AHEAD) << state;
    }
}

TEST_F(CraftAi, WithNothingLeftACraftGoesHomeOrLeaves)
{
    DynamicObject* home = make(fighter, "Home", Vector3d(0, 90000, 0));
    DynamicObject* o = make(fighter, "Raider");
    o->home = home;
    ai_update_craft(o);
    EXPECT_EQ(o->dock_target, home) << "it breaks off for home";
    record_calls();
    DynamicObject* stray = make(fighter, "Stray");
    stray->mission = MISSION_STRIKE;
    ai_update_craft(stray); // no goal: becomes SAD, finds nothing, leaves
    EXPECT_EQ(stray->mission, MISSION_LEAVE);
}

} // namespace

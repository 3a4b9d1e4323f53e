/*
 * Drives the firing code of craft and stations inside the collision test world and looks at what
 * was launched, at the timers left behind and at the log. Engagement builds definitions for a
 * round, a missile, a gunboat and a fighter, and StationWeapons adds a station with a tube,
 * turrets and a beam. A craft test makes an attacker and a target, calls aim() to fill the global
 * work points, runs one step and counts shots or missiles. Station tests fill the tracked list
 * instead, and there one update acquires a target while a later one fires. Objects stay in their
 * region until drop() or a clearing of the region removes them.
 */
#include "collision_fixture.h"
#include "object_fixture.h"

#include "core/game_config.h"
#include "core/game_random.h"
#include "data/alliance.h"
#include "dynamics/engagement.h"
#include "onfoot/person_combat.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/weapon_mounts.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Several positions below are derived from this: 3500 and 4000 are out of range, and 5990 and 6010
// lie on either side of twice the range.
constexpr int RANGE = 3000;
// The two users treat the bound differently. A craft fires when its lock count is above this
// value, a station's tube as soon as the count reaches it.
constexpr int LOCK_TIME = 100;
constexpr int TUBE_RELOAD = 4000;

// Craft that fire guns and missiles: gunboats of insurgents against Terran military targets, objects of
// the straight mover with cube models, made by the object initialisation from their classes.
class Engagement : public CollisionTest {
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        // The table is global. It is saved and cleared so that no pair of kinds prefers guns
        // unless a test sets that one cell.
        std::memcpy(saved_kinds_, kind_engagement, sizeof saved_kinds_);
        std::memset(kind_engagement, 0, sizeof kind_engagement);
        game_config.SetSettings(game_settings, game_setting_count);
        round = add_definition(0, 0, 0x4000, "ROUND.3D", 1000);
        missile = add_definition(0, 0, 0x4000, "MISSILE.3D", 300);
        def(missile).launch_speed = 100;
        def(missile).lock_time = LOCK_TIME;
        // The low end is excluded and the high end included: a missile does not fire at 100 but
        // does at 101 and at 5000.
        def(missile).engage_range_low = 100;
        def(missile).engage_range_high = 5000;
        // With this bit alone the missile suits region 0, which is in space; adding 0x0400 would
        // take that away.
        flags_of(missile) = 0x1000;
        gunboat = add_definition(23, 0, 0, "GUNBOAT.3D");
        def(gunboat).weapon_range = RANGE;
        def(gunboat).gun_reload_ms = 200;
        def(gunboat).tube_reload_ms = TUBE_RELOAD;
        def(gunboat).gun_count = 1;
        // The second vector is a point, not a direction: the line runs from (2,0,0) towards
        // (3,0,0), that is along +x.
        def(gunboat).gun_points = {{Vector3d(2, 0, 0), Vector3d(3, 0, 0)}};
        def(gunboat).tube_count = 2;
        def(gunboat).tube_points = {{Vector3d(0, 0, -1), Vector3d(1, 0, -1)}, {Vector3d(0, 0, 1), Vector3d(1, 0, 1)}};
        // Variable 1 lists the rounds of the guns and variable 3 the missiles as a count and a
        // class. They have to be in place before attacker() initialises a craft from the class.
        // The load of 4 is the starting count in the checks below.
        ObjectWorld::set_variable(class_for_object_def(gunboat), 1, list_of({class_value(class_for_object_def(round)).release()}));
        ObjectWorld::set_variable(class_for_object_def(gunboat), 3,
                                  list_of({count_and_class(4, class_for_object_def(missile))}));
        // Kind 22 is the second index into the kind table wherever a test sets a cell.
        fighter = add_definition(22, 0);
        open_log();
    }
    void TearDown() override
    {
        std::memcpy(kind_engagement, saved_kinds_, sizeof saved_kinds_);
        game_config.SetSettings(nullptr, 0);
        // These globals are written by aim() and would otherwise carry one test's positions into
        // the next.
        work_position = work_goal_point = work_steer_point = Vector3d();
        CollisionTest::TearDown();
    }

    // The index is not checked, so it must come from add_definition. Flags of names sit in a
    // separate table under the same index, not in the definition.
    static ObjectDefinition& def(int index) { return object_definitions.table[static_cast<size_t>(index)]; }
    static std::int32_t& flags_of(int index) { return object_definitions.names[static_cast<size_t>(index)].name_flags; }

    // An insurgent gunboat at the origin facing +x, its guns ready.
    DynamicObject* attacker(const char* name = "Raider", const Vector3d& at = Vector3d())
    {
        auto* o = new DynamicObject;
        // The fields below are set after the initialisation so that it cannot overwrite them.
        init_dynamic(o, &region(0), gunboat, nullptr, false);
        set_name(o, name);
        o->caste = CASTE_INSURGENT;
        o->radius = 5.0f;
        o->group = box(5, 5, 5);
        // The first position is where the frame starts and the second where it ends. Equal ones
        // mean that the object does not move during a sweep.
        place(o, at, at);
        o->gun_ready_ms = 0;
        region_add_object(&region(0), o, nullptr);
        return o;
    }
    // A Terran military fighter (moving, so that it is worth a missile in space).
    DynamicObject* target(const char* name, const Vector3d& at)
    {
        DynamicObject* t = body(fighter, name, 5.0f, at, at);
        t->race = RACE_TERRAN;
        // Speed matters: at 5 instead of 50 an undamaged craft keeps its missiles.
        t->velocity = Vector3d(0, 50, 0);
        return t;
    }
    // The work values of a craft aimed at its target.
    static void aim(DynamicObject* o, const WorldObject* t)
    {
        o->target = const_cast<WorldObject*>(t);
        // The step works from these globals as well as from the target. Call this again after
        // moving the target or changing to another craft, or the step aims at the old point.
        work_position = o->position;
        work_goal_point = work_steer_point = t->position;
    }
    // Takes an object of the test out of its region and frees it.
    static void drop(DynamicObject* o)
    {
        // The order matters: the region's list must let go while the object is intact, then the
        // object gives up what it holds, and last its memory is freed.
        region_remove_object(o->region, o, 0);
        release_dynamic(o, false);
        delete o;
    }
    static int shots(Region& r)
    {
        int n = 0;
        for (WorldObject* s = r.shots; s; s = s->next) ++n;
        return n;
    }
    // Counts what names the craft as its home. The craft itself and objects with definition index
    // 0 are left out.
    static int missiles_out(Region& r, const DynamicObject* home)
    {
        int n = 0;
        for (DynamicObject* x = r.objects; x; x = next_dynamic(x))
            if (x->home == home && x->definition_index != 0 && x != home) ++n;
        return n;
    }

    int round = 0, missile = 0, gunboat = 0, fighter = 0;

  private:
    std::uint8_t saved_kinds_[KIND_COUNT][KIND_COUNT] = {};
};

} // namespace

TEST_F(Engagement, MissilesFollowTheCensusTheKindTableAndTheTargetsSpeed)
{
    struct Case {
        const char* what;
        int kind;
        std::int16_t region_flags;
        bool kind_engages;
        int condition;
        double target_speed;
        bool fired;
    };
    // Bit 0x0100 of the region stops kind 23 but not the carrier, kind 24, which 0x0400 stops. The
    // kind table and a slow target hold missiles back at condition 100, while at 79 the craft
    // fires in spite of either.
    const Case cases[] = {
        {"a free region", 23, 0, false, 100, 50, true},
        {"more than 16 missiles", 23, 0x0100, false, 100, 50, false},
        {"a carrier ignores that count", 24, 0x0100, false, 100, 50, true},
        {"a carrier at its own cap", 24, 0x0400, false, 100, 50, false},
        {"the kind table at full condition", 23, 0, true, 100, 50, false},
        {"the kind table when damaged", 23, 0, true, 79, 50, true},
        {"a target at rest", 23, 0, false, 100, 5, false},
        {"a target at rest, damaged", 23, 0, false, 79, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kind is changed in the shared definition, so this has to come before attacker()
        // builds the craft from it.
        def(gunboat).kind = static_cast<std::int16_t>(c.kind);
        // The 0 is written as well, because an earlier row may have set the same cell.
        kind_engagement[c.kind][22] = c.kind_engages ? 1 : 0;
        region(0).flags = c.region_flags;
        DynamicObject* o = attacker();
        // Equal to the load of 4. With less capacity the craft would count as overloaded and fire
        // regardless of the kind table.
        o->missile_capacity = 4; // all it carries
        o->condition = static_cast<std::int16_t>(c.condition);
        DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
        t->velocity = Vector3d(0, c.target_speed, 0);
        o->missile_tubes[0].lock_ms = LOCK_TIME + 1;
        aim(o, t);
        craft_engage_target(o);
        EXPECT_EQ(missiles_out(region(0), o), c.fired ? 1 : 0);
        EXPECT_EQ(o->missiles[0].count, c.fired ? 3 : 4);
        if (c.fired) {
            // A launch also holds the guns back for 3000 ms, and the tube loses its lock and
            // starts to reload.
            EXPECT_EQ(o->gun_ready_ms, 3000);
            EXPECT_EQ(o->missile_tubes[0].reload_ms, TUBE_RELOAD);
            EXPECT_EQ(o->missile_tubes[0].lock_ms, 0);
        }
        // Empties the region of craft, target and missile, so the counts of the next row start
        // from zero.
        region_free(&region(0));
        record_calls();
    }
}

// A craft that carries more than its missile capacity fires them even where the kind table says guns.
TEST_F(Engagement, AnOverloadedCraftFiresMissiles)
{
    // The same setting kept an undamaged craft from firing in the test above, so the launch here
    // is due to the load of 4 against a capacity of 3.
    kind_engagement[23][22] = 1;
    DynamicObject* o = attacker();
    DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
    o->missile_capacity = 3; // four carried
    o->missile_tubes[0].lock_ms = LOCK_TIME + 1;
    aim(o, t);
    craft_engage_target(o);
    EXPECT_EQ(o->missiles[0].count, 3);
}

TEST_F(Engagement, LocksNeedTheNoseOnTheSteerPointAndMoreThanTheLockTime)
{
    DynamicObject* o = attacker();
    DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
    aim(o, t);
    // Equal to the lock time is not enough; the other tube keeps its count.
    o->missile_tubes[0].lock_ms = LOCK_TIME;
    // The running reload keeps this tube from firing, so the step can change nothing but its lock.
    // It keeps 40 while nothing is launched and drops to 20 when the other tube fires.
    o->missile_tubes[1].reload_ms = 50;
    o->missile_tubes[1].lock_ms = 40;
    craft_engage_target(o);
    EXPECT_EQ(o->missiles[0].count, 4);
    EXPECT_EQ(o->missile_tubes[0].lock_ms, LOCK_TIME);
    // One more: it fires and the other tube's lock is halved.
    o->missile_tubes[0].lock_ms = LOCK_TIME + 1;
    craft_engage_target(o);
    EXPECT_EQ(o->missiles[0].count, 3);
    EXPECT_EQ(o->missile_tubes[1].lock_ms, 20);
    // A second missile at the same target waits for the first.
    o->missile_tubes[1].reload_ms = 0;
    o->missile_tubes[1].lock_ms = LOCK_TIME + 1;
    // The launch above set this to 3000. With both the guns and the tube ready again, the missile
    // already under way is what holds the second one back.
    o->gun_ready_ms = 0;
    craft_engage_target(o);
    EXPECT_EQ(o->missiles[0].count, 3);
    EXPECT_EQ(o->missile_tubes[1].lock_ms, LOCK_TIME + 1);

    // The steer point 100 degrees off the nose: every lock is lost, nothing fires.
    const int before = shots(region(0));
    DynamicObject* p = attacker("Picket", Vector3d(0, 500, 0));
    // Seen from the picket the target lies at (-170, 1000), which is 90 degrees plus about 9.7
    // from its nose along +x.
    DynamicObject* u = target("Other", Vector3d(-170, 1500, 0));
    aim(p, u);
    p->missile_tubes[0].lock_ms = p->missile_tubes[1].lock_ms = 500;
    craft_engage_target(p);
    EXPECT_EQ(p->missile_tubes[0].lock_ms, 0);
    EXPECT_EQ(p->missile_tubes[1].lock_ms, 0);
    EXPECT_EQ(p->missiles[0].count, 4);
    EXPECT_EQ(shots(region(0)), before);
}

TEST_F(Engagement, MissilesKeepToTheirHeightAndRangeBands)
{
    // The band is -50 to 200, so a difference of 100 passes while -60 and 250 fail. With the check
    // argument at 0 the same 250 is let through.
    def(missile).engage_floor = -50;
    def(missile).engage_ceiling = 200;
    struct Case {
        const char* what;
        int range;
        int check;
        float difference;
        bool fired;
    };
    const Case cases[] = {
        {"within both bands", 1000, 1, 100, true},   {"below the floor", 1000, 1, -60, false},
        {"above the ceiling", 1000, 1, 250, false},  {"no height check", 1000, 0, 250, true},
        {"at the nearest distance", 100, 0, 0, false}, {"just beyond it", 101, 0, 0, true},
        {"at the farthest", 5000, 0, 0, true},       {"beyond the farthest", 5001, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* o = attacker();
        DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
        o->missile_tubes[0].lock_ms = LOCK_TIME + 1;
        // Range and height difference are arguments, so the rows vary them without moving the
        // target, which stays at 1000.
        fire_missiles(o, t, c.range, c.check, c.difference);
        EXPECT_EQ(o->missiles[0].count, c.fired ? 3 : 4);
        region_free(&region(0));
    }
    // A missile that suits neither the region nor the target is passed over; held fire and the EMD stop
    // the step.
    DynamicObject* o = attacker();
    DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
    o->missile_tubes[0].lock_ms = LOCK_TIME + 1;
    // Each obstacle is taken away before the next one is set, so each of the three calls has a
    // reason of its own. One check at the end is enough, since a launch in one of them would lower
    // the count of 4.
    o->state_flags |= 0x80;
    fire_missiles(o, t, 1000, 0, 0);
    o->state_flags = 0;
    o->ai_flags = 1;
    fire_missiles(o, t, 1000, 0, 0);
    o->ai_flags = 0;
    flags_of(missile) = 0x1400;
    fire_missiles(o, t, 1000, 0, 0);
    EXPECT_EQ(o->missiles[0].count, 4);
}

TEST_F(Engagement, MissileSuitsRegion)
{
    struct Case {
        bool surface;
        int missile_flags;
        int target_flags;
        bool suits;
    };
    // In space the missile needs 0x1000 without 0x0400. On a surface, region 2, it has to share a
    // bit with the target: 0x0C00 against 0x800 has one in common, 0x1000 against 0x400 has none.
    const Case cases[] = {
        {false, 0x1000, 0, true},         {false, 0x1400, 0, false},        {false, 0x0800, 0x800, false},
        {true, 0x1000, 0x400, false},     {true, 0x0400, 0x400, true},      {true, 0x0800, 0x800, true},
        {true, 0x0400, 0x800, false},     {true, 0x0C00, 0x800, true},
    };
    for (const Case& c : cases) {
        flags_of(missile) = c.missile_flags;
        EXPECT_EQ(missile_suits_region(&region(c.surface ? 2 : 0), missile, c.target_flags), c.suits)
            << c.surface << " " << c.missile_flags << " " << c.target_flags;
    }
}

TEST_F(Engagement, GunsHoldFireForAFriendOfThePlayerInTheLine)
{
    ShipRecord& player = fleet_craft(1, fighter, "Player");
    player.race = RACE_TERRAN;
    player_object = &player;
    DynamicObject* o = attacker();
    DynamicObject* t = target("Hauler", Vector3d(1000, 0, 0));
    // Halfway along the line from the gun to the target, so the line of fire meets this craft
    // first.
    DynamicObject* buddy = body(fighter, "Buddy", 5.0f, Vector3d(500, 0, 0), Vector3d(500, 0, 0));
    aim(o, t);
    o->missile_tubes[0].reload_ms = o->missile_tubes[1].reload_ms = 1; // guns only
    // The expected delay is worked out by drawing the same first random number the step will draw.
    // Setting the seed again rewinds the sequence. This holds as long as the step draws nothing
    // before it. The result lies between 1000 and 1499.
    game_srand(9);
    const int expected = 1000 + game_rand() % 500;
    game_srand(9);
    craft_engage_target(o);
    EXPECT_EQ(shots(region(0)), 0);
    EXPECT_EQ(o->gun_ready_ms, expected);
    std::vector<std::string> lines;
    for (const std::string& line : log_lines(""))
        if (line.find("holding fire") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MUL/INS Raider holding fire to avoid possible hit on MUL/MIL Buddy\n");

    // The friend leaves the line: the target itself in it is what the guns are for.
    buddy->position = buddy->orientation.translation = Vector3d(500, 300, 0);
    // Holding fire left a delay of at least 1000 here, which would keep the guns silent for the
    // wrong reason.
    o->gun_ready_ms = 0;
    craft_engage_target(o);
    EXPECT_EQ(shots(region(0)), 1);
    EXPECT_EQ(o->gun_ready_ms, 200 + 2 * frame_ms);
    // Out of weapon range: nothing.
    o->gun_ready_ms = 0;
    // 4000 is beyond the weapon range of 3000. The guns are ready again, so the range is what
    // stops them.
    t->position = t->orientation.translation = Vector3d(4000, 0, 0);
    aim(o, t);
    craft_engage_target(o);
    EXPECT_EQ(shots(region(0)), 1);
}

TEST_F(Engagement, GunSoundsFollowTheSetting)
{
    ShipRecord& player = fleet_craft(1, fighter, "Player");
    player.race = RACE_TERRAN;
    // The player needs a radius and a model here, since the guns' line must be able to meet it.
    player.radius = 5.0f;
    player.group = box(5, 5, 5);
    place(&player, Vector3d(1000, 0, 0), Vector3d(1000, 0, 0));
    player_object = &player;
    DynamicObject* other = target("Other", Vector3d(1000, 0, 0));
    struct Case {
        const char* setting;
        bool at_player;
        bool sound;
    };
    // AT MY CRAFT sounds only when the player is the target, and OFF is silent even then. The row
    // with "all" shows that case does not matter.
    const Case cases[] = {
        {"ALL", false, true},         {"ALL", true, true},       {"AT MY CRAFT", true, true},
        {"AT MY CRAFT", false, false}, {"OFF", true, false},     {"all", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.at_player ? " at the player" : " at another"));
        game_config.SetString("NpcCraftGunSounds", c.setting);
        DynamicObject* o = attacker();
        o->missile_tubes[0].reload_ms = o->missile_tubes[1].reload_ms = 1;
        WorldObject* at = c.at_player ? static_cast<WorldObject*>(&player) : other;
        aim(o, at);
        // The one not aimed at is out of the line of fire.
        other->life_state = c.at_player ? LIFE_WRECK : LIFE_ACTIVE;
        player.life_state = c.at_player ? LIFE_ACTIVE : LIFE_WRECK;
        record_calls();
        craft_engage_target(o);
        EXPECT_EQ(calls("sound_play_gun").size(), c.sound ? 1u : 0u);
        // The step and the query are compared against the same expectation, so the two cannot
        // drift apart.
        EXPECT_EQ(npc_gun_sound_plays(at), c.sound);
        // Only the attacker goes. Emptying the region would take away the other craft, which the
        // next row needs.
        drop(o);
    }
}

TEST_F(Engagement, AircraftFireAlongTheNose)
{
    def(gunboat).flags |= 0x8;
    DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
    struct Case {
        const char* what;
        Vector3d steer;
        int gun_ready_ms;
        bool fired;
    };
    // The tolerance is 1024 x 5 / 990 = 5 units of 1/2048 half turn (about 0.44 degrees).
    const Case cases[] = {
        {"on the nose", Vector3d(1000, 0, 0), 0, true},
        {"0.1 degrees off", Vector3d(1000, 2, 0), 0, true},
        {"a degree off", Vector3d(1000, 17.5, 0), 0, false},
        {"guns not ready", Vector3d(1000, 0, 0), 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* o = attacker();
        o->missile_tubes[0].reload_ms = o->missile_tubes[1].reload_ms = 1;
        aim(o, t);
        // Set after aim(), which would overwrite it. The target itself stays on the line of fire,
        // so the rows test the angle of the nose and nothing else.
        work_steer_point = c.steer;
        o->gun_ready_ms = c.gun_ready_ms;
        // A craft with an engaged cloak drops it when it fires.
        o->cloak_device = CLOAK_FITTED_BIT | CLOAK_ENGAGED_BIT;
        o->cloak_state = CLOAK_CLOAKED;
        record_calls();
        const int before = shots(region(0));
        craft_engage_target(o);
        EXPECT_EQ(shots(region(0)) - before, c.fired ? 1 : 0);
        // Firing has to undo both the state and the engaged bit of the device; a craft that held
        // its fire keeps both.
        EXPECT_EQ(o->cloak_state, c.fired ? CLOAK_VISIBLE : CLOAK_CLOAKED);
        EXPECT_EQ(o->cloak_device & CLOAK_ENGAGED_BIT, c.fired ? 0 : CLOAK_ENGAGED_BIT);
        o->cloak_device = 0;
        o->cloak_state = CLOAK_VISIBLE;
        drop(o);
    }
    // A fleet craft fires only with its weapons ready.
    ShipRecord& wing = fleet(2);
    wing.fleet_slot = 2;
    init_dynamic(&wing, &region(0), gunboat, nullptr, true);
    wing.slot_state = SLOT_IN_USE;
    set_name(&wing, "Wing");
    region_add_object(&region(0), &wing, nullptr);
    wing.caste = CASTE_INSURGENT;
    wing.radius = 5.0f;
    wing.gun_ready_ms = 0;
    // The two steps below differ in this field alone, so the one extra shot of the second step is
    // owed to it.
    wing.weapons_ready = 0;
    wing.missile_tubes[0].reload_ms = wing.missile_tubes[1].reload_ms = 1;
    aim(&wing, t);
    const int before = shots(region(0));
    craft_engage_target(&wing);
    EXPECT_EQ(shots(region(0)), before);
    wing.weapons_ready = 1;
    craft_engage_target(&wing);
    EXPECT_EQ(shots(region(0)), before + 1);
}

TEST_F(Engagement, NothingFiresForAnIdleOrFriendlyCraft)
{
    DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
    // Lambdas without captures turn into plain function pointers, so each row can carry its own
    // change to the pair.
    struct Case {
        const char* what;
        void (*change)(DynamicObject* o, DynamicObject* t);
    };
    const Case cases[] = {
        {"disabled", [](DynamicObject* o, DynamicObject*) { o->disabled = 1; }},
        {"held by the AI", [](DynamicObject* o, DynamicObject*) { o->ai_flags = 1; }},
        {"weapons off", [](DynamicObject* o, DynamicObject*) { o->weapons_off = 1; }},
        {"a dead target", [](DynamicObject*, DynamicObject* t) { t->life_state = LIFE_DEAD; }},
        {"a friend", [](DynamicObject* o, DynamicObject*) { o->caste = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* o = attacker();
        o->missile_tubes[0].lock_ms = LOCK_TIME + 1;
        aim(o, t);
        // The target is shared by the rows and one of them kills it. It is revived before the
        // change, since doing it afterwards would undo that very row.
        t->life_state = LIFE_ACTIVE;
        c.change(o, t);
        craft_engage_target(o);
        EXPECT_EQ(shots(region(0)), 0);
        EXPECT_EQ(o->missiles[0].count, 4);
        drop(o);
    }
    // A cloaked target is dropped, but the step still ends with it: the guns fire at it.
    DynamicObject* o = attacker();
    // Keeps the tubes out, so the shot counted at the end comes from the gun.
    o->missile_tubes[0].reload_ms = o->missile_tubes[1].reload_ms = 1;
    o->goal = t;
    aim(o, t);
    t->cloak_state = 2;
    craft_engage_target(o);
    // The fields are cleared during the step, yet the step goes on with the target it started
    // with. Code that runs after it must be ready to find both pointers null.
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(o->goal, nullptr);
    EXPECT_EQ(shots(region(0)), 1);
}

namespace {

// A station of insurgents at the origin facing +x, with one tube and two turrets along +x, tracking the
// given contacts.
class StationWeapons : public Engagement {
  protected:
    void SetUp() override
    {
        // The base has to run first, because the station's lists below refer to its round and
        // missile.
        Engagement::SetUp();
        fort = add_definition(26, 0, 0, "FORT.3D");
        def(fort).weapon_range = RANGE;
        def(fort).gun_reload_ms = 300;
        def(fort).tube_reload_ms = TUBE_RELOAD;
        def(fort).tube_count = 1;
        def(fort).tube_points = {{Vector3d(0, 0, 0), Vector3d(1, 0, 0)}};
        def(fort).turret_count = 2;
        def(fort).turret_points = {{Vector3d(0, 0, 0), Vector3d(1, 0, 0)}, {Vector3d(0, 0, 1), Vector3d(1, 0, 1)}};
        // Bit 0x20000 marks the difference from the plain round. A turret with this definition
        // takes its reload of 250 from here, not the 300 of the station.
        beam = add_definition(0, 0, 0x4000 | 0x20000, "BEAM.3D");
        def(beam).lifetime_ms = 500;
        def(beam).gun_reload_ms = 250;
        // Variable 2 holds the rounds of the turrets, one entry for each of the two.
        ObjectWorld::set_variable(class_for_object_def(fort), 2,
                                  list_of({class_value(class_for_object_def(round)).release(),
                                           class_value(class_for_object_def(round)).release()}));
        ObjectWorld::set_variable(class_for_object_def(fort), 3,
                                  list_of({count_and_class(4, class_for_object_def(missile))}));
    }

    DynamicObject* station(std::initializer_list<WorldObject*> contacts)
    {
        auto* o = new DynamicObject;
        init_dynamic(o, &region(0), fort, nullptr, false);
        set_name(o, "Fort");
        o->caste = CASTE_INSURGENT;
        o->radius = 5.0f;
        o->group = box(5, 5, 5);
        place(o, Vector3d(), Vector3d());
        region_add_object(&region(0), o, nullptr);
        int i = 0;
        // Contacts are stored in the order given, which decides the turret each one goes to. There
        // is no bound check, so a caller has to keep the list within the size of tracked.
        for (WorldObject* c : contacts) o->tracked[i++] = c;
        return o;
    }

    int fort = 0, beam = 0;
};

} // namespace

TEST_F(StationWeapons, ATubeAcquiresHoldsItsLockAndFires)
{
    DynamicObject* hero = target("Hero", Vector3d(1000, 0, 0));
    DynamicObject* o = station({hero});
    MissileTube& tube = o->missile_tubes[0];
    // Regions over their missile caps fire no tube.
    for (std::int16_t flags : {0x0100, 0x0200}) {
        // Either bit is enough by itself; the tube does not even take a target.
        region(0).flags = flags;
        update_missile_tubes(o);
        EXPECT_EQ(tube.target, nullptr) << flags;
    }
    region(0).flags = 0;
    // The first update takes a target and leaves the lock at 0; counting begins with the next.
    update_missile_tubes(o);
    EXPECT_EQ(tube.target, hero);
    EXPECT_EQ(tube.lock_ms, 0);
    // Mode 0 starts the count; below the lock time the tube keeps lock and target.
    update_missile_tubes(o);
    EXPECT_EQ(tube.lock_ms, 1);
    // 99 is one short of the lock time, so the tube waits. At exactly 100, set below, it fires.
    tube.lock_ms = LOCK_TIME - 1;
    update_missile_tubes(o);
    EXPECT_EQ(tube.target, hero);
    EXPECT_EQ(o->missiles[0].count, 4);
    tube.lock_ms = LOCK_TIME;
    update_missile_tubes(o);
    EXPECT_EQ(o->missiles[0].count, 3);
    EXPECT_EQ(missiles_out(region(0), o), 1);
    EXPECT_EQ(tube.reload_ms, TUBE_RELOAD);
    EXPECT_EQ(o->gun_ready_ms, 3000);
    // The tube forgets its target on launch and has to acquire one again, even if the same contact
    // is still there.
    EXPECT_EQ(tube.target, nullptr);
    EXPECT_EQ(tube.lock_ms, 0);
    // A reloading tube does nothing; a target that dies clears the tube.
    update_missile_tubes(o);
    EXPECT_EQ(tube.target, nullptr);
    // With the reload over, the next update takes the same target again. That gives the tube
    // something to lose when the target dies.
    tube.reload_ms = 0;
    update_missile_tubes(o);
    ASSERT_EQ(tube.target, hero);
    tube.lock_ms = 30;
    hero->life_state = LIFE_DEAD;
    update_missile_tubes(o);
    EXPECT_EQ(tube.target, nullptr);
    EXPECT_EQ(tube.lock_ms, 0);
}

TEST_F(StationWeapons, TubesPassOverContactsTheyMayNotFireAt)
{
    const int person = add_definition(5, 0);
    // Kind 3 with flag 0x4000, as a contact that is itself ammunition.
    const int round_kind = add_definition(3, 0, 0x4000);
    struct Case {
        const char* what;
        int definition;
        Vector3d at;
        void (*change)(DynamicObject* c);
        bool taken;
    };
    const auto none = [](DynamicObject*) {};
    // The first row is the control. Each other row changes one thing: (-1000,200) lies behind the
    // tube, and 6000 is beyond the missile's far limit of 5000.
    const Case cases[] = {
        {"a fighter ahead", fighter, Vector3d(1000, 200, 0), none, true},
        {"a fighter behind the tube's quarter turn", fighter, Vector3d(-1000, 200, 0), none, false},
        {"a person", person, Vector3d(1000, 0, 0), none, false},
        {"a round", round_kind, Vector3d(1000, 0, 0), none, false},
        {"cloaked", fighter, Vector3d(1000, 0, 0), [](DynamicObject* c) { c->cloak_state = 2; }, false},
        {"out of the engagement", fighter, Vector3d(1000, 0, 0), [](DynamicObject* c) { c->effect_flags = 0x20; }, false},
        {"AI bit 2", fighter, Vector3d(1000, 0, 0), [](DynamicObject* c) { c->ai_flags = 4; }, false},
        {"a friend", fighter, Vector3d(1000, 0, 0), [](DynamicObject* c) { c->race = 0; }, false},
        {"out of the missile's range", fighter, Vector3d(6000, 0, 0), none, false},
    };
    // The contact is the fighter that would be taken, but under another definition, so its kind is
    // what makes the tube pass it over.
    for (int kind : {7, 10, 12, 20}) {
        const int d = add_definition(kind, 0);
        DynamicObject* c = target("Kind", Vector3d(1000, 0, 0));
        // Index and pointer name the same definition in two ways and have to agree, since code may
        // look at either.
        c->definition_index = static_cast<std::int16_t>(d);
        c->definition = &def(d);
        DynamicObject* o = station({c});
        update_missile_tubes(o);
        EXPECT_EQ(o->missile_tubes[0].target, nullptr) << kind;
        region_free(&region(0));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* contact = target("Contact", c.at);
        contact->definition_index = static_cast<std::int16_t>(c.definition);
        contact->definition = &def(c.definition);
        c.change(contact);
        DynamicObject* o = station({contact});
        update_missile_tubes(o);
        EXPECT_EQ(o->missile_tubes[0].target, c.taken ? contact : nullptr);
        region_free(&region(0));
    }
}

TEST_F(StationWeapons, ThePlayerAsAContactIsWarned)
{
    ShipRecord& player = fleet_craft(1, fighter, "Player");
    player.race = RACE_TERRAN;
    place(&player, Vector3d(1000, 0, 0), Vector3d(1000, 0, 0));
    player_object = &player;
    DynamicObject* o = station({&player});
    update_missile_tubes(o);
    EXPECT_EQ(o->missile_tubes[0].target, &player);
    // Taking the player as target marks the station itself with bit 0x08, besides raising the
    // warning count on the player's craft.
    EXPECT_EQ(o->effect_flags & 0x08, 0x08);
    EXPECT_EQ(player.warning_targeted, 1);
    update_missile_tubes(o); // the lock starts: warned again
    EXPECT_EQ(player.warning_targeted, 2);
}

TEST_F(StationWeapons, MissileSuitsTarget)
{
    DynamicObject* t = target("Hero", Vector3d(1000, 0, 0));
    struct Case {
        int region;
        int missile_flags;
        int target_flags;
        bool suits;
    };
    // This is stricter than the test against the region. On a surface 0x0C00 against a 0x0800
    // target passes there and fails here, and sharing 0x1000 does not help either.
    const Case cases[] = {
        {2, 0x0400, 0x0400, true},  {2, 0x0400, 0x0800, false}, {2, 0x0800, 0x0800, true},
        {2, 0x0C00, 0x0800, false}, {2, 0x1000, 0x1000, false}, {0, 0x1000, 0, true},
        {0, 0x1400, 0, false},      {0, 0x0800, 0x800, false},
    };
    for (const Case& c : cases) {
        // Only the pointer changes; the object stays in the list of region 0. That is why it is
        // pointed back at the end, before the region is cleared.
        t->region = &region(c.region);
        flags_of(missile) = c.missile_flags;
        flags_of(fighter) = c.target_flags;
        EXPECT_EQ(missile_suits_target(missile, t), c.suits) << c.region << " " << c.missile_flags << " " << c.target_flags;
    }
    t->region = &region(0);
}

TEST_F(StationWeapons, CanEngage)
{
    struct Case {
        const char* what;
        Vector3d at;
        void (*change)(DynamicObject* o, DynamicObject* x);
        bool engages;
    };
    const auto none = [](DynamicObject*, DynamicObject*) {};
    // 1428 and 2144 beside 1000 ahead are the tangents of 55 and 65 degrees, so the limit of the
    // angle lies between them. Twice the range of 3000 is 6000, tried ten units to either side.
    const Case cases[] = {
        {"ahead", Vector3d(1000, 0, 0), none, true},
        {"55 degrees off the line", Vector3d(1000, 1428, 0), none, true},
        {"65 degrees off the line", Vector3d(1000, 2144, 0), none, false},
        {"inside twice the range", Vector3d(5990, 0, 0), none, true},
        {"at twice the range", Vector3d(6010, 0, 0), none, false},
        {"inactive", Vector3d(1000, 0, 0), [](DynamicObject*, DynamicObject* x) { x->life_state = LIFE_WRECK; }, false},
        {"disabled", Vector3d(1000, 0, 0), [](DynamicObject*, DynamicObject* x) { x->disabled = 1; }, false},
        {"cloaked", Vector3d(1000, 0, 0), [](DynamicObject*, DynamicObject* x) { x->cloak_state = 2; }, false},
        {"out of the engagement", Vector3d(1000, 0, 0),
         [](DynamicObject*, DynamicObject* x) { x->effect_flags = 0x20; }, false},
        {"ignored by the script", Vector3d(1000, 0, 0),
         [](DynamicObject*, DynamicObject* x) { x->hostility_override = 1; }, false},
        {"not hostile", Vector3d(1000, 0, 0), [](DynamicObject*, DynamicObject* x) { x->race = 0; }, false},
        {"sending distress", Vector3d(1000, 0, 0), [](DynamicObject* o, DynamicObject*) { o->disabled_flags = 1; },
         false},
        {"sending distress on a strike at it", Vector3d(1000, 0, 0),
         [](DynamicObject* o, DynamicObject* x) {
             // The distress row above refuses with this flag alone. A strike mission whose goal is
             // this very object lifts the refusal.
             o->disabled_flags = 1;
             o->mission = MISSION_STRIKE;
             o->goal = x;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* x = target("X", c.at);
        DynamicObject* o = station({});
        c.change(o, x);
        EXPECT_EQ(can_engage(o, x, 0), c.engages);
        region_free(&region(0));
    }
    // A drone (kind 14) leaves mines, drones, probes and wrecks alone; persons are never engaged.
    const int person = add_definition(5, 0);
    // Kind 22 is the control that a drone still engages.
    for (int kind : {10, 14, 17, 18, 25, 22}) {
        // The kind is read through the shared definition, so it is set before the station is made.
        // It goes back to 26 below, so persons are refused by an ordinary station and not because
        // of the drone rule.
        def(fort).kind = 14;
        DynamicObject* x = target("X", Vector3d(1000, 0, 0));
        x->definition = &def(add_definition(kind, 0));
        EXPECT_EQ(can_engage(station({}), x, 0), kind == 22) << kind;
        x->definition = &def(person);
        def(fort).kind = 26;
        EXPECT_FALSE(can_engage(station({}), x, 0));
        region_free(&region(0));
    }
    // A fleet craft under the script's ignore action is still engaged.
    ShipRecord& wing = fleet_craft(2, fighter, "Wing");
    wing.race = RACE_TERRAN;
    // The same value made an ordinary object exempt in the table above, so here the fleet slot
    // makes the difference.
    wing.hostility_override = 1;
    place(&wing, Vector3d(1000, 0, 0), Vector3d(1000, 0, 0));
    EXPECT_TRUE(can_engage(station({}), &wing, 0));
}

TEST_F(StationWeapons, TurretsSpreadOverTheContactsAndWaitWithoutAny)
{
    DynamicObject* a = target("A", Vector3d(1000, 0, 0));
    DynamicObject* b = target("B", Vector3d(1000, 300, 0));
    DynamicObject* o = station({a, b});
    update_turrets(o);
    EXPECT_EQ(o->turrets[0].target, a);
    EXPECT_EQ(o->turrets[1].target, b);

    // With one contact for two turrets both take it; spreading does not leave a turret idle.
    DynamicObject* p = station({b});
    update_turrets(p);
    EXPECT_EQ(p->turrets[0].target, b);
    EXPECT_EQ(p->turrets[1].target, b);
    EXPECT_EQ(p->turrets[0].retarget_ms, 0);

    DynamicObject* q = station({});
    update_turrets(q);
    EXPECT_EQ(q->turrets[0].target, nullptr);
    // Without a contact each turret waits before it looks again, so an empty list is not searched
    // on each update.
    EXPECT_EQ(q->turrets[0].retarget_ms, 300);
    EXPECT_EQ(q->turrets[1].retarget_ms, 300);
    // A waiting turret does nothing.
    q->tracked[0] = a;
    update_turrets(q);
    EXPECT_EQ(q->turrets[0].target, nullptr);
}

TEST_F(StationWeapons, TurretsFireRoundsAlongAClearLineAndBeamsAtTheTarget)
{
    DynamicObject* hero = target("Hero", Vector3d(1000, 0, 0));
    DynamicObject* o = station({hero});
    // This update only picks targets. The count is taken after it, so the two new shots belong to
    // the second update.
    update_turrets(o); // acquires
    const int before = shots(region(0));
    update_turrets(o);
    // Turret 0 lies on the line to the target; turret 1, one unit higher, still meets its box.
    EXPECT_EQ(shots(region(0)), before + 2);
    EXPECT_NE(o->turrets[0].reload_ms, 0);
    // Something else in the way: no round.
    o->turrets[0].reload_ms = o->turrets[1].reload_ms = o->turrets[0].retarget_ms = o->turrets[1].retarget_ms = 0;
    body(fighter, "Blocker", 5.0f, Vector3d(500, 0, 0), Vector3d(500, 0, 0));
    update_turrets(o);
    EXPECT_EQ(shots(region(0)), before + 2);
    // Both the station and the target are gone after this, so the two pointers must be assigned
    // again before they are used.
    region_free(&region(0));

    // A beam turret: aim offset across the target, reload and the beam's points.
    o = station({});
    hero = target("Hero", Vector3d(1000, 0, 0));
    // Round and target are planted directly, which skips the acquiring update, so the first call
    // already fires.
    o->turrets[0].round_definition = static_cast<std::int16_t>(beam);
    o->turrets[0].target = hero;
    update_turrets(o);
    const Turret& t = o->turrets[0];
    EXPECT_NEAR(t.sweep.x, 0.0, 1e-6);
    EXPECT_NEAR(t.sweep.y, 5.0, 1e-6); // (0, 0, 1) x the target's forward (1, 0, 0), times its radius
    EXPECT_EQ(t.reload_ms, 250);
    EXPECT_EQ(t.beam_ms, 500);
    // The beam starts at the turret's point at the origin and reaches the weapon range of 3000,
    // three times as far as the target at 1000.
    EXPECT_NEAR(t.beam_end.x, RANGE, 1e-3);
    EXPECT_NEAR(t.beam_end.y, 0.0, 1e-6);
    // Out of range: skipped.
    o->turrets[1].round_definition = static_cast<std::int16_t>(beam);
    hero->position = hero->orientation.translation = Vector3d(3500, 0, 0);
    o->turrets[1].target = hero;
    update_turrets(o);
    EXPECT_EQ(o->turrets[1].beam_ms, 0);
}

TEST_F(StationWeapons, LinesOfFireFindTheNearestVisibleObject)
{
    DynamicObject* o = station({});
    DynamicObject* far = target("Far", Vector3d(5000, 0, 0));
    EXPECT_EQ(turret_line_of_fire(o, 0), far);
    DynamicObject* near = target("Near", Vector3d(2000, 0, 0));
    EXPECT_EQ(turret_line_of_fire(o, 0), near);
    near->life_state = LIFE_WRECK; // hidden
    EXPECT_EQ(turret_line_of_fire(o, 0), far);
    // An index beyond the station's two turrets is answered with null.
    EXPECT_EQ(turret_line_of_fire(o, 5), nullptr);
    // 1000000 long in space, 10000 on a planet surface.
    far->position = far->orientation.translation = Vector3d(20000, 0, 0);
    EXPECT_EQ(turret_line_of_fire(o, 0), far);
    // An object must leave its region before it joins another. At 20000 the target is within the
    // line in space, beyond the 10000 of a surface, and at 9000 within reach again.
    region_remove_object(&region(0), o, 0);
    region_add_object(&region(2), o, nullptr);
    region_remove_object(&region(0), far, 0);
    region_add_object(&region(2), far, nullptr);
    EXPECT_EQ(turret_line_of_fire(o, 0), nullptr);
    far->position = far->orientation.translation = Vector3d(9000, 0, 0);
    EXPECT_EQ(turret_line_of_fire(o, 0), far);

    // A gun's line starts at its gun point without mounts.
    DynamicObject* g = attacker("Gunner", Vector3d(0, 0, 0));
    region_remove_object(&region(0), g, 0);
    region_add_object(&region(2), g, nullptr);
    EXPECT_EQ(gun_line_of_fire(g, 0), far);
    // The gunboat has one gun, so index 1 names no gun point.
    EXPECT_EQ(gun_line_of_fire(g, 1), nullptr);
}

// Passing over the objects a line surely misses changes nothing: over a few hundred random layouts
// (objects on the line, side by side at one distance, turned, stretched or broken turns, models larger
// than their radius or none, objects far out, at infinity or not at a place at all, huge ones, wrecks, in
// space and on a planet surface) and a run of lines of fire with objects added, killed, moved and turned
// between them, each line finds what the walk sweeping every object finds and leaves the same contact
// state.
TEST_F(StationWeapons, LinesOfFirePassingOverSureMissesFindWhatTheWholeWalkFinds)
{
    fill_sine_table();
    struct Restore {
        // A failed ASSERT leaves the test at once. The destructor still switches skipping on
        // again, so later tests do not run with the setting of the slow walk.
        ~Restore() { line_of_fire_skips_misses = true; }
    } restore;
    int passed_over = 0, found = 0;
    // Builds a layout from the seed, runs its lines and returns the results as text. No random
    // draw depends on the skipping setting, so two runs with one seed see the same world.
    auto run = [&](unsigned seed, bool skipping) {
        std::mt19937 random(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
        line_of_fire_skips_misses = skipping;
        // The contact state is global and part of the output, so both runs have to start from the
        // same one.
        contact_state_reset();
        const int at = seed % 4 == 0 ? 2 : 0; // region 2 lies on a planet surface
        DynamicObject* o = station({});
        // station() puts its object into region 0, so for each fourth seed it has to be moved to
        // the surface.
        if (at != 0) {
            region_remove_object(&region(0), o, 0);
            region_add_object(&region(at), o, nullptr);
        }
        std::vector<DynamicObject*> made{o};
        DynamicObject* last = o; // the object added last
        const double spread = std::array<double, 4>{40.0, 300.0, 3000.0, 30000.0}[random() % 4];
        auto turn = [&](DynamicObject* x) {
            x->orientation.RotateZ(static_cast<std::uint32_t>(random()));
            x->orientation.RotateY(static_cast<std::uint32_t>(random()));
            // These entries are no longer pure rotations: one is skewed, one stretched by half and
            // one not a number. A quick test that relies on unit axes would wrongly pass over such
            // objects.
            if (chance(0.1)) x->orientation.rotation[1][2] += 0.05f;
            if (chance(0.1))
                for (auto& row : x->orientation.rotation)
                    for (float& v : row) v *= 1.5f;
            if (chance(0.02)) x->orientation.rotation[0][1] = std::numeric_limits<float>::quiet_NaN();
        };
        auto add = [&](bool on_line) {
            float radius = static_cast<float>(uniform(0.5, 20.0));
            if (chance(0.05)) radius = static_cast<float>(uniform(250.0, 1e6));
            // One time in five the model's size is drawn without regard to the radius, so it can
            // reach far outside it. Trusting the radius alone would lose hits.
            const double half = chance(0.2) ? uniform(20.0, 3000.0) : std::min<double>(radius, 3000.0);
            // On a line of fire (the turrets' lines run along +x at z 0 and 1 while the station is unturned),
            // at times two at one distance, at times beside it by about the reach of the model's corners.
            Vector3d p(uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread));
            if (on_line) p = Vector3d(chance(0.3) ? last->position.x : uniform(0, spread), 0, chance(0.5) ? 0 : 1);
            const double flat = uniform(0.2, 1.0);
            const bool beside = on_line && chance(0.5);
            // The root is the distance to a corner of the box. For half 10 and flat 1 it is 17.3,
            // and the factor puts the object between 10.4 and 20.8 from the axis, just inside or
            // just outside reach.
            if (beside) p.y = half * std::sqrt(2.0 + flat * flat) * uniform(0.6, 1.2) * (chance(0.5) ? 1 : -1);
            if (chance(0.03)) p.y = 1e13;
            if (chance(0.02)) p.z = std::numeric_limits<double>::infinity();
            if (chance(0.02)) p.x = std::numeric_limits<double>::quiet_NaN();
            DynamicObject* x = body(craft, "X", radius, p, p, at);
            x->group = chance(0.1) ? nullptr : box(half, half * flat, half);
            // Objects beside the line are turned each time, since their corners reach the line
            // only in some attitudes.
            if (beside || chance(0.5)) turn(x);
            if (chance(0.05)) x->life_state = LIFE_WRECK;
            made.push_back(x);
            last = x;
        };
        const int count = 2 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) add(chance(0.4));
        if (chance(0.3)) turn(o);

        std::string out;
        char line[200];
        for (int q = 0; q < 8; ++q) {
            for (int k = 0; k < 2; ++k) {
                const DynamicObject* hit = turret_line_of_fire(o, k);
                // Addresses differ from run to run, so a hit is recorded by its place in the list
                // of objects made.
                const auto index = std::find(made.begin(), made.end(), hit) - made.begin();
                // 17 and 9 digits are enough to tell different double and float values apart, so
                // equal text means equal results. Values that are not numbers also compare well as
                // text, while they are unequal to themselves as numbers.
                std::snprintf(line, sizeof line, "%d: %d contact %.17g %.17g %.17g face %d normal %.9g %.9g %.9g\n", q,
                              hit ? static_cast<int>(index) : -1, contact_point.x, contact_point.y, contact_point.z,
                              contact_face, contact_normal.x, contact_normal.y, contact_normal.z);
                out += line;
                if (skipping) {
                    found += hit ? 1 : 0;
                    // The line is built again from the turret's point, its direction and the
                    // region's length. The count shows how many objects can be ruled out on it; it
                    // is a measure for the end of the test and does not affect the comparison.
                    const TagPointPair& point = def(fort).turret_points[static_cast<std::size_t>(k)];
                    const Vector3d start = o->orientation.RotateVector(point.position).Plus(o->position);
                    const Vector3d direction =
                        o->orientation.RotateVector(point.direction).Plus(o->position).Minus(start).Normalized();
                    const float length = region(at).planet_surface ? 10000.0f : 1000000.0f;
                    SweepLine swept = sweep_line(start, start.Plus(direction.Times(length)));
                    for (DynamicObject* x = region(at).objects; x; x = next_dynamic(x))
                        passed_over += x != o && sweep_surely_misses(swept, x) ? 1 : 0;
                }
            }
            // Between the lines: one joins, one dies and leaves, one moves onto a line, one turns.
            add(chance(0.5));
            // Index 0 is the station, which must survive, so the choice starts at 1. At least two
            // objects are added before this, so the divisor is not 0.
            DynamicObject* victim = made[1 + random() % (made.size() - 1)];
            // The object added last is spared because add() reads its position for the next one.
            if (chance(0.5) && victim && victim != last) {
                victim->life_state = LIFE_DEAD;
                // The sweep may free the object, so its entry becomes null. It is not erased,
                // because that would shift the indexes by which hits are recorded.
                sweep_dead_objects(&region(at), 0);
                *std::find(made.begin(), made.end(), victim) = nullptr;
            }
            DynamicObject* mover = made[1 + random() % (made.size() - 1)];
            // The old position is kept as the start of the frame, so this object is in motion
            // across the line and not simply set down on it.
            if (mover) place(mover, mover->position, Vector3d(uniform(0, spread), 0, chance(0.5) ? 0 : 1));
            if (DynamicObject* turned = made[1 + random() % (made.size() - 1)]) turn(turned);
        }
        clear_region(at);
        return out;
    };
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        // The full walk is the reference and runs first; the first seed that differs stops the
        // test with both texts.
        const std::string walked = run(seed, false);
        ASSERT_EQ(run(seed, true), walked);
    }
    // The lines meet something often, and most objects they pass are passed over.
    EXPECT_GT(found, 1000);
    // Equal results would prove little if the lines met nothing or nothing could be skipped. There
    // are 300 seeds with 16 lines each, so 4800 lines have to give more than 1000 hits.
    EXPECT_GT(passed_over, 20000);
}

TEST_F(StationWeapons, GunPointsAimStraightAheadAsBeams)
{
    DynamicObject* o = attacker();
    // Three quarters of a full turn, which is the same as a quarter turn the other way; the check
    // below makes sure it ends at +y.
    o->orientation.RotateZ(0xC0000000u); // a quarter turn: facing +y
    place(o, Vector3d(10, 20, 30), Vector3d(10, 20, 30));
    ASSERT_NEAR(matrix_column(o->orientation.rotation, 0).y, 1.0, 1e-4);
    update_gun_points(o);
    const GunPoint& g = o->gun_points[0];
    EXPECT_NEAR(g.start.x, 10.0, 1e-3);
    // The gun point (2,0,0) turns into (0,2,0), and adding the position (10,20,30) gives y 22.
    EXPECT_NEAR(g.start.y, 22.0, 1e-3);
    // The beam is 2 to the power of 29 long, so a tiny error in the angle becomes a large distance
    // at its end; the tolerances have to be this wide.
    EXPECT_NEAR(g.end.y - g.start.y, 536870912.0, 1e4); // the sine table's precision
    EXPECT_NEAR(g.end.x - g.start.x, 0.0, 1e5);
    EXPECT_EQ(g.fire_ms, 1);
}

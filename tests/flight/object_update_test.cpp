// The per-object update: timers and kills by rule, the AI timer with grudges, wrecks, spin and tumble,
// towing, turret beams and the terrain-following slices.
#include "flight/object_update.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/render_switches.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/towing.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "crew/gamer.h"
#include "core/vector3d.h"
#include "support/call_log.h"
#include "support/temp_dir.h"
#include "terrain/terrain_height.h"
#include "world/region_lists.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t TOWABLE = 0x200000;

struct Update : ::testing::Test {
    ObjectDefinition craft; // kind 22, a fighter
    Region space, planet;
    std::vector<std::unique_ptr<DynamicObject>> objects;

    Update()
    {
        fill_sine_table();
        craft.kind = 22;
        space.index = 1;
        planet.index = 2;
        planet.planet_surface = 1;
        for (int* clock : {&phase_clock_500, &phase_clock_250, &phase_clock_200, &phase_clock_150, &phase_clock_350,
                           &phase_clock_300, &phase_clock_400, &phase_clock_2500})
            *clock = 0;
        logged_calls().clear();
        call_logging = true;
        player_object = nullptr;
    }
    ~Update() override
    {
        call_logging = false;
        logged_calls().clear();
        player_object = nullptr;
        tactical_step_hook = nullptr;
        for (auto& o : objects) relation_memory_free(o.get());
    }

    // A new active object, its AI re-think far off.
    DynamicObject* Make(ObjectDefinition* definition, Region* region = nullptr, Vector3d at = Vector3d())
    {
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject* o = objects.back().get();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->definition = definition;
        o->region = region ? region : &space;
        o->position = o->previous_position = at;
        o->orientation.translation = at;
        o->ai_think_ms = 1000000;
        o->ai_think_interval = 4000;
        o->condition = 100;
        return o;
    }

    static std::vector<LoggedCall> Calls(const char* name)
    {
        std::vector<LoggedCall> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c);
        return out;
    }
};

TEST_F(Update, LifetimeAndAlignTimers)
{
    ObjectDefinition round;
    round.kind = 1;
    round.lifetime_ms = 5000;
    // Exactly 0 becomes -1 and is killed that frame; a jump below 0 is handled the same way.
    for (int start : {40, 30}) {
        logged_calls().clear();
        DynamicObject* o = Make(&round);
        o->lifetime_ms = start;
        update_dynamic_object(o, 20);
        EXPECT_TRUE(Calls("kill_object").empty());
        update_dynamic_object(o, 20);
        auto kills = Calls("kill_object");
        ASSERT_EQ(kills.size(), 1u) << start;
        EXPECT_EQ(kills[0].object, o);
        EXPECT_EQ(kills[0].other, nullptr);
        EXPECT_EQ(kills[0].value, 1);
        EXPECT_EQ(kills[0].text, "Self-Detonation");
        EXPECT_EQ(o->lifetime_ms, 5000);
    }

    // An align timer that reaches 0 exactly expires (-1); one that jumps below 0 stays negative. The
    // update leaves it alone in YAW ALIGN (the tactical step, held here, is the one that reacts to it).
    tactical_step_hook = [](DynamicObject*) { return true; };
    DynamicObject* a = Make(&craft);
    DynamicObject* b = Make(&craft);
    a->nav_mode = b->nav_mode = NAV_YAW_ALIGN;
    a->align_timer_ms = 40;
    b->align_timer_ms = 30;
    for (int i = 0; i < 2; ++i) {
        update_dynamic_object(a, 20);
        update_dynamic_object(b, 20);
    }
    EXPECT_EQ(a->align_timer_ms, -1);
    EXPECT_EQ(b->align_timer_ms, -10);
    // Out of YAW ALIGN the tactical step resets it.
    b->nav_mode = NAV_FOLLOW;
    update_dynamic_object(b, 20);
    EXPECT_EQ(b->align_timer_ms, 0);
}

TEST_F(Update, StrandedObjectsAreKilledOnlyBelowZero)
{
    DynamicObject* o = Make(&craft);
    o->mission = MISSION_DOCK;
    update_dynamic_object(o, 20);
    EXPECT_EQ(o->stranded_ms, 900000);

    // 900000 is a whole number of 20 ms frames: the timer reaches 0 and is re-armed, forever.
    o->stranded_ms = 40;
    update_dynamic_object(o, 20);
    update_dynamic_object(o, 20);
    EXPECT_EQ(o->stranded_ms, 0);
    update_dynamic_object(o, 20);
    EXPECT_EQ(o->stranded_ms, 900000);
    EXPECT_TRUE(Calls("kill_object").empty());

    // With 7 ms frames 3 ms are left at the end, and the next frame goes below 0.
    o->stranded_ms = 3;
    update_dynamic_object(o, 7);
    auto kills = Calls("kill_object");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].other, o);
    EXPECT_EQ(kills[0].text, "Stranded");
    EXPECT_EQ(o->stranded_ms, 0);

    EXPECT_FALSE(o->IsActive());

    // Another mission clears it; fleet craft and scripted objects are exempt.
    DynamicObject* roaming = Make(&craft);
    roaming->mission = MISSION_SAD;
    roaming->stranded_ms = 500;
    update_dynamic_object(roaming, 20);
    EXPECT_EQ(roaming->stranded_ms, 0);
    DynamicObject* fleet = Make(&craft);
    DynamicObject* scripted = Make(&craft);
    fleet->fleet_slot = 3;
    scripted->script_id = 12;
    for (DynamicObject* x : {fleet, scripted}) {
        x->mission = MISSION_DOCK;
        update_dynamic_object(x, 20);
        EXPECT_EQ(x->stranded_ms, 0);
    }
}

TEST_F(Update, RangeLimit)
{
    const double limit = 53687091200.0;
    const struct {
        double x;
        int slot;
        bool killed;
    } cases[] = {
        {limit, -1, false},
        {std::nextafter(limit, 1e12), -1, true},
        {-2 * limit, -1, true},
        {2 * limit, 4, false}, // fleet craft never
    };
    for (const auto& c : cases) {
        logged_calls().clear();
        DynamicObject* o = Make(&craft, &space, Vector3d(0, c.x, 0));
        o->fleet_slot = static_cast<std::int16_t>(c.slot);
        update_dynamic_object(o, 20);
        auto kills = Calls("kill_object");
        EXPECT_EQ(kills.size(), c.killed ? 1u : 0u) << c.x;
        if (c.killed) {
            EXPECT_EQ(kills[0].text, "Range Limit");
        }
    }
}

TEST_F(Update, ReThinkOnTheAiTimer)
{
    ObjectDefinition slow;
    slow.kind = 14;
    ObjectDefinition person;
    person.kind = 5;
    const struct {
        ObjectDefinition* definition;
        int base;
        int spread;
    } cases[] = {{&craft, 4000, 6000}, {&slow, 15000, 15000}, {&person, 4000, 6000}};
    // A re-think of the craft and the person AI starts by clearing the threat flag (0x80).
    for (const auto& c : cases) {
        DynamicObject* o = Make(c.definition);
        o->ai_think_ms = 20;
        o->status_flags |= 0x80;
        update_dynamic_object(o, 20); // reaches 0: the re-think comes with the next frame
        EXPECT_EQ(o->status_flags & 0x80, 0x80);
        game_srand(99);
        const int expected = c.base + game_rand() % c.spread;
        game_srand(99);
        update_dynamic_object(o, 20);
        EXPECT_EQ(o->ai_think_ms, expected);
        EXPECT_EQ(o->ai_think_interval, expected);
        EXPECT_EQ(o->status_flags & 0x80, 0);
        EXPECT_EQ(o->blip_fade, 1);
    }

    // The player's own object under direct control only refreshes its contacts.
    const ShipRecord saved_record = fleet_records[0];
    ShipRecord* player = &fleet_records[0];
    player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    player->definition = &craft;
    player->region = &space;
    player->ai_think_ms = 0;
    player->condition = 100;
    player_object = player;
    WorldObject* contacts[1] = {player}; // left from an earlier sweep
    player->tracked = contacts;
    player->max_tracked = 1;
    player->status_flags |= 0x80;
    update_dynamic_object(player, 20);
    EXPECT_EQ(contacts[0], nullptr); // swept again: nothing around
    EXPECT_EQ(player->status_flags & 0x80, 0x80) << "no re-think";
    *player = saved_record;
}

TEST_F(Update, GrudgesGrowWithTheDamageRate)
{
    DynamicObject* o = Make(&craft);
    DynamicObject* rival = Make(&craft);
    DynamicObject* friend_ = Make(&craft);
    o->ai_think_ms = 0;
    o->ai_think_interval = 4000;
    RelationNode* hot = relation_memory_add(o, rival, false);
    RelationNode* mild = relation_memory_add(o, friend_, false);
    hot->level = 50;
    hot->damage = 3000; // 750 per second
    mild->level = 0;
    mild->damage = 100;
    contact_count = 5;
    update_dynamic_object(o, 20);
    EXPECT_EQ(hot->level, 600); // (50 + 750) x 75 / 100
    EXPECT_EQ(hot->grudge, 1);
    EXPECT_EQ(hot->damage, 0);
    EXPECT_EQ(contact_count, -1);
    EXPECT_EQ(mild->level, 18); // 25 x 75 / 100
    EXPECT_EQ(mild->grudge, 0);

    // An interval of 0 saturates the damage rate instead of dividing by zero.
    DynamicObject* q = Make(&craft);
    q->ai_think_ms = 0;
    q->ai_think_interval = 0;
    RelationNode* sudden = relation_memory_add(q, rival, false);
    sudden->damage = 1;
    update_dynamic_object(q, 20);
    EXPECT_EQ(sudden->grudge, 1);

    // A hostile node is no longer updated.
    hot->damage = 1000;
    o->ai_think_ms = 0;
    update_dynamic_object(o, 20);
    EXPECT_EQ(hot->level, 600);
    EXPECT_EQ(hot->damage, 1000);
}

TEST_F(Update, WreckSinksRisesAndIsRebuilt)
{
    ObjectDefinition hulk;
    hulk.kind = 25;
    hulk.wreck_minutes = 1; // T = 60000
    DynamicObject* o = Make(&hulk, &space, Vector3d(5, 6, 7));
    SurfaceTag ground;
    ground.position = Vector3d(0, 0, 100);
    ground.flags = 0x3;
    o->surface_tag = &ground;
    o->bounds_state = 2;
    o->bounds_a = Vector3d(0, 0, -5);
    o->bounds_b = Vector3d(0, 0, 5); // H = 10
    o->life_state = LIFE_DEAD;
    o->wreck_ms = 60000;
    o->condition = 10;
    o->ratings[2] = 3;
    hulk.tube_count = 1;
    MissileTube tube{5000, 0, nullptr};
    o->missile_tubes = &tube; // rearmed only once the start was signalled

    update_dynamic_object(o, 1000); // 59000 left: sinking, 1000 ms into it
    EXPECT_NEAR(o->orientation.translation.z, 100.0 - 1000.0 * 1000.0 * 10 * 0.75 / 9000000.0, 1e-9);
    o->wreck_ms = 30000 + 1000;
    update_dynamic_object(o, 1000);
    EXPECT_NEAR(o->orientation.translation.z, 100.0 - 30000.0 * 10 * 0.75 / 57000.0, 1e-9);
    EXPECT_EQ(o->position.z, 7.0);
    EXPECT_EQ(o->life_state, LIFE_DEAD);
    EXPECT_TRUE(Calls("set_disabled").empty());

    // The time is up: rebuilt; the scripts learn that it started and announce it.
    o->script_id = 2100;
    o->wreck_ms = 1000;
    update_dynamic_object(o, 1000);
    EXPECT_EQ(o->wreck_ms, 0);
    EXPECT_EQ(o->life_state, LIFE_ACTIVE);
    EXPECT_EQ(o->condition, 100);
    EXPECT_EQ(o->ratings[2], 100);
    EXPECT_EQ(ground.flags, 0x1u);
    EXPECT_TRUE(o->status_flags & 0x04);
    EXPECT_EQ(script_id_flags_get(SCRIPT_FLAG_ANNOUNCED, 2100), SCRIPT_FLAG_ANNOUNCED);
    script_id_flags_clear(SCRIPT_FLAG_ANNOUNCED, 2100);
    o->script_id = 0;
    EXPECT_EQ(tube.reload_ms, 4000); // not rearmed; the frame went on and the tube reloads
    o->life_state = LIFE_WRECK;
    o->wreck_ms = 10;
    update_dynamic_object(o, 20);
    EXPECT_EQ(tube.reload_ms, 0);
    o->missile_tubes = nullptr;

    // A hidden object and a permanently hidden one wait without a drawn height; the time skip stops at 1.
    o->life_state = LIFE_WRECK;
    o->wreck_ms = 50000;
    o->orientation.translation.z = 7;
    update_dynamic_object(o, 20);
    EXPECT_EQ(o->orientation.translation.z, 7.0);
    wreck_timer_step(o, 100000);
    EXPECT_EQ(o->wreck_ms, 1);
    o->wreck_ms = INT32_MIN;
    wreck_timer_step(o, 100000);
    update_dynamic_object(o, 20);
    EXPECT_EQ(o->wreck_ms, INT32_MIN);
    EXPECT_EQ(o->life_state, LIFE_WRECK);
}

TEST_F(Update, SpinIgnoresTheFrameTimeAndTumbleDecays)
{
    ObjectDefinition rock;
    rock.kind = 31;
    rock.spin_rates[2] = 100; // 100 x 65536 per frame about up
    DynamicObject* a = Make(&rock);
    DynamicObject* b = Make(&rock);
    update_dynamic_object(a, 20);
    update_dynamic_object(b, 100);
    const Vector3d fa = matrix_column(a->orientation.rotation, 0), fb = matrix_column(b->orientation.rotation, 0);
    EXPECT_NEAR(fa.x, fb.x, 1e-6);
    EXPECT_NEAR(fa.y, fb.y, 1e-6);
    // The sine table is coarse at such small angles.
    EXPECT_NEAR(std::atan2(std::fabs(fa.y), fa.x), 100.0 / 65536.0 * 2 * M_PI, 5e-4);

    const struct {
        int rate, dt, after;
    } cases[] = {{1000, 100, 900}, {-1000, 20, -980}, {20, 250, 0}, {-20, 250, 0}, {16, 1, 16}, {15, 0, 0}};
    for (const auto& c : cases) {
        DynamicObject* o = Make(&craft);
        o->tumble_rate = c.rate;
        o->tumble_axis = Vector3d(0, 0, 2);
        update_dynamic_object(o, c.dt);
        EXPECT_EQ(o->tumble_rate, c.after) << c.rate << " " << c.dt;
    }
    // 100 / 65536 of a turn about up, turned the inverse way.
    DynamicObject* t = Make(&craft);
    t->tumble_rate = 1000;
    t->tumble_axis = Vector3d(0, 0, 1);
    update_dynamic_object(t, 100);
    const Vector3d f = matrix_column(t->orientation.rotation, 0);
    EXPECT_NEAR(std::atan2(-f.y, f.x), 100.0 / 65536.0 * 2 * M_PI, 5e-4);
}

TEST_F(Update, TowLockHoldAndSuicidalCrews)
{
    ObjectDefinition towable;
    towable.kind = 20;
    towable.flags = TOWABLE;
    ObjectDefinition person;
    person.kind = 5;
    person.flags = TOWABLE;

    DynamicObject* tower = Make(&craft, &space, Vector3d(0, 0, 0));
    DynamicObject* hulk = Make(&towable, &space, Vector3d(0, 1200, 0));
    tower->towed = hulk;
    tower->tow_order = 1;
    update_dynamic_object(tower, 20); // 1200 away: no lock
    EXPECT_EQ(hulk->towed_by, nullptr);
    set_object_position(hulk, Vector3d(0, 900, 0));
    update_dynamic_object(tower, 20);
    EXPECT_EQ(hulk->towed_by, tower);
    EXPECT_EQ(tower->tow_time_ms, 0);

    // Held: the tower moves first, then updates what it tows, which follows the committed tow point.
    tactical_step_hook = [](DynamicObject* o) {
        if (o->towed) own_position = own_position.Plus(Vector3d(100, 0, 0));
        return true;
    };
    const Vector3d before = hulk->position;
    update_dynamic_object(tower, 20);
    EXPECT_EQ(tower->position.x, 100.0);
    EXPECT_EQ(tower->tow_time_ms, 20);
    const Vector3d hook = tow_point(tower);
    EXPECT_NEAR(hulk->position.x, before.x + (hook.x - before.x) * 0.5, 1e-9);
    EXPECT_NEAR(hulk->position.y, before.y + (hook.y - before.y) * 0.5, 1e-9);
    EXPECT_TRUE(hulk->status_flags & 0x10);
    tactical_step_hook = nullptr;

    // Towing to a destination (a script's tow of kind 2): once the lock holds the tower turns to steer into
    // the destination that the tow order gave it.
    DynamicObject* tug = Make(&craft, &space, Vector3d(0, 0, -9000));
    DynamicObject* barge = Make(&towable, &space, Vector3d(0, 500, -9000));
    DynamicObject* depot = Make(&craft, &space, Vector3d(0, 40000, -9000));
    tow_object(tug, barge, 0, depot, 2);
    EXPECT_EQ(tug->goal, barge);
    update_dynamic_object(tug, 20);
    ASSERT_EQ(barge->towed_by, tug);
    EXPECT_EQ(tug->goal, depot);
    EXPECT_EQ(object_target(tug), depot);
    EXPECT_EQ(tug->action, ACTION_COLLIDE);

    // No lock on the object's own tower: the two would tow each other and nothing would update them.
    DynamicObject* a = Make(&towable, &space, Vector3d(0, 0, 9000));
    DynamicObject* b = Make(&towable, &space, Vector3d(0, 10, 9000));
    a->towed = b;
    update_dynamic_object(a, 20);
    ASSERT_EQ(b->towed_by, a);
    b->towed = a;
    update_dynamic_object(a, 20); // a holds b and updates it; b tries to lock a
    EXPECT_EQ(a->towed_by, nullptr);

    // A person within 2000 dies; a fighting crew dies and hurts the capital ship's system 29.
    // The commander record reads and logs files of the game directory: give it an empty one.
    TempDir game_dir;
    ScopedCwd cwd(game_dir.path());
    Gamer* saved = gamer;
    gamer = new Gamer;
    gamer->systems[29].condition = 100;
    DynamicObject* ship = Make(&craft, &space, Vector3d(0, 0, 5000));
    ship->fleet_slot = 0;
    DynamicObject* marine = Make(&person, &space, Vector3d(1500, 0, 5000));
    ship->towed = marine;
    update_dynamic_object(ship, 20);
    auto kills = Calls("kill_object");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].object, marine);
    EXPECT_EQ(kills[0].other, ship);
    EXPECT_EQ(kills[0].text, "Suicidal Crew");
    EXPECT_EQ(ship->towed, nullptr);
    EXPECT_EQ(gamer->systems[29].condition, 100); // a person has no crew that fights

    const ShipRecord saved_record = fleet_records[5];
    ShipRecord& fighter = fleet_records[5];
    fighter.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    fighter.definition = &towable;
    fighter.region = &space;
    fighter.fleet_slot = 5;
    fighter.state = SLOT_IN_FLIGHT;
    fighter.condition = 90;
    set_object_position(&fighter, Vector3d(300, 0, 5000));
    ship->towed = &fighter;
    game_srand(1); // the hit's size is drawn: this seed draws one above 0
    update_dynamic_object(ship, 20);
    // Less than 50 points off system 29.
    EXPECT_LT(gamer->systems[29].condition, 100);
    EXPECT_GT(gamer->systems[29].condition, 50);
    EXPECT_EQ(Calls("kill_object").back().object, &fighter);
    fighter = saved_record;
    delete gamer;
    gamer = saved;
}

TEST_F(Update, TrailMarksBehindAMovingCraft)
{
    const ShipRecord saved_record = fleet_records[0];
    fleet_records[0].region = &space;
    player_object = &fleet_records[0];
    render_switches[SWITCH_FLIGHT_PATH_TRAILS] = 1;
    view_mode = 31; // the chase view: every craft of the player's region
    DynamicObject* o = Make(&craft);
    o->contact_index = 0;
    o->velocity = Vector3d(10, 0, 0);
    update_dynamic_object(o, 20);
    ASSERT_EQ(space.mark_count, 1);
    RegionMark* mark = o->trail_mark;
    ASSERT_EQ(static_cast<WorldObject*>(mark), space.marks);
    EXPECT_EQ(mark->position.x, -2.0); // two radii behind
    EXPECT_EQ(mark->remaining_ms, 5000);
    EXPECT_EQ(mark->flags, 0x100008u);
    EXPECT_EQ(mark->corners[1].y, 1.0);

    update_dynamic_object(o, 20); // not moved: no new mark
    EXPECT_EQ(space.mark_count, 1);
    set_object_position(o, Vector3d(3, 0, 0));
    update_dynamic_object(o, 20);
    EXPECT_EQ(space.mark_count, 2);

    // Persons and slow objects leave none, nor anything while the setting is off.
    ObjectDefinition person;
    person.kind = 5;
    DynamicObject* walker = Make(&person);
    walker->contact_index = 0;
    walker->velocity = Vector3d(10, 0, 0);
    DynamicObject* slow = Make(&craft);
    slow->contact_index = 0;
    slow->velocity = Vector3d(0.5, 0, 0);
    update_dynamic_object(walker, 20);
    update_dynamic_object(slow, 20);
    render_switches[SWITCH_FLIGHT_PATH_TRAILS] = 0;
    set_object_position(o, Vector3d(30, 0, 0));
    update_dynamic_object(o, 20);
    EXPECT_EQ(space.mark_count, 2);

    region_marks_clear(&space);
    view_mode = 0;
    fleet_records[0] = saved_record;
}

TEST_F(Update, TerrainFollowingRunsInSlices)
{
    ObjectDefinition aircraft;
    aircraft.kind = 22;
    aircraft.flags = 0x8;
    // The terrain clearance decays by 1 - clearance x slice / 500 per slice: 50, 50 and 30 ms take -1000
    // to -899, -809 and -760 (one slice of 130 would give -739).
    test_ground.shape = TestGround::flat;
    DynamicObject* o = Make(&aircraft, &planet, Vector3d(0, 0, 1000));
    o->terrain_clearance = -1000.0f;
    update_dynamic_object(o, 130);
    EXPECT_EQ(o->terrain_clearance, -760.0f);

    // On the ground, or in space, nothing follows the terrain.
    o->on_ground = 1;
    update_dynamic_object(o, 130);
    EXPECT_EQ(o->terrain_clearance, -760.0f);
    DynamicObject* away = Make(&aircraft, nullptr, Vector3d(0, 0, 1000));
    away->terrain_clearance = -1000.0f;
    update_dynamic_object(away, 130);
    EXPECT_EQ(away->terrain_clearance, -1000.0f);
    test_ground = TestGround();
}

TEST_F(Update, TurretBeamsWithoutReloadTimeOrRoundLifetime)
{
    // One turret whose round has no lifetime, on a definition without a reload time.
    const std::size_t saved_count = object_definitions.table.size();
    ObjectDefinition round;
    round.lifetime_ms = 0;
    object_definitions.table.push_back(round);
    ObjectDefinition gunship;
    gunship.kind = 21;
    gunship.turret_count = 1;
    gunship.turret_points.push_back({Vector3d(1, 0, 0), Vector3d(2, 0, 0)});
    gunship.weapon_range = 1000;
    gunship.gun_reload_ms = 0;
    DynamicObject* o = Make(&gunship);
    DynamicObject* target = Make(&craft, &space, Vector3d(0, 500, 0));
    Turret turret;
    turret.target = target;
    turret.beam_ms = 30;
    turret.round_definition = static_cast<std::int16_t>(object_definitions.table.size() - 1);
    o->turrets = &turret;

    game_srand(1);
    const std::uint64_t draws = game_rand_draws();
    update_dynamic_object(o, 20);
    EXPECT_TRUE(std::isfinite(turret.beam_end.x) && std::isfinite(turret.beam_end.y));
    EXPECT_NEAR(turret.beam_end.y, 1000.0 * 500.0 / std::sqrt(1.0 + 500.0 * 500.0), 1e-3);
    update_dynamic_object(o, 20); // the beam ends
    EXPECT_EQ(turret.beam_ms, 0);
    EXPECT_EQ(turret.reload_ms, 0);
    EXPECT_EQ(game_rand_draws(), draws);

    o->turrets = nullptr;
    object_definitions.table.resize(saved_count);
}

} // namespace

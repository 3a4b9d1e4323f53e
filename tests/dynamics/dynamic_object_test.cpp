/*
 * Checks the record of a dynamic object and the small queries over it: its values after
 * construction, fields that share storage, copying and swapping, names of states, and yes-or-no
 * questions answered from flags, mission, navigation mode or definition. The objects live on the
 * test's stack and are filled in by hand, so each case sets just the fields its query reads. Where
 * a test plants a made-up model address, it sets the pointer back to null before the object goes
 * out of scope. The test of the loader indexes changes a global table and has to put it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_state_names.h"
#include "world/group.h"

namespace {

// Stands in for a model instance; only its address is used.
ModelNode* fake_model(int& storage)
{
    // An int lies behind this pointer, so it may be copied and compared but not dereferenced.
    return reinterpret_cast<ModelNode*>(&storage);
}

DynamicObject make_dynamic()
{
    DynamicObject o;
    // A new object has flags 0. Queries that tell kinds of objects apart by their flags, such as
    // object_is_towing, need the dynamic bit before they look at the rest.
    o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    return o;
}

} // namespace

TEST(DynamicObject, ConstructionGivesNeutralValues)
{
    const DynamicObject o;
    EXPECT_EQ(o.next, nullptr);
    EXPECT_EQ(o.flags, 0u);
    // The neutral radius is 1, not 0; object_reset_motion returns to the same value.
    EXPECT_EQ(o.radius, 1.0f);
    EXPECT_EQ(o.model, nullptr);
    EXPECT_EQ(o.group, nullptr);
    EXPECT_EQ(o.life_state, LIFE_ACTIVE);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(o.orientation.rotation[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_EQ(o.orientation.changed, 0);
    for (const Vector3d* v : {&o.position, &o.velocity, &o.spin_axis, &o.sweep_start, &o.previous_position,
                              &o.collision_vector, &o.avoid_direction, &o.waypoint_position, &o.ground_normal,
                              &o.aim_point, &o.post_direction, &o.attack_offset, &o.goal_position, &o.aim_vector}) {
        EXPECT_EQ(v->x, 0.0);
        EXPECT_EQ(v->y, 0.0);
        EXPECT_EQ(v->z, 0.0);
    }
    // "None" is -1 for the identity and slot fields.
    EXPECT_EQ(o.fleet_slot, -1);
    EXPECT_EQ(o.crew_index, -1);
    EXPECT_EQ(o.contact_slot, -1);
    EXPECT_EQ(o.destination_region, -1);
    EXPECT_EQ(o.waypoint_slot, -1);
    // The largest signed 32-bit value, so unlike the -1 fields above it compares greater than or
    // equal to whatever progress is stored later.
    EXPECT_EQ(o.progress_ms, 0x7fffffff);
    for (const WheelRecord& w : o.wheels) {
        EXPECT_EQ(w.node, nullptr);
        EXPECT_EQ(w.present, 0);
    }
    for (const WeaponMount& m : o.mounts) {
        EXPECT_EQ(m.node, nullptr);
        EXPECT_EQ(m.barrel_node, nullptr);
        EXPECT_EQ(m.yaw, 0.0f);
        EXPECT_EQ(m.pitch, 0.0f);
        EXPECT_EQ(m.pitch_max, 45.0f);
        EXPECT_EQ(m.exists, 0);
        EXPECT_EQ(m.busy, 0);
        EXPECT_EQ(m.tags_cached, 0);
        // Looking at a late entry of the array catches a constructor that sets up the first offset
        // alone.
        EXPECT_EQ(m.rest_offsets[7].w, 1.0f);
    }
}

TEST(DynamicObject, SecondNamesShareTheStorage)
{
    DynamicObject o;
    // Each pair is written under one name and read under the other. Since the listing and sinking
    // timers are one field, the two countdowns cannot run side by side.
    o.listing_ms = 8000;
    EXPECT_EQ(o.sink_timer_ms, 8000);
    o.structure_rating = 42;
    EXPECT_EQ(o.health, 42);
    EXPECT_EQ(o.ratings[2], 42);
    o.engine_rating = 7;
    EXPECT_EQ(o.ratings[0], 7);
    // The two fields are halves of one 32-bit word. -1 fills the low half with 0xffff, and
    // tow_order 1 adds 0x00010000, which gives 0x0001ffff. The upper half is set to 0 first
    // because writing mission_parameter leaves it alone.
    o.mission_parameter = -1;
    o.tow_order = 0;
    EXPECT_EQ(o.mission_parameter_word, 0x0000ffffu);
    o.tow_order = 1;
    EXPECT_EQ(o.mission_parameter_word, 0x0001ffffu);
    o.mount_group = 2;
    o.mount_index = 3;
    EXPECT_EQ(o.selected_mount[0], 2);
    EXPECT_EQ(o.selected_mount[1], 3);
    o.sweep_start = Vector3d(1, 2, 3);
    EXPECT_EQ(o.frame_start_position.z, 3.0);
    // Checked through the query instead of a second name: this field alone makes the object count
    // as sending distress.
    o.disabled_state = 1;
    EXPECT_TRUE(object_sends_distress(&o));
}

TEST(DynamicObject, CopyingCopiesPointersAndMounts)
{
    int model_storage = 0;
    DynamicObject a = make_dynamic();
    a.mission = MISSION_PATROL;
    a.model = fake_model(model_storage);
    a.mounts[5].yaw = 12.5f;
    a.mounts[5].rest_offsets[3] = Vector(1, 2, 3);
    DynamicObject b;
    copy_dynamic(b, a);
    EXPECT_EQ(b.mission, MISSION_PATROL);
    EXPECT_EQ(b.model, a.model);
    EXPECT_EQ(b.mounts[5].yaw, 12.5f);
    EXPECT_EQ(b.mounts[5].rest_offsets[3].y, 2.0f);
    // The copy is shallow, so both objects now hold the same address and both have to let go of
    // it.
    a.model = nullptr;
    b.model = nullptr;
}

TEST(DynamicObject, SwapKeepsListLinksAndFleetSlots)
{
    int model_a = 0, model_b = 0;
    DynamicObject tail = make_dynamic();
    DynamicObject a = make_dynamic();
    DynamicObject b = make_dynamic();
    // The chain is a, b, tail. If the swap exchanged the links too, a would point to tail and b to
    // itself, which cuts a out of the order and leaves a loop.
    a.next = &b;
    b.next = &tail;
    // The slot belongs to the place where a record is stored, not to its contents, so it has to
    // stay behind like the link.
    a.fleet_slot = 3;
    b.fleet_slot = -1;
    a.model = fake_model(model_a);
    b.model = fake_model(model_b);
    a.position = Vector3d(1, 0, 0);
    b.position = Vector3d(2, 0, 0);
    a.race = 1;
    b.race = 8;
    a.mounts[0].exists = 1;

    swap_dynamic(a, b);

    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &tail);
    EXPECT_EQ(a.fleet_slot, 3);
    EXPECT_EQ(b.fleet_slot, -1);
    EXPECT_EQ(a.model, fake_model(model_b));
    EXPECT_EQ(b.model, fake_model(model_a));
    EXPECT_EQ(a.position.x, 2.0);
    EXPECT_EQ(b.position.x, 1.0);
    EXPECT_EQ(a.race, 8);
    EXPECT_EQ(b.race, 1);
    EXPECT_EQ(a.mounts[0].exists, 0);
    EXPECT_EQ(b.mounts[0].exists, 1);

    // Swapping an object with itself must change nothing; a still holds the model it received from
    // b above.
    swap_dynamic(a, a);
    EXPECT_EQ(a.model, fake_model(model_b));
    a.model = nullptr;
    b.model = nullptr;
}

TEST(DynamicObject, StateNames)
{
    DynamicObject o = make_dynamic();
    WorldObject home;
    o.home = &home;

    // Docking has three names. A dock target equal to the home gives RTB, no target and a zero
    // parameter word give DOCK, and a nonzero word gives SUPPLY.
    o.mission = MISSION_DOCK;
    o.dock_target = &home;
    EXPECT_STREQ(mission_name(&o), "RTB");
    o.dock_target = nullptr;
    EXPECT_STREQ(mission_name(&o), "DOCK");
    o.tow_order = 1; // any bit of the 32-bit parameter
    EXPECT_STREQ(mission_name(&o), "SUPPLY");

    // The numbers have gaps: 18 and 30 have no name although 19 and 29 do, and 255 is the largest
    // value the byte can hold. Such values must fall back to UNKNOWN instead of reading past a
    // table.
    const struct {
        int mission;
        const char* name;
    } missions[] = {{1, "STRIKE"}, {15, "STANDARD ORBIT"}, {17, "OTS TARGET LOCK"}, {18, "UNKNOWN"}, {19, "GET DRONE"},
                    {28, "NONE"},  {29, "BAIL OUT"},       {30, "UNKNOWN"},         {255, "UNKNOWN"}};
    for (const auto& c : missions) {
        o.mission = static_cast<std::uint8_t>(c.mission);
        EXPECT_STREQ(mission_name(&o), c.name) << c.mission;
    }

    // 25 is the last named action, so 26 tests the first number beyond the end.
    const struct {
        int action;
        const char* name;
    } actions[] = {{0, "DRIFT"}, {8, "TARGET SEARCH"}, {14, "HALT"}, {25, "LANDING OPS"}, {26, "UNKNOWN"}};
    for (const auto& c : actions) {
        o.action = static_cast<std::uint8_t>(c.action);
        EXPECT_STREQ(ai_state_name(&o), c.name) << c.action;
    }

    // Trailing blanks are part of the expected names. 10 and 11 share one name, and so would 13
    // and 14 but for the added word.
    const struct {
        int nav;
        const char* name;
    } navs[] = {{0, "NONE           "},  {5, "FIXED ORBIT    "},  {10, "SINKING        "},
                {11, "SINKING        "}, {13, "AVOID COLLISION"}, {14, "AVOID COLLISION TURN"},
                {15, "AVOID FOLLOW"}, {16, "UNKNOWN        "}};
    for (const auto& c : navs) {
        o.nav_mode = static_cast<std::uint8_t>(c.nav);
        EXPECT_STREQ(nav_state_name(&o), c.name) << c.nav;
        // "AVOID FOLLOW" has 12 characters, while the others are filled up to 15. "AVOID COLLISION
        // TURN" has 20, hence a lower bound and not an exact length.
        if (c.nav != 15) { // the last name is not padded
            EXPECT_GE(std::strlen(nav_state_name(&o)), 15u);
        }
    }
}

TEST(DynamicObject, TowingNeedsAMutualLinkToADynamicObject)
{
    DynamicObject tower = make_dynamic();
    DynamicObject towed = make_dynamic();
    Shot shot;
    // A shot has no towing fields, and the missing dynamic bit is what tells the query so. It is
    // tried below both as the towed object and as the tower.
    shot.flags = OBJECT_WORLD | OBJECT_SHOT;

    EXPECT_FALSE(object_is_towing(&tower));
    tower.towed = &towed;
    EXPECT_FALSE(object_is_towing(&tower)); // not mutual yet
    towed.towed_by = &tower;
    EXPECT_TRUE(object_is_towing(&tower));
    // A shot is never read beyond its head.
    tower.towed = &shot;
    EXPECT_FALSE(object_is_towing(&tower));
    EXPECT_FALSE(object_is_towing(&shot));
    EXPECT_FALSE(object_is_towing(nullptr));
}

TEST(DynamicObject, StartListingLeavesListingAndSinkingObjectsAlone)
{
    DynamicObject o = make_dynamic();
    o.nav_mode = NAV_FOLLOW;
    start_listing(&o);
    EXPECT_EQ(o.nav_mode, NAV_LISTING);
    EXPECT_EQ(o.listing_ms, 8000);

    o.listing_ms = 1200; // already listing: the timer is not restarted
    start_listing(&o);
    EXPECT_EQ(o.listing_ms, 1200);

    // listing_ms is also the sink timer, so a restart at 8000 here would overwrite the countdown
    // of an object that is already going down.
    for (std::uint8_t nav : {NAV_SINKING, NAV_SUNK}) {
        o.nav_mode = nav;
        o.listing_ms = 5;
        start_listing(&o);
        EXPECT_EQ(o.nav_mode, nav);
        EXPECT_EQ(o.listing_ms, 5);
    }
}

TEST(DynamicObject, MissionAndSlotQueries)
{
    DynamicObject o = make_dynamic();
    // The patrol missions 7 to 10 are part of the roaming missions 4 to 10, so 4, 5 and 6 must
    // answer yes to the second query alone.
    for (int m = 0; m <= 29; ++m) {
        o.mission = static_cast<std::uint8_t>(m);
        EXPECT_EQ(object_on_patrol_mission(&o), m >= 7 && m <= 10) << m;
        EXPECT_EQ(object_on_roaming_mission(&o), m >= 4 && m <= 10) << m;
    }
    // The values sit on both sides of each bound, 32 and 33, 48 and 49, with -1 for an object that
    // has no slot.
    for (int slot : {-1, 0, 32, 33, 48, 49, 66}) {
        o.fleet_slot = static_cast<std::int16_t>(slot);
        EXPECT_EQ(object_is_fleet_oc(&o), slot >= 33 && slot <= 48) << slot;
    }
    for (int nav = 0; nav <= 16; ++nav) {
        o.nav_mode = static_cast<std::uint8_t>(nav);
        EXPECT_EQ(object_is_avoiding(&o), nav >= 13 && nav <= 15) << nav;
    }
    // A nonzero state is not enough: 1 does not count as cloaked yet, 2 does.
    o.cloak_state = 1;
    EXPECT_FALSE(object_is_cloaked(&o));
    o.cloak_state = 2;
    EXPECT_TRUE(object_is_cloaked(&o));
}

TEST(DynamicObject, ImmobileByNavigationModeAndDefinition)
{
    ObjectDefinition plain;
    ObjectDefinition boat;
    boat.flags = 0x80000;
    ObjectDefinition submarine;
    submarine.flags = 0x10;
    DynamicObject o = make_dynamic();

    // Each exemption fits one mode: flag 0x80000 lets an object float and stay mobile, 0x10 does
    // the same on the seabed. Without a definition there is no exemption, so floating means
    // immobile.
    const struct {
        int nav;
        const ObjectDefinition* def;
        bool immobile;
    } cases[] = {
        {NAV_FOLLOW, &plain, false},   {NAV_BEACHED, &plain, true},        {NAV_SINKING, &plain, false},
        {NAV_SUNK, &plain, true},      {NAV_FLOATING, &plain, true},       {NAV_FLOATING, &boat, false},
        {NAV_ON_SEABED, &plain, true}, {NAV_ON_SEABED, &submarine, false}, {NAV_FLOATING, nullptr, true},
        {NAV_LISTING, &plain, false},
    };
    for (const auto& c : cases) {
        o.nav_mode = static_cast<std::uint8_t>(c.nav);
        o.definition = const_cast<ObjectDefinition*>(c.def);
        EXPECT_EQ(object_is_immobile(&o), c.immobile) << c.nav;
    }
    // With this mode the first row gave false for the same plain definition, so the answer now
    // comes from the disabled field alone.
    o.nav_mode = NAV_FOLLOW;
    o.disabled = 1;
    EXPECT_TRUE(object_is_immobile(&o));
}

TEST(DynamicObject, DefinitionKindQueries)
{
    ObjectDefinition d;
    // Kinds 2, 12, 24, 38 and 40 have a class without flags. Kind 1 needs flag 0x4000 and a
    // fitting subtype: 0 gives class 2, 4 gives none. Kind 39 stays at 0 even with the flag.
    const struct {
        int kind;
        std::uint32_t flags;
        int subtype;
        int debris;
    } debris[] = {{2, 0, 0, 2},       {12, 0, 0, 1}, {24, 0, 0, 4},     {38, 0, 0, 3},     {40, 0, 0, 5},
                  {39, 0x4000, 0, 0}, {1, 0, 0, 0},  {1, 0x4000, 0, 2}, {1, 0x4000, 4, 0}, {0, 0x4000, 10, 0}};
    for (const auto& c : debris) {
        d.kind = static_cast<std::int16_t>(c.kind);
        d.flags = c.flags;
        d.subtype = static_cast<std::uint8_t>(c.subtype);
        EXPECT_EQ(d.DebrisClass(), c.debris) << c.kind << " " << c.flags << " " << c.subtype;
    }

    // The rows above leave flags behind, and IsManned looks at flags as well as the kind, so they
    // are cleared before the kinds are compared.
    d.flags = 0;
    for (int kind = 0; kind < 43; ++kind) {
        d.kind = static_cast<std::int16_t>(kind);
        const bool person = kind == 5 || kind == 7 || kind == 8 || kind == 9 || (kind >= 34 && kind <= 37);
        EXPECT_EQ(definition_is_person(&d), person) << kind;
        EXPECT_EQ(d.IsManned(), person || (kind >= 19 && kind <= 23)) << kind;
        EXPECT_EQ(d.IsGrenade(), kind == 29 || kind == 30 || kind == 38 || kind == 39 || kind == 40) << kind;
    }
    // The loop found kind 24 unmanned without flags; bit 0x8 alone turns the answer.
    d.kind = 24;
    d.flags = 0x8;
    EXPECT_TRUE(d.IsManned());

    DynamicObject o = make_dynamic();
    ObjectDefinition station;
    station.kind = 26;
    station.flags = 0x200000;
    o.definition = &station;
    EXPECT_TRUE(object_is_station(&o));
    EXPECT_TRUE(object_is_towable(&o));
    o.nav_mode = NAV_FIXED_ORBIT;
    EXPECT_FALSE(object_is_towable(&o));

    // Mines: shots or dynamic objects of kind 10 without turrets.
    ObjectDefinition mine;
    mine.kind = 10;
    Shot shot;
    shot.head_definition = &mine;
    EXPECT_FALSE(object_is_mine_kind(&shot)); // not yet marked as a shot or dynamic object
    shot.flags = OBJECT_WORLD | OBJECT_SHOT;
    EXPECT_TRUE(object_is_mine_kind(&shot));
    // The kind is still 10, but a definition with turrets is no mine.
    mine.turret_count = 2;
    EXPECT_FALSE(object_is_mine_kind(&shot));
    shot.head_definition = nullptr;
    EXPECT_FALSE(object_is_mine_kind(&shot));
}

TEST(DynamicObject, DjpAndSupplyPlatformByTheLoaderIndexes)
{
    // The indexes are global and shared with other tests. The checks below are EXPECT, which goes
    // on after a failure, so the restoring lines at the end are still reached.
    const int saved_djp = object_definitions.djp_definition;
    const int saved_supply = object_definitions.supply_platform_definition;
    DynamicObject o = make_dynamic();
    // Object and loader index are both -1 here, so a bare comparison would call them equal; the
    // queries have to rule out -1 first.
    o.definition_index = -1;
    object_definitions.djp_definition = -1;
    object_definitions.supply_platform_definition = -1;
    EXPECT_FALSE(object_is_djp(&o)); // no DJP definition loaded: nothing is one
    EXPECT_FALSE(o.IsSupplyPlatform());
    object_definitions.djp_definition = 7;
    object_definitions.supply_platform_definition = 9;
    o.definition_index = 7;
    EXPECT_TRUE(object_is_djp(&o));
    EXPECT_FALSE(o.IsSupplyPlatform());
    o.definition_index = 9;
    EXPECT_TRUE(o.IsSupplyPlatform());
    object_definitions.djp_definition = saved_djp;
    object_definitions.supply_platform_definition = saved_supply;
}

TEST(WorldObject, BasicSetUpOfATemplateObject)
{
    Group group;
    group.radius = 12.5f;
    Region* region = reinterpret_cast<Region*>(&group); // only the address is kept
    Shot o;
    WorldObject other;
    // The fields get values the set-up must replace, so one it forgets shows up. The shot bit goes
    // too: afterwards flags is OBJECT_WORLD alone, and a caller that needs a kind bit has to add
    // it after the call.
    o.next = &other;
    o.flags = OBJECT_SHOT;
    o.reserved_word_a = 9;
    o.life_state = LIFE_DEAD;
    o.hit_points = 3;
    o.bounds_state = 2;
    // A full turn is 2 to the power of 32, so this is a quarter turn. It makes rotation[0][0]
    // about 0, and the 1 expected below can only come from the reset.
    o.orientation.RotateZ(0x4000'0000u);

    object_setup_basic(o, region, 17, &group, 8, 14, false);
    EXPECT_EQ(o.next, nullptr);
    EXPECT_EQ(o.flags, OBJECT_WORLD);
    EXPECT_EQ(o.reserved_word_a, 0u);
    EXPECT_EQ(o.region, region);
    EXPECT_EQ(o.group, &group);
    EXPECT_EQ(o.radius, 12.5f);
    EXPECT_EQ(o.race, 8);
    EXPECT_EQ(o.caste, 14);
    EXPECT_EQ(o.definition_index, 17);
    EXPECT_EQ(o.life_state, LIFE_ACTIVE);
    EXPECT_EQ(o.hit_points, 255);
    EXPECT_EQ(o.bounds_state, 0);
    EXPECT_EQ(o.model, nullptr);
    EXPECT_EQ(o.orientation.rotation[0][0], 1.0f);
    EXPECT_EQ(o.orientation.rotation[0][1], 0.0f);

    // Without a group the radius stays as it was.
    o.radius = 3.0f;
    object_setup_basic(o, region, 1, nullptr, 0, 0, false);
    EXPECT_EQ(o.radius, 3.0f);

    // This clears region and group along with the radius, so a caller that still needs them has to
    // set them again afterwards.
    object_reset_motion(o);
    EXPECT_EQ(o.radius, 1.0f);
    EXPECT_EQ(o.group, nullptr);
    EXPECT_EQ(o.region, nullptr);
}

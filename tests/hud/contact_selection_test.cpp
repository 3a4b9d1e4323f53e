#include "hud/contact_selection.h"

#include "core/start_switches.h"
#include "core/vector3d.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "effects/scenery.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The player's capital ship at the origin facing +x in a region of its own; a contact list of six
// entries filled by hand (current for the region, so nothing rebuilds it): entries 0, 1, 3 and 4 are
// radar contacts (category without 0x2), 2 and 5 map contacts (with it); entries 0, 3 and 5 are of
// kind 1, the others of kind 2.
class ContactSelection : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_names = object_definitions.names;
        object_definitions.names.resize(4);
        object_definitions.names[1].name_flags = 0x1020;
        object_definitions.names[2].name_flags = 0x1020;
        object_definitions.names[3].name_flags = 0x1002;
        contact_list_init();
        player = &fleet_records[FLEET_CAPITAL_SHIP];
        saved_designations = player->designations;
        player->designations = designations;
        player->is_command_craft = 1;
        player->region = &region;
        player->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        player_object = player;
        const int kinds[6] = {1, 2, 3, 1, 2, 3};
        for (int i = 0; i < 6; ++i) {
            objects[i].flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
            objects[i].region = &region;
            objects[i].definition_index = static_cast<std::int16_t>(kinds[i]);
            objects[i].position = Vector3d(1000.0 * (i + 1), 0.0, 0.0);
            contact_list[i].object = &objects[i];
            contact_list[i].position = objects[i].position;
        }
        contact_count = 6;
        contact_list_region = &region;
        view_mode = 0;
        camera_target = nullptr;
        backdrop_ready = 1;
    }
    void TearDown() override
    {
        contact_count = -1;
        contact_list_region = nullptr;
        camera_target = nullptr;
        view_mode = 0;
        player_object = nullptr;
        *player = ShipRecord();
        player->designations = saved_designations;
        object_definitions.names = saved_names;
        backdrop_ready = 0;
    }
    int target() const
    {
        for (int i = 0; i < 6; ++i)
            if (player->hud_target == &objects[i]) return i;
        return player->hud_target ? 99 : -1;
    }

    Region region;
    DynamicObject objects[6];
    ShipRecord* player = nullptr;
    MtdState designations[9];
    MtdState* saved_designations = nullptr;
    std::vector<ObjectDefinitionName> saved_names;
};

TEST_F(ContactSelection, SteppingWrapsWithinTheSelectionClass)
{
    struct Case {
        int selection_class;
        int from; // -1 no target
        int mode;
        int to;
    };
    // Class 0 holds entries 0, 1, 3, 4; class 1 entries 2, 5.
    const Case cases[] = {
        {0, -1, 2, 0}, {0, -1, 1, 4}, {0, 1, 2, 3}, {0, 4, 2, 0}, {0, 0, 1, 4}, {0, 3, 1, 1},
        {1, -1, 2, 2}, {1, 5, 2, 2}, {1, 2, 1, 5},
        // Another kind: from 0 (kind 1) next of another kind is 1; from 3 (kind 1) previous is 1.
        {0, 0, 4, 1}, {0, 3, 3, 1}, {0, 1, 4, 3}, {0, 4, 4, 0},
        // Class 2: every entry.
        {2, 1, 2, 2}, {2, 5, 2, 0},
    };
    for (const Case& c : cases) {
        player->selection_class = static_cast<std::uint8_t>(c.selection_class);
        player->hud_target = c.from >= 0 ? &objects[c.from] : nullptr;
        select_contact(c.mode);
        EXPECT_EQ(target(), c.to) << c.selection_class << " " << c.from << " " << c.mode;
        EXPECT_EQ(camera_target, player->hud_target);
    }
    EXPECT_EQ(backdrop_ready, 0);

    // Mode 4 with every eligible contact of the target's kind is mode 2.
    player->selection_class = 1;
    objects[2].definition_index = 3;
    objects[5].definition_index = 3;
    player->hud_target = &objects[2];
    select_contact(4);
    EXPECT_EQ(target(), 5);

    // The fleet-command view keeps its camera.
    view_mode = 32;
    camera_target = nullptr;
    select_contact(2);
    EXPECT_EQ(target(), 2);
    EXPECT_EQ(camera_target, nullptr);
}

TEST_F(ContactSelection, KeepingATargetThatLeftTheList)
{
    DynamicObject gone;
    player->hud_target = &objects[3];
    select_contact(0);
    EXPECT_EQ(target(), 3) << "listed: nothing changes";
    player->hud_target = &gone;
    select_contact(0);
    EXPECT_EQ(player->hud_target, nullptr);
    player->target_hold = 1;
    player->hud_target = &gone;
    select_contact(0);
    EXPECT_EQ(player->hud_target, &gone) << "held";
    // Held with nothing eligible: kept.
    contact_count = 0;
    select_contact(2);
    EXPECT_EQ(player->hud_target, &gone);
}

TEST_F(ContactSelection, AheadTakesTheSmallestAngleOffTheNose)
{
    // Entry 3 straight ahead but far, entry 1 a little off, the rest behind or abeam.
    const Vector3d at[6] = {{-500, 10, 0}, {800, 100, 0}, {900, 0, 1}, {5000, 0, 0}, {0, 700, 0}, {-10, -900, 0}};
    for (int i = 0; i < 6; ++i) contact_list[i].position = at[i];
    player->selection_class = 0;
    select_contact_ahead();
    EXPECT_EQ(target(), 3);
    // Class 1 sees only the map contacts; 2 all.
    player->selection_class = 1;
    select_contact_ahead();
    EXPECT_EQ(target(), 2);

    // Nothing at 90 degrees or more is chosen.
    player->selection_class = 0;
    player->hud_target = nullptr;
    contact_list[1].position = Vector3d(0, 100, 0);
    contact_list[3].position = Vector3d(-1, 5000, 0);
    select_contact_ahead();
    EXPECT_EQ(target(), -1);

    // Aboard another craft the main designation tracks the new target.
    ShipRecord& vehicle = fleet_records[33];
    MtdState* const vehicle_designations = vehicle.designations;
    MtdState one[1];
    vehicle.designations = one;
    vehicle.is_other_craft = 1;
    vehicle.region = &region;
    player_object = &vehicle;
    contact_list[3].position = Vector3d(5000, 0, 0);
    select_contact_ahead();
    EXPECT_EQ(vehicle.hud_target, &objects[3]);
    EXPECT_EQ(one[0].state, 1);
    EXPECT_EQ(one[0].target, &objects[3]);
    vehicle = ShipRecord();
    vehicle.designations = vehicle_designations;
    player_object = player;
}

// The nearest contact by flags: every entry a dynamic object with a definition of its own; entries 0..4
// hostile to the player (a grudge), entry 5 not.
class NearestCraft : public ContactSelection {
  protected:
    void SetUp() override
    {
        ContactSelection::SetUp();
        struct Entry {
            int kind;
            bool missile;
            double x;
            int aims; // -1 none, 6 the player, else the entry
            bool threat;
        };
        const Entry entries[6] = {
            {2, false, 1000.0, -1, false}, // kind 2, nearest
            {22, false, 2000.6, 6, false}, // aims at the player
            {22, false, 2000.4, 6, true},  // nearer by less than the kept distance's fraction; readies a missile
            {0, true, 3000.0, 1, false},   // a missile at entry 1
            {0, true, 4000.0, 6, false},   // a missile at the player
            {0, true, 500.0, 6, false},    // the player's own missile
        };
        for (int i = 0; i < 6; ++i) {
            definitions[i].kind = static_cast<std::int16_t>(entries[i].kind);
            definitions[i].flags = entries[i].missile ? 0x4000u : 0u;
            objects[i].definition = &definitions[i];
            objects[i].position = Vector3d(entries[i].x, 0.0, 0.0);
            objects[i].target = entries[i].aims < 0 ? nullptr : entries[i].aims == 6 ? static_cast<WorldObject*>(player)
                                                                                      : &objects[entries[i].aims];
            objects[i].set_effect_flag(DynamicObject::EFFECT_MISSILE_THREAT, entries[i].threat);
            contact_list[i].position = objects[i].position;
            if (i < 5) {
                grudges[i].object = &objects[i];
                grudges[i].grudge = 1;
                grudges[i].next = i < 4 ? &grudges[i + 1] : nullptr;
            }
        }
        objects[5].launcher = player;
        player->relations = &grudges[0];
    }
    void TearDown() override
    {
        player->relations = nullptr;
        ContactSelection::TearDown();
    }
    ObjectDefinition definitions[6];
    RelationNode grudges[5];
};

TEST_F(NearestCraft, FlagsChooseTheKindsAndTheKeptDistanceIsTruncated)
{
    struct Case {
        int flags;
        int result;
        int target;
    };
    const Case cases[] = {
        {0x00, 1, 0},
        {0x40, 1, 1}, // entry 2 is nearer, but not by a whole unit
        {0x02, 1, 1},
        {0x22, 1, 2},
        {0x10, 1, 3},
        {0x12, 1, 4},
        {0x08, 1, 5},
    };
    for (const Case& c : cases) {
        player->hud_target = nullptr;
        EXPECT_EQ(select_nearest_craft(c.flags), c.result) << std::hex << c.flags;
        EXPECT_EQ(target(), c.target) << std::hex << c.flags;
    }
    // 0x01 without a target answers 0 at once; with one it may keep the target itself (distance 0,
    // which nothing can undercut).
    player->hud_target = nullptr;
    EXPECT_EQ(select_nearest_craft(0x01), 0);
    EXPECT_EQ(target(), -1);
    player->hud_target = &objects[0];
    EXPECT_EQ(select_nearest_craft(0x01), 1);
    EXPECT_EQ(target(), 0);
    // Measured from entry 1: entry 2, 0.2 away, is not nearer than the truncated 0 of entry 1 itself.
    player->hud_target = &objects[1];
    EXPECT_EQ(select_nearest_craft(0x41), 1);
    EXPECT_EQ(target(), 1);
    // Nothing accepted: 0 and the target stays.
    objects[1].disabled = 1;
    objects[2].disabled = 1;
    EXPECT_EQ(select_nearest_craft(0x02), 0);
    EXPECT_EQ(target(), 1);
}

TEST_F(ContactSelection, ObjectAheadIsTheTouchedObjectClosestToTheNose)
{
    // Linked into the region: a fleet craft ahead and touching, one touching but behind, a stranger.
    ShipRecord& fighter = fleet_records[1];
    fighter.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    fighter.radius = 10.0f;
    fighter.position = Vector3d(11.0, 3.0, 0.0);
    ShipRecord& shuttle = fleet_records[17];
    shuttle.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    shuttle.radius = 10.0f;
    shuttle.position = Vector3d(-12.0, 0.0, 0.0);
    objects[0].radius = 10.0f;
    objects[0].position = Vector3d(11.0, 0.0, 0.0);
    player->radius = 1.0f;
    region.objects = player;
    player->next = &fighter;
    fighter.next = &shuttle;
    shuttle.next = &objects[0];
    objects[0].next = nullptr;
    EXPECT_EQ(select_object_ahead(), 1);
    EXPECT_EQ(player->hud_target, &fighter);
    EXPECT_EQ(camera_target, &fighter);

    // A supply platform nearer the nose is class 2, a jump-drive object class 3.
    const auto saved_platform = object_definitions.supply_platform_definition;
    const auto saved_djp = object_definitions.djp_definition;
    object_definitions.supply_platform_definition = objects[0].definition_index;
    EXPECT_EQ(select_object_ahead(), 2);
    EXPECT_EQ(target(), 0);
    object_definitions.djp_definition = objects[0].definition_index;
    EXPECT_EQ(select_object_ahead(), 3);
    EXPECT_EQ(target(), 0);
    object_definitions.supply_platform_definition = saved_platform;
    object_definitions.djp_definition = saved_djp;

    // A stranger the ship may take into its fleet (a shuttle of a class the asset list knows, in cheat
    // mode), nearer the nose, wins.
    ObjectDefinition shuttle_kind;
    shuttle_kind.kind = 20;
    objects[0].definition = &shuttle_kind;
    object_definitions.names[1].model_file = "PRIZE.3D";
    asset_list.Parse("CLASS {\n  ASSET { SHUTTLE, taken shuttle, Prize, PRIZE.3D, 0 }\n}\n");
    cheat_mode = 1;
    EXPECT_EQ(select_object_ahead(), 1);
    EXPECT_EQ(target(), 0);
    cheat_mode = 0;
    asset_list.Free();
    objects[0].definition = nullptr;

    // Out of reach (1 unit beyond the radii, 50 when equipped): nothing, and the target stays.
    fighter.position = Vector3d(30.0, 0.0, 0.0);
    EXPECT_EQ(select_object_ahead(), 0);
    EXPECT_EQ(target(), 0);
    player->equipped = 1;
    EXPECT_EQ(select_object_ahead(), 1);
    EXPECT_EQ(player->hud_target, &fighter);
    region.objects = nullptr;
    fighter = ShipRecord();
    shuttle = ShipRecord();
}

} // namespace

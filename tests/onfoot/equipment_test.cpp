// A person's kit from its class, the armour limit, the role code and equipping a person.
#include "core/game_random.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_release.h"
#include "onfoot/equipment.h"
#include "onfoot/fp_character.h"
#include "support/fp_gear_fixture.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The value is narrowed to 16 bits, so item numbers and counts passed here must fit a signed
// short.
std::unique_ptr<ClassValue> number(int n)
{
    auto v = std::make_unique<ClassValue>();
    v->tag = class_tag_short;
    v->short_value = static_cast<std::int16_t>(n);
    return v;
}

// The value only points at the entry. KitClass keeps the item classes in items_, so it must
// outlive any use of the person class built from them.
std::unique_ptr<ClassValue> class_ref(ClassEntry* c)
{
    auto v = std::make_unique<ClassValue>();
    v->tag = class_tag_class;
    v->class_ref = c;
    return v;
}

// Serves for lists and for structs alike; only the tag tells them apart.
std::unique_ptr<ClassValue> list(std::int16_t tag, std::vector<std::unique_ptr<ClassValue>> items)
{
    auto v = std::make_unique<ClassValue>();
    v->tag = tag;
    // The count is read before the move, because the vector is handed over on the next line.
    v->count = static_cast<int>(items.size());
    v->items = std::move(items);
    return v;
}

// A person class whose variables list the items given: once each (variable 25) and counted
// (variable 28), each item through an item class of its own whose variable 29 names it.
class KitClass {
  public:
    // A counted pair is stored with the count first and the item second: {6, 306} becomes a struct
    // of the short 6 and a reference to the class of item 306.
    KitClass(const std::vector<int>& once, const std::vector<std::pair<int, int>>& counted)
    {
        std::vector<std::unique_ptr<ClassValue>> a, b;
        for (int item : once) a.push_back(class_ref(ItemClass(item)));
        for (const auto& [count, item] : counted) {
            std::vector<std::unique_ptr<ClassValue>> pair;
            pair.push_back(number(count));
            pair.push_back(class_ref(ItemClass(item)));
            b.push_back(list(class_tag_struct, std::move(pair)));
        }
        person.variables.push_back({25, list(class_tag_list, std::move(a))});
        person.variables.push_back({28, list(class_tag_list, std::move(b))});
    }
    ClassEntry person;

  private:
    // An item named twice gets the same class entry. The map holds pointers, so the address
    // returned stays valid while later items are added.
    ClassEntry* ItemClass(int item)
    {
        auto& c = items_[item];
        if (!c) {
            c = std::make_unique<ClassEntry>();
            std::vector<std::unique_ptr<ClassValue>> first;
            first.push_back(number(item));
            c->variables.push_back({29, list(class_tag_struct, std::move(first))});
        }
        return c.get();
    }
    std::map<int, std::unique_ptr<ClassEntry>> items_;
};

// The kit a class gives a person, with the generator at a seed.
std::vector<std::int16_t> kit_of(KitClass& k, unsigned seed)
{
    DynamicObject person;
    std::vector<std::int16_t> kit(FP_STOCK_COUNT, 0);
    // The person borrows the vector's storage, so the kit is written straight into the value
    // returned.
    person.cargo_unpacked = kit.data();
    person.class_entry = &k.person;
    // Seeding right before the call makes the kit depend on the class and the seed alone, whatever
    // ran earlier.
    game_srand(seed);
    npc_kit_from_class(&person);
    // Detached so that the person does not end while still pointing at storage it does not own.
    person.cargo_unpacked = nullptr;
    return kit;
}

} // namespace

TEST(NpcKit, OneMainWeaponGroupIsKeptWithSidearmsAndGrenades)
{
    // Two rifles of groups 0 and 1 with their rounds, a pistol with its clips, grenades and armour.
    KitClass k({324, 325, 319}, {{6, 306}, {6, 307}, {4, 311}, {2, 335}, {1, 292}});
    bool kept[2] = {false, false};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const std::vector<std::int16_t> kit = kit_of(k, seed);
        SCOPED_TRACE(seed);
        // Comparing two truth values for inequality fails both when the two rifles are kept and
        // when neither is.
        EXPECT_NE(kit[324] == 1, kit[325] == 1) << "exactly one rifle";
        // Index 0 is rifle 324 with rounds 306, index 1 is rifle 325 with rounds 307. The dropped
        // rifle's rounds must fall from 6 to 0.
        const int rifle = kit[324] ? 0 : 1;
        kept[rifle] = true;
        EXPECT_EQ(kit[306], rifle == 0 ? 6 : 0);
        EXPECT_EQ(kit[307], rifle == 1 ? 6 : 0);
        EXPECT_EQ(kit[319], 1);
        EXPECT_EQ(kit[311], 4);
        EXPECT_EQ(kit[335], 2);
        EXPECT_EQ(kit[292], 1);
    }
    // Depends on seeds 1 to 8 drawing both groups, so a change to the generator or to the number
    // of draws made before the choice can fail this.
    EXPECT_TRUE(kept[0] && kept[1]) << "either group may be drawn";
}

TEST(NpcKit, AmmunitionSharedWithTheKeptGroupStays)
{
    // Groups 6 (321 with 311 and 302), 8 (323 with 302) and 11 (343 with 304 and 311).
    KitClass k({321, 323, 343}, {{5, 311}, {5, 302}, {5, 304}});
    // Seeds that keep another group are skipped below; this flag stops the test from passing
    // without having checked anything.
    bool seen6 = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const std::vector<std::int16_t> kit = kit_of(k, seed);
        if (kit[321] != 1) continue;
        seen6 = true;
        EXPECT_EQ(kit[323], 0);
        EXPECT_EQ(kit[343], 0);
        // 311 is also used by dropped group 11 and 302 by dropped group 8, yet both stay because
        // group 6 needs them. 304 serves group 11 alone and goes.
        EXPECT_EQ(kit[311], 5);
        EXPECT_EQ(kit[302], 5);
        EXPECT_EQ(kit[304], 0);
    }
    EXPECT_TRUE(seen6);
}

TEST(NpcKit, AKitWithoutAGroupWeaponIsLeftWholeAndBadItemsAreSkipped)
{
    ClassEntry no_item; // an item class without variable 29
    // 999 is the bad item; the entries listed with it must still arrive in full.
    KitClass k({317, 999}, {{3, 309}, {2, 306}});
    EXPECT_EQ(class_item_index(&no_item), -1);
    EXPECT_EQ(class_item_index(nullptr), -1);
    const std::vector<std::int16_t> kit = kit_of(k, 3);
    EXPECT_EQ(kit[317], 1);
    EXPECT_EQ(kit[309], 3);
    EXPECT_EQ(kit[306], 2) << "no group weapon: nothing is removed";
}

TEST(Equipment, ArmourLimitFollowsTheFirstArmourItem)
{
    ObjectDefinition definition;
    definition.armor_max = 2000000000; // the product needs 64 bits
    struct Case {
        std::vector<int> items;
        int limit;
    };
    // Alone or as the deciding item, 290 gives a quarter of the maximum, 293 half, 292 three
    // quarters and 291 all of it. In the mixed cases 293 wins over 290, 292 over 293 and 291 over
    // 290, so the order is not that of the item numbers.
    const Case cases[] = {
        {{}, 0},
        {{290}, 500000000},
        {{293, 290}, 1000000000},
        {{292, 293}, 1500000000},
        {{290, 291}, 2000000000},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> kit(FP_STOCK_COUNT, 0);
        for (int item : c.items) kit[static_cast<std::size_t>(item)] = 1;
        DynamicObject person;
        person.definition = &definition;
        person.cargo_unpacked = kit.data();
        EXPECT_EQ(person_max_armor(&person), c.limit);
        person.cargo_unpacked = nullptr;
    }
}

TEST(Equipment, RoleCodeOfAPersonWhoIsNotACrewMember)
{
    Region planet;
    planet.planet_surface = 1;
    Region space;
    ObjectDefinition definition;
    // Each pair is a definition kind and the role code expected on a planet's surface.
    const int kinds[][2] = {{7, 6}, {8, 5}, {9, 4}, {34, 7}, {35, 8}, {36, 9}, {37, 10}, {5, 13}};
    for (const auto& k : kinds) {
        definition.kind = static_cast<std::int16_t>(k[0]);
        DynamicObject person;
        person.definition = &definition;
        person.region = &planet;
        EXPECT_EQ(person_role_code(&person), k[1]) << k[0];
        person.region = &space;
        // The region overrides the kind: kind 9 gives 4 on the planet but 6 here. Kind 7 gives 6
        // in both places, so it alone cannot show the difference.
        EXPECT_EQ(person_role_code(&person), 6) << "anyone in space";
    }
}

TEST(Equipment, EquippingAnNpcGivesItsRecordKitAndArmourLimit)
{
    FpTestGear table; // the first-person item table
    KitClass k({324}, {{3, 306}, {1, 293}});
    ObjectDefinition definition;
    definition.kind = 8;
    definition.armor_max = 300;
    Region space;
    // Allocated on the heap because the test ends it through release_dynamic and delete. No stock
    // is set here; equip_person has to provide it.
    auto* person = new DynamicObject;
    person->definition = &definition;
    person->class_entry = &k.person;
    person->region = &space;
    person->armor = 300;
    equip_person(person);
    ASSERT_NE(person->fp_character, nullptr);
    // The record and the person share one stock array, so a change through either is seen by both.
    EXPECT_EQ(person->fp_character->stock, person->cargo_unpacked);
    EXPECT_EQ(person->fp_character->body_class, 1);
    EXPECT_EQ(person->fp_character->owner, person);
    EXPECT_EQ(person->cargo_unpacked[324], 1);
    EXPECT_EQ(person->armor, 150) << "light armour allows half";
    EXPECT_EQ(person->weightless, 1);
    EXPECT_EQ(person->oxygen_ms, max_oxygen_ms(person));

    // A second equip keeps the record and its kit.
    FpCharacter* record = person->fp_character;
    // 400 is above the limit of 150, which shows that the armour is cut again even when the record
    // already exists.
    person->armor = 400;
    equip_person(person);
    EXPECT_EQ(person->fp_character, record);
    EXPECT_EQ(person->armor, 150);
    // The release comes before the delete, while the person still holds its record and kit.
    release_dynamic(person, false);
    delete person;
}

#include "crew/gamer.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/person_weapon.h"
#include "pending/fp_gear.h"
#include "pending/pending.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A person with a gear record of its own; the recorder sees the gear's and the stance's calls.
class PersonWeapon : public ::testing::Test {
  protected:
    void SetUp() override
    {
        person.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        person.fp_character = &gear;
        person.on_ground = 1;
        pending_calls().clear();
        pending_answers_clear();
        pending_recording = true;
        weapon_view_factor = 0.0f;
        saved_gamer_ = gamer;
        gamer = commander_.get();
    }
    void TearDown() override
    {
        person.fp_character = nullptr;
        pending_recording = false;
        pending_calls().clear();
        weapon_view_factor = 0.0f;
        gamer = saved_gamer_;
        player_object = nullptr;
    }

    // The item is owned with rounds in bank 0.
    void own(int item, int rounds = 10)
    {
        gear.owned[item] = 1;
        gear.rounds[item][0] = rounds;
    }
    static int count(const char* name)
    {
        int n = 0;
        for (const PendingCall& c : pending_calls())
            if (c.name == name) ++n;
        return n;
    }

    FpCharacter gear;
    DynamicObject person;

  private:
    std::unique_ptr<Gamer> commander_ = std::make_unique<Gamer>();
    Gamer* saved_gamer_ = nullptr;
};

} // namespace

TEST_F(PersonWeapon, ItemsAreUsableWithRoundsOrACounter)
{
    EXPECT_FALSE(person_item_usable(&gear, 12, 0)); // not owned
    gear.owned[12] = 1;
    gear.rounds[12][0] = 0;
    EXPECT_FALSE(person_item_usable(&gear, 12, 0)); // empty
    EXPECT_FALSE(person_item_usable(&gear, 12, -1));
    gear.counters[12][0] = 3;
    EXPECT_TRUE(person_item_usable(&gear, 12, 0));
    EXPECT_TRUE(person_item_usable(&gear, 12, 1)); // an unused bank counts as rounds
    EXPECT_FALSE(person_item_usable(nullptr, 12, 0));

    EXPECT_FALSE(person_is_unarmed(&person)); // 12 has a counter
    gear.counters[12][0] = 0;
    EXPECT_TRUE(person_is_unarmed(&person)); // 12 is empty
    own(26); // a grenade arms nobody
    EXPECT_TRUE(person_is_unarmed(&person));
    own(3);
    EXPECT_FALSE(person_is_unarmed(&person));
}

TEST_F(PersonWeapon, ChoosingFollowsTheOrderAndTheModes)
{
    struct Case {
        const char* what;
        std::initializer_list<int> owned;
        int chosen;
        int mode;
    };
    const Case cases[] = {
        {"12 comes before 2", {2, 12}, 12, -1}, {"5 first, in mode 0", {22, 5, 1}, 5, 0},
        {"8 in mode 0", {8, 13}, 8, 0},          {"21 in mode 0", {21, 1}, 21, 0},
        {"the last of the list", {4}, 4, -1},     {"nothing usable", {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gear = FpCharacter();
        gear.fire_mode = 1;
        for (int item : c.owned) own(item);
        pending_calls().clear();
        EXPECT_EQ(person_choose_weapon(&person), c.chosen);
        EXPECT_EQ(gear.in_hand, c.chosen);
        // A mode asked for that differs from the current one is cycled once.
        EXPECT_EQ(count("fp_cycle_weapon_mode"), c.mode == 0 ? 1 : 0);
        if (c.chosen >= 0) {
            EXPECT_EQ(person.weapon_item, c.chosen);
        }
    }
    // The special person mode takes item 23, or keeps what is in hand.
    gear = FpCharacter();
    own(12);
    gear.in_hand = 12;
    person.person_mode = 1;
    EXPECT_EQ(person_choose_weapon(&person), 12);
    own(23);
    EXPECT_EQ(person_choose_weapon(&person), 23);
    person.person_mode = 0;
    // Floating or sinking: none.
    for (std::uint8_t mode : {NAV_FLOATING, NAV_SUNK}) {
        person.nav_mode = mode;
        EXPECT_EQ(person_choose_weapon(&person), -1) << int(mode);
    }
}

TEST_F(PersonWeapon, SelectingQueuesGrenadesAndRespectsStanceWaterAndTheCommander)
{
    own(26);
    own(12);
    // A grenade is queued, unless a throw is held.
    person_select_weapon(&person, 26, -1);
    EXPECT_EQ(person.queued_grenade, 26);
    person.throw_hold = 1;
    person_select_weapon(&person, 26, -1);
    EXPECT_EQ(person.queued_grenade, -1);
    person.throw_hold = 0;
    person_select_weapon(&person, 12, -1);
    EXPECT_EQ(person.queued_grenade, -1);
    EXPECT_EQ(count("stance_stop"), 2);
    EXPECT_EQ(person.view_flag, 0);

    // Lying prone with a heavy weapon: raised to a crouch first.
    own(19);
    gear.in_hand = 19;
    gear.stance = 2;
    pending_calls().clear();
    person_select_weapon(&person, 12, -1);
    ASSERT_EQ(count("set_stance"), 1);
    EXPECT_EQ(pending_calls().front().name, "set_stance");
    EXPECT_EQ(pending_calls().front().value, 1);
    gear.stance = 0;

    // The commander walking aboard ship keeps his weapon unless item 23 is chosen.
    ShipRecord& commander = fleet_records[66];
    commander.fp_character = &gear;
    commander.on_ground = 0;
    player_object = &commander;
    gamer->career = 0;
    gear.in_hand = 12;
    EXPECT_EQ(person_select_weapon(&commander, 19, -1), 12);
    own(23);
    EXPECT_EQ(person_select_weapon(&commander, 23, -1), 23);
    commander.fp_character = nullptr;
    commander.weapon_item = commander.queued_grenade = -1;
    commander.view_flag = 0;
    player_object = nullptr;

    // A swimmer holsters and holds nothing.
    person.nav_mode = 10;
    gear.in_hand = 12;
    EXPECT_EQ(person_select_weapon(&person, 12, -1), -1);
    EXPECT_EQ(gear.in_hand, -1);
    // Without gear nothing is held.
    person.fp_character = nullptr;
    EXPECT_EQ(person_select_weapon(&person, 12, -1), -1);
}

TEST_F(PersonWeapon, ReloadingAndDroppingRaiseTheViewFactor)
{
    own(12);
    person_reload_weapon(&person);
    EXPECT_EQ(weapon_view_factor, 1.0f);
    EXPECT_EQ(count("fp_reload_weapon"), 0); // nothing in hand
    EXPECT_EQ(person_drop_weapon(&person), -1);

    gear.in_hand = 12;
    gear.fire_mode = 2;
    weapon_view_factor = 0.0f;
    person_reload_weapon(&person);
    EXPECT_EQ(weapon_view_factor, 1.0f);
    ASSERT_EQ(count("fp_reload_weapon"), 1);
    EXPECT_EQ(pending_calls().back().value, 12 * 100 + 2 * 10 + 1);

    weapon_view_factor = 0.0f;
    EXPECT_EQ(person_drop_weapon(&person), 1);
    EXPECT_EQ(weapon_view_factor, 1.0f);
    EXPECT_EQ(gear.in_hand, -1);
    EXPECT_EQ(gear.owned[12], 0);
}

#include "crew/gamer.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/person_weapon.h"
#include "support/fp_gear_fixture.h"
#include "support/call_log.h"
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
        person.fp_character = gear.get();
        person.on_ground = 1;
        logged_calls().clear();
        call_logging = true;
        weapon_view_factor = 0.0f;
        saved_gamer_ = gamer;
        gamer = commander_.get();
    }
    void TearDown() override
    {
        person.fp_character = nullptr;
        call_logging = false;
        logged_calls().clear();
        weapon_view_factor = 0.0f;
        gamer = saved_gamer_;
        player_object = nullptr;
    }

    // The item is owned with magazines (or grenades) to load in mode 0.
    void own(int item, int magazines = 10)
    {
        gear.own(item);
        if (item >= FP_FIRST_GRENADE && item <= FP_LAST_GRENADE)
            gear->spare_rounds[item][0] = magazines;
        else
            gear.ammo(item, 0) = static_cast<std::int16_t>(magazines);
    }
    // Runs the record's clocks until the draw or holster in progress has ended.
    void settle()
    {
        for (int i = 0; i < 40; ++i) fp_place_weapon(gear.get(), 0.1f);
    }

    FpTestGear gear;
    DynamicObject person;

  private:
    std::unique_ptr<Gamer> commander_ = std::make_unique<Gamer>();
    Gamer* saved_gamer_ = nullptr;
};

} // namespace

TEST_F(PersonWeapon, ItemsAreUsableWithLoadedRoundsOrMagazines)
{
    EXPECT_FALSE(person_item_usable(gear.get(), 12, 0)); // not owned
    gear.own(12);
    EXPECT_FALSE(person_item_usable(gear.get(), 12, 0)); // nothing loaded, no magazines
    EXPECT_FALSE(person_item_usable(gear.get(), 12, -1));
    gear->loaded_rounds[12][0] = 3;
    EXPECT_TRUE(person_item_usable(gear.get(), 12, 0));
    EXPECT_FALSE(person_item_usable(nullptr, 12, 0));

    EXPECT_FALSE(person_is_unarmed(&person)); // 12 is loaded
    gear->loaded_rounds[12][0] = 0;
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
        int mode; // the mode the choice asks for: the weapon is drawn in it (-1: the mode it had)
    };
    const Case cases[] = {
        {"12 comes before 2", {2, 12}, 12, -1}, {"5 first, in mode 0", {22, 5, 1}, 5, 0},
        {"8 in mode 0", {8, 13}, 8, 0},          {"21 without grenades is not", {21, 1}, 1, -1},
        {"the last of the list", {4}, 4, -1},     {"nothing usable", {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FpTestGear fresh;
        person.fp_character = fresh.get();
        for (int item = 0; item < FP_ITEM_COUNT; ++item) fresh->fire_mode[item] = 1;
        for (int item : c.owned) {
            fresh.own(item);
            fresh.ammo(item, 0) = 10;
        }
        // The draw takes its time: nothing is in hand until it ends.
        EXPECT_EQ(person_choose_weapon(&person), -1);
        EXPECT_EQ(fresh->weapon, c.chosen);
        for (int i = 0; i < 40; ++i) fp_place_weapon(fresh.get(), 0.1f);
        EXPECT_EQ(fp_current_weapon(fresh.get()), c.chosen);
        if (c.chosen >= 0) {
            EXPECT_EQ(person.weapon_item, c.chosen);
            EXPECT_EQ(fresh->fire_mode[c.chosen], c.mode >= 0 ? c.mode : 1);
        }
        person.fp_character = gear.get();
    }
    // The special person mode takes item 23, or keeps what is in hand.
    own(12);
    gear.hold(12);
    person.person_mode = 1;
    EXPECT_EQ(person_choose_weapon(&person), 12);
    own(23);
    person_choose_weapon(&person);
    EXPECT_EQ(gear->pending_weapon, 23);
    settle();
    EXPECT_EQ(fp_current_weapon(gear.get()), 23);
    person.person_mode = 0;
    // Floating or sinking: none.
    for (std::uint8_t mode : {NAV_FLOATING, NAV_SUNK}) {
        person.nav_mode = mode;
        EXPECT_EQ(person_choose_weapon(&person), -1) << int(mode);
    }
}

TEST_F(PersonWeapon, ASelectionWithAModeDrawsTheNewWeaponInThatMode)
{
    // The weapon in hand is still drawn when the next is chosen: the asked mode is the new weapon's
    // once it is drawn, not a cycle of the old one.
    own(12);
    own(7);
    gear.ammo(7, 1) = 10;
    gear.hold(12);
    gear->fire_mode[7] = 0;
    person_select_weapon(&person, 7, 1);
    settle();
    EXPECT_EQ(fp_current_weapon(gear.get()), 7);
    EXPECT_EQ(fp_current_fire_mode(gear.get()), 1);
    EXPECT_EQ(gear->fire_mode[12], 0) << "the weapon put away keeps its mode";
    EXPECT_GT(gear->loaded_rounds[7][1], 0) << "drawn loaded in that mode";
}

TEST_F(PersonWeapon, SelectingQueuesGrenadesAndRespectsStanceWaterAndTheCommander)
{
    own(26);
    own(12);
    // A grenade is queued, unless a throw is held.
    person_select_weapon(&person, 26, -1);
    EXPECT_EQ(person.queued_grenade, 26);
    person.grenade_fuse_ms = 1;
    person_select_weapon(&person, 26, -1);
    EXPECT_EQ(person.queued_grenade, -1);
    person.grenade_fuse_ms = 0;
    person.move_direction = 0;
    person_select_weapon(&person, 12, -1);
    EXPECT_EQ(person.queued_grenade, -1);
    EXPECT_EQ(person.move_direction, 255) << "the person stopped";
    EXPECT_EQ(person.view_flag, 0);

    // Lying prone with a heavy weapon: raised to a crouch first.
    own(19);
    gear.hold(19);
    gear->posture = 2;
    person_select_weapon(&person, 12, -1);
    EXPECT_EQ(fp_stance(gear.get()), 1);
    gear->posture = 0;
    settle();

    // The commander walking aboard ship keeps his weapon unless item 23 is chosen.
    ShipRecord& commander = fleet_records[66];
    commander.fp_character = gear.get();
    commander.on_ground = 0;
    player_object = &commander;
    gamer->career = 0;
    gear.hold(12);
    EXPECT_EQ(person_select_weapon(&commander, 19, -1), 12);
    own(23);
    person_select_weapon(&commander, 23, -1);
    EXPECT_EQ(gear->pending_weapon, 23);
    commander.fp_character = nullptr;
    commander.weapon_item = commander.queued_grenade = -1;
    commander.view_flag = 0;
    player_object = nullptr;
    settle();

    // A swimmer holsters and holds nothing.
    person.nav_mode = 10;
    gear.hold(12);
    EXPECT_EQ(person_select_weapon(&person, 12, -1), -1);
    settle();
    EXPECT_EQ(gear->weapon, -1);
    // Without gear nothing is held.
    person.fp_character = nullptr;
    EXPECT_EQ(person_select_weapon(&person, 12, -1), -1);
}

TEST_F(PersonWeapon, ReloadingAndDroppingRaiseTheViewFactor)
{
    own(12);
    person_reload_weapon(&person);
    EXPECT_EQ(weapon_view_factor, 1.0f);
    EXPECT_EQ(gear->handling_state, 0); // nothing in hand
    EXPECT_EQ(person_drop_weapon(&person), -1);

    // A forced reload in the weapon's mode lowers it and loads a magazine from the loose rounds.
    gear.hold(12);
    gear->fire_mode[12] = 2;
    gear->loaded_rounds[12][2] = 5;
    gear->spare_rounds[12][2] = 60;
    weapon_view_factor = 0.0f;
    person_reload_weapon(&person);
    EXPECT_EQ(weapon_view_factor, 1.0f);
    EXPECT_EQ(gear->handling_state, 5);
    EXPECT_EQ(gear->loaded_rounds[12][2], 30);
    EXPECT_EQ(gear->spare_rounds[12][2], 30);
    settle();

    weapon_view_factor = 0.0f;
    EXPECT_EQ(person_drop_weapon(&person), 0);
    EXPECT_EQ(weapon_view_factor, 1.0f);
    EXPECT_EQ(gear->pending_weapon, -1);
    EXPECT_EQ(gear.count(12), 0);
    settle();
    EXPECT_EQ(gear->weapon, -1);
}

#include "hud/weapon_list.h"

#include "hud_fixture.h"

#include "core/frame_state.h"
#include "crew/craft_weapons.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines texts;

void log_text(const char* text, int x, int y, int flags, int, std::uint32_t, int palette)
{
    texts.push_back(std::string(text) + " @" + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(flags) + " c" + std::to_string(palette));
}

// An ITEMS.INI line of the demo's layout with the name in its 20 columns.
std::string item_line(const std::string& name)
{
    std::string l = "   CRAFT WEAPON 283    9660   2     WP                 20   4ORDNANCE      0     100\n";
    l.replace(3, 20, (name + std::string(20, ' ')).substr(0, 20));
    return l;
}

// The player's capital ship with its nine designations and a missile tube on a 640 x 480 screen, a
// commander record without a class and with empty stores slots; item names come from a small item
// table.
class WeaponListTest : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        player = &fleet_records[FLEET_CAPITAL_SHIP];
        saved_designations = player->designations;
        player->designations = designations;
        player->fleet_slot = FLEET_CAPITAL_SHIP;
        tube_.tube_count = 1;
        player->definition = &tube_;
        saved_gamer_ = gamer;
        commander_ = std::make_unique<Gamer>();
        gamer = commander_.get();
        for (std::int16_t& item : gamer->weapon_slot_item) item = 9999;
        for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, 9999);
        player->is_command_craft = 1;
        player->weapons_armed = 1;
        player_object = player;
        saved_names = object_definitions.names;
        object_definitions.names.resize(10);
        std::string items;
        for (int i = 0; i < 310; ++i) {
            const char* name = i == 300 || i == 262 ? "MSL Hellfire" : i == 301 ? "RKT Swarm" : i == 302 ? "XY" : "ITEM";
            items += item_line(name);
        }
        items_free();
        items_parse(items);
        texts.clear();
        text_observer = log_text;
        hud_blink = 1;
    }
    void TearDown() override
    {
        text_observer = nullptr;
        hud_blink = 0;
        items_free();
        object_definitions.names = saved_names;
        player_object = nullptr;
        *player = ShipRecord();
        player->designations = saved_designations;
        gamer = saved_gamer_;
        commander_.reset();
        HudTest::TearDown();
    }
    // The capital ship's stores slots: 0..19 its weapon slots, 20..29 its mine bays.
    static void set_slot(int i, int item)
    {
        if (i < 20)
            gamer->weapon_slot_item[i] = static_cast<std::int16_t>(item);
        else
            gamer->set_mine_bay_entry(i - 20, item);
    }
    static void slots(const std::vector<int>& items)
    {
        for (std::size_t i = 0; i < items.size(); ++i) set_slot(static_cast<int>(i), items[i]);
    }
    // The item in the slot of designation 0's weapon.
    void designated(int item)
    {
        const int slot = static_cast<std::int8_t>(designations[0].weapon_index);
        if (slot >= 0) set_slot(slot, item);
    }
    static Lines list()
    {
        Lines out;
        for (int e = 0; e < WEAPON_LIST_SIZE && weapon_list[e].slot_count; ++e)
            out.push_back(std::to_string(weapon_list[e].item) + "@" + std::to_string(weapon_list[e].first_slot) + "x" +
                          std::to_string(weapon_list[e].slot_count));
        return out;
    }
    int weapon() const { return static_cast<std::int8_t>(designations[0].weapon_index); }

    ShipRecord* player = nullptr;
    MtdState designations[9];
    MtdState* saved_designations = nullptr;
    std::vector<ObjectDefinitionName> saved_names;
    ObjectDefinition tube_;
    std::unique_ptr<Gamer> commander_;
    Gamer* saved_gamer_ = nullptr;
};

TEST_F(WeaponListTest, TypesInTheOrderTheyFirstOccurSteppedBothWays)
{
    slots({300, 301, 300, 302});
    build_weapon_list(0);
    EXPECT_EQ(list(), (Lines{"300@0x2", "301@1x1", "302@3x1"}));

    designations[0].weapon_index = 0;
    designations[0].target = player;
    designated(300);
    cycle_weapon(0);
    EXPECT_EQ(weapon(), 1);
    designations[0].weapon_index = 3;
    designated(302);
    cycle_weapon(0);
    EXPECT_EQ(weapon(), -1) << "past the last";
    EXPECT_EQ(designations[0].target, nullptr);
    cycle_weapon(0);
    EXPECT_EQ(weapon(), 0) << "none, first, ..., last, none";

    // Backward: from the first clears, from none takes the last entry's first slot.
    designated(300);
    cycle_weapon(1);
    EXPECT_EQ(weapon(), -1);
    cycle_weapon(1);
    EXPECT_EQ(weapon(), 3);
    designated(302);
    cycle_weapon(1);
    EXPECT_EQ(weapon(), 1);

    // Hard-point slots, orbit-to-surface weapons and, for rockets only, other items are left out.
    designations[1].weapon_index = 0; // slot 0 feeds hard point 1
    gamer->weapon_slot_item[1] = 413; // an orbit-to-surface weapon
    object_definitions.names[7].model_file = "STO_CENTAUR.3D";
    object_definitions.names[7].name_flags = 0x1400;
    build_weapon_list(0);
    EXPECT_EQ(list(), (Lines{"300@2x1", "302@3x1"}));
    designations[1].weapon_index = 255;
    slots({273, 300, 277, 273});
    build_weapon_list(1);
    EXPECT_EQ(list(), (Lines{"273@0x2", "277@2x1"}));
}

TEST_F(WeaponListTest, AnEmptyListAndTheLaunchers)
{
    designations[0].weapon_index = 255;
    cycle_weapon(1);
    EXPECT_EQ(weapon(), -1);
    designations[0].target = player;
    cycle_weapon(0);
    EXPECT_EQ(designations[0].target, nullptr) << "forward clears";

    // Without launchers nothing moves.
    slots({300});
    tube_.tube_count = 0;
    cycle_weapon(0);
    EXPECT_EQ(weapon(), -1);
}

TEST_F(WeaponListTest, SelectionByItemReachesThePodsOfTheCapitalShip)
{
    std::vector<int> items(30, 9999);
    items[24] = 310;
    slots(items);
    select_weapon_by_type(310);
    EXPECT_EQ(weapon(), 24);
    // Not found: the next weapon type.
    items[2] = 300;
    slots(items);
    designations[0].weapon_index = 255;
    select_weapon_by_type(999);
    EXPECT_EQ(weapon(), 2);
}

TEST_F(WeaponListTest, AGroundVehicleWithEmptySlotsIsReloadedFromItsReserve)
{
    // Other craft 2 (fleet slot 35) carries three gun rounds in its hold.
    player->fleet_slot = 35;
    player->is_command_craft = 0;
    player->is_other_craft = 1;
    OtherCraftRecord& craft = gamer->other_craft[2];
    for (std::int16_t& slot : craft.gun_ammo) slot = 9999;
    craft.cargo[283] = 3;
    cycle_weapon(0);
    EXPECT_EQ(craft.cargo[283], 0);
    const std::vector<int> loaded(std::begin(craft.gun_ammo), std::end(craft.gun_ammo));
    EXPECT_EQ(loaded, (std::vector<int>{283, 283, 283, 9999, 9999, 9999, 9999, 9999, 9999, 9999}));
    // Slots with rounds left are not reloaded, and a craft that is not a ground vehicle has no reserve.
    craft.cargo[283] = 5;
    cycle_weapon(0);
    EXPECT_EQ(craft.cargo[283], 5);
    player->fleet_slot = 3;
    EXPECT_EQ(craft_ammo_reserve(player), 0);
}

TEST_F(WeaponListTest, ReachByRangeClasses)
{
    Region space, surface;
    surface.planet_surface = 1;
    DynamicObject target;
    target.definition_index = 2;
    struct Case {
        unsigned weapon;
        unsigned target;
        Region* region;
        bool reaches;
    };
    const Case cases[] = {
        {0x1000, 0x1000, &space, true},         {0x1400, 0x1000, &space, false},
        {0x0800, 0x1000, &space, false},        {0x0800, 0x0800, &surface, true},
        {0x0400, 0x0400, &surface, true},       {0x1000, 0x1000, &surface, false},
        {0x0400, 0x0800, &surface, false},
    };
    for (const Case& c : cases) {
        object_definitions.names[1].name_flags = static_cast<std::int32_t>(c.weapon);
        object_definitions.names[2].name_flags = static_cast<std::int32_t>(c.target);
        target.region = c.region;
        EXPECT_EQ(weapon_reaches_target(1, &target), c.reaches ? 1 : 0) << std::hex << c.weapon << " " << c.target;
    }
    EXPECT_EQ(weapon_reaches_target(0, &target), 0);
    EXPECT_EQ(weapon_reaches_target(1, nullptr), 0);
}

TEST_F(WeaponListTest, TheReadoutOfWeaponAndLock)
{
    Region space;
    DynamicObject target;
    target.region = &space;
    target.definition_index = 2;
    object_definitions.names[1].name_flags = 0x1000;
    object_definitions.names[2].name_flags = 0x1000;
    object_definitions.names[1].model_file = "ATA_WARRIOR.3D"; // item 262 launches definition 1
    designations[0].weapon_index = 0;
    designations[0].state = 2;
    designated(262);
    player->hud_target = &target;
    ObjectDefinition definition;
    definition.flags = 0x20;
    player->definition = &definition;

    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, (Lines{"Hellfire @600,420 6 c10", "MSL @620,440 6 c10", "HUD_ML_LOCK @100,400 2 c79",
                            "TAC @100,370 2 c10"}));

    // Out of reach, blinking: the class code in colour 4, the lock only while the blink is on.
    texts.clear();
    player->hud_target = nullptr;
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, (Lines{"Hellfire @600,420 6 c10", "MSL @620,440 6 c4", "HUD_ML_LOCK @100,400 2 c79",
                            "TAC @100,370 2 c10"}));
    texts.clear();
    hud_blink = 0;
    designations[0].state = 1;
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, (Lines{"Hellfire @600,420 6 c10", "HUD_ML_TRACK @100,400 2 c10", "TAC @100,370 2 c10"}));

    // A ground vehicle counts its slots; a name shorter than the class code draws no name.
    texts.clear();
    hud_blink = 1;
    player->is_command_craft = 0;
    player->is_other_craft = 1;
    slots({262, 9999, 262, 262});
    designations[0].state = 0;
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts.at(0), "Hellfire X 3 @600,420 6 c10");
    texts.clear();
    player->is_other_craft = 0;
    designated(302);
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, (Lines{"XY @620,440 6 c4", "HUD_ML_SCAN @100,400 2 c10", "TAC @100,370 2 c10"}));

    // Disarmed: "NAV", and only for a definition with flag 0x20.
    texts.clear();
    player->weapons_armed = 0;
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, (Lines{"NAV @100,370 2 c10"}));
    texts.clear();
    definition.flags = 0;
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, Lines{});

    // Armed with nothing designated and nothing left to fire.
    player->weapons_armed = 1;
    designations[0].weapon_index = 255;
    for (std::int16_t& item : gamer->weapon_slot_item) item = 9999;
    for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, 9999);
    draw_missile_lock_panel(100, 400, 600, 420, 620, 440);
    EXPECT_EQ(texts, (Lines{"HUD_NO_WEAPONS @600,420 6 c10"}));
}

} // namespace

// The fleet craft's weapons as the commander record keeps them: the stores slots behind each craft's
// hard points, the missile list rebuilt from them, the slots refilled or emptied after a launch and the
// object definition each weapon item launches.
#include "crew/craft_weapons.h"

#include "core/fatal_error.h"
#include "crew/gamer.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

namespace {

constexpr int EMPTY = 9999;
constexpr int ITEM_RANDOM_WEAPON = 438;
constexpr int ITEM_RANDOM_DECODER = 439;
constexpr int ITEM_GUN_ROUNDS = 283;

bool is_capital(const ShipRecord* craft)
{
    return craft && craft->fleet_slot == FLEET_CAPITAL_SHIP;
}

// The ten stores slots of a fighter or other craft in the commander record; null for any other craft.
std::int16_t* craft_slots(ShipRecord* craft)
{
    if (!craft || !gamer) return nullptr;
    const int slot = craft->fleet_slot;
    if (slot >= 1 && slot <= 16) return gamer->fighters[slot - 1].stores;
    if (slot >= 33 && slot <= 48) return gamer->other_craft[slot - 33].gun_ammo;
    return nullptr;
}

// The number of stores slots of the craft: 30 for the capital ship (weapon slots, then mine bays), 10
// for fighters and other craft, none for anything else.
int slot_count(const ShipRecord* craft)
{
    if (!craft) return 0;
    const int slot = craft->fleet_slot;
    if (slot == FLEET_CAPITAL_SHIP) return 30;
    if ((slot >= 1 && slot <= 16) || (slot >= 33 && slot <= 48)) return 10;
    return 0;
}

// The stores slot that feeds the hard point (its designation's weapon index); -1 when none.
int feeding_slot(const ShipRecord* craft, int hard_point)
{
    if (!craft || !craft->designations) return -1;
    const int points = is_capital(craft) ? 9 : 1;
    if (hard_point < 0 || hard_point >= points) return -1;
    return static_cast<std::int8_t>(craft->designations[hard_point].weapon_index);
}

bool same_name_nocase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The weapon models: item, model file, and the definition index found for it (-1 until looked up).
struct WeaponModel {
    int item;
    const char* model;
    int definition;
};

WeaponModel weapon_models[] = {
    {257, "ATA_CLUSTER.3D", -1},   {258, "ATA_MAGELLAN.3D", -1},  {259, "ATA_MARINER.3D", -1},
    {262, "ATA_WARRIOR.3D", -1},   {260, "ATA_PILGRIM.3D", -1},   {261, "ATA_SEEKER.3D", -1},
    {277, "STS_VAGRANT.3D", -1},   {271, "STS_PERSEUS.3D", -1},   {272, "STS_QUESTOR.3D", -1},
    {275, "STS_STARFLASH.3D", -1}, {276, "STS_STARSEEKER.3D", -1}, {270, "STS_FIRESTAR.3D", -1},
    {274, "STS_STARCHILD.3D", -1}, {273, "STS_RALIX.3D", -1},     {269, "STS_ANALOG.3D", -1},
    {268, "ATS_SPYDER.3D", -1},    {266, "ATS_LYNX.3D", -1},      {267, "ATS_MAVERICK.3D", -1},
    {264, "ATS_HARPOON.3D", -1},   {263, "ATS_GAINER.3D", -1},    {265, "ATS_HYPERDYNE.3D", -1},
    {280, "OTS_STALLION.3D", -1},  {282, "OTS_TANIX.3D", -1},     {278, "OTS_BUGNOR.3D", -1},
    {279, "OTS_SKYFLASH.3D", -1},  {281, "OTS_SUNBEAM.3D", -1},   {438, "OTS_RANDOM.3D", -1},
    {283, "APM_RADIX.3D", -1},     {284, "APR_RALAR.3D", -1},     {285, "APR_LR12.3D", -1},
    {286, "APR_GPR.3D", -1},       {401, "RKT_ADT.3D", -1},       {402, "RKT_ZX10.3D", -1},
    {403, "RKT_ZX15.3D", -1},      {404, "SAM_ACM.3D", -1},       {405, "SAM_ADV.3D", -1},
    {406, "SAM_AX10.3D", -1},      {407, "SAM_AX21.3D", -1},      {408, "SAM_AX25.3D", -1},
    {409, "SAM_GDN4.3D", -1},      {410, "SAM_GDN7.3D", -1},      {411, "SAM_TSX1.3D", -1},
    {412, "SAM_TSX2.3D", -1},      {413, "STO_CENTAUR.3D", -1},   {414, "STO_SAGAT.3D", -1},
    {415, "STO_STARLIGHT.3D", -1}, {287, "MINE_CRAB.3D", -1},     {288, "MINE_LEECH.3D", -1},
    {289, "MINE_SIGMA.3D", -1},    {196, "PROBE.3D", -1},         {197, "PROBE.3D", -1},
    {198, "PROBE.3D", -1},         {EMPTY, nullptr, -1},
};

} // namespace

int craft_stores_slot_item(ShipRecord* craft, int slot)
{
    if (!gamer || slot < 0 || slot >= slot_count(craft)) return EMPTY;
    if (is_capital(craft)) return slot < 20 ? gamer->weapon_slot_item[slot] : gamer->mine_bay_entry(slot - 20);
    const std::int16_t* slots = craft_slots(craft);
    return slots ? slots[slot] : EMPTY;
}

int stores_slot_content(ShipRecord* craft, int slot)
{
    if (slot < 0 || slot >= slot_count(craft)) return -1;
    return craft_stores_slot_item(craft, slot);
}

int loadout_slot_class(ShipRecord* craft, int slot)
{
    return craft_stores_slot_item(craft, slot);
}

int hard_point_item(ShipRecord* craft, int hard_point)
{
    const int slot = feeding_slot(craft, hard_point);
    return slot < 0 ? EMPTY : craft_stores_slot_item(craft, slot);
}

int craft_weapon_slot_class(ShipRecord* craft, int hard_point)
{
    return hard_point_item(craft, hard_point);
}

int weapon_slot_kind(ShipRecord* craft, int hard_point)
{
    const int slot = feeding_slot(craft, hard_point);
    if (slot < 0) return 0;
    if (is_capital(craft)) return slot < 20 ? 4 : slot < 30 ? 8 : 0;
    // Fighters launch from their ten stores slots as other craft do.
    return craft_slots(craft) && slot < 10 ? 4 : 0;
}

int weapon_slot_item(int n)
{
    if (!gamer) return EMPTY;
    if (n == 20)
        return gamer->item_count(ITEM_RANDOM_WEAPON) > 0 && gamer->item_count(ITEM_RANDOM_DECODER) > 0
                   ? ITEM_RANDOM_WEAPON
                   : EMPTY;
    return n >= 0 && n < 20 ? gamer->weapon_slot_item[n] : EMPTY;
}

bool slot_on_hard_point(int slot)
{
    ShipRecord* p = player_object;
    if (!is_capital(p) || !p->designations) return false;
    for (int h = 1; h <= 8; ++h)
        if (feeding_slot(p, h) == slot) return true;
    return false;
}

bool slot_on_hard_point(ShipRecord*, int slot)
{
    return slot_on_hard_point(slot);
}

bool weapon_slot_class_flagged(ShipRecord*, int slot)
{
    return weapon_slot_class_flagged(slot);
}

int weapon_class_by_item(int item)
{
    // A cached index is used while its definition still names the model (the definitions are read
    // again for another game); a model not found is looked for again next time.
    const auto& names = object_definitions.names;
    for (WeaponModel& m : weapon_models) {
        if (!m.model) break;
        if (m.item != item) continue;
        if (m.definition > 0 && m.definition < static_cast<int>(names.size()) &&
            same_name_nocase(names[static_cast<std::size_t>(m.definition)].model_file, m.model))
            return m.definition;
        m.definition = -1;
        for (std::size_t i = 1; i < names.size(); ++i)
            if (same_name_nocase(names[i].model_file, m.model)) {
                m.definition = static_cast<int>(i);
                break;
            }
        return m.definition > 0 ? m.definition : 0;
    }
    return 0;
}

void build_craft_weapon_slots(ShipRecord* craft)
{
    const int n = slot_count(craft);
    if (n == 0) return;
    if (!craft->missiles || craft->n_missiles != n) {
        auto* list = new (std::nothrow) MissileStore[static_cast<std::size_t>(n)]();
        if (!list) out_of_memory("Info", __LINE__);
        delete[] craft->missiles;
        craft->missiles = list;
        craft->n_missiles = static_cast<std::int16_t>(n);
    }
    for (int i = 0; i < n; ++i) {
        const int item = craft_stores_slot_item(craft, i);
        craft->missiles[i].count = item != EMPTY ? 1 : 0;
        craft->missiles[i].definition_index = static_cast<std::int16_t>(weapon_class_by_item(item));
    }
    craft->missile_capacity = is_capital(craft) ? 10 : 5;
}

void refill_fired_slot(ShipRecord* craft, int hard_point)
{
    const int slot = feeding_slot(craft, hard_point);
    if (slot < 0 || slot >= slot_count(craft) || !gamer) return;
    if (is_capital(craft)) {
        if (slot < 20)
            gamer->reload_weapon_slot(slot);
        else
            gamer->reload_mine_bay(slot - 20);
        return;
    }
    // No reloading in flight: the slot is spent.
    if (std::int16_t* slots = craft_slots(craft)) slots[slot] = EMPTY;
}

void reload_fired_slots(DynamicObject* object)
{
    const int fleet_slot = object ? object->fleet_slot : -1;
    if (fleet_slot < 0 || fleet_slot >= FLEET_RECORD_COUNT || object != &fleet_records[fleet_slot] || !gamer) return;
    ShipRecord* craft = &fleet_records[fleet_slot];
    const int n = std::min<int>(craft->n_missiles, slot_count(craft));
    for (int i = 0; i < n && craft->missiles; ++i) {
        if (craft->missiles[i].count != 0) continue;
        if (is_capital(craft)) {
            if (craft_stores_slot_item(craft, i) == EMPTY) continue;
            if (i < 20)
                gamer->reload_weapon_slot(i);
            else
                gamer->reload_mine_bay(i - 20);
        } else if (std::int16_t* slots = craft_slots(craft)) {
            slots[i] = EMPTY;
        }
    }
}

int craft_ammo_reserve(ShipRecord* craft)
{
    if (!craft || !gamer || !craft->is_other_craft) return 0;
    const int slot = craft->fleet_slot;
    if (slot < 33 || slot > 48) return 0;
    // A ground vehicle carries the rounds for its guns in its own hold.
    return std::max<int>(gamer->other_craft[slot - 33].cargo[ITEM_GUN_ROUNDS], 0);
}

void craft_reload_weapon_slot(ShipRecord* craft, int slot, int item)
{
    if (slot < 0 || slot >= 10 || craft_ammo_reserve(craft) <= 0) return;
    OtherCraftRecord& record = gamer->other_craft[craft->fleet_slot - 33];
    --record.cargo[ITEM_GUN_ROUNDS];
    record.gun_ammo[slot] = static_cast<std::int16_t>(item);
}

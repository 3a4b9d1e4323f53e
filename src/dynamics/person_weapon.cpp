/*
 * Picks, switches, reloads and gives up the item a person holds. person_choose_weapon walks a
 * fixed table and hands the first usable item to person_select_weapon, which changes the hand;
 * person_drop_weapon empties the hand by the same route before the item leaves the gear. The state
 * lives in the person's FpCharacter and in a few fields of the DynamicObject. An item of -1 stands
 * for empty hands throughout.
 */
#include "dynamics/person_weapon.h"

#include "crew/gamer.h"
#include "data/weapon_defs.h"
#include "dynamics/dynamic_object.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"

float weapon_view_factor = 0.0f;

namespace {

constexpr int ITEM_PERSON_MODE_WEAPON = 23;
constexpr int STANCE_PRONE = 2;
constexpr int STANCE_CROUCH = 1;

bool floating_or_sinking(const DynamicObject* p)
{
    return p->nav_mode == NAV_FLOATING || p->nav_mode == NAV_SUNK;
}

// The range test takes in the modes numbered between floating and sunk, so it is wider than
// floating_or_sinking and depends on the order of the enumerators.
bool in_water(const DynamicObject* p)
{
    return p->nav_mode >= NAV_FLOATING && p->nav_mode <= NAV_SUNK;
}

bool is_grenade_item(int item)
{
    return item >= 24 && item <= 28;
}

// The order in which a person looks for a weapon, each with the fire mode it is taken in (-1 any).
struct Choice {
    int item;
    int mode;
};
// The first usable entry wins, so position here is priority, not item number. With 2 and 9 both
// usable, 9 is taken, in mode 0; items 1 to 4 are the last resort.
constexpr Choice choice_order[] = {{5, 0},   {6, 0},   {7, -1},  {10, -1}, {11, -1}, {8, 0},   {9, 0},
                                   {12, -1}, {13, -1}, {14, -1}, {15, -1}, {16, -1}, {17, -1}, {18, -1},
                                   {19, -1}, {20, -1}, {21, 0},  {22, -1}, {1, -1},  {2, -1},  {3, -1},
                                   {4, -1}};

} // namespace

bool person_item_usable(FpCharacter* character, int item, int bank)
{
    if (!character || !fp_has_item(character, item) || bank == -1) return false;
    return fp_ammo_slot(character, item, bank) != 0 || fp_rounds_available(character, item, bank) != 0;
}

bool person_is_unarmed(DynamicObject* person)
{
    FpCharacter* character = person ? person->fp_character : nullptr;
    // A null person, or one without a character, counts as unarmed.
    if (!character) return true;
    for (int item = 1; item <= 22; ++item) {
        if (!fp_has_item(character, item)) continue;
        if (fp_ammo_slot(character, item, 0) != 0 || fp_rounds_available(character, item, 0) != 0) return false;
    }
    return true;
}

int person_select_weapon(DynamicObject* p, int item, int mode)
{
    FpCharacter* character = p ? p->fp_character : nullptr;
    if (!character) return -1;
    if (fp_stance(character) == STANCE_PRONE && !weapon_allows_prone(p)) set_stance(p, STANCE_CROUCH);
    // In water the hand is emptied whatever was asked for, and the return comes before the grenade
    // queue, fire mode and weapon_item are touched.
    if (in_water(p)) {
        if (fp_current_weapon(character) >= 0) fp_select_weapon(character, -1);
        return -1;
    }
    // Rewritten by each call that gets this far, even one that then keeps the item in hand. An
    // owned item 25 with no fuse running is queued; a request for item 5 resets the queue to -1.
    p->queued_grenade = is_grenade_item(item) && fp_has_item(character, item) && p->grenade_fuse_ms == 0 ? item : -1;
    const int in_hand = fp_current_weapon(character);
    // The player's own person, with career 0 and off the ground, keeps what is in hand; only item
    // 23 gets past this.
    const bool commander_aboard = player_object && p == static_cast<DynamicObject*>(player_object) && gamer &&
                                  gamer->career == 0 && !p->on_ground && item != ITEM_PERSON_MODE_WEAPON;
    if (floating_or_sinking(p) || item == in_hand || commander_aboard) return in_hand;
    // The new weapon is drawn only after the old one is put away, so cycling the mode of the weapon in
    // hand would do nothing: the asked mode is the one the new weapon is drawn (and loaded) in.
    if (mode >= 0 && item >= 0 && item < FP_ITEM_COUNT && mode < fp_entry(item).mode_count)
        character->fire_mode[item] = mode;
    fp_select_weapon(character, item < 0 ? -1 : item);
    if (!floating_or_sinking(p)) stance_stop(p, nullptr);
    p->view_flag = 0;
    p->weapon_item = item;
    return fp_current_weapon(character);
}

int person_choose_weapon(DynamicObject* p)
{
    FpCharacter* character = p ? p->fp_character : nullptr;
    if (!character) return -1;
    // In a person mode other than 0 only item 23 is considered, and the table is not consulted;
    // without a usable 23 the hand stays as it is.
    if (p->person_mode != 0) {
        if (person_item_usable(character, ITEM_PERSON_MODE_WEAPON, 0))
            return person_select_weapon(p, ITEM_PERSON_MODE_WEAPON, 0);
        return fp_current_weapon(character);
    }
    if (floating_or_sinking(p)) return -1;
    // If the winner is already in hand, person_select_weapon returns early and the table's mode is
    // not applied.
    for (const Choice& c : choice_order)
        if (person_item_usable(character, c.item, 0)) return person_select_weapon(p, c.item, c.mode);
    // With nothing usable the hand is left alone, so the answer can be a weapon that has run dry.
    return fp_current_weapon(character);
}

void person_reload_weapon(DynamicObject* p)
{
    // Raised before the checks, so it goes to 1 even when there is nothing to reload.
    weapon_view_factor = 1.0f;
    FpCharacter* character = p ? p->fp_character : nullptr;
    if (!character) return;
    const int item = fp_current_weapon(character);
    if (item >= 0) fp_reload_weapon(character, item, fp_current_fire_mode(character), 1);
}

int person_drop_weapon(DynamicObject* p)
{
    weapon_view_factor = 1.0f;
    FpCharacter* character = p ? p->fp_character : nullptr;
    if (!character) return -1;
    // The item is noted before the hand is emptied, because the removal below still needs its
    // number.
    const int item = fp_current_weapon(character);
    if (item < 0) return -1;
    person_select_weapon(p, -1, -1);
    return fp_remove_item(character, item);
}

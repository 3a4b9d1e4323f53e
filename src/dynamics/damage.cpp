/*
 * Applies a hit to one object and decides whether it dies. damage_world_object wears down static
 * objects itself and passes dynamic ones to damage_object, which splits three ways: a commander's
 * drone is settled by its record, a fleet craft goes through damage_fleet_craft, and the rest go
 * through hit_ratings and, if they live, after_hit. The fleet and rating paths only answer whether
 * the object is destroyed; damage_object does the killing. Levels are read before the hit is
 * applied, because messages, signals and disabling react to a threshold being crossed.
 */
#include "dynamics/damage.h"

#include "audio/sound.h"
#include "commands/object_queries.h"
#include "core/debug_log.h"
#include "core/game_random.h"
#include "core/start_switches.h"
#include "crew/craft_readiness.h"
#include "crew/craft_status.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/cargo.h"
#include "dynamics/destruction.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/condition.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "hud/screen_effects.h"
#include "onfoot/person_actions.h"
#include "flight/view_sequences.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/script_signals.h"

#include <algorithm>
#include <cstdio>

namespace {

// Tested for static objects only; a dynamic object goes to damage_object without a look at this
// flag.
constexpr std::uint32_t KIND_FLAG_NO_DAMAGE = 0x1000000u;
constexpr int DRONE_LOST = 3;
constexpr int CRAFT_LOST = 3;

const ObjectDefinition* definition_of(const WorldObject* o)
{
    // A shot carries its definition in head_definition, so it is looked up separately from the
    // dynamic objects. Anything else has none, and kind_of then answers -1.
    if (const DynamicObject* d = as_dynamic(o)) return d->definition;
    if (o && o->IsShot()) return static_cast<const MovingObject*>(o)->head_definition;
    return nullptr;
}

int kind_of(const WorldObject* o)
{
    const ObjectDefinition* definition = definition_of(o);
    return definition ? definition->kind : -1;
}

const char* name_or(const WorldObject* o, const char* fallback)
{
    return o ? object_name(o) : fallback;
}

// The slot of the commander's drone table that holds the object, or -1.
int drone_slot_of(const DynamicObject* o)
{
    for (int n = 0; n < 16; ++n)
        if (fleet_records[FLEET_CAPITAL_SHIP].drone_slots[n] == o) return n;
    return -1;
}

// The commander record's view of a fleet craft: the condition of one of its systems and the state of
// its craft record (without a commander record: intact).
const ShipSystem* fleet_system(int slot, int system)
{
    // Slots 1 to 16 are fighters, 17 to 32 shuttles and 33 to 48 other craft, each block indexed
    // from 0 in the commander record: slot 20 is shuttles[3]. The system number is checked against
    // the count of that craft type, and anything out of range gives null.
    if (!gamer || system < 0) return nullptr;
    if (slot == FLEET_CAPITAL_SHIP) return system < CAPITAL_SYSTEM_COUNT ? &gamer->systems[system] : nullptr;
    if (slot >= 1 && slot <= 16 && system < FighterRecord::system_count) return &gamer->fighters[slot - 1].systems[system];
    if (slot >= 17 && slot <= 32 && system < ShuttleRecord::system_count)
        return &gamer->shuttles[slot - 17].systems[system];
    if (slot >= 33 && slot <= 48 && system < OtherCraftRecord::system_count)
        return &gamer->other_craft[slot - 33].systems[system];
    return nullptr;
}

int fleet_system_condition(int slot, int system)
{
    const ShipSystem* s = fleet_system(slot, system);
    // A missing system counts as 100, so damage_craft does not take a craft without a commander
    // record for one whose armour system is gone.
    return s ? system_condition(s) : 100;
}

int fleet_craft_state(int slot)
{
    if (!gamer) return 0;
    if (slot >= 1 && slot <= 16) return gamer->fighters[slot - 1].state;
    if (slot >= 17 && slot <= 32) return gamer->shuttles[slot - 17].state;
    if (slot >= 33 && slot <= 48) return gamer->other_craft[slot - 33].state;
    return 0;
}

int drone_state(int drone)
{
    return gamer ? gamer->drones[drone].state : 0;
}

// The roster's person of a crew index: its life factor, set by the damage.
void set_life_factor(int crew_index, int life)
{
    if (CrewMember* person = crew_member_by_index(crew_index)) person->life = static_cast<std::int8_t>(life);
}

ShipRecord* record_of(DynamicObject* o)
{
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

// What the shield leaves of a hit; the shield loses it at once.
int shield_takes(DynamicObject* o, int amount, int bypass_shield)
{
    // A bypassing hit passes whole and leaves the shield as it was. Otherwise a hit of 50 on a
    // shield of 20 empties the shield and returns 30.
    if (bypass_shield || amount <= 0 || o->shield <= 0) return amount;
    const int taken = std::min(amount, o->shield);
    o->shield -= taken;
    return amount - taken;
}

// A system of 0..count-1 drawn until the craft's class has it; -1 when the class has none of them.
int random_allowed_system(const AssetClass* asset, int count)
{
    // Makes sure that at least one system can be drawn; without this check the loop below would
    // never end for a class that has none. A null class accepts the first draw.
    if (asset) {
        bool any = false;
        for (int n = 0; n < count && !any; ++n) any = asset->HasSystem(n);
        if (!any) return -1;
    }
    for (;;) {
        const int n = game_rand() % count;
        if (!asset || asset->HasSystem(n)) return n;
    }
}

// The class whose systems a hit on a fleet craft may strike: the one its fleet slot holds.
const AssetClass* hit_class(const DynamicObject* o)
{
    if (const AssetClass* c = craft_asset_class(o)) return c;
    return o->asset;
}

enum class CraftKind { capital_ship, fighter, shuttle, oc_vehicle };

// The figures in which the craft kinds differ: the percentage of a hit offered to the armour,
// whether the view shakes, how many systems the random draw covers, and the index of the system
// that stands for the armour. That index lies inside the drawn range, so a random hit can strike
// the armour system too.
struct CraftRow {
    int armour_percent;
    bool shakes_view;
    int system_count;
    int armour_system;
};

CraftRow craft_row(CraftKind kind)
{
    switch (kind) {
    case CraftKind::capital_ship:
        return {30, true, 65, 63};
    case CraftKind::fighter:
        return {25, true, 16, 15};
    case CraftKind::shuttle:
        return {25, false, 12, 11};
    case CraftKind::oc_vehicle:
        return {10, false, 14, 13};
    }
    return {0, false, 0, 0};
}

// Turns a fleet slot into the 0-based index within its block, so slot 17 is shuttle 0 and slot 33
// is other craft 0. The capital ship needs no index and gets 0.
int craft_index(DynamicObject* o, CraftKind kind)
{
    switch (kind) {
    case CraftKind::fighter:
        return o->fleet_slot - 1;
    case CraftKind::shuttle:
        return o->fleet_slot - 17;
    case CraftKind::oc_vehicle:
        return o->fleet_slot - 33;
    default:
        return 0;
    }
}

void damage_craft_system(CraftKind kind, int k, int system, int amount)
{
    if (!gamer) return;
    switch (kind) {
    case CraftKind::capital_ship:
        gamer->damage_ship_system(system, amount);
        break;
    case CraftKind::fighter:
        gamer->damage_fighter_system(k, system, amount);
        break;
    case CraftKind::shuttle:
        gamer->damage_shuttle_system(k, system, amount);
        break;
    case CraftKind::oc_vehicle:
        gamer->damage_oc_system(k, system, amount);
        break;
    }
}

// The shared part of the craft rows; whether the craft is destroyed.
bool damage_craft(DynamicObject* o, int amount, int bypass_shield, CraftKind kind)
{
    // The values before the hit are gathered first, because damage_voice_report compares them with
    // those after it and the steps below overwrite them.
    const CraftRow row = craft_row(kind);
    const int k = craft_index(o, kind);
    const int slot = o->fleet_slot;
    const int shield_before = o->shield;
    const int condition_before = o->condition;
    const int armour_system_before = fleet_system_condition(slot, row.armour_system);
    ShipRecord* record = record_of(o);

    // The shield pays even when the craft or the player is invulnerable; invulnerability only
    // keeps the rest of the hit from the armour and the random system.
    const int rest = shield_takes(o, amount, bypass_shield);
    if (row.shakes_view && record) shake_ship_view(record, rest);
    int systems = 0;
    if (!o->invulnerable && !player_invulnerable && rest > 0) {
        // A fighter with armour 50 that takes a rest of 80 loses min(80 * 25 / 100, 50) = 20
        // armour, and the other 60 goes to one system. At most 100 reaches that system, however
        // large the hit.
        const int armour = std::min(rest * row.armour_percent / 100, std::max(o->armor, 0));
        o->armor -= armour;
        systems = std::min(rest - armour, 100);
    }

    // Makes the armour system follow the armour down. With armour at 30 of 50, or 60 percent, and
    // the system at 100, the system is dealt 40. A system already at or below the armour's
    // percentage is left alone, and armor_max has to be positive for the division.
    if (o->armor_max > 0) {
        const int armour_percent = std::max(o->armor, 0) * 100 / o->armor_max;
        const int behind = fleet_system_condition(slot, row.armour_system) - armour_percent;
        if (behind > 0) damage_craft_system(kind, k, row.armour_system, behind);
    }
    if (systems > 0) {
        const int system = random_allowed_system(hit_class(o), row.system_count);
        if (system >= 0) {
            damage_craft_system(kind, k, system, systems);
            if (record) {
                record->last_hit_system = system;
                record->hit_highlight_ms = 500;
            }
        }
    }
    // Kept from before the update so that the pilot's message comes only on the hit that takes
    // condition_low from above 34 to below 35, not on each later hit.
    const int low_before = o->condition_low;
    o->condition = static_cast<std::int16_t>(craft_system_condition(o));
    if (o->condition < o->condition_low) o->condition_low = o->condition;
    if (kind == CraftKind::fighter && low_before > 34 && o->condition_low < 35)
        pilot_voice_message(slot, message_text("PILOT_CRITICAL_SYSTEMS"));
    // Read again only now, since both the armour step and the random draw may have damaged this
    // system.
    const int armour_system_after = fleet_system_condition(slot, row.armour_system);
    damage_voice_report(o, armour_system_before, condition_before, shield_before, armour_system_after);

    // A worn-out armour system destroys a craft of any kind, and for the capital ship it is the
    // only cause tested here. The others are also destroyed when their crew is dead or their
    // record has reached the lost state.
    if (armour_system_after <= 0) return true;
    if (kind == CraftKind::capital_ship) return false;
    if (!craft_crew_alive(o)) return true;
    if (fleet_craft_state(slot) == CRAFT_LOST) {
        if (kind != CraftKind::fighter && record) record->slot_state = SLOT_FREE;
        return true;
    }
    return false;
}

void report_attack(DynamicObject* o, WorldObject* attacker)
{
    // Only the hit that brings the count to 1 signals the script and sends a report; later ones
    // just raise the count.
    if (++o->attack_count != 1) return;
    script_signal_attacked(o);
    int n = std::snprintf(probe_report_text, sizeof probe_report_text, "%s %s", object_name(o),
                          message_text("DYNAMIC_UNDER_ATTACK"));
    // snprintf returns a negative value on an error and the untruncated length otherwise. The
    // attacker is appended only when the first part fitted, which also keeps the remaining size
    // from wrapping below zero.
    if (n >= 0 && n < PROBE_REPORT_TEXT_SIZE)
        std::snprintf(probe_report_text + n, sizeof probe_report_text - static_cast<size_t>(n), " %s %s",
                      message_text("BY"), object_name(attacker));
    probe_report_in_region(2, o->region);
}

// Retreat, attack report, damage bands and disabling of an object that is no fleet craft and lived.
void after_hit(DynamicObject* o, WorldObject* attacker, int low_before)
{
    const ObjectDefinition* definition = o->definition;
    const bool person = object_is_person(o);
    const int kind = definition ? definition->kind : -1;

    // An object on a mission breaks off below 35, but holds out until below 25 when its home is in
    // the same region.
    const bool home_near = o->home && o->home->region == o->region;
    if (o->mission != 0 && o->condition_low < (home_near ? 25 : 35)) {
        if (!person) {
            ai_break_off(o);
        } else if (o->gesture == 0 && (o->injury == 1 || cargo_count(o, 25) > 0)) {
            // An idle person who is injured or carries cargo 25 starts gesture 13 instead of
            // retreating. While gestures 13 to 15 run, further hits do not make the person break
            // off.
            person_gesture(o, 13, 0);
        } else if (o->gesture < 13 || o->gesture > 15) {
            ai_break_off(o);
        }
    }

    if (attacker && object_is_hostile(o, attacker, false)) {
        const int attacker_kind = kind_of(attacker);
        if (attacker_kind != 12 && attacker_kind != 20) report_attack(o, attacker);
    }

    if (o->condition_low != low_before) script_signal_damage_level(o, low_before, o->condition_low);

    const bool no_round_flag = !definition || !(definition->flags & 0x4000u);
    // Disabling happens once, on the hit that takes condition_low from above 15 to 15 or less.
    // Definitions with flag 0x4000 are exempt unless they are of kind 10.
    if (low_before > 15 && o->condition_low <= 15 && (no_round_flag || kind == 10)) {
        set_disabled(o, 1);
        detach_trail_effects(o);
        start_disabled_timer(o);
        script_signal_hit(o);
    }

    // Unlike the block above, this tests the level and not the crossing, so each further hit on a
    // worn-down object starts the timer afresh. It has to follow set_disabled, which would
    // otherwise clear the flag set here. Kind 26 gets the flag from 25 down, before it is disabled
    // at 15.
    const int limit = kind == 26 ? 25 : 15;
    if (o->capture_ms == 0 && !(o->disabled_flags & 2) && o->condition_low <= limit && kind != 4 && kind != 10 &&
        kind != 12 && kind != 6 && no_round_flag && !o->scenery_source) {
        start_disabled_timer(o);
        if (!person) o->disabled_flags = 1;
    }
}

// The split of a hit on an object that is no fleet craft; whether it kills the object.
bool hit_ratings(DynamicObject* o, int amount, int bypass_shield)
{
    // The shares are worked out first and applied further down, so an invulnerable object still
    // loses its shield share but keeps its armour and ratings.
    int rest = amount;
    int shield_share = 0;
    if (!bypass_shield && rest > 0 && o->shield > 0) {
        shield_share = std::min(rest, o->shield);
        rest -= shield_share;
    }
    // Nothing past the shield means nothing to split (and no draw).
    int armour_share = 0;
    int systems_share = 0;
    if (rest > 0) {
        // Armour above 200 shrinks the part that reaches the systems. With a rest of 70, armour
        // 400 and a draw of 40, the systems part is 40 * 200 / 400 = 20 and the armour takes 50.
        // At 200 or below the draw counts in full. What the armour cannot cover is added to the
        // systems share.
        const int divisor = std::max(o->armor, 200);
        const int systems = (game_rand() % rest) * 200 / divisor;
        armour_share = std::min(rest - systems, std::max(o->armor, 0));
        systems_share = rest - armour_share;
    }

    bool killed = false;
    if (!o->invulnerable) {
        // A person has no use for the four-way draw: structure_rating serves as its health, and
        // reaching 0 kills.
        if (object_is_person(o)) {
            o->armor = std::max(o->armor - armour_share, 0);
            o->structure_rating = static_cast<std::uint8_t>(std::max(o->structure_rating - systems_share, 0));
            if (o->structure_rating == 0) killed = true;
        } else {
            o->armor -= armour_share;
            // armour_share never exceeds the armour present, so this applies only to armour that
            // was negative before the hit; the deficit is then added to the systems share.
            if (o->armor < 0) {
                systems_share -= o->armor;
                o->armor = 0;
            }
            // damage_rating lowers systems_share through its reference, so a hit too big for one
            // rating spills into another draw. A damage of 50 on a rating of 30 leaves 20 for the
            // next round. When all four are 0 and damage remains, the object dies.
            while (systems_share > 0 && !killed)
                if (!damage_rating(o, systems_share)) killed = true;
            // One value decides survival besides the ratings running out: the systems rating if
            // the mask includes it, else the engine rating, else the armour.
            const int mask = o->definition ? o->definition->ConditionMask() : 0;
            if (mask & (8 | 16)) {
                if (o->systems_rating == 0) killed = true;
            } else if (mask & 4) {
                if (o->engine_rating == 0) killed = true;
            } else if (o->armor == 0) {
                killed = true;
            }
        }
    }

    o->shield = std::max(o->shield - shield_share, 0);
    const int condition_before = o->condition;
    update_condition(o);
    if (o->condition != condition_before) update_contact_colour(o);
    return killed;
}

bool damage_fleet_craft(DynamicObject* o, int amount, int bypass_shield)
{
    // The flash is for the player's own object away from a planet surface, and is held back during
    // phase 31 of a view sequence.
    if (o == player_object && o->region && !o->region->planet_surface && view_sequence_phase != 31)
        flash_screen(0);
    // Tested before the slot ranges, because a person holding a fleet slot would otherwise be
    // damaged as a craft.
    if (object_is_person(o)) return damage_crew_person(o, amount, bypass_shield);
    const int slot = o->fleet_slot;
    if (slot == FLEET_CAPITAL_SHIP) return damage_capital_ship(o, amount, bypass_shield);
    if (slot >= 1 && slot <= 16) return damage_fighter(o, amount, bypass_shield);
    if (slot >= 17 && slot <= 32) return damage_shuttle(o, amount, bypass_shield);
    if (slot >= 33 && slot <= 48) return damage_oc_vehicle(o, amount, bypass_shield);
    return false;
}

void pain_noise(DynamicObject* o, int person_hit)
{
    char pain[32];
    // The file is drawn before it is known whether it will be played, so a random number is used
    // up either way.
    std::snprintf(pain, sizeof pain, "player_pain%d.wav", 1 + game_rand() % 3);
    if (o == player_object) {
        if (person_hit)
            sound_play("PLAYER_BODYHIT.WAV", pain, o, 0.0f, 1.0f, 0.0f);
        else
            sound_play(pain, nullptr, o, 0.0f, 1.0f, 0.0f);
    } else if (o->pain_timer_ms == 0) {
        sound_play(pain, nullptr, o, 0.0f, 1.0f, 0.0f);
    }
    // Has to come last: it sets pain_timer_ms, and the test above would then find it running and
    // play nothing.
    person_hit_reaction(o, false);
}

} // namespace

bool damage_rating(DynamicObject* o, int& amount)
{
    // This answer ends the loop in hit_ratings, which would otherwise go on drawing empty ratings
    // with damage left over.
    if (o->weapons_rating == 0 && o->systems_rating == 0 && o->engine_rating == 0 && o->structure_rating == 0)
        return false;
    std::uint8_t* ratings[4] = {&o->weapons_rating, &o->systems_rating, &o->engine_rating, &o->structure_rating};
    std::uint8_t& rating = *ratings[game_rand() % 4];
    // A rating that is already 0 takes nothing and still answers true, so the caller simply draws
    // again.
    if (rating < amount) {
        amount -= rating;
        rating = 0;
    } else {
        rating = static_cast<std::uint8_t>(rating - amount);
        amount = 0;
    }
    return true;
}

bool damage_capital_ship(DynamicObject* ship, int amount, int bypass_shield)
{
    return damage_craft(ship, amount, bypass_shield, CraftKind::capital_ship);
}

bool damage_fighter(DynamicObject* fighter, int amount, int bypass_shield)
{
    return damage_craft(fighter, amount, bypass_shield, CraftKind::fighter);
}

bool damage_shuttle(DynamicObject* shuttle, int amount, int bypass_shield)
{
    return damage_craft(shuttle, amount, bypass_shield, CraftKind::shuttle);
}

bool damage_oc_vehicle(DynamicObject* vehicle, int amount, int bypass_shield)
{
    return damage_craft(vehicle, amount, bypass_shield, CraftKind::oc_vehicle);
}

bool damage_crew_person(DynamicObject* o, int amount, int bypass_shield)
{
    const int rest = shield_takes(o, amount, bypass_shield);
    int systems = 0;
    if (!o->invulnerable && !player_invulnerable && rest > 0) {
        // Armour takes up to 90 percent of what passes the shield: a rest of 50 against armour 100
        // costs 45 armour and 5 life.
        const int armour = std::min(rest * 90 / 100, std::max(o->armor, 0));
        o->armor -= armour;
        systems = std::min(rest - armour, 100);
    }
    // Life is kept in the crew roster for a person with a crew index and in the object's own
    // health otherwise, and it is written back to the same place.
    const int life_before = o->crew_index >= 0 ? crew_life_factor(crew_member_by_index(o->crew_index)) : o->health;
    const int life = std::max(life_before - systems, 0);
    if (o->crew_index >= 0)
        set_life_factor(o->crew_index, life);
    else
        o->health = static_cast<std::uint8_t>(life);
    o->condition = static_cast<std::int16_t>(life);
    if (o->condition < o->condition_low) o->condition_low = o->condition;
    return systems > life_before || life == 0;
}

void damage_voice_report(DynamicObject* o, int armour_system_before, int condition_before, int shield_before,
                         int armour_system_after)
{
    if (o == player_object) {
        // Each voice needs its value to cross or drop in this very hit, so a craft that stays low
        // does not repeat the armour and shield voices.
        if (armour_system_before > 24 && armour_system_after < 25) sound_queue_delayed("JXV18.WAV", 10000);
        if (o->condition < condition_before) sound_queue_delayed("JXV4.WAV", 2000);
        if (shield_before > 0 && o->shield <= 0) sound_queue_delayed("JXV20.WAV", 10000);
    }
    // Scales the shield to 0..50000, so 300 of 400 shows as 37500. The product is formed in 64
    // bits because a shield above 42949 would overflow 32.
    if (ShipRecord* record = record_of(o))
        record->shield_level = o->shield_max > 0
                                   ? std::max(static_cast<int>(static_cast<long long>(o->shield) * 50000 / o->shield_max), 0)
                                   : 0;
}

void damage_world_object(WorldObject* object, int amount, WorldObject* culprit, const char* weapon, int bypass_shield,
                         int person_hit)
{
    if (culprit && !culprit->IsActive()) culprit = nullptr;
    if (!object || !object->IsActive()) return;
    if (DynamicObject* dynamic = as_dynamic(object)) {
        damage_object(dynamic, amount, culprit, weapon, bypass_shield, person_hit);
    } else if (!(object_kind_flags(object) & KIND_FLAG_NO_DAMAGE)) {
        // The unclamped value decides the kill: 40 points hit for 40 leave 0 and the object
        // stands, and the next hit of 1 gives -1 and kills it. The clamp keeps a negative result
        // from wrapping around in the unsigned byte.
        const int points = object->hit_points - amount;
        object->hit_points = static_cast<std::uint8_t>(std::clamp(points, 0, 255));
        debug_printf("%d unit hit on %s by %s\n", amount, object_name(object), name_or(culprit, weapon ? weapon : ""));
        if (points < 0) {
            if (culprit) debug_printf("exploding culprit %s %d\n", object_name(culprit), culprit->life_state);
            kill_object(object, culprit, 1, "Excessive Damage");
        }
    }
    if (object == player_object && !object_is_person(object))
        sound_play("HIT_NO_SHIELD1.WAV", nullptr, object, 0.0f, 1.0f, 0.0f);
}

void damage_object(DynamicObject* o, int amount, WorldObject* culprit, const char* weapon, int bypass_shield,
                   int person_hit)
{
    // Checked here as well, since this function can also be called directly.
    if (culprit && !culprit->IsActive()) culprit = nullptr;
    if (!o || !o->IsActive()) return;

    WorldObject* attacker = nullptr;
    // A shot is traced to its home as the attacker only for rounds of kind 10 or with one of the
    // 0x6800 flags. For other shots the attacker stays null, so they cause no grudge and no attack
    // report.
    if (culprit && culprit->IsShot()) {
        const ObjectDefinition* round = static_cast<MovingObject*>(culprit)->head_definition;
        if (round && ((round->flags & 0x6800u) || round->kind == 10)) attacker = static_cast<MovingObject*>(culprit)->home;
    } else if (culprit && culprit->IsDynamic()) {
        attacker = culprit;
    }
    debug_printf("%d unit hit on %s by %s\n", amount, object_name(o),
                 attacker ? object_name(attacker) : name_or(culprit, weapon ? weapon : ""));

    // Drones leave here early, with no cloak, grudge or retreat handling. A drone already lost
    // ignores the hit, and the state is read again after damage_drone to catch the hit that loses
    // it, so it is killed once and its slot cleared.
    const int drone = drone_slot_of(o);
    if (drone >= 0) {
        if (drone_state(drone) == DRONE_LOST) return;
        if (amount > 0 && gamer) gamer->damage_drone(drone, amount);
        if (drone_state(drone) == DRONE_LOST) {
            kill_object(o, attacker, 0, "Excessive Damage");
            fleet_records[FLEET_CAPITAL_SHIP].drone_slots[drone] = nullptr;
        }
        return;
    }

    break_cloak_on_collision(o);

    // Hits by the player on an object that is not hostile add up in its relation memory.
    if (amount != 0 && attacker && attacker == player_object && !object_is_hostile(o, player_object, false))
        if (RelationNode* node = relation_memory_add(o, player_object, false)) node->damage += amount;

    const bool fleet_craft = o->fleet_slot >= 0 && o->fleet_slot < FLEET_RECORD_COUNT;
    bool killed = false;
    if (!fleet_craft) {
        // Read before hit_ratings lowers it, as after_hit compares the two. A hit of 0 skips the
        // ratings but still goes through after_hit.
        const int low_before = o->condition_low;
        if (amount != 0) killed = hit_ratings(o, amount, bypass_shield);
        if (!killed) after_hit(o, attacker, low_before);
    } else {
        killed = damage_fleet_craft(o, amount, bypass_shield);
    }

    if (killed) {
        o->armor = 0;
        kill_object(o, attacker, fleet_craft ? 0 : 1, "Excessive Damage");
    } else if (o->fp_character && object_is_person(o)) {
        pain_noise(o, person_hit);
    }
    if (o->crew_index >= 0) set_life_factor(o->crew_index, o->condition);
}

/*
 * Keeps an object aware of its surroundings and lets it react to hostiles. A think step enters
 * through ai_find_target, which notes whether a hostile craft was already known, has
 * update_tracked_contacts rebuild the tracked array, and then reacts by the kind of object: fleet
 * craft raise shields and arm, persons change stance, stations and carriers launch defenders.
 * ai_can_engage is the reach test shared by the sweep and by ai_nearest_hostile, which walks the
 * region's list itself and does not read the tracked array. The sweep overwrites that array, so
 * whatever needs the earlier contacts has to read them first.
 */
#include "flight/sensors.h"

#include "commands/craft_orders.h"
#include "commands/object_queries.h"
#include "crew/craft_readiness.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/engagement.h"
#include "dynamics/weapon_mounts.h"
#include "dynamics/orders.h"
#include "dynamics/surface_placement.h"
#include "flight/carrier_ai.h"
#include "onfoot/person_actions.h"
#include "terrain/mission_zones.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_signals.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr double FAR_GAP = 1073741824.0; // 2^30: no contact
constexpr double PLANET_REACH = 250000.0;
constexpr std::uint32_t DEF_AIRCRAFT = 0x8;
constexpr std::uint32_t DEF_SELF_GUIDED = 0x4000;
constexpr std::int16_t REGION_NO_TEAMS = 0x1800; // launches on foot forbidden

bool on_planet(const DynamicObject* o)
{
    return o->region && o->region->planet_surface;
}

// Gives -1 for an object that is not dynamic or has no definition. No branch of answer_contact
// matches -1, so such a contact draws no defenders.
int kind_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->kind : -1;
}

// Gives 0 without a definition, so such a contact counts as neither aircraft nor self-guided.
std::uint32_t flags_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->flags : 0;
}

bool person_kind(int kind)
{
    return kind == 5 || kind == 7 || kind == 8 || kind == 9 || (kind >= 34 && kind <= 37);
}

// Centre to centre, between the logical positions. The sweep takes both radii off this to get a
// gap, while ai_nearest_hostile uses it as it is.
double distance(const WorldObject* a, const WorldObject* b)
{
    return b->position.Minus(a->position).Length();
}

// The sighting distance of the threat reaction: between the drawn positions, plus both radii.
double sighting_distance(const DynamicObject* o, const WorldObject* c)
{
    return c->orientation.translation.Minus(o->orientation.translation).Length() + c->radius + o->radius;
}

bool class_named(const DynamicObject* o, std::initializer_list<const char*> names)
{
    if (!o->class_entry || !o->class_entry->has_name) return false;
    for (const char* n : names)
        if (o->class_entry->name == n) return true;
    return false;
}

bool hostile_person(DynamicObject* o, WorldObject* c)
{
    return object_is_hostile(o, c, false) && object_is_person(c);
}

// Whatever is hostile and not a person counts as craft here, so this and hostile_person split the
// hostile contacts between them without overlap.
bool hostile_craft(DynamicObject* o, WorldObject* c)
{
    return object_is_hostile(o, c, false) && !object_is_person(c);
}

// Shields to full power: the record's shield setting takes the object's shield maximum.
void shields_to_full(ShipRecord* record)
{
    if (object_is_towing(record)) return;
    // The setting has 16 bits: a maximum of 40000 is stored as 32767 instead of wrapping to a
    // negative value.
    record->shield_setting = static_cast<std::int16_t>(std::clamp(record->shield_max, 0, 32767));
}

// How many launched slots (state 1) hold persons, or objects that are not persons.
int launched_count(const DynamicObject* o, bool persons)
{
    // Reads launch_slots without a null test. The caller has already made sure of the array
    // through its carrier condition.
    int n = 0;
    for (int i = 0; i < o->n_launch_slots; ++i) {
        const LaunchSlot& slot = o->launch_slots[i];
        if (slot.state == 1 && slot.object && object_is_person(slot.object) == persons) ++n;
    }
    return n;
}

// The defenders an object sends against one hostile contact that it sighted.
void answer_contact(DynamicObject* o, WorldObject* c)
{
    // The answer is a table of own kind (ok) against contact kind (ck), with one half for contacts
    // that are after this object and one for those merely sighted. A pair that is not listed
    // leaves the counts at 0.
    const DynamicObject* cd = as_dynamic(c);
    const int ck = kind_of(c);
    const int ok = o->definition->kind;
    int persons = 0, k18 = 0, k19 = 0, k22 = 0, k23 = 0, k24 = 0, k21 = 0, k20 = 0;
    // A contact that is not dynamic has no goal or target to compare, so it is answered from the
    // second half.
    const bool attacks_us = cd && (cd->goal == o || cd->target == o);
    if (attacks_us) {
        if (person_kind(ck)) {
            // The kind test comes first because deploy_room_at may walk the whole object list of
            // the region.
            if ((ok >= 25 && ok <= 28) || class_named(o, {"BARRACKS", "BUNKER", "BUNKER2", "CMD", "COMMS"}))
                if (deploy_room_at(o)) persons = 2;
        } else if (ck == 18) {
            if (ok == 25 || ok == 11) k19 = 1;
        } else if (ck == 19) {
            if (ok == 11) k22 = 1;
        } else if (ck == 22) {
            if (ok == 11 || ok == 26) k22 = 1;
        } else if (ck == 23) {
            // For example, an object of kind 26 that is the target of a kind 23 asks for two of
            // kind 22 and one of kind 23. The same contact merely passing by gets nothing from it.
            if (ok == 26) {
                k22 = 2;
                k23 = 1;
            }
        } else if (ck == 24) {
            if (ok == 26) k24 = 1;
            if (ok == 24) k22 = 2;
        }
    } else {
        if (person_kind(ck)) {
            if (ok == 11 || ok == 25 || ok == 26 || ok == 28 || class_named(o, {"BARRACKS", "BUNKER", "BUNKER2", "CMD"}))
                if (deploy_room_at(o)) persons = 2;
        } else if (ck == 14 || ck == 18 || ck == 28) {
            if (ok == 11) k19 = 1;
        } else if (ck == 23 || ck == 24) {
            if (ok == 24) k22 = 2;
            if (ok == 11) k22 = 1; // then as against a kind 19
        } else if (ck == 19 || ck == 22) {
            if (ok == 11) k22 = 1;
        } else if (ck == 26) {
            if (ok == 24) k22 = 2;
        }
    }
    // Called even when the counts are all 0. The counts k18, k20 and k21 stay 0 in every branch
    // above.
    launch_defenders(o, c, persons, k18, k19, k22, k23, k24, k21, k20);
}

} // namespace

// Away from planets there is no limit. On a planet the tests go from general to particular: the
// overall reach, the minimum distance, the kinds that have no height test, and last the height
// band with the range that follows from it. The caller chooses what d measures: the sweep passes
// the gap between hulls, ai_nearest_hostile the distance from its reference.
bool ai_can_engage(DynamicObject* object, WorldObject* target, double d)
{
    if (!on_planet(object)) return true;
    if (d > PLANET_REACH) return false;
    // Two objects that are not persons need at least 500 between them. As the sweep uses this test
    // too, a nearer one is not tracked either.
    if (!object_is_person(object) && !object_is_person(target) && d < 500.0) return false;
    const ObjectDefinition* def = object->definition;
    if (!def) return true;
    // The kinds listed here go on to the height test, and kind 24 joins them when it lacks the
    // aircraft flag. Other kinds are limited by the checks above alone.
    switch (def->kind) {
    case 2: case 3: case 11: case 13: case 14: case 17: case 18: case 25: case 27: case 28: case 32: case 33: break;
    case 24:
        if (def->flags & DEF_AIRCRAFT) return true;
        break;
    default: return true;
    }
    // The height test: the target's height above the object's base.
    const double h = target->position.z - (object->position.z - ground_clearance(object));
    const double floor = def->engage_floor, ceiling = def->engage_ceiling;
    const double low = def->engage_range_low, high = def->engage_range_high;
    // A ceiling of 0 means that no height band is defined. This has to come before the test for
    // targets below the base, which would otherwise reject them.
    if (ceiling == 0.0) return true;
    if (h < 0.0) return false;
    // Targets that are not aircraft get the low range. For aircraft the range runs in a straight
    // line from low at the floor to high at the ceiling: with floor 0, ceiling 1000, low 2000 and
    // high 6000, a target at height 500 can be engaged within 4000.
    double r = low;
    if (flags_of(target) & DEF_AIRCRAFT) {
        if (h > ceiling || h < floor) return false;
        // A band of no height (ceiling at or below the floor) has the low range.
        if (ceiling > floor) r = std::max(0.0, low + (h - floor) * (high - low) / (ceiling - floor));
    }
    const DynamicObject* t = as_dynamic(target);
    // Fleet records with a flight profile below 2 are reached at a quarter of the range, so 4000
    // becomes 1000.
    if (t && is_fleet_record(t) && static_cast<const ShipRecord*>(t)->flight_profile < 2) r *= 0.25;
    return d < r;
}

// Walks the region's object list once and keeps the best n by insertion, with gap[] running
// parallel to tracked[]. Both arrays must be shifted together or the order breaks.
void update_tracked_contacts(DynamicObject* object)
{
    // Without a tracked array n is 0: the sweep is skipped and the turrets keep the targets they
    // have.
    const int n = object->tracked ? object->max_tracked : 0;
    std::vector<double> gap(static_cast<std::size_t>(std::max(n, 0)), FAR_GAP);
    for (int i = 0; i < n; ++i) object->tracked[i] = nullptr;
    const bool sees_cloaked = cloak_detection_ready(object);
    const bool person = object_is_person(object);
    if (n > 0 && object->region) {
        ListAhead ahead(object->region);
        for (DynamicObject* c = object->region->objects; c; c = next_dynamic(c)) {
            ahead.step();
            if (c == object) continue;
            // Two objects that both carry a surface tag do not track each other.
            if (object->surface_tag && c->surface_tag) continue;
            if (!c->IsActive()) continue;
            if (c->cloak_state == 2 && !sees_cloaked) continue;
            if (c->effect_flags & 0x20) continue;
            if (!person && (object_is_djp(c) || c->IsSupplyPlatform())) continue;
            if (c->towed_by) continue;
            // Overlapping hulls would give a negative gap, so it stops at 0.
            const double g = std::max(0.0, distance(object, c) - c->radius - object->radius);
            // A person tracks contacts without any reach test; the reaction in ai_find_target
            // applies its own distance limit.
            if (!person && !ai_can_engage(object, c, g)) continue;
            // In front of the first farther entry; an equal gap goes behind; the last one falls off.
            int at = 0;
            while (at < n && !(gap[static_cast<std::size_t>(at)] > g)) ++at;
            if (at == n) continue;
            for (int k = n - 1; k > at; --k) {
                object->tracked[k] = object->tracked[k - 1];
                gap[static_cast<std::size_t>(k)] = gap[static_cast<std::size_t>(k - 1)];
            }
            object->tracked[at] = c;
            gap[static_cast<std::size_t>(at)] = g;
        }
    }
    // Each turret takes the first contact it can engage, and hands it on to the later turrets.
    if (object->turrets && object->definition) {
        // Lives outside the turret loop on purpose: a turret that can engage none of the contacts
        // receives the target of the turret before it. A later match replaces what is handed on.
        WorldObject* carried = nullptr;
        for (int t = 0; t < object->definition->turret_count; ++t) {
            for (int i = 0; i < n; ++i) {
                if (object->tracked[i] && can_engage(object, object->tracked[i], t)) {
                    carried = object->tracked[i];
                    break;
                }
            }
            if (carried) object->turrets[t].target = carried;
        }
    }
}

// The cheap exclusions run first and ai_can_engage last, and that one just for a candidate nearer
// than the best so far. Hostility, kinds and heights are judged for the object, distances from the
// reference, which may be a different object.
DynamicObject* ai_nearest_hostile(DynamicObject* object, WorldObject* reference, double range, int flags)
{
    if (!object->region || !reference) return nullptr;
    DynamicObject* best = nullptr;
    double best_distance = FAR_GAP;
    const bool sees_cloaked = cloak_detection_ready(object);
    const bool person = object_is_person(object);
    const bool station = object_is_station(object);
    const int own_kind = object->definition ? object->definition->kind : -1;
    const bool seeker = object->definition && object->definition->guidance == 9;
    ListAhead ahead(object->region);
    for (DynamicObject* c = object->region->objects; c; c = next_dynamic(c)) {
        ahead.step();
        if (c == object || !c->IsActive() || object_is_immobile(c)) continue;
        if (c->effect_flags & 0x20) continue;
        if (object_is_cloaked(c) && !sees_cloaked) continue;
        if (object_is_djp(c) || c->IsSupplyPlatform()) continue;
        // Persons are targets for other persons only.
        if (!person && object_is_person(c)) continue;
        if (flags_of(c) & DEF_SELF_GUIDED) continue;
        if (c->towed_by) continue;
        if (!station && !kind_engages_kind(own_kind, kind_of(c))) continue;
        if (!mission_accepts_target(object, c)) continue;
        if (!object_is_hostile(object, c, false)) continue;
        if ((flags & 2) && c->target != reference) continue;
        if ((flags & 4) && c->target != object) continue;
        const double d = distance(reference, c);
        if (range != 0.0 && d > range) continue;
        if (on_planet(object) && d > PLANET_REACH) continue;
        // With guidance 9 the high range is a hard limit, off planets too, where ai_can_engage
        // would accept any distance.
        if (seeker && d > object->definition->engage_range_high) continue;
        // An equal distance does not replace the best, so the earlier object in the region's list
        // wins a tie.
        if (best && !(d < best_distance)) continue;
        if (ai_can_engage(object, c, d)) {
            best = c;
            best_distance = d;
        }
    }
    return best;
}

// Off a planet the region's flag alone decides. On a planet the friendly persons inside the
// mission scene around the object are counted, and a place outside any scene has no room.
bool deploy_room_at(DynamicObject* object)
{
    if (!object->region || (object->region->flags & REGION_NO_TEAMS)) return false;
    if (!on_planet(object)) return true;
    if (!terrain_engine) return false;
    const Vector3d& p = object->position;
    const MzoneScene* scene = scene_at_position(p.x, p.y, p.z, current_planet);
    if (!scene) return false;
    int count = 0;
    for (DynamicObject* c = object->region->objects; c; c = next_dynamic(c)) {
        if (!object_is_person(c) || !object_is_friendly(object, c)) continue;
        if (!scene_contains_position(scene, c->position.x, c->position.y, c->position.z, current_planet)) continue;
        // The eighth friendly person closes the scene: with seven present the answer is still yes.
        if (++count > 7) return false;
    }
    return true;
}

// Fleet craft in slots 0 to 16 take their own path and return before the part that launches
// defenders. Past the first check every way out calls script_sensor_search, and it must come after
// the sweep so that the scripts see the new contacts.
void ai_find_target(DynamicObject* object)
{
    const ObjectDefinition* def = object->definition;
    if (!def || (def->flags & DEF_SELF_GUIDED)) return;
    const int n = object->tracked ? object->max_tracked : 0;
    const int slot = object->fleet_slot;
    const bool fleet_main = slot >= 0 && slot <= 16 && is_fleet_record(object);

    // The player's capital ship and fighters report hostiles only when they are new.
    bool had_hostile = false;
    // Has to run before the sweep, which clears the array. Hostile persons do not count here, so
    // they alone do not suppress a new report.
    if (fleet_main)
        for (int i = 0; i < n && !had_hostile; ++i)
            had_hostile = object->tracked[i] && hostile_craft(object, object->tracked[i]);

    update_tracked_contacts(object);

    if (fleet_main) {
        auto* record = static_cast<ShipRecord*>(object);
        bool craft_seen = false, person_seen = false;
        for (int i = 0; i < n; ++i) {
            WorldObject* c = object->tracked[i];
            if (!c) continue;
            craft_seen = craft_seen || hostile_craft(object, c);
            person_seen = person_seen || hostile_person(object, c);
        }
        if (!craft_seen && !person_seen) {
            if (slot >= 1 && object_on_roaming_mission(object))
                pilot_voice_message(slot, message_text("PILOT_SEARCHING"));
            // Nothing to see: the next look comes three times later (the interval was just drawn).
            object->ai_think_interval += 2 * object->ai_think_ms;
            object->ai_think_ms *= 3;
        } else if (!had_hostile) {
            // In slot 0 shields and weapons are readied by the crew member of index 8, and nothing
            // happens while that one is off station. The other slots do it themselves and report
            // by voice.
            if (slot == 0) {
                const CrewMember* officer = crew_member_by_index(8);
                if (officer && officer->location() == LOCATION_ON_STATION) {
                    shields_to_full(record);
                    weapons_arm(record);
                }
            } else {
                shields_to_full(record);
                weapons_arm(record);
                pilot_voice_message(slot,
                                    message_text(craft_seen ? "PILOT_ONE_HOSTILE" : "PILOT_MULTIPLE_HOSTILES"));
            }
        }
        script_sensor_search(object);
        return;
    }

    const bool person = object_is_person(object);
    // Launching takes bays, slots, bit 0 of launches_off clear and a structure rating of at least
    // 15. Whoever is neither a person nor such a carrier has no reaction beyond the scripts.
    const bool carrier = def->bay_count > 0 && object->launch_slots && object->n_launch_slots > 0 &&
                         !(object->launches_off & 1) && object->structure_rating >= 15;
    if (!person && !carrier) {
        script_sensor_search(object);
        return;
    }

    const double reach = def->engage_range_high;
    bool craft_seen = false, person_seen = false;
    // Stops as soon as both sorts are found. The radii are added to the distance here, unlike in
    // the sweep: centres 900 apart with radii 50 and 30 count as 980 against the reach.
    for (int i = 0; i < n && !(craft_seen && person_seen); ++i) {
        WorldObject* c = object->tracked[i];
        if (!c || !object_is_hostile(object, c, false) || sighting_distance(object, c) > reach) continue;
        if (object_is_person(c))
            person_seen = true;
        else
            craft_seen = true;
    }
    if (craft_seen || person_seen) {
        if (person) {
            if (!object_is_afloat(object) && object->nav_mode != 12 && object->nav_mode != 13) {
                const int weapon = fp_current_weapon(object->fp_character);
                int stance = 1;
                if (object->disabled || weapon == 12 || weapon == 13 || weapon == 14)
                    stance = 2;
                else if (weapon == -1)
                    choose_person_animation(object, 0);
                set_stance(object, stance);
            }
        } else {
            if (object_is_station(object)) {
                if (craft_seen) {
                    // Tops up to two launched craft rather than adding two each time: with one
                    // already out, one more is requested. Persons are handled the same way below.
                    const int out = launched_count(object, false);
                    if (out < 2) launch_from_carrier(object, nullptr, 22, 0, 2 - out);
                }
                if (person_seen && object->region && !(object->region->flags & REGION_NO_TEAMS)) {
                    const int out = launched_count(object, true);
                    if (out < 2) launch_from_carrier(object, nullptr, 7, 0, 2 - out);
                }
            }
            // Stations come through here as well, so the answers to single contacts are added to
            // the standing pair above.
            for (int i = 0; i < n; ++i) {
                WorldObject* c = object->tracked[i];
                if (!c || !object_is_hostile(object, c, false) || sighting_distance(object, c) > reach) continue;
                answer_contact(object, c);
            }
        }
    }
    script_sensor_search(object);
}

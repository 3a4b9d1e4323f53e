/*
 * Changes which side an object belongs to and answers whose orders it takes. capture_object
 * converts an object in place, cutting the links that rest on its old side before giving it the
 * new one. acquire_into_fleet instead rebuilds the object in a reserved fleet record:
 * can_acquire_into_fleet and acquisition_slot gate it, exchange_crew_block swaps the crew data, a
 * former occupant of the slot is set free, and the source object vanishes near the end. They work
 * on shared state: the active region lists, fleet_records and the commander record in gamer. The
 * tests at the end only read that state.
 */
#include "dynamics/capture.h"

#include "core/fatal_error.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/record_image.h"
#include "data/alliance.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/definition_reader.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "dynamics/reference_scrub.h"
#include "dynamics/riders.h"
#include "flight/docking.h"
#include "flight/orders.h"
#include "commands/order_request.h"
#include "crew/fleet_command.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/scenario.h"

#include <new>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <initializer_list>

namespace {

// What every object drops about the captured one.
constexpr std::uint32_t CAPTURE_SCRUB_ALWAYS = SCRUB_RELATIONS | SCRUB_TRACKED | SCRUB_TARGET | SCRUB_TURRETS;
// Hostile to the captured object and not to the captor: it no longer steers to it.
constexpr std::uint32_t CAPTURE_SCRUB_FORMER_ENEMY = SCRUB_GOAL;
// Friendly to the captured object but hostile to the captor: its home, escort, dock and tow links go.
constexpr std::uint32_t CAPTURE_SCRUB_FORMER_FRIEND = SCRUB_HOME | SCRUB_ESCORTED | SCRUB_DOCK_TARGET | SCRUB_TOW_LINKS;

constexpr int ACQUIRE_FIGHTER_SLOT = 16;
constexpr int ACQUIRE_SHUTTLE_SLOT = 32;
constexpr int ACQUIRE_OTHER_SLOT = 48;
constexpr int ACQUIRE_RECORD = 15; // the commander record's sixteenth craft of each kind

// Tags for which record type a crew_block holds the image of; 0 stands for no block. A block may
// only be read back as the type its tag names.
constexpr int CREW_BLOCK_SHUTTLE = 1;
constexpr int CREW_BLOCK_FIGHTER = 2;
constexpr int CREW_BLOCK_OTHER = 3;

bool hostile(const WorldObject* a, const WorldObject* b)
{
    return object_is_hostile(a, b, true);
}

// Null for a missing object or an index outside the name table; asset_by_model_name accepts that
// null and finds nothing. The pointer belongs to the name table, so it is not to be freed or kept
// across a change of the table.
const char* definition_model(const DynamicObject* object)
{
    if (!object) return nullptr;
    const int index = object->definition_index;
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return nullptr;
    return object_definitions.names[static_cast<std::size_t>(index)].model_file.c_str();
}

// -1 stands for no object or no definition and matches none of the kinds tested here, so callers
// need no null check of their own.
int definition_kind(const DynamicObject* object)
{
    return object && object->definition ? object->definition->kind : -1;
}

bool debug_or_cheat()
{
    return debug_log_rules_active() || cheat_mode != 0;
}

// Serialises a record into a new block of exactly R::image_size bytes. The block is zeroed first,
// so an image shorter than that ends in zeros, and a longer one is cut. The caller owns the block
// and releases it with delete[].
template <class R> std::uint8_t* record_block(const R& record)
{
    ByteWriter out;
    write_record_image(out, record);
    auto* block = ORVAX_CHECK_ALLOC(new (std::nothrow) std::uint8_t[R::image_size]);
    std::memset(block, 0, R::image_size);
    std::memcpy(block, out.buffer().data(), std::min<std::size_t>(out.size(), R::image_size));
    return block;
}

// Keeps the commander record's craft of the slot with the slot's record, then takes p's crew block when
// it is of the slot's kind (a block of another kind counts as none). Answers whether p gave a block.
template <class R> bool exchange_crew_block(ShipRecord* s, DynamicObject* p, R& kept, int kind)
{
    // The occupant's data must be saved before kept is overwritten below, since kept is the single
    // live copy of the record while the slot is in use.
    if (s->state == SLOT_IN_USE) {
        delete[] s->crew_block;
        s->crew_block = record_block(kept);
        s->crew_block_kind = kind;
    }
    // On false, kept still holds the previous craft's data, so the caller has to initialise it
    // afresh.
    if (!p->crew_block || p->crew_block_kind != kind) return false;
    ByteReader in(p->crew_block, R::image_size);
    read_record_image(in, kept);
    // The block's content now lives in kept. Clearing the pointer and the kind together keeps p
    // from owning freed memory.
    delete[] p->crew_block;
    p->crew_block = nullptr;
    p->crew_block_kind = 0;
    return true;
}

void copy_placement(DynamicObject* to, const DynamicObject* from)
{
    to->orientation = from->orientation;
    to->on_ground = from->on_ground;
    // Bit 0 alone is taken from the source; the other bits stay the target's. With to at 0xF0 and
    // from at 0x0F the result is 0xF1.
    to->spawn_flags = static_cast<std::uint8_t>((to->spawn_flags & ~1) | (from->spawn_flags & 1));
    to->position = from->position;
}

} // namespace

void capture_object(DynamicObject* c, DynamicObject* k)
{
    if (!c || !k) return;
    // Hostility in either direction is enough to empty the launch slots; between friendly sides
    // the occupants stay with c.
    if ((hostile(c, k) || hostile(k, c)) && c->launch_slots) {
        for (int i = 0; i < c->n_launch_slots; ++i) {
            LaunchSlot& slot = c->launch_slots[i];
            if (!slot.object) continue;
            if (DynamicObject* occupant = as_dynamic(slot.object)) {
                // The occupant loses its home in any case, but one on MISSION_ESCORT keeps that
                // mission and is not sent out of the region.
                occupant->home = nullptr;
                if (occupant->mission != MISSION_ESCORT) ai_leave_region(occupant, MISSION_LEAVE);
            }
            slot.state = 4;
            // The timer is a point on the game clock, not a countdown.
            slot.timer = game_clock_minutes + LAUNCH_SLOT_RESUPPLY_MINUTES;
            slot.object = nullptr;
        }
    }

    for (Region* region = active_regions; region; region = region->next_active) {
        for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
            if (o == c) continue;
            // Both answers are taken before c gets k's race and caste below, so the first still
            // reflects c's old side. An object hostile to both, or to neither, gets just the
            // common scrub.
            const bool o_hostile_to_c = hostile(o, c);
            const bool o_hostile_to_k = hostile(o, k);
            std::uint32_t fields = CAPTURE_SCRUB_ALWAYS;
            if (o_hostile_to_c && !o_hostile_to_k) fields |= CAPTURE_SCRUB_FORMER_ENEMY;
            const bool former_friend = !o_hostile_to_c && o_hostile_to_k;
            if (former_friend) {
                fields |= CAPTURE_SCRUB_FORMER_FRIEND;
                // A former friend that followed c would otherwise go on following a craft of the
                // other side, so it gets a mission of its own.
                if (o->leader == c) {
                    o->leader = nullptr;
                    o->mission = MISSION_SAD;
                }
            }
            scrub_object_references(o, c, fields);
        }
    }

    c->race = k->race;
    c->caste = k->caste;
    c->towed = nullptr;
    c->disabled_flags = 0;
    // Clears bits 2 to 5 and sets bit 6, leaving bits 0, 1 and 7 alone: 0x3D becomes 0x41.
    c->effect_flags = static_cast<std::uint8_t>((c->effect_flags & ~0x3C) | 0x40);
    c->condition_low = 100;
    relation_memory_free(c);
    if (c->tracked)
        for (int i = 0; i < c->max_tracked; ++i) c->tracked[i] = nullptr;
    // The lengths of the turret and tube arrays come from the definition, so without one they
    // cannot be walked.
    if (c->definition) {
        if (c->turrets)
            for (int i = 0; i < c->definition->turret_count; ++i) c->turrets[i].target = nullptr;
        if (c->missile_tubes)
            for (int i = 0; i < c->definition->tube_count; ++i) c->missile_tubes[i].target = nullptr;
    }
    c->capture_ms = 600000;

    char text[256];
    std::snprintf(text, sizeof text, "%s %s", object_name(c), message_text("CAPTURED"));
    const char* beeps[2] = {"BEEP12.WAV", "BEEP12.WAV"};
    crew_message(0, text, beeps, 1500, 15, 0);
    // Built after the change of side, but it names the captor's race and caste, which by now are
    // also c's.
    std::snprintf(probe_report_text, sizeof probe_report_text, "%s %s %s (%s/%s)", object_name(c),
                  message_text("CAPTURED_BY"), object_name(k), race_name(k->race), affiliation_name(k->caste));
    probe_report_in_region(6, c->region);
}

// Searches in list order, so of several classes with the same model the first wins. Null entries
// of the list are skipped.
AssetClass* asset_by_model_name(const char* model_name)
{
    if (!model_name) return nullptr;
    for (int i = 0; i < asset_class_count(); ++i) {
        AssetClass* a = asset_class_at(i);
        if (a && text_equals_nocase(asset_definition_name(a), model_name)) return a;
    }
    return nullptr;
}

int acquisition_slot(int kind)
{
    switch (kind) {
    case 19:
    case 22:
        return ACQUIRE_FIGHTER_SLOT;
    case 20:
        return ACQUIRE_SHUTTLE_SLOT;
    case 11:
    case 13:
    case 14:
    case 15:
    case 17:
    case 18:
    case 25:
    case 26:
    case 28:
    case 32:
    case 33:
        return ACQUIRE_OTHER_SLOT;
    default:
        return -1;
    }
}

bool career_may_acquire(int career, int kind)
{
    const auto in = [kind](std::initializer_list<int> kinds) {
        for (int k : kinds)
            if (k == kind) return true;
        return false;
    };
    switch (career) {
    case 0:
        return in({14, 17, 18, 19, 20, 22, 27, 28, 32, 33});
    case 1:
        return in({14, 18, 19, 20, 33});
    case 2:
        return in({14, 18, 20, 22, 33});
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        return in({14, 17, 18, 19, 20, 27, 28, 33});
    case 9:
        return kind == 20;
    default:
        return false;
    }
}

bool can_acquire_into_fleet(const DynamicObject* object)
{
    // An object whose model is in no asset class is refused before the debug and cheat rules are
    // looked at, so those cannot let it in.
    if (!object || !asset_by_model_name(definition_model(object))) return false;
    const int kind = definition_kind(object);
    // These rules need no commander record and ignore the career. Their list holds every kind some
    // career may take, and adds 11.
    if (debug_or_cheat()) {
        for (int k : {11, 14, 17, 18, 19, 20, 22, 27, 28, 32, 33})
            if (k == kind) return true;
        return false;
    }
    return gamer && career_may_acquire(gamer->career, kind);
}

void acquire_into_fleet(DynamicObject* p)
{
    // Nothing is changed until these tests and the slot test below have passed, so a refused
    // request leaves both craft as they were.
    if (!p || !player_object || !player_object->on_foot || !gamer || !can_acquire_into_fleet(p)) return;
    const int slot = acquisition_slot(definition_kind(p));
    if (slot < 0) return;
    ShipRecord* s = &fleet_records[slot];
    AssetClass* a = asset_by_model_name(definition_model(p));

    if (s->is_shuttle) {
        ShuttleRecord& kept = gamer->shuttles[ACQUIRE_RECORD];
        // When p brings no matching block, the record is set to its starting state instead, so the
        // new craft does not inherit the old one's data.
        if (!exchange_crew_block(s, p, kept, CREW_BLOCK_SHUTTLE)) {
            kept.shuttle_bay_init(ACQUIRE_RECORD);
            kept.carried_drone = 99;
            kept.carried_oc = 99;
        }
    } else if (s->is_fighter) {
        FighterRecord& kept = gamer->fighters[ACQUIRE_RECORD];
        if (!exchange_crew_block(s, p, kept, CREW_BLOCK_FIGHTER)) {
            kept.fighter_bay_init(ACQUIRE_RECORD);
            // Ground attack on a planet surface, interception in space.
            kept.mission = static_cast<std::int16_t>(p->region && p->region->planet_surface ? 0 : 1);
            if (a && a->has_loadout())
                for (int i = 0; i < 10; ++i) kept.stores[i] = static_cast<std::int16_t>(a->loadout_item(i));
        }
    } else if (s->is_other_craft) {
        OtherCraftRecord& kept = gamer->other_craft[ACQUIRE_RECORD];
        if (!exchange_crew_block(s, p, kept, CREW_BLOCK_OTHER)) {
            kept.oc_bay_init(ACQUIRE_RECORD);
            if (a && a->has_loadout())
                for (int i = 0; i < 10; ++i) kept.gun_ammo[i] = static_cast<std::int16_t>(a->loadout_item(i));
            // The mine bay entries are kept in the commander record itself, not in this craft's
            // record, so they are emptied separately.
            if (a && a->HasSystem(4))
                for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, EMPTY_ITEM);
        }
    }

    // The craft that held the slot is let go as a free object with its crew block.
    if (s->crew_block_kind != 0 && s->crew_block) {
        Region* region = s->region;
        auto* freed = ORVAX_CHECK_ALLOC(new (std::nothrow) DynamicObject);
        init_dynamic(freed, region, s->definition_index, nullptr, false);
        freed->race = s->race;
        freed->caste = s->caste;
        // The place has to be copied now, because s is released and initialised again further
        // down.
        copy_placement(freed, s);
        // With all three points equal, the first motion sweep starts where the craft stands and
        // not at a stale point.
        freed->previous_position = freed->sweep_start = freed->position;
        freed->crew_block = s->crew_block;
        freed->crew_block_kind = s->crew_block_kind;
        // Ownership of the block has moved to freed. If s kept the pointer, two objects would hold
        // one allocation.
        s->crew_block = nullptr;
        s->crew_block_kind = 0;
        freed->fleet_slot = -1;
        order_halt(freed);
        if (region) {
            // The freed craft joins the region and takes the resting place and riders while s is
            // still there to hand them over; s is removed only after that.
            region_add_object(region, freed, s);
            take_over_resting_place(freed, s);
            take_over_riders(freed, s);
        }
        s->state = SLOT_FREE;
        if (region) region_remove_object(region, s, 1);
    } else if (s->region) {
        s->state = SLOT_FREE;
        region_remove_object(s->region, s, 1);
    }

    Region* region = p->region;
    // s is a fixed element of fleet_records that gets reused: its old contents are released first,
    // then it is set up with p's definition.
    release_dynamic(s, false);
    init_dynamic(s, region, p->definition_index, nullptr, false);
    s->asset = a;
    s->fleet_slot = static_cast<std::int16_t>(slot);
    setup_player_craft(s, region);
    copy_placement(s, p);
    s->previous_position = s->sweep_start = s->position;
    // The name is heap memory owned by the record. It is dropped so that the previous craft's name
    // does not pass to the new one.
    delete[] s->display_name;
    s->display_name = nullptr;
    s->state = SLOT_IN_USE;
    if (region) {
        region_add_object(region, s, p);
        take_over_resting_place(s, p);
        take_over_riders(s, p);
    }

    // p may go only now, after s has copied its place and taken over its resting place and riders.
    p->fleet_slot = -1;
    vanish_object(p);
    // The target is set to the new record before docking is requested, since p no longer stands
    // for the craft.
    player_object->order_target = s;
    RequestDocking();
}

// The slot number doubles as the index into the commander's drone records. A null object has kind
// -1 and returns early, so it cannot match an empty slot.
const DroneRecord* vehicle_slot_name(const DynamicObject* object)
{
    if (!gamer || definition_kind(object) != 18) return nullptr;
    const ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    for (int n = 0; n < 16; ++n)
        if (ship.drone_slots[n] == object) return &gamer->drones[n];
    return nullptr;
}

// The kind test also turns away null, which would otherwise equal the pointer of an empty probe
// slot.
bool is_probe_object(const DynamicObject* object)
{
    if (definition_kind(object) != 12) return false;
    for (const ProbeSlot& slot : fleet_records[FLEET_CAPITAL_SHIP].probe_slots)
        if (slot.probe == object) return true;
    return false;
}

bool is_player_asset(const DynamicObject* object)
{
    if (!object) return false;
    if (object->fleet_slot >= 0 || object->crew_index >= 0) return true;
    if (vehicle_slot_name(object)) return true;
    return is_probe_object(object);
}

// The order of the tests matters: fleet craft, probes and the player's own followers are accepted
// before the script and command-state tests can refuse them.
bool object_is_commandable(const WorldObject* object)
{
    const DynamicObject* o = as_dynamic(object);
    if (!o) return false;
    if (o->fleet_slot >= 0 || is_probe_object(o)) return true;
    if (player_object && o->leader == player_object) return true;
    // Under the debug log's rules a scripted object goes on to the tests below; otherwise it must
    // be slaved to get there.
    if (!debug_log_rules_active() && o->script && o->slaved == 0) return false;
    if (fleet_command_state == 0) return false;
    // State 1 limits command to the player's own race and caste; other nonzero states skip this
    // comparison.
    if (fleet_command_state == 1 && player_object &&
        (o->race != player_object->race || o->caste != player_object->caste))
        return false;
    const int kind = definition_kind(o);
    return kind == 5 || (kind >= 7 && kind <= 9) || (kind >= 17 && kind <= 26) || (kind >= 32 && kind <= 37);
}

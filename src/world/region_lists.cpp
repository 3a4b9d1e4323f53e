/*
 * Owns the linked lists that make up a region and the operations that add, spawn, sweep, age, sort
 * and free what is in them. A pass over a region runs through statics, objects, shots and marks in
 * turn, with its position stored in the region itself, so code that unlinks an item during play
 * first tells iteration_forget. Adding or removing a dynamic object also resets the probe cover
 * cache and sets contact_count to -1. Dead objects and ended shots leave through
 * sweep_dead_objects, while region_free tears down a whole region without those per-item notices.
 */
#include "world/region_lists.h"

#include "commands/menus.h"
#include "data/anomalies.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/program_shutdown.h"
#include "core/start_switches.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/hit_effects.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "dynamics/person_weapon.h"
#include "effects/debris_clusters.h"
#include "effects/effect_list.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "onfoot/fp_character.h"
#include "world/ag_entry.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/object_removed.h"
#include "world/placement.h"
#include "world/world_random.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

Region* active_regions = nullptr;
ListOrder census_order;

namespace {

// Length at which an object list is taken for a cycle.
constexpr int cycle_limit = 1024;

// Gives the head of the list for each phase of a pass. A region without a content group has an
// empty first phase, and any phase past 3 has no list.
WorldObject* phase_head(Region* region, int phase)
{
    switch (phase) {
    case 0:
        return region->content_group ? region->content_group->statics : nullptr;
    case 1:
        return region->objects;
    case 2:
        return region->shots;
    case 3:
        return region->marks;
    default:
        return nullptr;
    }
}

// Makes `item` the current item of the pass, moving on through the later lists while it is null.
WorldObject* settle(Region* region, WorldObject* item)
{
    // Phase 4 means the pass is over: it has no list, so the loop stops there with a null cursor,
    // and region_next_object then keeps returning null.
    while (!item && region->iter_phase < 4) {
        ++region->iter_phase;
        item = phase_head(region, region->iter_phase);
    }
    region->iter_cursor = item;
    region->iter_resume = nullptr;
    return item;
}

// An item leaves one of the region's lists: a pass that stands on it, or would go on with it, goes on
// with its successor instead.
void iteration_forget(Region* region, const WorldObject* item, WorldObject* successor)
{
    if (region->iter_phase >= 4) return;
    // With objects A, B, C and the pass on A, removing A leaves the cursor null and the resume
    // point at B; removing B as well moves the resume point to C, which the next step returns. A
    // null successor makes that step go on to the next list. This has to run while the item's next
    // pointer is still intact.
    if (region->iter_cursor == item) {
        region->iter_cursor = nullptr;
        region->iter_resume = successor;
    } else if (!region->iter_cursor && region->iter_resume == item) {
        region->iter_resume = successor;
    }
}

bool scenery_blocks_wreck(const WorldObject* object)
{
    // Bit 1 of this mask is the one sweep_dead_objects sets on the source when an object without
    // wreck time goes, so later objects of the same source leave no wreck either.
    const auto* source = static_cast<const ScenerySource*>(object->scenery_source);
    return source && (source->flags & 0x81u) != 0;
}

void delete_shot(MovingObject* shot)
{
    if (shot->model) model_instance_release(shot);
    // The effect is also held by the global effect_list, so it has to be taken out there before
    // the shot that points to it is gone.
    if (shot->blast_effect) {
        effect_list.Remove(shot->blast_effect);
        shot->blast_effect = nullptr;
    }
    delete shot;
}

// A fleet craft lives in its fleet record: what it owns goes, the record stays.
void release_fleet_craft(DynamicObject* object)
{
    // The character goes first because its deletion is handed the craft's model, which is released
    // below.
    if (object->fp_character) {
        fp_character_delete(object->fp_character, object->model);
        object->fp_character = nullptr;
    }
    if (object->model) model_instance_release(object);
}

// A fleet craft is one of the fleet records themselves, which are never freed (the record's address
// decides, so a stray slot number can neither free a record nor keep a heap object alive).
bool is_fleet_craft(const DynamicObject* object)
{
    return is_fleet_record(object);
}

} // namespace

bool in_object_list(const Region* region, const WorldObject* object)
{
    // Only addresses are compared; the object itself is not read, so a pointer from another region
    // simply is not found.
    ListAhead ahead(region);
    for (const DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        ahead.step();
        if (o == object) return true;
    }
    return false;
}

void region_append_active(Region* region)
{
    // The walk ends at the null link behind the last region, so the new one goes to the end
    // without a special case for an empty list. A region already linked is left where it is, since
    // linking it twice would cut off or loop the list.
    Region** link = &active_regions;
    while (*link) {
        if (*link == region) return;
        link = &(*link)->next_active;
    }
    region->next_active = nullptr;
    *link = region;
}

// Starts a pass over everything in the region. The position lives in the region, so there is one
// pass per region at a time: starting a second one inside a loop moves the outer loop's position
// too.
WorldObject* region_first_object(Region* region)
{
    region->iter_phase = 0;
    return settle(region, phase_head(region, 0));
}

WorldObject* region_next_object(Region* region)
{
    if (region->iter_phase >= 4) return nullptr;
    // A null cursor here means the current item was unlinked since the last step, and iter_resume
    // then holds the item that followed it.
    WorldObject* item = region->iter_cursor ? region->iter_cursor->next : region->iter_resume;
    return settle(region, item);
}

void region_add_object(Region* region, DynamicObject* object, WorldObject* after)
{
    region->probe_coverage_cache = 0;
    contact_count = -1;
    ++region->object_count;
    if (region->content_group) ++region->content_group->object_count;
    object->region = region;
    object->contact_slot = -1;
    // A planet surface or NULSPACE does not become the object's home; it keeps the home region it
    // had before.
    if (!region->planet_surface && !(region->name && strcasecmp(region->name, "NULSPACE") == 0))
        object->home_region = region;

    // The object goes right behind `after` only if that is a dynamic object in this region's own
    // list. Otherwise it is appended, because linking behind an object of another region would put
    // it into that region's list while it is counted here.
    if (after && after->IsDynamic() && in_object_list(region, after)) {
        object->next = after->next;
        after->next = object;
        return;
    }
    object->next = nullptr;
    if (!region->objects) {
        region->objects = object;
    } else {
        ListAhead ahead(region);
        DynamicObject* last = region->objects;
        for (; last->next; last = next_dynamic(last)) ahead.step();
        last->next = object;
    }
    region_check_cycle(region);
}

void region_remove_object(Region* region, DynamicObject* object, int leaving)
{
    // An object that is not in the list is ignored, and no count changes. The object is only
    // unlinked here, not freed, so the caller still has to place it elsewhere or release it.
    if (!region || !object || !region->objects) return;
    WorldObject** link = reinterpret_cast<WorldObject**>(&region->objects);
    for (ListAhead ahead(region); *link && *link != object; link = &(*link)->next) ahead.step();
    if (!*link) return;
    region->probe_coverage_cache = 0;
    // The pass and the region's update pointers are moved off the object before its next pointer
    // is cleared; afterwards its successor could no longer be found from it.
    iteration_forget(region, object, object->next);
    if (region->update_next == object) region->update_next = next_dynamic(object);
    if (region->update_current == object) region->update_current = nullptr;
    *link = object->next;
    --region->object_count;
    if (region->content_group) --region->content_group->object_count;
    object->next = nullptr;
    object_removed(object, leaving);
    contact_count = -1;
}

// Puts the shot behind the first one with the same definition, so shots of one kind stay together:
// adding a 5 to 5, 5, 7 gives 5, new 5, 5, 7. A kind not yet in the list goes to the end. The shot
// is counted in the content group only, not in the region's object_count.
void region_add_static(Region* region, MovingObject* shot)
{
    // A region without contents still takes the shot: dropping it would lose it, and it is freed with
    // the region either way.
    if (region->content_group) ++region->content_group->object_count;
    shot->region = region;
    if (!region->shots) {
        shot->next = nullptr;
        region->shots = shot;
        return;
    }
    WorldObject* last = nullptr;
    for (WorldObject* s = region->shots; s; s = s->next) {
        if (s->definition_index == shot->definition_index) {
            shot->next = s->next;
            s->next = shot;
            return;
        }
        last = s;
    }
    shot->next = nullptr;
    last->next = shot;
}

namespace {

bool shot_stays(const MovingObject* shot)
{
    // A lifetime of -2 does not count as run out, but other negative values do: a shot at -1 ends,
    // while one at 0 or -2 stays until its life_state is LIFE_DEAD.
    return (shot->lifetime_ms == -2 || shot->lifetime_ms >= 0) && shot->life_state != LIFE_DEAD;
}

} // namespace

// Clears out the dynamic objects that are finished, turning some into wrecks instead, and then the
// shots that have ended. Objects are freed here, so pointers to them must not be kept across a
// sweep unless object_removed takes care of them.
void sweep_dead_objects(Region* region, int allow_wrecks)
{
    DynamicObject* kept = nullptr; // last object that stays in the list
    DynamicObject* object = region->objects;
    ListAhead ahead(region);
    while (object) {
        // The step looks ahead of the walk and the prefetches ask for the fields the test below
        // reads. They are hints for speed and do not change the result.
        if (const DynamicObject* a = ahead.step()) {
            __builtin_prefetch(&a->lifetime_ms);
            __builtin_prefetch(&a->hud_timer_ms);
            __builtin_prefetch(&a->wreck_ms);
        }
        // Unlike a shot, a dynamic object has no exempt negative lifetime. A nonzero hud_timer_ms
        // holds back even an object that is otherwise finished, so it stays in the list until that
        // timer is 0.
        const bool dead = (object->lifetime_ms < 0 || (object->life_state == LIFE_DEAD && object->wreck_ms == 0)) &&
                          object->hud_timer_ms == 0;
        if (!dead) {
            kept = object;
            object = next_dynamic(object);
            continue;
        }
        const ObjectDefinition* definition = object->definition;
        int wrecks = allow_wrecks;
        if (scenery_blocks_wreck(object)) wrecks = 0;
        const int minutes = definition ? definition->wreck_minutes : 0;
        if (minutes != 0 && wrecks != 0) {
            // Two wreck minutes become 120000 ms. While wreck_ms is not zero, an object that is
            // LIFE_DEAD no longer meets the test above and stays in the list.
            object->wreck_ms = minutes * 60000;
            object->disabled = 1;
            if (definition->flags & 0x100000u)
                object->life_state = LIFE_WRECK;
            else
                apply_damage_textures(object);
            kept = object;
            object = next_dynamic(object);
            continue;
        }
        if (minutes == 0 && object->scenery_source) static_cast<ScenerySource*>(object->scenery_source)->flags |= 1u;
        // Unlinking comes before release, since it reads the object's next pointer and reports the
        // removal while the object still exists.
        region_remove_object(region, object, 1);
        if (is_fleet_craft(object)) {
            release_fleet_craft(object);
        } else {
            release_dynamic(object, false);
            delete object;
        }
        // The object may be freed by now, and its next pointer was cleared on removal, so the walk
        // goes on from the last object that stayed, or from the list head when none has stayed
        // yet.
        object = kept ? next_dynamic(kept) : region->objects;
    }

    // The shots that end now are rarely held by anything: one walk over the active regions' objects for
    // all of them spares its own walk to each that nothing holds. The lists are kept from sweep to sweep.
    static std::vector<const WorldObject*> ending;
    static std::vector<bool> held; // one for each of `ending`
    ending.clear();
    for (WorldObject* w = region->shots; w; w = w->next)
        if (!shot_stays(static_cast<MovingObject*>(w))) ending.push_back(w);
    // The answers are collected while the ending shots are all still alive; held[i] belongs to
    // ending[i], so the two must keep the same order.
    objects_held_in_regions(ending.data(), ending.size(), held);
    // The shots leave in the order `ending` lists them; one that was not found ending is walked for.
    std::size_t next_ending = 0;
    WorldObject** link = reinterpret_cast<WorldObject**>(&region->shots);
    while (*link) {
        auto* shot = static_cast<MovingObject*>(*link);
        if (shot_stays(shot)) {
            link = &shot->next;
            continue;
        }
        iteration_forget(region, shot, shot->next);
        *link = shot->next;
        shot->next = nullptr;
        if (region->content_group) --region->content_group->object_count;
        // Both walks follow the same list, so the search normally hits at its first candidate.
        // Starting behind the last match keeps the whole sweep from searching the vector again
        // from the front for each shot.
        auto at = std::find(ending.begin() + static_cast<std::ptrdiff_t>(next_ending), ending.end(), shot);
        if (at == ending.end())
            at = std::find(ending.begin(), ending.end(), shot);
        else
            next_ending = static_cast<std::size_t>(at - ending.begin()) + 1;
        object_removed(shot, 1, at == ending.end() || held[static_cast<std::size_t>(at - ending.begin())]);
        delete_shot(shot);
    }
    region_check_cycle(region);
}

void region_age_objects(Region* region)
{
    for (WorldObject* item = region_first_object(region); item; item = region_next_object(region)) {
        if (!(item->flags & OBJECT_WORLD)) continue;
        // States other than active, dead and wreck count up by one per call while no menu is open.
        // On reaching 30 the object is reported as removed, but it stays in its list.
        if (open_menu_count == 0 && item->life_state != LIFE_ACTIVE && item->life_state != LIFE_DEAD &&
            item->life_state != LIFE_WRECK) {
            ++item->life_state;
            if (item->life_state == 30) {
                contact_count = -1;
                object_removed(item, 1);
            }
        }
        if (DynamicObject* dynamic = as_dynamic(item)) player_death(dynamic, frame_ms);
    }
}

RegionMark* region_mark_add(Region* region)
{
    // A full region yields null, so callers have to check the result. A new mark goes to the head
    // of the list.
    if (region->mark_count >= REGION_MARK_LIMIT) return nullptr;
    auto* mark = new (std::nothrow) RegionMark;
    if (!mark) out_of_memory("Region", __LINE__);
    mark->flags = REGION_MARK_FLAGS;
    mark->next = region->marks;
    region->marks = mark;
    ++region->mark_count;
    return mark;
}

namespace {

// Objects hold plain pointers to marks, so those pointing at this one are cleared before it is
// deleted. Only objects of the same region are searched.
void forget_mark(Region* region, const RegionMark* mark)
{
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (o->mark == mark) o->mark = nullptr;
}

} // namespace

void region_marks_age(Region* region)
{
    WorldObject** link = reinterpret_cast<WorldObject**>(&region->marks);
    while (*link) {
        auto* mark = static_cast<RegionMark*>(*link);
        mark->remaining_ms -= frame_ms;
        // With 40 ms left and frames of 16 ms, the mark goes to 24, then 8, then -8, and is
        // deleted on the third call. Exactly 0 also ends it.
        if (mark->remaining_ms >= 1) {
            link = &mark->next;
            continue;
        }
        forget_mark(region, mark);
        iteration_forget(region, mark, mark->next);
        *link = mark->next;
        --region->mark_count;
        delete mark;
    }
}

void region_marks_clear(Region* region)
{
    // All marks are going, so one walk clears the pointers of all objects instead of a walk for
    // each mark.
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) o->mark = nullptr;
    while (region->marks) {
        auto* mark = static_cast<RegionMark*>(region->marks);
        iteration_forget(region, mark, mark->next);
        region->marks = static_cast<RegionMark*>(mark->next);
        delete mark;
    }
    region->mark_count = 0;
}

const char* region_name(const Region* region)
{
    return region->name;
}

DynamicObject* region_spawn_object(Region* region, int definition_index, const Vector3d& position,
                                   const Vector3d& facing)
{
    const ObjectDefinition* definition = object_definition_at(definition_index);
    if (!region || !definition) return nullptr;
    auto* object = new (std::nothrow) DynamicObject;
    if (!object) out_of_memory("Region", __LINE__);
    init_dynamic(object, region, definition_index, nullptr, false);
    const bool person = definition_is_person(definition);
    if (person) {
        equip_person(object);
        person_choose_weapon(object);
    }
    Vector3d at = position;
    Vector3d toward = facing;
    // On a planet surface, persons and definitions without flag 0x20 stand on the ground. Both the
    // position and the point faced are set to height 0, so the facing stays level. `facing` is a
    // point to look toward, not a direction.
    if (region->planet_surface && (person || !(definition->flags & 0x20u))) {
        object->on_ground = 1;
        object->spawn_flags &= ~1u;
        at.z = 0.0;
        toward.z = 0.0;
    }
    region_add_object(region, object, nullptr);
    object->speed = static_cast<float>(definition->top_speed);
    object_place_facing(object, at, toward);
    return object;
}

// Creates a lead and up to count - 1 wingmen around it, and returns the lead, or null if there is
// none. The lead gets its race, mission and flags first because the wingmen copy from it. If a
// wingman cannot be made the loop stops, and the smaller wing stays.
DynamicObject* spawn_wing(Region* region, int race, int caste, int count, const Vector3d& position,
                          const Vector3d& facing, int definition_index, WorldObject* target, WorldObject* home,
                          int follow_leader, int allow_cloak)
{
    if (count <= 0) return nullptr;
    // A target that is not a dynamic object is dropped, and the wing then gets its orders as if
    // none had been given.
    if (target && !target->IsDynamic()) target = nullptr;
    DynamicObject* lead = region_spawn_object(region, definition_index, position, facing);
    if (!lead) return nullptr;
    // The index can be used directly: the spawn above returns null for one without a definition.
    const ObjectDefinition& definition = object_definitions.table[definition_index];
    if (home) lead->home = home;
    lead->race = static_cast<std::uint8_t>(race);
    lead->caste = static_cast<std::uint8_t>(caste);
    if (target) {
        lead->goal = target;
        object_set_target(lead, target);
        lead->mission = MISSION_STRIKE;
        relation_memory_add(lead, target, true);
    } else {
        lead->mission = MISSION_SAD;
        if (!home) caste_default_order(lead);
    }
    lead->leader = nullptr;
    lead->speed = static_cast<float>(definition.top_speed);
    lead->ai_think_ms = 1000;
    lead->ai_think_left_ms = 1000;
    lead->nav_mode = NAV_FOLLOW;

    const bool cloaking_kind = allow_cloak && definition.kind == 24;
    if (cloaking_kind && (definition.kind == 23 || definition.kind == 24) && lead->caste < CASTE_COUNT &&
        caste_levels[lead->caste] > 3) {
        // The chance is one in five for caste 0 and one in three for others. The flags set here
        // reach the wingmen through the copy of ai_flags below, while cloak_now is called for the
        // lead only.
        if (game_rand() % (lead->caste == 0 ? 5 : 3) == 0) {
            lead->ai_flags |= 6;
            cloak_now(lead);
        }
    }

    int created = 1;
    for (int n = count - 1; n >= 1; --n) {
        // With a lead radius of 10 and a count of 4, n runs 3, 2, 1 and gives local offsets (-60,
        // 60, -30), (-60, -60, -30) and (-30, 30, -15). Odd and even n take opposite sides, and
        // the integer division widens the spacing with every second step.
        const float s = 3.0f * lead->radius * static_cast<float>(n / 2 + 1);
        const Vector3d local(-s, (n & 1) ? s : -s, -s / 2.0f);
        // The columns of the orientation are the lead's axes.
        const Vector3d offset = lead->orientation.RotateVector(local);
        const Vector3d at = lead->position.Plus(offset);
        const Vector3d first_axis = matrix_column(lead->orientation.rotation, 0);
        // The point to face lies one unit from the wingman along the lead's first axis, so the
        // wing faces the same way as its lead rather than toward it.
        DynamicObject* wingman = region_spawn_object(region, definition_index, at, at.Plus(first_axis));
        if (!wingman) break;
        ++created;
        if (cloaking_kind) wingman->ai_flags = lead->ai_flags;
        if (home) wingman->home = home;
        wingman->race = lead->race;
        wingman->caste = lead->caste;
        // The lead thinks every 1000 ms, the first wingman gets 2000, the next 3000, which spreads
        // their decisions over different frames.
        wingman->ai_think_ms = 1000 * created;
        wingman->ai_think_left_ms = 1000 * created;
        wingman->speed = lead->speed;
        wingman->nav_mode = NAV_FOLLOW;
        // With a home, no default order is asked for; without one, a default order that is given
        // replaces the copied goal. Goal and target are written after order_escort, so the lead's
        // values stand.
        if (home || !caste_default_order(wingman)) {
            if (follow_leader) order_escort(wingman, lead);
            wingman->goal = lead->goal;
            wingman->target = lead->target;
        }
    }
    return lead;
}

// Returns the first content slot whose distance band holds the point, or null. The bounds are
// percentages of the object's radius: with radius 2000, a band of 150 to 300 reaches from 3000 to
// 6000.
RegionContent* region_content_in_range(Region* region, const Vector3d& point)
{
    for (int i = 0; i < region->content_count; ++i) {
        RegionContent& content = region->contents[i];
        MovingObject* object = content.object;
        if (!object || !object->group) continue;
        // A band without width, such as 0 to 0, matches nothing.
        if (content.lower_range >= content.upper_range) continue;
        const auto r = static_cast<std::int32_t>(object->radius);
        const Vector3d d = point.Minus(object->position);
        if (content.upper_range != 0 && vec3_outside_radius(d, muldiv_saturating(content.upper_range, r, 100)))
            continue;
        if (content.lower_range >= 1 && vec3_inside_radius(d, muldiv_saturating(content.lower_range, r, 100))) continue;
        return &content;
    }
    return nullptr;
}

void region_random_content_position(Region* region, Vector3d* out)
{
    // Besides avoiding an empty table, this keeps content_count from being a zero divisor in the
    // draws below.
    if (region->content_count <= 0 || !region->contents) {
        *out = Vector3d();
        return;
    }
    const RegionContent& chosen = region->contents[game_rand() % region->content_count];
    // This second draw is independent of the first: `chosen` gives the centre and radius, `band`
    // only decides how wide the offset is. For radius 100 the bounds are 200 and 400 with types 1
    // to 3, else 1000 and 5000. A slot without an object has radius 0, which makes both bounds 0.
    const RegionContent& band = region->contents[game_rand() % region->content_count];
    const bool gate = band.type >= 1 && band.type <= 3;
    const float radius = chosen.object ? chosen.object->radius : 0.0f;
    const Vector3d centre = chosen.object ? chosen.object->position : chosen.position;
    Vector3d offset;
    random_vector_scaled(&offset, radius * (gate ? 2.0f : 10.0f), radius * (gate ? 4.0f : 50.0f), 100);
    *out = centre.Plus(offset);
}

// Insertion sort of the statics by depth in the view, greatest first. Items of equal depth keep
// their order: depths 5, 9, 5 become 9, then the two 5s as they stood.
void group_sort_by_depth(Region* region, const Vector3d& camera, const Transform& view)
{
    Group* group = region->content_group;
    if (!group) return;
    WorldObject* sorted = nullptr;
    WorldObject* item = group->statics;
    while (item) {
        // Read before the item is linked into the sorted list, which overwrites its next pointer.
        WorldObject* following = item->next;
        const Vector3d turned = view.RotateVector(item->position.Minus(camera));
        item->view_depth = static_cast<float>(turned.z + view.translation.z);
        WorldObject** link = &sorted;
        while (*link && !((*link)->view_depth < item->view_depth)) link = &(*link)->next;
        item->next = *link;
        *link = item;
        item = following;
    }
    group->statics = sorted;
}

// Rebuilds the statics list in the order of the region's content slots. A list C, X, A with slots
// A, empty, C becomes A, C, X.
void region_relink_statics(Region* region)
{
    Group* group = region->content_group;
    if (!group) return;
    // A static no slot refers to (a shared group file can hold more than the region's slots) stays in
    // the list after the bound ones, in the order it had: the list is what owns and draws it.
    WorldObject* unbound = nullptr;
    WorldObject** unbound_link = &unbound;
    // The unbound statics are gathered before the slots are linked, as that step overwrites the
    // next pointers this walk follows. Only next pointers of statics already passed are changed
    // here.
    for (WorldObject* s = group->statics; s; s = s->next) {
        bool bound = false;
        for (int i = 0; i < region->content_count && !bound; ++i) bound = region->contents[i].object == s;
        if (bound) continue;
        *unbound_link = s;
        unbound_link = &s->next;
    }
    *unbound_link = nullptr;
    WorldObject** link = &group->statics;
    for (int i = 0; i < region->content_count; ++i) {
        MovingObject* object = region->contents[i].object;
        if (!object) continue;
        *link = object;
        link = &object->next;
    }
    *link = unbound;
}

SurfaceTag* region_find_tag(Region* region, std::int32_t key1, std::int32_t key2)
{
    for (SurfaceTag* tag = region->tags; tag; tag = tag->next)
        if (tag->key1 == key1 && tag->key2 == key2) return tag;
    return nullptr;
}

// The region takes ownership: region_remove_tag and region_free delete the tag, so it must come
// from new. It goes to the head, so of two tags with equal keys the newer one is found first.
void region_add_tag(Region* region, SurfaceTag* tag)
{
    tag->next = region->tags;
    region->tags = tag;
}

void region_remove_tag(Region* region, SurfaceTag* tag)
{
    // The tag is deleted only if it is found in this region's list; otherwise nothing happens.
    for (SurfaceTag** link = &region->tags; *link; link = &(*link)->next) {
        if (*link == tag) {
            *link = tag->next;
            delete tag;
            return;
        }
    }
}

// Spreads the race and caste of one ship record to the whole fleet, to its launched probes and
// carried objects, and to the crew in active regions.
void apply_player_race_caste(ShipRecord* record)
{
    const std::uint8_t race = record->race;
    const std::uint8_t caste = record->caste;
    for (ShipRecord& fleet : fleet_records) {
        fleet.race = race;
        fleet.caste = caste;
    }
    for (ProbeSlot& slot : record->probe_slots) {
        if (!slot.probe) continue;
        slot.probe->race = race;
        slot.probe->caste = caste;
    }
    for (WorldObject* object : record->carried_objects) {
        if (!object) continue;
        object->race = race;
        object->caste = caste;
    }
    for (Region* region = active_regions; region; region = region->next_active) {
        for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
            // A negative crew_index means the object is not crew, so it keeps its own race and
            // caste.
            if (o->crew_index < 0) continue;
            o->race = race;
            o->caste = caste;
        }
    }
}

// Empties a region and frees what it owns. It does not take the region out of active_regions, it
// only clears the region's own link, so the caller has to deal with that list, as regions_free_all
// does by resetting its head.
void region_free(Region* region)
{
    debris_free_region(region);
    // Has to run while the objects still exist, because it clears their mark pointers.
    region_marks_clear(region);
    for (PlainRecord** list : {&region->records_a, &region->records_b}) {
        while (*list) {
            PlainRecord* record = *list;
            *list = record->next;
            // These records are returned with free, so they have to come from malloc, unlike the
            // shots, objects and tags, which use delete.
            std::free(record);
        }
    }
    anomalies_free(region);
    while (region->shots) {
        MovingObject* shot = region->shots;
        region->shots = static_cast<MovingObject*>(shot->next);
        shot->next = nullptr;
        delete_shot(shot);
    }
    while (region->objects) {
        DynamicObject* object = region->objects;
        region->objects = next_dynamic(object);
        object->next = nullptr;
        if (debug_level > 2)
            debug_printf("freeing %s\n", object->group && object->group->name ? object->group->name : "");
        release_dynamic(object, false);
        // Fleet craft are released like the others, but their memory belongs to fleet_records and
        // must not be deleted.
        if (!is_fleet_craft(object)) delete object;
    }
    region->object_count = 0;
    while (region->tags) {
        SurfaceTag* tag = region->tags;
        region->tags = tag->next;
        delete tag;
    }
    // Only the models of the statics are released here; the statics themselves and the group are
    // left alone.
    if (region->content_group)
        for (WorldObject* s = region->content_group->statics; s; s = s->next)
            if (s->model) model_instance_release(s);
    // What the mission file gave the region: its wing entries and its contents' debris fields.
    delete[] region->ag_entries;
    region->ag_entries = nullptr;
    region->ag_count = 0;
    for (int i = 0; i < region->content_count && region->contents; ++i) {
        RegionContent& content = region->contents[i];
        delete[] content.debris;
        content.debris = nullptr;
        content.debris_count = 0;
    }
    region->iter_cursor = nullptr;
    region->iter_resume = nullptr;
    // Ends a pass that was still running, so its next step returns null instead of following a
    // freed item.
    region->iter_phase = 4;
    region->next_active = nullptr;
}

void regions_free_all()
{
    // Nothing of a region stays loaded: the next scenario loads its contents again.
    for (int i = 0; i < region_count; ++i) {
        region_free(&regions[i]);
        regions[i].flags = 0;
        regions[i].loaded = 0;
        regions[i].content_group = nullptr;
    }
    active_regions = nullptr;
    menu_selected_region = nullptr;
}

void region_check_cycle(Region* region)
{
    if (!debug_log_rules_active()) return;
    int links = 0;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        // The count starts at one for the first object, so 1023 objects pass and the 1024th is
        // taken for a cycle.
        if (++links < cycle_limit) continue;
        debug_printf("Cyclic Dynamic List suspected\n");
        // The list is dropped before the shutdown, so nothing that runs after this can follow the
        // loop through region->objects. The objects in it are not freed.
        region->objects = nullptr;
        fatal_error("Cyclic Dynamic List suspected\n");
        program_shutdown();
        std::exit(1);
    }
}

// Compares without regard to case. Regions without a name are passed over, and a null name finds
// nothing.
Region* region_named(const char* name)
{
    for (int i = 0; i < region_count; ++i)
        if (regions[i].name && name && strcasecmp(regions[i].name, name) == 0) return &regions[i];
    return nullptr;
}

// For callers that cannot go on without the region: a miss is reported as a fatal error, while
// region_named just returns null. The message is cut to fit the buffer when the name is too long.
Region* find_region(const char* name)
{
    if (Region* region = region_named(name)) return region;
    char text[300];
    std::snprintf(text, sizeof text, "Could not find Region %s", name ? name : "");
    fatal_error(text);
    return nullptr;
}

bool object_is_person(const WorldObject* object)
{
    const DynamicObject* dynamic = as_dynamic(object);
    return dynamic && dynamic->definition && definition_is_person(dynamic->definition);
}

bool region_second_flag_clear(const WorldObject* object)
{
    // An object that is in no region counts as clear.
    return !object->region || object->region->second_kind == 0;
}

/*
 * Advances a region by one frame in fixed stages: a census, a walk over the objects, then the
 * shots, the collision pass and the sweep. The census runs before anything moves, because it saves
 * where each object's move starts and sets the region's flag bits. During the walk the region's
 * update_next and update_current are shared with the code that unlinks objects, so an update may
 * take its own object out. An object's own step goes through object_update_step; engagement, the
 * player's fire requests and the riders follow only while that object is still the current one.
 */
#include "dynamics/region_update.h"

#include "commands/object_queries.h"
#include "core/debug_log.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/object_info.h"
#include "crew/ship_actions.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/collisions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/engagement.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/condition.h"
#include "dynamics/strike.h"
#include "flight/object_update.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "onfoot/person_actions.h"
#include "commands/tacops.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "crew/craft_readiness.h"
#include "crew/crew_messages.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <vector>

std::uint8_t fire_guns_request = 0;
std::uint8_t fire_launchers_request = 0;
std::uint8_t launchers_fired_latch = 0;
std::uint8_t collision_detect_off = 0;

void (*object_update_step)(DynamicObject* object, int frame_ms) = update_dynamic_object;
void (*collision_pass_step)(Region* region) = collide_region_objects;

namespace {

// Tested in the definition's flags: move_shot leaves such a shot where it is, and update_shot
// keeps it out of the energy depletion.
constexpr std::uint32_t SHOT_DOES_NOT_MOVE = 0x800u;

// Counts the region update passes, so that an object that leaves and comes back during one pass is not
// updated twice.
std::uint32_t update_pass = 0;

// Gives -1 for an object that is not dynamic or has no definition, so the tests for kinds 24 and
// 26 simply fail on it.
int kind_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->kind : -1;
}

bool is_fleet_craft(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->fleet_slot >= 0;
}

// The census and the update walk ask for the lines they read of the objects a few steps ahead, as the
// last census met them.
constexpr std::size_t FETCH_AHEAD = 4;
// A reference into census_order, so the list and the region it belongs to must change together.
// The entries are hints for the prefetch; both walks take their objects from the region's list, so
// an outdated entry costs speed and not correctness.
std::vector<DynamicObject*>& walk_order = census_order.objects;

void fetch_ahead(std::size_t k)
{
    // Near the end nothing is fetched: with 10 entries, step 5 asks for entry 9 and step 6 for
    // none.
    if (k + FETCH_AHEAD >= walk_order.size()) return;
    const DynamicObject* o = walk_order[k + FETCH_AHEAD];
    __builtin_prefetch(&o->next);
    __builtin_prefetch(&o->effect_flags);
    __builtin_prefetch(&o->region_update_pass);
    __builtin_prefetch(&o->sweep_start);
    __builtin_prefetch(&o->definition);
}

// Clears as well as sets, so a bit drops in the first census whose count is back within the limit;
// the other bits of the word stay as they are.
void set_census_bit(Region* region, std::int16_t bit, bool on)
{
    region->flags = static_cast<std::int16_t>(on ? region->flags | bit : region->flags & ~bit);
}

void take_census(Region* region, Region* watched, int focus)
{
    int missiles = 0, station_missiles = 0, carrier_missiles = 0;
    int persons = 0, station_persons = 0, carrier_persons = 0;
    // The order of another region would fetch the wrong objects. After the clearing, the first
    // census of this region fetches nothing and only fills the list.
    if (census_order.region != region) walk_order.clear();
    census_order.region = region;
    std::size_t k = 0;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o), ++k) {
        fetch_ahead(k);
        // Entries are overwritten in place as the walk goes, so those ahead of k still come from
        // the last census, which is what fetch_ahead reads.
        if (k < walk_order.size())
            walk_order[k] = o;
        else
            walk_order.push_back(o);
        // Bits 0x04 and 0x08 are cleared on every object before the first one is updated, so
        // whatever the updates set there starts from zero each frame.
        o->effect_flags &= static_cast<std::uint8_t>(~0x0Cu);
        if (!focus) detach_trail_effects(o);
        // Must be taken before the update moves previous_position on: afterwards the two mark the
        // start and end of the frame's move, and land_on_object takes the length of its ray from
        // their difference.
        o->sweep_start = o->previous_position;
        // Missiles without a home, or launched from a fleet craft, are not counted at all. One
        // whose home is of kind 26 or 24 counts in the total and in its own tally.
        if (object_is_missile(o) && o->home && !is_fleet_craft(o->home)) {
            ++missiles;
            const int kind = kind_of(o->home);
            if (kind == 26) ++station_missiles;
            if (kind == 24) ++carrier_missiles;
        }
        // Over a planet the three person counts stay 0, which clears their bits. The crew_index
        // test guards the total alone: a person with an index of 0 or more still counts for a home
        // of kind 26 or 24.
        if (!region->planet_surface && object_is_person(o)) {
            if (o->crew_index < 0) ++persons;
            if (o->home && !is_fleet_craft(o->home)) {
                const int kind = kind_of(o->home);
                if (kind == 26) ++station_persons;
                if (kind == 24) ++carrier_persons;
            }
        }
        if (region == watched) refresh_disabled_timer(o);
    }
    // Drops the tail left from a longer list, so that no entry outlives the census in which its
    // object was last met.
    walk_order.resize(k);
    // The limits are exclusive: 16 missiles leave the bit clear, the 17th sets it.
    set_census_bit(region, REGION_MISSILES_MANY, missiles > 16);
    set_census_bit(region, REGION_STATION_MISSILES_MANY, station_missiles > 8);
    set_census_bit(region, REGION_CARRIER_MISSILES_MANY, carrier_missiles > 4);
    set_census_bit(region, REGION_PERSONS_MANY, persons > 8);
    set_census_bit(region, REGION_STATION_PERSONS_MANY, station_persons > 4);
    set_census_bit(region, REGION_CARRIER_PERSONS_MANY, carrier_persons > 4);
}

// A towed object whose tower let go loses the lock; a towed object is moved by its tower either way.
void check_tow_lock(DynamicObject* o)
{
    // The caller has checked that towed_by is set. While the tower still tows, nothing changes
    // here.
    if (object_is_towing(o->towed_by)) return;
    // The crew speaks up only when the capital ship was the tower, which has to be asked before
    // the link is cleared below.
    if (o->towed_by == &fleet_records[FLEET_CAPITAL_SHIP]) {
        static const char* const voice[] = {"JXV88ITO.WAV", nullptr};
        crew_message(8, message_text("JXV88ITO"), voice, 500, 15, 4);
    }
    // The object's own step is still skipped in this frame; with the link gone, update_object runs
    // it again from the next one.
    o->towed_by = nullptr;
    debug_printf("%s lost tractor lock\n", object_name(o));
    update_contact_colour(o);
}

// Runs for the player object alone, after its update. A gun request is used up whether or not a
// shot goes off. A launcher request made while the latch is set stays pending, and is served once
// the latch is clear.
void serve_fire_requests(ShipRecord* record)
{
    const ObjectDefinition* definition = record->definition;
    if (fire_guns_request) {
        // is_other_craft stands in for the guns_available test only; the anomaly and weapons_ready
        // conditions hold for every craft.
        if (!record->anomaly_link && record->weapons_ready && (guns_available(record) || record->is_other_craft)) {
            // Turrets fire only when the definition has no guns; with neither, the request lapses
            // without a shot.
            if (definition && definition->gun_count > 0)
                ship_fire_weapon(record, 1);
            else if (definition && definition->turret_count > 0)
                ship_fire_weapon(record, 3);
        }
        fire_guns_request = 0;
    }
    if (fire_launchers_request && !launchers_fired_latch) {
        launchers_fired_latch = 1;
        if (!record->anomaly_link && record->weapons_ready && launchers_available(record)) ship_fire_weapon(record, 4);
        fire_launchers_request = 0;
    }
}

// The riders keep their place and attitude on a carrier that moved and turned: R_new x R_old^T.
void carry_riders(DynamicObject* o, const Transform& old_orientation)
{
    if (!o->attached) return;
    float turn[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Summing over k with old[j][k] multiplies by the transposed old rotation, which
            // undoes it. A carrier that did not turn thus gives the identity, and its riders keep
            // their attitude.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += o->orientation.rotation[i][k] * old_orientation.rotation[j][k];
            turn[i][j] = sum;
        }
    for (AttachedNode* node = o->attached; node; node = node->next) {
        WorldObject* r = node->object;
        if (!r) continue;
        // The place comes from the stored offset alone, so a rider's own movement survives only
        // because keep_own_offset has written it there.
        r->position = o->position.Plus(o->orientation.RotateVector(node->offset));
        r->orientation.translation = r->position;
        // Built aside, because every entry needs a whole column of the rider's old rotation;
        // writing in place would mix old and new values.
        float turned[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k) sum += turn[i][k] * r->orientation.rotation[k][j];
                turned[i][j] = sum;
            }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r->orientation.rotation[i][j] = turned[i][j];
        r->orientation.changed = 1;
    }
}

// What a rider moved by itself this frame is kept in its offset on the carrier.
void keep_own_offset(DynamicObject* o)
{
    DynamicObject* carrier = as_dynamic(o->attached_to);
    if (!carrier) return;
    for (AttachedNode* node = carrier->attached; node; node = node->next) {
        if (node->object != o) continue;
        // The place the stored offset gives on the carrier as it stands now. With an unturned
        // carrier at x = 100 and an offset of 5 this is 105; a rider that walked to 107 gets 2
        // added, and its offset becomes 7. The carrier must have been updated first, or its own
        // move would be taken for the rider's.
        const Vector3d point = carrier->position.Plus(carrier->orientation.RotateVector(node->offset));
        node->offset.Add(carrier->orientation.InverseRotateVector(o->position.Minus(point)));
        return;
    }
}

// Pass 2 for one object.
void update_object(Region* region, DynamicObject* o, int frame_ms)
{
    // Copied before the update, since carry_riders needs the turn between this attitude and the
    // new one.
    const Transform old_orientation = o->orientation;
    // Cleared for each object, so that a request raised by one update is not served for the next
    // object.
    engage_request = 0;
    // Stamped before the step: an object relinked further down the list by its own update is then
    // recognised and skipped by the walk.
    o->region_update_pass = update_pass;
    if (o->towed_by) {
        check_tow_lock(o);
    } else {
        if (object_is_avoiding(o)) update_collision_avoidance(o);
        object_update_step(o, frame_ms);
    }
    // The update may have taken the object out of the region (a transfer, a docking, a strike that
    // entered the surface); what follows is for objects of this region only.
    if (region->update_current != o) return;

    if (engage_request) {
        if (object_is_person(o))
            person_engagement_step(o);
        else
            craft_engage_target(o);
        // Engaging can take the object out of the region just as the update can, hence the second
        // test.
        if (region->update_current != o) return;
    }
    if (o == player_object) serve_fire_requests(player_object);
    carry_riders(o, old_orientation);
    keep_own_offset(o);
}

} // namespace

// lifetime_ms doubles as a state: above 0 it is the time left, 0 is not counted down, -1 marks a
// shot that ran out, and -2 leads to the depletion at the end. With 100 ms left and frames of 40
// ms it goes 60, 20, -1, and in the third frame the shot moves only if it coasts.
void update_shot(MovingObject* s, int frame_ms)
{
    s->previous_position = s->position;
    // Keeps the start of the move, because move_shot sets previous_position to its end.
    s->sweep_start = s->previous_position;
    if (s->lifetime_ms != -2) {
        // The launcher is forgotten in the frame that takes the count below 0; a count that is
        // already 0 is left alone.
        if (s->launcher_hold_ms != 0) {
            s->launcher_hold_ms -= frame_ms;
            if (s->launcher_hold_ms < 0) {
                s->launcher_hold_ms = 0;
                s->launcher = nullptr;
            }
        }
        if (s->lifetime_ms != 0) {
            s->lifetime_ms -= frame_ms;
            if (s->lifetime_ms <= 0) {
                s->lifetime_ms = -1;
                if (!(s->flags & OBJECT_NO_MISS_LOG) && debug_log_is_open() && debug_level > 3)
                    debug_printf("%s missed target\n", object_name(s->home ? s->home : s));
            }
        }
        if (s->lifetime_ms > 0 || (s->flags & OBJECT_SHOT_COASTS)) move_shot(s, frame_ms);
    }
    const ObjectDefinition* definition = s->head_definition;
    if (s->lifetime_ms == -2 && !(definition && (definition->flags & SHOT_DOES_NOT_MOVE)) && s->IsActive()) {
        // The shot takes on the depleted definition and its lifetime before kill_object sees it.
        // When the index lies beyond the table, it is killed under its own definition.
        const int depleted = object_definitions.depleted_definition_index;
        if (depleted < static_cast<int>(object_definitions.table.size())) {
            s->definition_index = static_cast<std::int16_t>(depleted);
            s->head_definition = &object_definitions.table[static_cast<size_t>(depleted)];
            s->lifetime_ms = s->head_definition->lifetime_ms;
        }
        kill_object(s, nullptr, 0, "Energy Depletion");
    }
}

void straight_line_update(DynamicObject* o, int frame_ms)
{
    // The collision pass sweeps each object from where the frame's move started to where it ended.
    o->frame_start_position = o->position;
    // Velocities are per second: 100 units at a frame of 50 ms move the object by 5.
    const double dt = frame_ms * 0.001;
    set_object_position(o, Vector3d(o->position.x + o->velocity.x * dt, o->position.y + o->velocity.y * dt,
                                     o->position.z + o->velocity.z * dt));
    o->previous_position = o->position;
    if (o->launcher_hold_ms != 0) {
        o->launcher_hold_ms -= frame_ms;
        if (o->launcher_hold_ms < 0) {
            o->launcher_hold_ms = 0;
            o->launcher = nullptr;
        }
    }
}

void update_region_objects(int frame_ms, Region* region, int focus)
{
    if (!region) return;
    // The tactical region takes precedence over the player's; with neither, no object has its
    // disabled timer refreshed.
    Region* watched = tacops_region ? tacops_region : player_object ? player_object->region : nullptr;
    take_census(region, watched, focus);

    // The region's own walk: whatever leaves the list during an update hands the walk on to its
    // successor (region_remove_object), so no link of an object that left is ever followed.
    ++update_pass;
    region->update_next = region->objects;
    for (std::size_t k = 0; DynamicObject* o = region->update_next; ++k) {
        fetch_ahead(k);
        // Moved on before the update and before the skip below: a removal can then correct it, and
        // a skipped object does not hold the walk in place.
        region->update_next = next_dynamic(o);
        if (o->region_update_pass == update_pass) continue;
        region->update_current = o;
        update_object(region, o, frame_ms);
    }
    region->update_current = nullptr;

    // The link is read after the shot's update, so a shot has to stay linked through it even when
    // it is killed there.
    for (WorldObject* s = region->shots; s; s = s->next) update_shot(static_cast<MovingObject*>(s), frame_ms);

    // Runs after objects and shots have moved, and before the sweep, so that what a collision
    // kills can go in the same frame.
    if (!collision_detect_off) collision_pass_step(region);
    sweep_dead_objects(region, 1);
    if (region == spectator_region) strike_camera_step(frame_ms);
}

void move_shot(MovingObject* s, int frame_ms)
{
    const ObjectDefinition* definition = s->head_definition;
    if (definition && (definition->flags & SHOT_DOES_NOT_MOVE)) return;
    // Ballistic shots fall only over a planet: a frame of 20 ms takes 0.196 off the vertical
    // velocity. The others mark the region as holding moving shots.
    if (s->flags & OBJECT_BALLISTIC) {
        if (s->region && s->region->planet_surface) s->velocity.z += -9.8 * frame_ms * 0.001;
    } else if (s->region) {
        s->region->flags = static_cast<std::int16_t>(s->region->flags | REGION_MOVING_SHOTS);
    }

    Transform& t = s->orientation;
    if (s->spin_rate == 0) {
        // The definition's rates turn by a fixed angle per frame, whatever the frame time.
        if (definition) {
            const std::uint32_t unit = 65536u;
            if (definition->spin_rates[0] != 0) t.RotateX(static_cast<std::uint32_t>(definition->spin_rates[0]) * unit);
            if (definition->spin_rates[1] != 0) t.RotateY(static_cast<std::uint32_t>(definition->spin_rates[1]) * unit);
            if (definition->spin_rates[2] != 0) t.RotateZ(static_cast<std::uint32_t>(definition->spin_rates[2]) * unit);
        }
    } else {
        // spin_rate is per second, unlike the definition's rates: 2000 at a frame of 20 ms gives
        // 40, and 40 times 65536 is the angle of 2621440.
        const std::uint32_t angle =
            static_cast<std::uint32_t>(muldiv_saturating(s->spin_rate, frame_ms, 1000)) * 65536u;
        Transform turn;
        turn.SetAxisAngle(s->spin_axis.x, s->spin_axis.y, s->spin_axis.z, angle);
        for (int c = 0; c < 3; ++c) {
            const Vector3d column = turn.InverseRotateVector(matrix_column(t.rotation, c));
            t.rotation[0][c] = static_cast<float>(column.x);
            t.rotation[1][c] = static_cast<float>(column.y);
            t.rotation[2][c] = static_cast<float>(column.z);
        }
        // Rounding in the float entries would add up over many frames and skew the axes.
        t.Orthonormalize();
    }

    const double dt = frame_ms * 0.001;
    // The move starts from the orientation's translation, and position is copied from it; a shot
    // placed by position alone would jump back here.
    t.translation = Vector3d(t.translation.x + s->velocity.x * dt, t.translation.y + s->velocity.y * dt,
                             t.translation.z + s->velocity.z * dt);
    s->position = t.translation;
    s->previous_position = s->position;
}

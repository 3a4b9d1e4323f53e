/*
 * Keeps the riding relation in step on both sides: the rider's attached_to and the node in its
 * carrier's list, whose offset the region update uses to place the rider. attached_add and
 * attached_remove change the list alone, so their callers set or clear attached_to themselves.
 * Landing, and the replacing of one object by another, end in move_after_carrier, because the
 * region update counts on meeting a carrier before its riders. land_on_object also reads
 * contact_normal and ray_hit, shared results of the contact and of the ray test.
 */
#include "dynamics/riders.h"

#include "core/fatal_error.h"
#include "core/vector3d.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <cmath>
#include <new>

namespace {

// Steepest surfaces a person and anything else may come to rest on: the least |z| of the unit normal.
constexpr double person_slope_limit = 0.81;
// As tilts from level, 0.9 is about 26 degrees and 0.81 about 36, so a person holds on steeper
// faces than a craft.
constexpr double craft_slope_limit = 0.9;

// Carrier chains are short; one this long is taken for a loop.
constexpr int carrier_chain_limit = 1024;

// In the carrier's own axes, so the offset stays valid while the carrier turns; carry_riders
// applies the reverse.
Vector3d offset_on(const DynamicObject* carrier, const WorldObject* object)
{
    return carrier->orientation.InverseRotateVector(object->position.Minus(carrier->position));
}

// `surface` rides on `object`, directly or through its own carriers.
bool rides_on(const DynamicObject* surface, const DynamicObject* object)
{
    const WorldObject* c = surface;
    for (int steps = 0; c && steps < carrier_chain_limit; ++steps) {
        if (c == object) return true;
        const DynamicObject* d = as_dynamic(c);
        c = d ? d->attached_to : nullptr;
    }
    // Something left after the last step means a loop, which counts as riding, so that
    // land_on_object leaves such a chain alone.
    return c != nullptr;
}

// Holds for a change of stance from 0 or 1 to 2, 3 or 7: from 0 to 7 passes, from 2 to 7 does not.
bool steep_exemption(const DynamicObject* person)
{
    const int stance = fp_stance(person->fp_character);
    const int previous = fp_previous_stance(person->fp_character);
    return (stance == 2 || stance == 3 || stance == 7) && (previous == 0 || previous == 1);
}

// The face last touched is too steep to rest on.
bool too_steep(const DynamicObject* object)
{
    const Vector& m = contact_normal;
    // contact_normal must still be that of the contact being handled. It is in model axes and of
    // any length, so it is converted and normalized before its z is compared.
    const Vector3d n = from_model_axes(Vector3d(m.x, m.y, m.z)).Normalized();
    const double limit = object_is_person(object) ? person_slope_limit : craft_slope_limit;
    const double z = std::fabs(n.z);
    return z > 0.0 && z < limit;
}

} // namespace

AttachedNode* attached_add(DynamicObject* carrier, WorldObject* object)
{
    const Vector3d offset = offset_on(carrier, object);
    // The whole list is searched for the object before a free node is taken, otherwise it could
    // end up with two nodes.
    for (AttachedNode* node = carrier->attached; node; node = node->next)
        if (node->object == object) {
            node->offset = offset;
            return node;
        }
    for (AttachedNode* node = carrier->attached; node; node = node->next)
        if (!node->object) {
            node->object = object;
            node->offset = offset;
            return node;
        }
    auto* node = new (std::nothrow) AttachedNode;
    if (!node) out_of_memory("Riders", __LINE__);
    node->next = carrier->attached;
    node->object = object;
    node->offset = offset;
    carrier->attached = node;
    return node;
}

void attached_remove(DynamicObject* carrier, WorldObject* object)
{
    // Walking the links instead of the nodes lets the head be unlinked like any other node.
    for (AttachedNode** link = &carrier->attached; *link; link = &(*link)->next) {
        AttachedNode* node = *link;
        if (node->object != object) continue;
        *link = node->next;
        delete node;
        return;
    }
}

void detach_riders(DynamicObject* carrier)
{
    while (AttachedNode* node = carrier->attached) {
        carrier->attached = node->next;
        if (DynamicObject* rider = as_dynamic(node->object)) rider->attached_to = nullptr;
        delete node;
    }
}

void detach_from_surface(DynamicObject* object)
{
    // The node goes first, while attached_to still tells whose list it is in.
    if (DynamicObject* carrier = as_dynamic(object->attached_to)) attached_remove(carrier, object);
    object->attached_to = nullptr;
}

void move_after_carrier(DynamicObject* object)
{
    Region* region = object->region;
    WorldObject* carrier = object->attached_to;
    if (!region || !carrier) return;
    // Looks only past the object: a carrier not found there does not stand after it, and the order
    // is left as it is.
    bool behind = false;
    for (WorldObject* o = object->next; o && !behind; o = o->next) behind = o == carrier;
    if (!behind) return;
    // Relinked within the list, not removed from it: the object stays in the region throughout.
    WorldObject** link = reinterpret_cast<WorldObject**>(&region->objects);
    while (*link && *link != object) link = &(*link)->next;
    if (!*link) return;
    // The per-region update about to take the object goes on with its old successor instead, and so
    // meets the carrier first and the object behind it.
    if (region->update_next == object) region->update_next = next_dynamic(object);
    *link = object->next;
    // With the list A, B, C and A riding on C, the link to A now leads to B, and these two lines
    // make it B, C, A.
    object->next = carrier->next;
    carrier->next = object;
}

void take_over_resting_place(DynamicObject* new_object, DynamicObject* old_object)
{
    DynamicObject* carrier = as_dynamic(old_object->attached_to);
    if (!carrier) return;
    for (AttachedNode* node = carrier->attached; node; node = node->next) {
        if (node->object != old_object) continue;
        // The node keeps the old object's offset, so the new one rests on exactly the same spot.
        node->object = new_object;
        new_object->attached_to = carrier;
        old_object->attached_to = nullptr;
        move_after_carrier(new_object);
        return;
    }
}

void take_over_riders(DynamicObject* new_object, DynamicObject* old_object)
{
    // With one and the same object, the splice below would tie its list into a loop and then drop
    // it.
    if (new_object == old_object) return;
    AttachedNode* first = old_object->attached;
    if (first) {
        AttachedNode* last = first;
        for (AttachedNode* node = first; node; node = node->next) {
            if (DynamicObject* rider = as_dynamic(node->object)) rider->attached_to = new_object;
            last = node;
        }
        // Riders R1 and R2 in front of an own rider N1 give R1, R2, N1. The nodes change hands
        // whole, with their offsets.
        last->next = new_object->attached;
        new_object->attached = first;
        old_object->attached = nullptr;
    }
    for (AttachedNode* node = new_object->attached; node; node = node->next)
        if (DynamicObject* rider = as_dynamic(node->object)) move_after_carrier(rider);
}

bool land_on_object(DynamicObject* a, DynamicObject* b, bool steep_test)
{
    if (!b) return false;
    // The frame's move is added to the radius so that a fast object still reaches the surface it
    // passed: a move of 3 and a radius of 2 send the ray 5 units each way along the up axis.
    const double reach = a->previous_position.Minus(a->sweep_start).Length() + a->radius;
    const Vector3d v = matrix_column(a->orientation.rotation, 2).Times(static_cast<float>(reach));

    if (steep_test && a->region && a->region->planet_surface && !b->IsSupplyPlatform() && !object_is_djp(b)) {
        const bool exempt = object_is_person(a) && steep_exemption(a);
        if (!exempt && too_steep(a)) return false;
    }

    // A surface that rides on the lander would make the two carry each other: ignored like a miss.
    if (rides_on(b, a)) return true;
    ray_test(b->region, a->position.Minus(v), a->position.Plus(v), b);
    if (!ray_hit) return true;

    // Left before the new landing, so that the object never has a node on two carriers.
    DynamicObject* carrier = as_dynamic(a->attached_to);
    if (carrier && carrier != b) {
        attached_remove(carrier, a);
        a->attached_to = nullptr;
    }
    // Skipped on repeated contact with the same carrier: velocity and stored offset then stay
    // untouched.
    if (!a->attached_to) {
        if (a->fleet_slot >= 0 && a->fleet_slot < FLEET_RECORD_COUNT) fleet_records[a->fleet_slot].takeoff_ms = 0;
        a->attached_to = b;
        a->landed_on = b;
        attached_add(b, a);
        a->velocity = Vector3d();
        a->on_ground = 1;
        if (object_is_person(a) && fp_stance(a->fp_character) == 7) set_stance(a, 0);
    }
    move_after_carrier(a);
    return true;
}

// The four ways the player's target is chosen: stepping through the contact list, the contact nearest
// the nose, the object the player touches, and the nearest contact that meets threat conditions.
#include "hud/contact_selection.h"

#include "core/integer_math.h"
#include "core/vector3d.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "effects/scenery.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <cmath>

namespace {

constexpr int VIEW_FLEET_COMMAND = 32;
// The category bit of the contacts the information panel's map lists; the radar panel lists the others.
constexpr unsigned MAP_CONTACT = 0x2;
// The definition flag of the missile class.
constexpr std::uint32_t DEFINITION_MISSILE = 0x4000u;

void point_camera(WorldObject* object)
{
    if (view_mode != VIEW_FLEET_COMMAND) camera_target = object;
}

// The offset in the player's axes (second, third, first): its third component is the part along the nose.
Vector3d nose_frame(const ShipRecord* p, const Vector3d& offset)
{
    const Vector3d a = matrix_column(p->orientation.rotation, 1);
    const Vector3d b = matrix_column(p->orientation.rotation, 2);
    const Vector3d c = matrix_column(p->orientation.rotation, 0);
    return Vector3d(a.Dot(offset), b.Dot(offset), c.Dot(offset));
}

// The cosine of the angle between the point's offset from the player and the player's nose; 0 for the
// player's own position.
double nose_cosine(const ShipRecord* p, const Vector3d& point)
{
    const Vector3d d = nose_frame(p, point.Minus(p->position));
    const double length = d.Length();
    return length > 0.0 ? d.z / length : 0.0;
}

void set_target(ShipRecord* p, WorldObject* object)
{
    point_camera(object);
    p->hud_target = object;
}

// Selection class 0 steps through the radar panel's contacts, 1 through the map's, any other all.
bool eligible_for_class(int selection_class, unsigned category)
{
    if (selection_class == 0) return !(category & MAP_CONTACT);
    if (selection_class == 1) return (category & MAP_CONTACT) != 0;
    return true;
}

int object_ahead_class(DynamicObject* o)
{
    if (is_fleet_record(o) && o->crew_index < 0) return 1;
    if (object_is_djp(o)) return 3;
    if (o->IsSupplyPlatform()) return 2;
    return can_acquire_into_fleet(o) ? 1 : 0;
}

} // namespace

int select_object_ahead()
{
    ShipRecord* p = player_object;
    if (!p || !p->region) return 0;
    const double reach = p->equipped ? 50.0 : 1.0;
    double best = 0.0;
    int result = 0;
    for (DynamicObject* o = p->region->objects; o; o = next_dynamic(o)) {
        if (o->life_state != LIFE_ACTIVE) continue;
        const int kind = object_ahead_class(o);
        if (kind == 0) continue;
        const Vector3d offset = o->position.Minus(p->position);
        if (offset.Length() > static_cast<double>(o->radius) + p->radius + reach) continue;
        const Vector3d d = nose_frame(p, offset);
        const double length = d.Length();
        if (!(std::fabs(d.x) < 10000.0 && std::fabs(d.y) < 10000.0 && std::fabs(d.z) < 10000.0 && length < 10000.0) ||
            length == 0.0)
            continue;
        const double c = d.z / length;
        if (c > best) {
            p->hud_target = o;
            point_camera(o);
            result = kind;
            best = c;
        }
    }
    return result;
}

void select_contact(int mode)
{
    ShipRecord* p = player_object;
    if (!p) return;
    backdrop_ready = 0;
    const bool has_target = p->hud_target != nullptr;
    const std::int16_t kind = has_target ? p->hud_target->definition_index : 0;
    build_contact_list(radar_region());
    // Indexes of eligible entries: the first and last, the target's own, the one before and after it, and
    // the nearest of another kind than the target's on either side.
    int first = -1, last = -1, next = -1, cur = -1, prev = -1, prev_other = -1, next_other = -1;
    for (int i = 0; contact_list && i < contact_count; ++i) {
        WorldObject* o = contact_list[i].object;
        if (!eligible_for_class(p->selection_class, object_kind_flags(o))) continue;
        if (first < 0) first = i;
        last = i;
        if (cur >= 0 && next < 0) next = i;
        const bool other_kind = !has_target || o->definition_index != kind;
        if (cur < 0 && o == p->hud_target) {
            cur = i;
        } else if (cur < 0) {
            prev = i;
            if (other_kind) prev_other = i;
        } else if (other_kind && next_other < 0) {
            next_other = i;
        }
    }
    int choice = -1;
    switch (mode) {
    case 0:
        if (cur >= 0) return;
        break;
    case 1: choice = prev >= 0 ? prev : last; break;
    case 2: choice = next >= 0 ? next : first; break;
    case 3: choice = prev_other >= 0 ? prev_other : prev >= 0 ? prev : last; break;
    case 4: choice = next_other >= 0 ? next_other : next >= 0 ? next : first; break;
    default: break;
    }
    if (p->target_hold == 0) p->hud_target = nullptr;
    if (choice >= 0 && choice < contact_count) set_target(p, contact_list[choice].object);
}

void select_contact_ahead()
{
    ShipRecord* p = player_object;
    if (!p) return;
    build_contact_list(radar_region());
    // Bit 2: radar contacts, bit 1: map contacts.
    const int mask = p->selection_class == 0 ? 2 : p->selection_class == 1 ? 1 : p->selection_class == 2 ? 3 : 0;
    double best = 0.0;
    for (int i = 0; contact_list && i < contact_count; ++i) {
        WorldObject* o = contact_list[i].object;
        const bool map_contact = (object_kind_flags(o) & MAP_CONTACT) != 0;
        if (!(mask & (map_contact ? 1 : 2))) continue;
        const double c = nose_cosine(p, contact_list[i].position);
        if (!(c > best)) continue;
        best = c;
        set_target(p, o);
        if (p->is_other_craft && p->mtd_states) {
            p->mtd_states[0].state = 1;
            p->mtd_states[0].target = o;
        }
    }
}

int select_nearest_craft(int flags)
{
    ShipRecord* p = player_object;
    if (!p) return 0;
    build_contact_list(radar_region());
    WorldObject* reference = p;
    if (flags & 0x01) {
        if (!p->hud_target) return 0;
        reference = p->hud_target;
    }
    const bool missiles = (flags & (0x08 | 0x10)) != 0;
    WorldObject* kept = nullptr;
    std::int32_t kept_distance = 0;
    for (int i = 0; contact_list && i < contact_count; ++i) {
        DynamicObject* o = as_dynamic(contact_list[i].object);
        if (!o || o->life_state != LIFE_ACTIVE || o->disabled || !o->definition) continue;
        const int kind = o->definition->kind;
        if ((flags & 0x40) && kind == 2) continue;
        if (((o->definition->flags & DEFINITION_MISSILE) != 0) != missiles) continue;
        if (flags & 0x08) {
            if (o->launcher != p) continue;
        } else if (!object_is_hostile(p, o, false)) {
            continue;
        }
        if (flags & 0x02) {
            if (o->target != reference) continue;
            if (!(flags & 0x10)) {
                if (kind == 2 || kind == 3 || kind == 25 || kind == 26) continue;
                if ((flags & 0x20) && !o->missile_threat()) continue;
            }
        }
        // The kept distance is a whole number: a later object must be nearer by more than its fraction.
        const Vector3d d = o->position.Minus(reference->position);
        const double length = d.Length();
        const double limit = kept_distance;
        if (kept && !(std::fabs(d.x) < limit && std::fabs(d.y) < limit && std::fabs(d.z) < limit && length < limit))
            continue;
        kept = o;
        kept_distance = truncate_to_int(length);
    }
    if (!kept) return 0;
    set_target(p, kept);
    return 1;
}

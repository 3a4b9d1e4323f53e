// The tactical screen's display list: what each frame drew that the cursor can pick, and the clean-up
// when an object leaves the world.
#include "commands/tacops.h"
#include "dynamics/world_object.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cstdlib>

TacopsMark tacops_marks[TACOPS_MARK_CAPACITY];
int tacops_mark_count = 0;

TacopsMark* TacopsAddMark(int screen_x, int screen_y, int reference, int sub_index, int kind, int world_x,
                          int world_y, int world_z)
{
    if (tacops_mark_count >= TACOPS_MARK_CAPACITY) return nullptr;
    TacopsMark& m = tacops_marks[tacops_mark_count++];
    m.screen_x = screen_x;
    m.screen_y = screen_y;
    m.reference = reference;
    m.sub_index = sub_index;
    m.kind = kind;
    m.world_position = Vector3d(double(world_x), double(world_y), double(world_z));
    m.picked = 0;
    m.object = nullptr;
    if (kind == 0 && contact_list && reference >= 0 && reference < contact_count)
        m.object = contact_list[reference].object;
    return &m;
}

int TacopsPick(Vector3d& min_corner, Vector3d& max_corner, int& count)
{
    count = 0;
    int best = 0x7fffffff;
    int result = -1;
    for (TacopsMark& m : tacops_marks) m.picked = 0;
    for (int i = 0; i < tacops_mark_count; ++i) {
        TacopsMark& m = tacops_marks[i];
        const int dx = tacops_mouse.x - m.screen_x, dy = tacops_mouse.y - m.screen_y;
        // Marks are drawn on the screen, so the squares stay far below the int range.
        const long long d = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
        if (d >= 100) continue;
        double r = 0.0;
        Vector3d c = m.world_position;
        switch (m.kind) {
        case 0:
            // A mark whose object has gone names nothing any more.
            if (!m.object) continue;
            r = m.object->radius;
            c = m.object->position;
            break;
        case 1:
        case 2:
            r = waypoint_radius(m.reference, m.sub_index);
            break;
        case 3:
            // On the planet map the zone marks lie close together: only a near cursor takes one.
            if (tacops_view_mode == TACOPS_MAP && (std::abs(dx) > 3 || std::abs(dy) > 2)) continue;
            r = 102400.0;
            break;
        case 4:
            r = 1600.0;
            break;
        default:
            continue;
        }
        const Vector3d low(c.x - r, c.y - r, c.z - r), high(c.x + r, c.y + r, c.z + r);
        m.picked = 1;
        if (count++ == 0) {
            min_corner = low;
            max_corner = high;
        } else {
            min_corner = Vector3d(std::min(min_corner.x, low.x), std::min(min_corner.y, low.y),
                                  std::min(min_corner.z, low.z));
            max_corner = Vector3d(std::max(max_corner.x, high.x), std::max(max_corner.y, high.y),
                                  std::max(max_corner.z, high.z));
        }
        if (d < best) {
            best = int(d);
            result = i;
        }
    }
    return result;
}

Mzone* tacops_mzone_by_index(int n)
{
    PlanetDef* planet = current_planet;
    if (!planet || n < 0) return nullptr;
    // The definition's own lookup is asked as well; the list element is the answer.
    (void)PlanetDef::MzoneAt(planet->first_mzone, n);
    Mzone* zone = planet->first_mzone;
    for (int i = 0; zone && i < n; ++i) zone = zone->next;
    return zone;
}

void TacopsForgetObject(WorldObject* object)
{
    if (!object) return;
    if (commanded_object == object) commanded_object = nullptr;
    if (tacops_follow_object == object) tacops_follow_object = nullptr;
    TacopsViewState** link = &tacops_view_history;
    while (*link) {
        TacopsViewState* node = *link;
        if (node->follow == object) {
            *link = node->next;
            delete node;
        } else {
            link = &node->next;
        }
    }
    for (int i = 0; i < tacops_mark_count; ++i)
        if (tacops_marks[i].object == object) tacops_marks[i].object = nullptr;
}

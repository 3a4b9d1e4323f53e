#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/transform.h"
#include "core/vector3d.h"
#include "dynamics/dynamic_object.h"

// The run-time side of a region (data/connect.h holds the record): the list of active regions, the
// object, shot and mark lists of each region, the one iteration over them, linking and unlinking, the
// sweep of dead objects and wrecks, the marks moving objects leave, spawning objects and wings, the
// surface-structure tags and freeing a region's contents.

struct Region;
struct RegionContent;
struct ShipRecord;

// The flag word of a record an object was made from (a surface-structure tag, a debris-cluster entry;
// WorldObject::scenery_source points to one). Bit 0: leaves no wreck; bit 1: destroyed; bit 5:
// anchored; bit 7: leaves no wreck.
struct ScenerySource {
    std::uint32_t flags = 0;
};

// A surface-structure tag of a region: the structure of the terrain scene (or the debris-cluster
// entry) that two keys name, where it stands and the object made for it. The tag outlives its object so
// that a destroyed structure stays destroyed; the object points back at it (WorldObject::scenery_source,
// and DynamicObject::surface_tag for the terrain's objects). Saved and restored with the region.
struct SurfaceTag : ScenerySource {
    SurfaceTag* next = nullptr;
    Vector3d position; // world position of the structure
    WorldObject* object = nullptr;
    std::uint32_t object_serial = 0; // the serial of `object` when the surface pass made or linked it
    std::int32_t key1 = 0;       // the scene-list entry's id
    std::int32_t key2 = 0;       // 0 for a single object, 1.. for the members of a model-instance list
    std::int32_t keep_alive = 0; // ms; set to 15000 while the structure is near or referred to
};

// A record of the two plain record lists of a region; each is allocated with malloc by the code that
// fills the list and is freed with the region.
struct PlainRecord {
    PlainRecord* next = nullptr;
};

// A crater made on a planet surface, in the region's first plain list (Region::records_a, newest first),
// so that it is cut into the ground again when the planet is loaded anew: its terrain position and its
// radius in cells.
struct CraterRecord : PlainRecord {
    double x = 0.0;
    double z = 0.0;
    float radius = 0.0f;
};

// A short-lived trace a moving object leaves in its region: the world-object part holds the centre
// (position) and the radius; its flags (0x100008) lack OBJECT_WORLD, so passes over a region can tell
// marks from objects.
struct RegionMark : WorldObject {
    Vector3d corners[3];
    std::int32_t remaining_ms = 0;
    std::int32_t colour = 0;
};

constexpr std::uint32_t REGION_MARK_FLAGS = 0x100008u;
constexpr int REGION_MARK_LIMIT = 512;

// Region flag bits.
constexpr std::int16_t REGION_ROUTE_VISITED = 0x01;
constexpr std::int16_t REGION_SIMULATED = 0x02;
constexpr std::int16_t REGION_NO_WINGS = 0x08;
constexpr std::int16_t REGION_AROUND_CAPITAL = 0x10;
constexpr std::int16_t REGION_MOVING_SHOTS = 0x40;

// The regions whose contents are loaded, in load order.
extern Region* active_regions;
// Appends a region to active_regions (once).
void region_append_active(Region* region);

// The next dynamic object of an object list.
inline DynamicObject* next_dynamic(const DynamicObject* object)
{
    return static_cast<DynamicObject*>(object->next);
}

// The objects of one region in list order as the frame's census last met them (kept by the region
// update). A walk along the list asks through it for the objects a few steps ahead instead of waiting on
// each link in turn: a hint only, nothing is read through it, so an object that has gone or moved in the
// list since costs just the fetch.
struct ListOrder {
    const Region* region = nullptr;
    std::vector<DynamicObject*> objects;
};
extern ListOrder census_order;

// The census order as a walk along one region's list uses it, called once at each object the walk meets.
// The order is looked up at each step, so a census taken while the walk runs (from something the walk
// calls) changes only the hints.
class ListAhead {
  public:
    static constexpr std::size_t steps = 8;
    explicit ListAhead(const Region* region) : region_(region) {}
    // Asks for the link of the object `steps` further on than the one the walk is at, and returns that
    // object (null when the order does not reach it) for the walk to ask for the fields it reads.
    const DynamicObject* step()
    {
        const std::size_t k = at_++;
        if (!region_ || census_order.region != region_ || k + steps >= census_order.objects.size()) return nullptr;
        const DynamicObject* o = census_order.objects[k + steps];
        __builtin_prefetch(o);
        return o;
    }

  private:
    const Region* region_;
    std::size_t at_ = 0;
};

// One pass over everything in a region: the content group's static objects, the objects, the shots and
// the marks, in that order. The region keeps the state, so one pass at a time per region; an item that
// leaves its list during the pass does not break it.
WorldObject* region_first_object(Region* region);
WorldObject* region_next_object(Region* region);

// Whether the object is one of the region's objects.
bool in_object_list(const Region* region, const WorldObject* object);
// Links an object into the region's objects after `after` when that is a dynamic object of the list,
// else at the end.
void region_add_object(Region* region, DynamicObject* object, WorldObject* after);
// Unlinks an object of the list and forgets it everywhere (object_removed); nothing for a non-member.
void region_remove_object(Region* region, DynamicObject* object, int leaving);
// Links a shot (whose next is null) into the shots, after the first one of the same definition.
void region_add_static(Region* region, MovingObject* shot);
// Removes the dead objects (turning those that may into wrecks) and the spent shots.
void sweep_dead_objects(Region* region, int allow_wrecks);
// Per frame for the drawn region: counts dying static objects on, forgetting them at 30, and runs the
// dying step of every dynamic object.
void region_age_objects(Region* region);

// A new mark at the head of the marks, or null when the region has 512.
RegionMark* region_mark_add(Region* region);
// Ages the marks by the frame time; a mark below 1 ms is freed.
void region_marks_age(Region* region);
// Frees every mark.
void region_marks_clear(Region* region);

const char* region_name(const Region* region);

// A new object of a definition in the region, placed at `position` facing `facing`; null when it
// cannot be made.
DynamicObject* region_spawn_object(Region* region, int definition_index, const Vector3d& position,
                                   const Vector3d& facing);
// A wing of `count` craft around a lead; returns the lead, or null.
DynamicObject* spawn_wing(Region* region, int race, int caste, int count, const Vector3d& position,
                          const Vector3d& facing, int definition_index, WorldObject* target, WorldObject* home,
                          int follow_leader, int allow_cloak);

// The first content of the region whose range band holds the point, or null.
RegionContent* region_content_in_range(Region* region, const Vector3d& point);
// A random position near a random content; the origin when the region has none.
void region_random_content_position(Region* region, Vector3d* out);
// Orders the content group's static objects far to near for the camera at `camera` with the view
// transform `view`.
void group_sort_by_depth(Region* region, const Vector3d& camera, const Transform& view);
// Rebuilds the static-object list of the content group from the content slots, in slot order, followed
// by the statics no slot refers to, in their order.
void region_relink_statics(Region* region);

SurfaceTag* region_find_tag(Region* region, std::int32_t key1, std::int32_t key2);
void region_add_tag(Region* region, SurfaceTag* tag);
// Unlinks the tag and deletes it.
void region_remove_tag(Region* region, SurfaceTag* tag);

// Gives the player's race and caste to every fleet record, the objects of the record's probe slots and
// object pointers, and every crew person of the active regions.
void apply_player_race_caste(ShipRecord* record);

// Frees the region's contents (fleet craft are released, not freed).
void region_free(Region* region);
// Frees every region, leaving none loaded and none with its content group (the groups themselves are
// flushed apart), and empties active_regions.
void regions_free_all();
// The list guard: a list of 1024 links or more is taken for a cycle (fatal).
void region_check_cycle(Region* region);

// The region of that name (any case), or null.
Region* region_named(const char* name);
// The region of that name (any case), or null after the fatal-error message.
Region* find_region(const char* name);
// A dynamic object of a person kind.
bool object_is_person(const WorldObject* object);
// The object has no region, or its region's second kind byte is 0.
bool region_second_flag_clear(const WorldObject* object);

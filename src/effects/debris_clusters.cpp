// The debris fields of space regions: asteroids made on demand in the cells around the camera, the
// clusters' expiry and the fragments that replace a hit asteroid.
#include "effects/debris_clusters.h"
#include "effects/scenery.h"

#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_init.h"
#include "dynamics/orders.h"
#include "gfx/gfx_device.h"
#include "world/placement.h"
#include "world/region_lists.h"
#include "world/world_random.h"

#include <algorithm>
#include <new>
#include <strings.h>

// Time base for the clusters' age. expire_debris moves it on, and each cluster notes its value
// when its cell is in view.
std::int32_t debris_clock = 0;
int asteroid_definition_base = -1;
// Entries count from 1, so 1 is the base definition itself. create_asteroid draws with remainders
// of 16 and 10, which must follow the lengths of these two tables.
const int asteroid_variants_a[16] = {1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, 18, 19, 20, 21, 24};
const int asteroid_variants_b[10] = {4, 5, 10, 11, 14, 15, 16, 17, 22, 23};

namespace {

// The cluster constructor unpacks a cell with fixed shifts of 5 and 10, a mask of 31 and a middle
// of 16, so this value cannot be changed alone.
constexpr int kGrid = 32;
// Bit 7 of a tag: the object belongs to a debris cluster; 0x08: a fragment made from one.
constexpr std::uint32_t kTagOwnedByCluster = 0x80u;
constexpr std::uint32_t kTagFragment = 0x08u;
// Contains the 0x80 bit, so a new asteroid belongs to its cluster and Destroy will remove it.
constexpr std::uint32_t kAsteroidTagFlags = 0xA0u;

int find_asteroid_definition()
{
    const auto& names = object_definitions.names;
    for (std::size_t i = 0; i < names.size() && int(i) < object_definitions.count; ++i)
        if (!strcasecmp(names[i].model_file.c_str(), "ASTEROID1.3D")) return int(i);
    return -1;
}

// Destroy has to come first: the destructor frees only the slot array and would leave the
// asteroids in the region.
void delete_cluster(DebrisCluster* cluster)
{
    cluster->Destroy();
    delete cluster;
}

} // namespace

int debris_cluster_spread(float field_radius)
{
    // A field smaller than 8 units would give a spread of 0, and a remainder by 0.
    return std::max(int(field_radius / 16.0f * 2.0f), 1);
}

// The field's object must not be null; spawn_debris_cluster checks that before it makes a cluster.
DebrisCluster::DebrisCluster(Region* region_, int cell_, RegionContent* field_)
    : region(region_), field(field_), cell(cell_), seen(debris_clock)
{
    const MovingObject* centre_object = field->object;
    const Vector3d centre = centre_object->position;
    const float radius = centre_object->radius;
    const float side = radius / 16.0f;
    // Takes the cell apart, 5 bits per axis, and counts from the field's middle. Cell 1040 is x
    // 16, y 0, z 1; with a radius of 1600 a side is 100, so its corner lies at (0, -1600, -1500)
    // from the centre.
    position = centre.Plus(Vector3d(double((cell & 31) - 16), double((cell >> 5 & 31) - 16),
                                    double((cell >> 10 & 31) - 16))
                               .Times(side));
    // Seeding below would make the rest of the game repeat itself after each cluster, so a value
    // is drawn beforehand to seed it again at the end.
    const int saved = game_rand();
    // The order and number of draws from here on decide where a cell's rocks lie. An extra draw in
    // this loop or in create_asteroid would rearrange the fields.
    game_srand(std::uint32_t(cell));
    count = std::max<int>(field->third_range, 0);
    objects = count ? ORVAX_CHECK_ALLOC(new (std::nothrow) MovingObject*[std::size_t(count)]()) : nullptr;
    const int size = debris_cluster_spread(radius);
    for (int i = 0; i < count; ++i) {
        // Offsets are whole units from 0 to size - 1. For a radius of 1600 that is 0 to 199 with a
        // cell side of 100, so rocks also spread into the next cells.
        const int x = game_rand() % size;
        const int y = game_rand() % size;
        const int z = game_rand() % size;
        const Vector3d p = position.Plus(Vector3d(x, y, z));
        const Vector3d d = p.Minus(centre);
        const double r = radius;
        // The corner cells of the cube reach beyond the round field. The squared distance decides;
        // the comparisons per axis only sort out some points earlier.
        const bool inside = d.x < r && d.y < r && d.z < r && d.Dot(d) < r * r;
        objects[i] = inside ? create_asteroid(cell, i, region, p, field) : nullptr;
    }
    // The rest of the game draws on from a drawn value.
    game_srand(std::uint32_t(saved));
}

DebrisCluster::~DebrisCluster()
{
    delete[] objects;
}

void DebrisCluster::Destroy()
{
    for (int i = 0; i < count; ++i) {
        MovingObject* object = objects[i];
        if (!object) continue;
        auto* tag = static_cast<SurfaceTag*>(object->scenery_source);
        // Only a rock still marked as owned is removed. Its tag leaves the region too, so the same
        // cell and slot can be filled again when the cell comes back into view.
        if (tag && (tag->flags & kTagOwnedByCluster)) {
            // The asteroid vanishes: the region's next sweep frees it.
            object->life_state = LIFE_DEAD;
            object->lifetime_ms = -1;
            object->scenery_source = nullptr;
            if (object->region) region_remove_tag(object->region, tag);
        }
        objects[i] = nullptr;
    }
    delete[] objects;
    // The null pointer and zero count let the destructor, or a second Destroy, follow without
    // freeing the slots twice.
    objects = nullptr;
    count = 0;
}

MovingObject* create_asteroid(int cell, int slot, Region* region, const Vector3d& position, RegionContent* field)
{
    if (asteroid_definition_base < 0) asteroid_definition_base = find_asteroid_definition();
    if (asteroid_definition_base < 0) return nullptr;
    // A tag with this cell and slot means that the rock, or a fragment that took over its tag,
    // still exists, so no second one is made.
    if (region_find_tag(region, cell, slot)) return nullptr;
    const int variant = field->type == 10 ? asteroid_variants_b[game_rand() % 10] : asteroid_variants_a[game_rand() % 16];
    // The variant counts from 1: with a base of 40, variant 7 is definition 46.
    const int definition = asteroid_definition_base + variant - 1;
    // Definitions that end before the variant leave the slot empty.
    if (definition >= object_definitions.count) return nullptr;
    auto* asteroid = ORVAX_CHECK_ALLOC(new (std::nothrow) MovingObject);
    init_moving_head(asteroid, region, definition, nullptr);
    asteroid->speed = 0.0f;
    Vector3d far_point;
    random_vector_scaled(&far_point, 2097151.0f, 4194303.0f, 256);
    object_place_facing(asteroid, position, far_point);
    asteroid->spin_rate = 10000 + game_rand() % 20000;
    random_unit_vector(&asteroid->spin_axis);
    asteroid->orientation.RotateZ(std::uint32_t(game_rand() % 65536) << 16);
    asteroid->orientation.RotateY(std::uint32_t(game_rand() % 65536) << 16);
    asteroid->flags |= 0x10u;

    auto* tag = ORVAX_CHECK_ALLOC(new (std::nothrow) SurfaceTag);
    // Cell and slot are the key that region_find_tag is asked for above. Tag and asteroid point at
    // each other, and both Destroy and spawn_object_fragment rely on that link.
    tag->key1 = cell;
    tag->key2 = slot;
    tag->object = asteroid;
    tag->flags = kAsteroidTagFlags;
    asteroid->scenery_source = tag;
    region_add_tag(region, tag);
    region_add_static(region, asteroid);
    return asteroid;
}

void debris_init()
{
    debris_clock = 0;
}

// Looks at the cells around the camera, makes clusters for visible ones that have none and renews
// the time stamp of the others.
void spawn_debris_cluster(Region* region, const Vector3d& camera, const Transform& view)
{
    // Without a screen no cell is in view.
    if (!region || !gfx_device) return;
    RegionContent* field = region_content_in_range(region, camera);
    if (!field || !field->object) return;
    const Vector3d centre = field->object->position;
    const float radius = field->object->radius;
    const double side = radius / 16.0f;
    // The side is a divisor below. Written this way, the test turns away not-a-number as well as
    // zero and negative values.
    if (!(side > 0.0)) return;
    const float test_radius = radius * 1.42f / 32.0f;
    const Vector3d d = camera.Minus(centre);
    // The camera's cell, with the field's centre at 16. For a side of 100, a camera 250 units
    // along x gives 18.5 and so cell 18.
    const int i = int(d.x / side + 16.0), j = int(d.y / side + 16.0), k = int(d.z / side + 16.0);
    // The field's centre in view space, worked out once. Each cell's corner then needs only a
    // rotation and this sum, and the visibility test gets the identity matrix.
    const Vector3d c = view.RotateVector(centre.Minus(camera)).Plus(view.translation);
    const Matrix identity;
    for (int dz = -2; dz <= 2; ++dz)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = i + dx, y = j + dy, z = k + dz;
                // Indices outside the grid must go before they are packed: x 32 would otherwise
                // become x 0 of the next row.
                if (x < 0 || x >= kGrid || y < 0 || y >= kGrid || z < 0 || z >= kGrid) continue;
                const Vector3d corner(x * side - radius, y * side - radius, z * side - radius);
                const Vector3d p = view.RotateVector(corner).Plus(c);
                if (!gfx_device->IsSphereVisible(identity, Vector(float(p.x), float(p.y), float(p.z)), test_radius, 0.0f))
                    continue;
                const int n = x + kGrid * y + kGrid * kGrid * z;
                // The lowest corner cell never gets a cluster.
                if (n == 0) continue;
                DebrisCluster* cluster = region->debris_clusters;
                while (cluster && cluster->cell != n) cluster = cluster->next;
                if (cluster) {
                    // Being in view is what keeps a cluster alive; expire_debris measures from
                    // this stamp.
                    cluster->seen = debris_clock;
                    continue;
                }
                cluster = ORVAX_CHECK_ALLOC(new (std::nothrow) DebrisCluster(region, n, field));
                cluster->next = region->debris_clusters;
                region->debris_clusters = cluster;
            }
}

void expire_debris(int ms, int all)
{
    const std::int64_t sum = std::int64_t(debris_clock) + ms;
    // A negative clock starts again at 0, and all clusters go, because their stamps belong to the
    // old count.
    if (sum < 0) {
        debris_clock = 0;
        all = 1;
    } else {
        debris_clock = std::int32_t(std::min<std::int64_t>(sum, 0x7fffffff));
    }
    // How long an unseen cluster stays, at least 1000: a frame of 20 ms gives 5000, while one of
    // 200 ms would give 500 and is raised to 1000.
    const int keep = std::max(frame_ms > 0 ? 100000 / frame_ms : 1000, 1000);
    bool any = false;
    for (Region* region = active_regions; region; region = region->next_active)
        for (DebrisCluster* cluster = region->debris_clusters; cluster; cluster = cluster->next)
            if (all || std::int64_t(cluster->seen) + keep < debris_clock) {
                cluster->dead = 1;
                any = true;
            }
    if (!any) return;
    for (Region* region = active_regions; region; region = region->next_active) {
        // The link is the pointer that leads to the current cluster, either the region's head or
        // the previous cluster's next, so the first one needs no special case. After a removal it
        // stays put, since it already leads to the following cluster.
        DebrisCluster** link = &region->debris_clusters;
        while (*link) {
            DebrisCluster* cluster = *link;
            if (!cluster->dead) {
                link = &cluster->next;
                continue;
            }
            *link = cluster->next;
            delete_cluster(cluster);
        }
    }
}

// Must run while the object still has its region, and before its memory goes; otherwise a slot
// would keep a stale pointer that Destroy later follows.
void debris_forget_object(WorldObject* object)
{
    if (!object || !object->region) return;
    for (DebrisCluster* cluster = object->region->debris_clusters; cluster; cluster = cluster->next)
        for (int i = 0; i < cluster->count; ++i)
            if (cluster->objects[i] == object) cluster->objects[i] = nullptr;
}

void debris_free_region(Region* region)
{
    while (DebrisCluster* cluster = region->debris_clusters) {
        // The head moves on before the delete, as the next pointer is lost with the cluster.
        region->debris_clusters = cluster->next;
        delete cluster;
    }
}

// Puts a dynamic object in the asteroid's place with the same definition, motion and orientation.
// Returns null if there is no asteroid or it has no region.
DynamicObject* spawn_object_fragment(MovingObject* asteroid)
{
    if (!asteroid || !asteroid->region) return nullptr;
    Region* region = asteroid->region;
    auto* fragment = ORVAX_CHECK_ALLOC(new (std::nothrow) DynamicObject);
    init_dynamic(fragment, region, asteroid->definition_index, nullptr, false);
    fragment->speed = 0.0f;
    order_halt(fragment);
    fragment->race = asteroid->race;
    fragment->caste = asteroid->caste;
    fragment->velocity = asteroid->velocity;
    fragment->spin_axis = asteroid->spin_axis;
    fragment->spin_rate = asteroid->spin_rate;
    fragment->position = asteroid->position;
    fragment->previous_position = asteroid->position;
    fragment->sweep_start = asteroid->position;
    fragment->orientation = asteroid->orientation;
    if (auto* tag = static_cast<SurfaceTag*>(asteroid->scenery_source)) {
        tag->object = fragment;
        // For a tag of 0xA0 this gives 0x28: marked as a fragment and no longer owned by the
        // cluster. The tag stays in the region, so create_asteroid still finds the slot taken.
        tag->flags = (tag->flags | kTagFragment) & ~kTagOwnedByCluster;
        fragment->scenery_source = tag;
        asteroid->scenery_source = nullptr;
    }
    // The cluster's slot is emptied so that a later Destroy does not reach the asteroid, which is
    // about to go.
    debris_forget_object(asteroid);
    asteroid->lifetime_ms = -1;
    region_add_object(region, fragment, nullptr);
    return fragment;
}

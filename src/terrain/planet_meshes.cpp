// The planet sphere meshes, the plain and ring bitmaps, the ring geometry and the cache of planet
// pictures.
#include "terrain/planet_meshes.h"

#include "core/angles.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "data/load_failure.h"
#include "gfx/bitmap_readers.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "models/mesh.h"
#include "terrain/planets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

// Builds the planet meshes as spheres with a flat ring around the equator, makes their plain and
// ring bitmaps, and keeps the planet pictures in a four-slot cache. planet_init runs
// build_planet_mesh for each level that has no mesh yet: SphereBuilder lays the points, then the
// triangles, and the ring's points and faces follow at the index where the sphere's points end.
// ring_points and ring_radii are shared by all levels, so changing the radii means rewriting each
// mesh. A picture passes from load_planet_texture to planet_texture_accept, which measures,
// blends, stores and tiles it; check_planet_textures then puts the region's key beside it.
std::unique_ptr<Mesh> planet_meshes[planet_lod_count];
// The counts are all even, so each sphere has a ring exactly on the border between upper and lower
// picture tiles. N bands give 4N² triangles: 6400 for 40 bands.
const int planet_band_counts[planet_lod_count] = {40, 32, 28, 24, 20, 18, 16, 14};
// After planet_init has built all levels this belongs to the 14-band mesh (421), so code that
// works on another level must use planet_sphere_points instead.
int planet_point_count = 0;
Bitmap* planet_texture_slots[4] = {};
// A key is null when its picture came in without a region, as through load_planet_texture alone.
const Region* planet_texture_keys[4] = {};
Bitmap* flat_planet_bitmap = nullptr;
Bitmap* ring_bitmap = nullptr;
Vector ring_points[2 * planet_ring_point_count];
// Zero radii differ from those of the first mesh built, which makes build_planet_ring_points fill
// ring_points then.
int ring_radii[2] = {};
int planet_colour[3] = {};

namespace {

constexpr float box_extent = 1420000.0f;
constexpr int tile_size = 256;
constexpr int picture_width = 1024;
constexpr int picture_height = 512;

// Cosine and sine of a 16-bit angle as doubles.
void cos_sin16(std::uint32_t angle16, double& c, double& s)
{
    std::int32_t ci = 0, si = 0;
    // The shift turns 16-bit angles into 32-bit ones and drops higher bits, so angles wrap at a
    // full turn. The results are fixed point with 1 << 30 standing for 1.0.
    sin_cos_binary_angle(ci, si, angle16 << 16);
    c = double(ci) / double(1 << 30);
    s = double(si) / double(1 << 30);
}

// Ring E of a sphere of N bands (1 .. N - 1) has this many points, its last a copy of its first.
int ring_size(int ring, int bands)
{
    // With 40 bands, ring 1 has 9 points and the equator, ring 20, has 161. Triangles relies on
    // neighbouring rings differing by eight segments.
    return 8 * std::min(ring, bands - ring) + 1;
}

// Triangles of band E: 8 at the poles, 16 more a band towards the equator.
int band_triangles(int band, int bands)
{
    // The two bands at the equator are the largest: with 40 bands, bands 19 and 20 both have 8 +
    // 16 * 19 = 312 triangles.
    const int from_pole = band < bands / 2 ? band : bands - 1 - band;
    return 8 + 16 * from_pole;
}

// One corner of a triangle before it is assigned to a tile: point indexes the mesh's positions, u
// runs from 0 to 4 around the sphere and v from 0 to 2 from north to south, one unit being one
// tile.
struct Corner {
    int point;
    float u, v;
};

// Points must run before Triangles, which reads the u values and ring starts it leaves behind. The
// mesh must have no positions at the start, because point indices are counted from zero through
// u_.
class SphereBuilder {
  public:
    SphereBuilder(Mesh& mesh, int bands) : mesh_(mesh), bands_(bands) {}

    void Points()
    {
        // One entry for each ring, with the pole caps as entries 0 and bands_.
        ring_first_.assign(std::size_t(bands_ + 1), 0);
        // North cap: 8 copies of the pole.
        ring_first_[0] = 0;
        for (int k = 0; k < 8; ++k) Add(0.0, planet_mesh_radius, 0.0, 4.0f * float(k) / 7.0f);
        for (int e = 1; e < bands_; ++e) {
            ring_first_[std::size_t(e)] = Count();
            double c = 0.0, s = 0.0;
            // The angle goes from a quarter turn to three quarters, so the sine falls from 1 to -1
            // and the cosine is negative between the poles. That makes r negative, and the first
            // point of a ring lies on the -x side.
            cos_sin16(0x4000u + std::uint32_t(e) * std::uint32_t(0x8000 / bands_), c, s);
            const double r = c * planet_mesh_radius, y = s * planet_mesh_radius;
            const int d = ring_size(e, bands_);
            for (int p = 0; p < d; ++p) {
                double lc = 0.0, ls = 0.0;
                // The integer step can fall short of a full turn: 24 segments give 2730 each, and
                // 24 * 2730 is 65520 instead of 65536. Setting the last point by hand closes that
                // gap.
                cos_sin16(std::uint32_t(p) * std::uint32_t(0x10000 / (d - 1)), lc, ls);
                if (p == d - 1) { // the seam: the same place as the first point
                    lc = 1.0;
                    ls = 0.0;
                }
                Add(lc * r, y, -(ls * r), 4.0f * float(p) / float(d - 1));
            }
        }
        ring_first_[std::size_t(bands_)] = Count();
        for (int k = 0; k < 8; ++k) Add(0.0, -planet_mesh_radius, 0.0, float(k) / 2.0f);
    }

    void Triangles()
    {
        for (int e = 0; e < bands_; ++e) {
            const int t = band_triangles(e, bands_);
            const float v_up = std::min(2.0f * float(e) / float(bands_), 2.0f);
            const float v_down = std::min(2.0f * float(e + 1) / float(bands_), 2.0f);
            // n walks along the upper ring and m along the lower one; each triangle advances one
            // of them, or both in the cap bands.
            int n = ring_first_[std::size_t(e)], m = ring_first_[std::size_t(e + 1)];
            const bool lower_half = e >= bands_ / 2;
            bool down = lower_half;
            int counter = 0;
            // A band is made of eight equal sectors with an odd number of triangles, so strict
            // alternation moves the longer ring one step further in each. In band 1 a sector has 3
            // triangles: m advances twice and n once.
            const int per = t / 8;
            for (int k = 0; k < t; ++k) {
                if (!down) {
                    Triangle({n, u_[std::size_t(n)], v_up}, {m, u_[std::size_t(m)], v_down},
                             {m + 1, u_[std::size_t(m + 1)], v_down});
                    ++m;
                } else {
                    Triangle({n, u_[std::size_t(n)], v_up}, {m, u_[std::size_t(m)], v_down},
                             {n + 1, u_[std::size_t(n + 1)], v_up});
                    ++n;
                }
                // At a cap each triangle uses its own copy of the pole, so both indices advance
                // and the direction does not alternate.
                if (e == bands_ - 1) {
                    ++m;
                } else if (e == 0) {
                    ++n;
                } else {
                    down = !down;
                    if (++counter == per) {
                        counter = 0;
                        // Every sector starts again with a step along the longer ring, which is
                        // the upper one in the lower half.
                        down = lower_half;
                    }
                }
            }
        }
    }

    int Count() const { return int(u_.size()); }

  private:
    void Add(double x, double y, double z, float u)
    {
        // The seam point and the last north pole copy come in at 4.0 and are held at 3.996, just
        // short of the picture's right edge.
        if (u >= 4.0f) u = 4.0f * 0.999f;
        u_.push_back(u);
        mesh_.positions.insert(mesh_.positions.end(), {float(x), float(y), float(z)});
        // The centre is the origin, so the normal is the position scaled to length 1. The length
        // cannot be zero, as each point lies on the sphere.
        const double length = std::sqrt(x * x + y * y + z * z);
        mesh_.normals.insert(mesh_.normals.end(), {float(x / length), float(y / length), float(z / length)});
    }

    // Puts the triangle on the tile its corners lie in, with coordinates within that tile.
    void Triangle(Corner a, Corner b, Corner c)
    {
        Corner corners[3] = {a, b, c};
        const float umax = std::max({a.u, b.u, c.u}), umin = std::min({a.u, b.u, c.u});
        const float vmax = std::max({a.v, b.v, c.v});
        // The comparisons are strict so that a triangle ending at a tile's edge stays in that
        // tile: corners up to 1.0 give column 0, while corners at 1.0 and 1.5 give column 1 with u
        // 0 and 0.5.
        const int column = umax > 3.0f ? 3 : umax > 2.0f ? 2 : umax > 1.0f ? 1 : 0;
        const bool lower = vmax > 1.0f;
        // Sector borders fall on multiples of 0.5 in u, so triangles from Triangles should not
        // cross a tile's edge. One that did would be logged and still added.
        if (column > 0 && umin < float(column) && debug_log_is_open())
            debug_printf("planet map failed %3d,%3d,%3d,%3d\n", a.point, b.point, c.point, column);
        MeshFace face;
        // Materials 0 to 3 are the upper row of tiles and 4 to 7 the lower row, leaving 8 for the
        // ring.
        face.material = std::uint16_t(lower ? column + 4 : column);
        for (int k = 0; k < 3; ++k) {
            const float u = std::min(corners[k].u - float(column), 1.0f);
            // The pair holds the tile's v turned over (1 - v) and the buffers turn it back as they are
            // built, so the drawn v runs from 0 at the north pole to 1 at the equator on an upper tile
            // and on to the south pole on a lower one: the picture's first and last rows are the poles,
            // its middle rows the equator.
            const float v = std::min(1.0f - std::max(lower ? corners[k].v - 1.0f : corners[k].v, 0.0f), 1.0f);
            face.position[k] = std::uint16_t(corners[k].point);
            // The index is taken before the pair is pushed. Corners do not share pairs, because
            // the same point needs different coordinates in neighbouring tiles; the finest mesh
            // with its ring uses 19776 pairs, which fits 16 bits.
            face.texcoord[k] = std::uint16_t(mesh_.texcoords.size() / 2);
            mesh_.texcoords.push_back(u);
            mesh_.texcoords.push_back(v);
        }
        mesh_.faces.push_back(face);
    }

    Mesh& mesh_;
    int bands_;
    std::vector<float> u_;
    std::vector<int> ring_first_;
};

// Joins the inner and outer ring points with two triangles for each of the 96 steps. It writes
// indices only, so the 192 points must be at first onwards before the buffers are built.
void ring_triangles(Mesh& mesh, int first)
{
    // The pairs as the ring picture wants them; stored turned over, as the buffers turn them back.
    const auto pair = [&](float u, float v) {
        mesh.texcoords.push_back(u);
        mesh.texcoords.push_back(1.0f - v);
        return std::uint16_t(mesh.texcoords.size() / 2 - 1);
    };
    for (int q = 0; q < planet_ring_point_count; ++q) {
        // The last step joins point 95 to point 0 again. No seam copy is needed, since each step
        // uses the same piece of the picture.
        const int q1 = (q + 1) % planet_ring_point_count;
        const int inner = first + q, outer = first + planet_ring_point_count + q;
        MeshFace f;
        f.material = planet_ring_material;
        f.position[0] = std::uint16_t(inner);
        f.position[1] = std::uint16_t(first + planet_ring_point_count + q1);
        f.position[2] = std::uint16_t(outer);
        // v is 0.99 at the inner edge and 0 at the outer one, so the rows of the ring bitmap, each
        // of a single grey, become bands around the planet.
        f.texcoord[0] = pair(0.5f, 0.99f);
        f.texcoord[1] = pair(0.99f, 0.0f);
        f.texcoord[2] = pair(0.0f, 0.0f);
        mesh.faces.push_back(f);
        f.position[0] = std::uint16_t(inner);
        f.position[1] = std::uint16_t(first + q1);
        f.position[2] = std::uint16_t(first + planet_ring_point_count + q1);
        f.texcoord[0] = pair(0.5f, 0.99f);
        f.texcoord[1] = pair(0.5f, 0.99f);
        f.texcoord[2] = pair(0.99f, 0.0f);
        mesh.faces.push_back(f);
    }
}

Bitmap* make_ring_bitmap()
{
    Bitmap* b = bitmap_alloc(128, 128, "RING", kBitmapFromFile, false);
    int previous = 0, current = game_rand() % 32;
    for (int i = 0; i < 128; ++i) {
        // Each run of eight rows starts at the previous random level and moves towards the current
        // one, raised by 16. From 0 towards 16, row 4 gets 0 + 4 * 16 / 16 + 16 = 20.
        const int grey = previous + (i % 8) * (current - previous) / 16 + 16;
        std::fill_n(b->rows[std::size_t(i)], 128, std::uint8_t(grey));
        if (i % 8 == 7) {
            previous = current;
            current = game_rand() % 32;
        }
    }
    return b;
}

Bitmap* make_flat_bitmap()
{
    Bitmap* b = bitmap_alloc(1, 1, "FLAT_PLANET", kBitmapFromFile | kBitmap8888, false);
    std::uint8_t* p = b->rows[0];
    p[0] = p[1] = p[2] = 128;
    p[3] = 255;
    return b;
}

void blend_pixels(std::uint8_t* a, std::uint8_t* b)
{
    // The sum is made as an int, so it cannot overflow a byte, and both pixels get the same
    // rounded-down mean: 100 and 201 become 150. Alpha is averaged too.
    for (int k = 0; k < 4; ++k) a[k] = b[k] = std::uint8_t((a[k] + b[k]) / 2);
}

} // namespace

int planet_sphere_points(int bands)
{
    // Two caps of 8 points plus the rings, 3255 for 40 bands. This must agree with
    // SphereBuilder::Points, because rebuild_planet_rings finds the ring's first point through it.
    return 2 * bands * bands + bands + 15;
}

void set_planet_ring_points(int inner_percent, int outer_percent)
{
    const int percent[2] = {inner_percent, outer_percent};
    for (int side = 0; side < 2; ++side) {
        // Percentages are of the sphere's radius, so 120 puts the points 1200000 from the centre.
        const double r = double(planet_mesh_radius) * percent[side] / 100.0;
        for (int q = 0; q < planet_ring_point_count; ++q) {
            double c = 0.0, s = 0.0;
            cos_sin16(std::uint32_t(q) * std::uint32_t(0x10000 / planet_ring_point_count), c, s);
            ring_points[side * planet_ring_point_count + q] = Vector(float(c * r), 0.0f, float(-(s * r)));
        }
    }
    ring_radii[0] = inner_percent;
    ring_radii[1] = outer_percent;
}

void build_planet_ring_points(Mesh& mesh, int inner_percent, int outer_percent, int first)
{
    if (ring_radii[0] != inner_percent || ring_radii[1] != outer_percent) set_planet_ring_points(inner_percent, outer_percent);
    if (!mesh.buffers_built) {
        // The ring is placed behind the sphere's points; the arrays grow if they are too short and
        // are never cut.
        const std::size_t needed = std::size_t(first + 2 * planet_ring_point_count) * 3;
        if (mesh.positions.size() < needed) {
            mesh.positions.resize(needed);
            mesh.normals.resize(needed);
        }
        for (int k = 0; k < 2 * planet_ring_point_count; ++k) {
            const Vector& p = ring_points[k];
            float* out = &mesh.positions[std::size_t(first + k) * 3];
            out[0] = p.x;
            out[1] = p.y;
            out[2] = p.z;
            float* n = &mesh.normals[std::size_t(first + k) * 3];
            n[0] = n[2] = 0.0f;
            n[1] = 1.0f;
        }
        return;
    }
    // In a built mesh several vertices may come from the same point, so all of them are searched
    // through vertex_positions. With first at 3255, a vertex of point 3351 gets ring point 96, the
    // first outer one. Normals stay as they are, since the ring remains flat.
    for (std::size_t v = 0; v < mesh.vertices.size() && v < mesh.vertex_positions.size(); ++v) {
        const int k = int(mesh.vertex_positions[v]) - first;
        if (k < 0 || k >= 2 * planet_ring_point_count) continue;
        const Vector& p = ring_points[k];
        mesh.vertices[v].position[0] = p.x;
        mesh.vertices[v].position[1] = p.y;
        mesh.vertices[v].position[2] = p.z;
    }
    mesh.UploadVertices();
}

void rebuild_planet_rings(int inner_percent, int outer_percent)
{
    // Filling the shared points first lets the calls below find matching radii and skip the work.
    // Levels without a mesh are passed over.
    set_planet_ring_points(inner_percent, outer_percent);
    for (int level = 0; level < planet_lod_count; ++level)
        if (planet_meshes[level])
            build_planet_ring_points(*planet_meshes[level], inner_percent, outer_percent,
                                     planet_sphere_points(planet_band_counts[level]));
}

std::unique_ptr<Mesh> build_planet_mesh(int level)
{
    char name[32];
    std::snprintf(name, sizeof name, "planet_mesh:LOD %d", level);
    std::unique_ptr<Mesh> mesh(ORVAX_CHECK_ALLOC(new (std::nothrow) Mesh(name)));
    const int bands = planet_band_counts[level];
    SphereBuilder sphere(*mesh, bands);
    sphere.Points();
    // The number of sphere points is also the index of the first ring point, so it must be read
    // before the ring is added.
    planet_point_count = sphere.Count();
    sphere.Triangles();
    // Taken before ring_triangles adds its faces, so that the log shows the sphere alone.
    const int sphere_triangles = int(mesh->faces.size());
    build_planet_ring_points(*mesh, 120, 250, planet_point_count);
    ring_triangles(*mesh, planet_point_count);

    // One material for each of the eight tiles and one for the ring; the count must cover
    // planet_ring_material.
    mesh->materials.assign(9, MeshMaterial{});
    for (int i = 0; i < 9; ++i) {
        MeshMaterial& m = mesh->materials[std::size_t(i)];
        m.spare[0] = 0xFFFFFFFFu;
        m.spare[1] = 0x0000FFFFu;
        m.colours[0] = m.colours[1] = 0xFF3F3F3Fu;
        m.spare2 = std::uint32_t(i);
    }
    mesh->material_count = 9;
    mesh->position_count = planet_point_count + 2 * planet_ring_point_count;
    mesh->texcoord_count = int(mesh->texcoords.size() / 2);
    mesh->face_count = int(mesh->faces.size());
    for (int k = 0; k < 3; ++k) {
        mesh->box_min[k] = -box_extent;
        mesh->box_max[k] = box_extent;
    }
    if (debug_log_is_open()) {
        debug_printf("Planet points %d:(%d)\n", planet_point_count, mesh->position_count);
        debug_printf("Planet triangles %d\n", sphere_triangles);
    }
    mesh->GroupFacesByMaterial();
    mesh_build_size = box_extent / 10.0f;
    mesh->BuildBuffers();
    return mesh;
}

void planet_init()
{
    // Without a device nothing is made, and a later call can still do it. Each piece is made only
    // if missing, so repeated calls do not leak or replace anything.
    if (!gfx_device) return;
    if (!flat_planet_bitmap) flat_planet_bitmap = make_flat_bitmap();
    if (!ring_bitmap) ring_bitmap = make_ring_bitmap();
    for (int level = 0; level < planet_lod_count; ++level)
        if (!planet_meshes[level]) planet_meshes[level] = build_planet_mesh(level);
}

void planet_textures_free()
{
    bitmap_free(ring_bitmap);
    // The null pointers let the next planet_init make the bitmaps again. The cached planet
    // pictures are not touched here.
    ring_bitmap = nullptr;
    bitmap_free(flat_planet_bitmap);
    flat_planet_bitmap = nullptr;
    for (auto& mesh : planet_meshes) mesh.reset();
}

void planet_texture_cache_clear()
{
    // Only the keys are forgotten; the bitmaps stay in their slots until newer pictures push them
    // out.
    for (const Region*& key : planet_texture_keys) key = nullptr;
}

int load_planet_texture(const char* name)
{
    // A missing name counts as a failed load, so check_planet_textures can pass either surface
    // text without testing it.
    if (!name) return 0;
    const std::string file = std::string(name) + ".tga";
    return planet_texture_accept(bitmap_load(file.c_str(), kBitmapKindTga, kBitmapFormat8888, 0));
}

int planet_texture_accept(Bitmap* b)
{
    if (!b) return 0;
    // The seams are blended at fixed places of a 1024 x 512 picture: any other size would be written
    // outside its rows, so it counts as not loaded.
    if (b->width != picture_width || b->height != picture_height || b->PixelSize() != 4) {
        debug_printf("Planet texture %s is %d x %d, not %d x %d\n", b->name.c_str(), b->width, b->height,
                     picture_width, picture_height);
        // A picture that a slot still points to must not be freed, or the slot would be left
        // dangling.
        for (Bitmap* slot : planet_texture_slots)
            if (slot == b) return 0;
        bitmap_free(b);
        return 0;
    }

    // 64 bits are needed for the scaling below: a full channel sums to 255 * 524288, and
    // multiplying that by 255 again exceeds 32 bits.
    std::uint64_t sums[3] = {}; // blue, green, red
    for (int y = 0; y < b->height; ++y) {
        const std::uint8_t* row = b->rows[std::size_t(y)];
        for (int x = 0; x < b->width; ++x)
            for (int c = 0; c < 3; ++c) sums[c] += row[x * 4 + c];
    }
    const std::uint64_t largest = std::max({sums[0], sums[1], sums[2]});
    // Pixels are stored blue first while planet_colour is red first, hence 2 - c. Sums of 50, 100
    // and 200 for blue, green and red give red 255, green 127 and blue 63.
    for (int c = 0; c < 3; ++c)
        planet_colour[2 - c] = largest == 0 ? 0 : int(255 * sums[c] / largest); // an all-black picture stays black

    // Rows 255 and 256 meet at the equator, where the upper and lower tiles join; equal pixels on
    // both sides hide the edge. The columns below do the same for the tiles' vertical edges.
    for (int x = 0; x < b->width; ++x) blend_pixels(b->rows[255] + x * 4, b->rows[256] + x * 4);
    for (int y = 0; y < b->height; ++y) {
        std::uint8_t* row = b->rows[std::size_t(y)];
        for (int x : {255, 511, 767}) blend_pixels(row + x * 4, row + (x + 1) * 4);
        blend_pixels(row, row + (b->width - 2) * 4);
    }

    // The oldest slot drops unless the picture is already one of the others.
    Bitmap* dropped = planet_texture_slots[3];
    // Moves from the oldest slot down, so that no entry is overwritten before it has been copied.
    for (int k = 3; k > 0; --k) {
        planet_texture_slots[k] = planet_texture_slots[k - 1];
        planet_texture_keys[k] = planet_texture_keys[k - 1];
    }
    planet_texture_slots[0] = b;
    planet_texture_keys[0] = nullptr;
    // The same bitmap can sit in two slots after being accepted twice, and it may even be the one
    // just put into slot 0. It is freed only when no slot refers to it any more.
    if (dropped && std::find(std::begin(planet_texture_slots), std::end(planet_texture_slots), dropped) ==
                       std::end(planet_texture_slots))
        bitmap_free(dropped);
    // Cutting comes after the blending, so the tiles are made from the joined edges.
    split_bitmap_into_tiles(b, tile_size);
    return 1;
}

int check_planet_textures(const Region* region)
{
    reset_bitmap_texture_cache();
    const char* first = region ? region->surface_text1 : nullptr;
    const char* second = region ? region->surface_text2 : nullptr;
    // The second text is tried only when the first does not load.
    if (!load_planet_texture(first) && !load_planet_texture(second)) {
        char text[300];
        std::snprintf(text, sizeof text, "Error opening %s/%s", first ? first : "", second ? second : "");
        data_load_fatal(text, 1);
    }
    // Must follow the load, because planet_texture_accept clears the key of slot 0.
    planet_texture_keys[0] = region;
    return 1;
}

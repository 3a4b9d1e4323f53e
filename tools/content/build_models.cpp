// The demo models: recipes of simple shapes turned into ".3D" files through the model writer.
#include "tools/content/build_models.h"
#include "tools/content/build_animations.h"

#include "models/mesh.h"
#include "platform/file_write.h"
#include "tools/content/write_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <strings.h>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// A path relative to the output tree; the .zip name is used as a plain folder here.
constexpr const char* models_folder = "data/models/models1.zip";
constexpr double pi = 3.14159265358979323846;

using V3 = std::array<float, 3>;

V3 add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 mul(V3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// A vector of no length gives +y instead of a division by zero, so flat or collapsed shapes still
// get a usable normal.
V3 unit(V3 a)
{
    const float l = std::sqrt(dot(a, a));
    return l > 0.0f ? mul(a, 1.0f / l) : V3{0.0f, 1.0f, 0.0f};
}

// Bone -1 means the slot is not used. A corner of an unskinned model keeps all four at -1.
struct Corner {
    V3 p{};
    V3 n{};
    std::array<float, 2> uv{};
    SkinWeight weight{{-1, -1, -1, -1}, {}};
};

struct Triangle {
    Corner c[3];
    int material = 0; // of the model
};

// Triangles of one node, in the node's frame (+z forward, +y up).
struct Geometry {
    std::vector<Triangle> triangles;
    SkinWeight weight{{-1, -1, -1, -1}, {}}; // given to the corners added while it is set

    // A triangle facing `outward`: its corners are put in the order the renderer takes for a front face
    // (seen from outside they run so that (b - a) x (c - a) points inward).
    void triangle(Corner a, Corner b, Corner c, V3 outward, int material)
    {
        // Example: a = (0,0,0), b = (1,0,0), c = (0,1,0) facing +z have the cross product (0,0,1),
        // which points outward, so b and c change places. Callers therefore only need a correct
        // `outward`, not a correct order.
        if (dot(cross(sub(b.p, a.p), sub(c.p, a.p)), outward) > 0.0f) std::swap(b, c);
        // The current bone weight replaces the corner's own one only while a bone is set; person()
        // sets it around each box and clears it afterwards.
        for (Corner* k : {&a, &b, &c})
            if (weight.bone[0] >= 0) k->weight = weight;
        triangles.push_back(Triangle{{a, b, c}, material});
    }
    // A flat quad, corners in order around it.
    void quad(V3 p0, V3 p1, V3 p2, V3 p3, V3 outward, int material)
    {
        const V3 n = unit(outward);
        auto corner = [&](V3 p, float u, float v) { return Corner{p, n, {u, v}, {}}; };
        // Split along the diagonal p0 to p2. The points must go around the edge; in a zigzag order
        // the two triangles would overlap.
        const Corner c0 = corner(p0, 0, 0), c1 = corner(p1, 1, 0), c2 = corner(p2, 1, 1), c3 = corner(p3, 0, 1);
        triangle(c0, c1, c2, n, material);
        triangle(c0, c2, c3, n, material);
    }
};

// A convex solid of eight corners, numbered by the bits x = 1, y = 2, z = 4 (set: the + side).
void hexahedron(Geometry& g, const V3 (&k)[8], int material)
{
    // The average of the corners serves as an inside point, against which each side's normal is
    // tested below.
    V3 centre{};
    for (const V3& p : k) centre = add(centre, mul(p, 0.125f));
    // Each row walks around one side: 0, 2, 6, 4 is the -x side, changing a single bit at each
    // step. quad() depends on this order.
    static const int sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& s : sides) {
        const V3 mid = mul(add(add(k[s[0]], k[s[1]]), add(k[s[2]], k[s[3]])), 0.25f);
        V3 n = unit(cross(sub(k[s[1]], k[s[0]]), sub(k[s[3]], k[s[0]])));
        // The cross product may point inward, depending on the side and on the handedness of the
        // corners. Turning it away from the centre lets callers pass a mirrored or bent numbering,
        // as ring() does.
        if (dot(n, sub(mid, centre)) < 0.0f) n = mul(n, -1.0f);
        g.quad(k[s[0]], k[s[1]], k[s[2]], k[s[3]], n, material);
    }
}

// A box with centre `c` and half-extents `h` whose +z end is scaled by `taper` in x and y. With h
// = (2, 1, 3) and taper 0.5 the back is 4 x 2, the front 2 x 1 and the length 6; taper 1 gives a
// plain box.
void wedge(Geometry& g, V3 c, V3 h, float taper, int material)
{
    V3 k[8];
    for (int i = 0; i < 8; ++i) {
        const float s = (i & 4) ? taper : 1.0f;
        k[i] = {c[0] + ((i & 1) ? h[0] : -h[0]) * s, c[1] + ((i & 2) ? h[1] : -h[1]) * s, c[2] + ((i & 4) ? h[2] : -h[2])};
    }
    hexahedron(g, k, material);
}

// Along +z, from c[2] - length / 2 to c[2] + length / 2; a cone ends in a point at the front.
void round_solid(Geometry& g, V3 c, float radius, float length, int sides, bool cone, int material)
{
    const float z0 = c[2] - length / 2, z1 = c[2] + length / 2;
    // The z part of a cone's side normal before scaling to length one. A radius of 1 over a length
    // of 2 gives 0.5, so the normal leans forward as the surface does. A cylinder has 0.
    const float slope = cone ? radius / length : 0.0f;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * pi * i / sides, a1 = 2 * pi * (i + 1) / sides;
        auto rim = [&](double a, float r, float z) {
            return V3{c[0] + r * float(std::cos(a)), c[1] + r * float(std::sin(a)), z};
        };
        auto normal = [&](double a) { return unit(V3{float(std::cos(a)), float(std::sin(a)), slope}); };
        // u1 of the last side is 1 and does not wrap back to 0, otherwise the whole texture would
        // be squeezed backwards into that side.
        const float u0 = float(i) / float(sides), u1 = float(i + 1) / float(sides);
        const Corner b0{rim(a0, radius, z0), normal(a0), {u0, 1}, {}}, b1{rim(a1, radius, z0), normal(a1), {u1, 1}, {}};
        const V3 outward = normal((a0 + a1) / 2);
        if (cone) {
            // Each side has its own tip corner with the normal of its middle, since the point of a
            // cone has no single normal.
            const Corner tip{{c[0], c[1], z1}, outward, {(u0 + u1) / 2, 0}, {}};
            g.triangle(b0, b1, tip, outward, material);
        } else {
            const Corner t0{rim(a0, radius, z1), normal(a0), {u0, 0}, {}}, t1{rim(a1, radius, z1), normal(a1), {u1, 0}, {}};
            g.triangle(b0, b1, t1, outward, material);
            g.triangle(b0, t1, t0, outward, material);
            const V3 front{0, 0, 1};
            // The caps use their own corners with a flat normal, because sharing the rim's side
            // normals would shade the edge as if it were rounded.
            g.triangle(Corner{{c[0], c[1], z1}, front, {0.5f, 0.5f}, {}}, Corner{t0.p, front, {0, 0}, {}},
                       Corner{t1.p, front, {1, 0}, {}}, front, material);
        }
        const V3 back{0, 0, -1};
        g.triangle(Corner{{c[0], c[1], z0}, back, {0.5f, 0.5f}, {}}, Corner{b0.p, back, {0, 0}, {}},
                   Corner{b1.p, back, {1, 0}, {}}, back, material);
    }
}

// A small repeatable bump pattern for rough spheres.
float bumps(V3 d)
{
    // Depends only on the direction and stays within -1 and 1. Neighbouring faces that ask for the
    // same direction get the same height, so the surface has no cracks.
    return float(std::sin(d[0] * 7.1 + 1.3) * std::sin(d[1] * 5.3 + 0.7) * std::sin(d[2] * 6.7 + 2.1));
}

void sphere(Geometry& g, V3 c, float radius, int rings, int segments, float roughness, int material)
{
    auto point = [&](int ring, int segment) {
        // Ring 0 is the bottom point (-y) and ring `rings` the top one; segments run around the y
        // axis.
        const double theta = pi * ring / rings, phi = 2 * pi * segment / segments;
        const V3 d{float(std::sin(theta) * std::cos(phi)), float(-std::cos(theta)), float(std::sin(theta) * std::sin(phi))};
        // With radius 10 and roughness 0.1 the surface lies between 9 and 11. The corner's normal
        // stays the plain direction, so the shading is that of a smooth sphere.
        const float r = radius * (1.0f + roughness * bumps(d));
        return Corner{add(c, mul(d, r)), d, {float(segment) / float(segments), float(ring) / float(rings)}, {}};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            const Corner a = point(ring, segment), b = point(ring, segment + 1), d = point(ring + 1, segment),
                         e = point(ring + 1, segment + 1);
            const V3 outward = unit(sub(mul(add(add(a.p, b.p), add(d.p, e.p)), 0.25f), c));
            // At the bottom ring a and b are the same point, and at the top ring d and e are. The
            // triangle that would have no area is left out, so 2 rings of 3 segments give 6
            // triangles, not 12.
            if (ring > 0) g.triangle(a, b, e, outward, material);
            if (ring < rings - 1) g.triangle(a, e, d, outward, material);
        }
}

// A ring in the xy plane (ships pass through it along z), of square section.
void ring(Geometry& g, V3 c, float radius, float thickness, int segments, int material)
{
    for (int i = 0; i < segments; ++i) {
        const double a0 = 2 * pi * i / segments, a1 = 2 * pi * (i + 1) / segments;
        // `radius` runs to the middle of the section: radius 10 and thickness 2 cover 9 to 11.
        const float inner = radius - thickness / 2, outer = radius + thickness / 2, t = thickness / 2;
        V3 k[8];
        // The bits stand for angle, radius and z here instead of x, y and z. hexahedron() accepts
        // this because bits that differ still mark opposite sides.
        for (int j = 0; j < 8; ++j) {
            const double a = (j & 1) ? a1 : a0;
            const float r = (j & 2) ? outer : inner;
            k[j] = {c[0] + r * float(std::cos(a)), c[1] + r * float(std::sin(a)), c[2] + ((j & 4) ? t : -t)};
        }
        hexahedron(g, k, material);
    }
}

// A flat panel in the yz plane facing +x (give it a two-sided material to see it from both sides).
void panel(Geometry& g, V3 c, float height, float length, int material)
{
    const float h = height / 2, l = length / 2;
    g.quad({c[0], c[1] - h, c[2] - l}, {c[0], c[1] - h, c[2] + l}, {c[0], c[1] + h, c[2] + l},
           {c[0], c[1] + h, c[2] - l}, {1, 0, 0}, material);
}

// A standing figure of `height` facing +z, feet at y = 0, with eleven bones; each limb box moves with
// its bone, its upper end shared with the parent bone.
void person(Geometry& g, std::vector<ModelSourceBone>& bones, float height, int material)
{
    // The table below is measured for a figure 1.8 high; each joint, centre and half-extent is
    // multiplied by this.
    const float s = height / 1.8f;
    struct Part {
        const char* name;
        // Index into this table. Each parent stands before its children, so the bones also come
        // out parents first.
        int parent;
        V3 joint;       // where the bone turns, model frame
        V3 centre, half; // its box
    };
    const Part parts[] = {
        {"pelvis", -1, {0, 0.95f, 0}, {0, 0.95f, 0}, {0.17f, 0.1f, 0.1f}},
        {"spine", 0, {0, 1.05f, 0}, {0, 1.3f, 0}, {0.2f, 0.25f, 0.12f}},
        {"head", 1, {0, 1.55f, 0}, {0, 1.67f, 0}, {0.1f, 0.12f, 0.11f}},
        {"l_upperarm", 1, {-0.26f, 1.5f, 0}, {-0.3f, 1.33f, 0}, {0.05f, 0.16f, 0.05f}},
        {"l_forearm", 3, {-0.3f, 1.17f, 0}, {-0.3f, 1.02f, 0}, {0.045f, 0.15f, 0.045f}},
        {"r_upperarm", 1, {0.26f, 1.5f, 0}, {0.3f, 1.33f, 0}, {0.05f, 0.16f, 0.05f}},
        {"r_forearm", 5, {0.3f, 1.17f, 0}, {0.3f, 1.02f, 0}, {0.045f, 0.15f, 0.045f}},
        {"l_thigh", 0, {-0.1f, 0.88f, 0}, {-0.1f, 0.67f, 0}, {0.07f, 0.21f, 0.07f}},
        {"l_shin", 7, {-0.1f, 0.46f, 0}, {-0.1f, 0.25f, 0.02f}, {0.06f, 0.23f, 0.06f}},
        {"r_thigh", 0, {0.1f, 0.88f, 0}, {0.1f, 0.67f, 0}, {0.07f, 0.21f, 0.07f}},
        {"r_shin", 9, {0.1f, 0.46f, 0}, {0.1f, 0.25f, 0.02f}, {0.06f, 0.23f, 0.06f}},
    };
    // Offset of this figure's bones in the node's list. Parent numbers and weights are shifted by
    // it, so bones that are already there keep their indices.
    const int first = static_cast<int>(bones.size());
    for (int i = 0; i < static_cast<int>(std::size(parts)); ++i) {
        const Part& part = parts[i];
        ModelSourceBone bone;
        bone.name = part.name;
        bone.parent = part.parent < 0 ? -1 : first + part.parent;
        const V3 joint = mul(part.joint, s);
        const V3 from = part.parent < 0 ? V3{} : mul(parts[part.parent].joint, s);
        for (int k = 0; k < 3; ++k) {
            // The translation is relative to the parent's joint, while the bind offset undoes the
            // joint's full position. At height 1.8 the head has a y translation of 1.55 - 1.05 =
            // 0.5 and a bind offset of -1.55.
            bone.translation[k] = joint[k] - from[k];
            bone.bind[12 + k] = -joint[k]; // back from the model frame to the bone's
        }
        bones.push_back(bone);

        const V3 c = mul(part.centre, s), h = mul(part.half, s);
        const std::size_t start = g.triangles.size();
        g.weight = SkinWeight{{first + i, -1, -1, -1}, {1.0f, 0.0f, 0.0f, 0.0f}};
        wedge(g, c, h, 1.0f, material);
        // Must be cleared, or shapes added to this node later would also follow the last bone.
        g.weight = SkinWeight{{-1, -1, -1, -1}, {}};
        // The upper end bends with the parent as well.
        if (part.parent >= 0)
            for (std::size_t t = start; t < g.triangles.size(); ++t)
                for (Corner& k : g.triangles[t].c)
                    if (k.p[1] > c[1]) k.weight = SkinWeight{{first + i, first + part.parent, -1, -1}, {0.7f, 0.3f, 0, 0}};
    }
}

// ---- Recipes ----

struct RecipeNode {
    std::string name;
    // Index into Recipe::nodes; -1 is the root, which is at index 0.
    int parent = -1;
    float position[3] = {};
    // Degrees, converted in source_node().
    float yaw = 0.0f;
    std::uint32_t flags = 0;
    Geometry geometry;
    std::vector<ModelSourceTag> tags;
    std::vector<ModelSourceBone> bones;
};

struct Recipe {
    std::string name;
    bool skinned = false;
    // The name used in the recipe text, with the material itself. Triangle::material is an index
    // into this list.
    std::vector<std::pair<std::string, ModelSourceMaterial>> materials;
    std::vector<RecipeNode> nodes;
    std::vector<std::string> also; // further names the same model and its animation files are written under
};

// Corners are merged only when their floats match bit for bit. This gives the map keys a strict
// order for any value, but 0.0 and -0.0 count as different.
std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The mesh of a node in file form: positions shared by corners that agree (and, unless the mesh keeps
// its normals per corner, have the same normal), texture coordinates shared alike.
ModelSourceMesh mesh_of(const Recipe& recipe, const RecipeNode& node, bool skinned)
{
    ModelSourceMesh m;
    m.name = node.name;
    m.flags = node.flags;
    // With normals per corner the key leaves the normal out, so the faces meeting at a point share
    // one position. Otherwise a box keeps three entries at each corner point, one per side.
    const bool corner = node.flags & MESH_CORNER_NORMALS;
    using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::int32_t, std::int32_t, std::uint32_t>;
    std::map<Key, std::uint16_t> positions;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint16_t> texcoords;
    std::map<int, std::uint16_t> materials;
    for (const Triangle& t : node.geometry.triangles) {
        // The mesh lists only the materials it uses, in order of first use. Triangles with the
        // model's materials 3, 1, 3 get 0, 1, 0.
        if (!materials.count(t.material)) {
            materials[t.material] = static_cast<std::uint16_t>(m.materials.size());
            m.materials.push_back(recipe.materials[static_cast<std::size_t>(t.material)].second);
        }
        MeshFace face;
        face.material = materials[t.material];
        for (int k = 0; k < 3; ++k) {
            const Corner& c = t.c[k];
            const bool own_normal = !corner;
            // Two bones and the first weight are enough to tell skinned corners apart: person()
            // sets no further bones, and its second weight follows from the first.
            const Key key{bits(c.p[0]), bits(c.p[1]), bits(c.p[2]), own_normal ? bits(c.n[0]) : 0u,
                          own_normal ? bits(c.n[1]) : 0u, own_normal ? bits(c.n[2]) : 0u, c.weight.bone[0],
                          c.weight.bone[1], bits(c.weight.weight[0])};
            // The next free index is stored only if the key is new. It fits 16 bits because
            // recipe_line() stops a node at 60000 corners.
            auto [it, added] = positions.try_emplace(key, static_cast<std::uint16_t>(m.positions.size()));
            if (added) {
                m.positions.push_back(c.p);
                // Here normals run parallel to positions, as the weights below do. In the
                // per-corner form they are instead appended three per face, in face order, whether
                // or not the position was new.
                if (!corner) m.normals.push_back(c.n);
                if (skinned) m.weights.push_back(c.weight);
            }
            face.position[k] = it->second;
            auto [uv, new_uv] = texcoords.try_emplace({bits(c.uv[0]), bits(c.uv[1])},
                                                      static_cast<std::uint16_t>(m.texcoords.size()));
            if (new_uv) m.texcoords.push_back(c.uv);
            face.texcoord[k] = uv->second;
            if (corner) m.normals.push_back(c.n);
        }
        m.faces.push_back(face);
    }
    m.bones = node.bones;
    return m;
}

// Builds a node and, by recursion, everything below it. It ends because a parent always has a
// lower index than its children. The scan runs in file order, so siblings keep the order of the
// recipe.
ModelSourceNode source_node(const Recipe& recipe, int index)
{
    const RecipeNode& node = recipe.nodes[static_cast<std::size_t>(index)];
    ModelSourceNode out;
    const double yaw = node.yaw * pi / 180.0;
    const float c = float(std::cos(yaw)), s = float(std::sin(yaw));
    // Turned about +y: the node's x axis swings toward -z.
    const float rows[4][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {node.position[0], node.position[1], node.position[2]}};
    std::memcpy(out.pivot, rows, sizeof rows);
    // Weights are written for the root mesh only, which matches the rule that a person belongs to
    // the root.
    out.mesh = mesh_of(recipe, node, recipe.skinned && index == 0);
    out.tags = node.tags;
    for (int i = 0; i < static_cast<int>(recipe.nodes.size()); ++i)
        if (recipe.nodes[static_cast<std::size_t>(i)].parent == index) out.children.push_back(source_node(recipe, i));
    return out;
}

// Accepts a word only if all of it is a finite number, so an empty word, "3x" and "inf" fail.
// `out` is overwritten even then.
bool number(const std::string& text, float& out)
{
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// Reads `count` words starting at index `from`. The length test comes first, so short lines fail
// without reading past the end; on a bad word the earlier values have already been stored.
bool numbers(const std::vector<std::string>& w, std::size_t from, std::size_t count, float* out)
{
    if (w.size() < from + count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!number(w[from + i], out[i])) return false;
    return true;
}

bool hex(const std::string& text, std::uint32_t& out)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    out = static_cast<std::uint32_t>(v);
    return !text.empty() && end == text.c_str() + text.size();
}

// Returns -1 for an unknown name. If a name was given twice, the first material is found.
int material_index(const Recipe& r, const std::string& name)
{
    for (std::size_t i = 0; i < r.materials.size(); ++i)
        if (r.materials[i].first == name) return static_cast<int>(i);
    return -1;
}

// One recipe line; the reason in `error` when it is wrong.
bool recipe_line(std::vector<Recipe>& recipes, const std::vector<std::string>& w, std::string& error)
{
    // Needs at least one word, which make_demo_models() ensures by skipping blank lines.
    const std::string& key = w[0];
    if (key == "model") {
        // The comma expression stores the message and then returns false; the same form is used
        // for the errors below.
        if (w.size() < 2) return error = "model: a name is needed", false;
        recipes.push_back(Recipe{w[1], w.size() > 2 && w[2] == "skinned", {}, {}, {}});
        return true;
    }
    if (recipes.empty()) return error = "a model line comes first", false;
    // Lines carry no reference to their model: each applies to the latest model, and shapes, tags
    // and forms to its latest node.
    Recipe& r = recipes.back();
    if (key == "also") {
        if (w.size() < 2) return error = "also: a name is needed", false;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const std::string& name = w[i];
            const std::size_t dot = name.rfind('.');
            const std::size_t own_dot = r.name.rfind('.');
            // A leading dot is refused too, since it would leave an empty base name for the
            // animation files. The extensions are compared without regard to case.
            if (dot == std::string::npos || dot == 0 || own_dot == std::string::npos ||
                strcasecmp(name.c_str() + dot, r.name.c_str() + own_dot) != 0)
                return error = "also: " + name + " needs the model's own extension", false;
            // The list includes this model and the names just added, so repeating a name within
            // one line is caught as well.
            for (const Recipe& other : recipes) {
                bool taken = strcasecmp(other.name.c_str(), name.c_str()) == 0;
                for (const std::string& a : other.also) taken = taken || strcasecmp(a.c_str(), name.c_str()) == 0;
                if (taken) return error = "also: " + name + " names a model already", false;
            }
            r.also.push_back(name);
        }
        return true;
    }
    if (key == "material") {
        if (w.size() < 2) return error = "material: a name is needed", false;
        ModelSourceMaterial m;
        static const char* slots[6] = {"base=", "slot1=", "specular=", "slot3=", "glow=", "slot5="};
        for (std::size_t i = 2; i < w.size(); ++i) {
            bool known = false;
            // The position of the prefix in `slots` is the texture index: "glow=lamp.tga" puts
            // "lamp.tga" into textures[4].
            for (int s = 0; s < 6; ++s)
                if (w[i].rfind(slots[s], 0) == 0) {
                    m.textures[s] = w[i].substr(std::strlen(slots[s]));
                    known = true;
                }
            if (w[i] == "two-sided") {
                m.flags |= MATERIAL_TWO_SIDED;
                known = true;
            }
            if (w[i].rfind("colour=", 0) == 0) {
                if (!hex(w[i].substr(7), m.colours[0])) return error = "bad colour", false;
                // The recipe gives one colour, and both colour entries receive it.
                m.colours[1] = m.colours[0];
                known = true;
            }
            if (!known) return error = "material: unknown word " + w[i], false;
        }
        r.materials.emplace_back(w[1], m);
        return true;
    }
    if (key == "node") {
        RecipeNode n;
        if (w.size() < 6 || !numbers(w, 3, 3, n.position)) return error = "node NAME PARENT X Y Z [YAW]", false;
        if (w.size() > 6 && !number(w[6], n.yaw)) return error = "bad yaw", false;
        n.name = w[1];
        // The first node has no earlier node to hang on, so only "-" can succeed there, and "-" is
        // refused later. Hence node 0 is the root, and parents always come before their children.
        if (w[2] == "-") {
            if (!r.nodes.empty()) return error = "a model has one root", false;
        } else {
            for (std::size_t i = 0; i < r.nodes.size(); ++i)
                if (r.nodes[i].name == w[2]) n.parent = static_cast<int>(i);
            if (n.parent < 0) return error = "no parent node " + w[2], false;
        }
        r.nodes.push_back(std::move(n));
        return true;
    }
    if (r.nodes.empty()) return error = "a node line comes first", false;
    RecipeNode& node = r.nodes.back();
    if (key == "form") {
        for (std::size_t i = 1; i < w.size(); ++i) {
            // The words of a form line add up, and so do several form lines for one node.
            if (w[i] == "packed") node.flags |= MESH_PACKED;
            else if (w[i] == "indexed") node.flags |= MESH_INDEXED_NORMALS;
            else if (w[i] == "corner") node.flags |= MESH_CORNER_NORMALS;
            else if (w[i] == "keyframed") node.flags |= MESH_VERTEX_KEYFRAMES;
            else return error = "form: unknown word " + w[i], false;
        }
        return true;
    }
    if (key == "tag") {
        // One to four points are allowed, making 5, 8, 11 or 14 words in all.
        if (w.size() < 5 || (w.size() - 2) % 3 != 0 || w.size() > 14) return error = "tag TEXT X Y Z [X Y Z]...", false;
        ModelSourceTag t;
        t.text = w[1];
        for (std::size_t i = 2; i < w.size(); i += 3) {
            float p[3];
            if (!numbers(w, i, 3, p)) return error = "bad tag point", false;
            t.vectors.emplace_back(p[0], p[1], p[2]);
        }
        node.tags.push_back(t);
        return true;
    }
    if (key == "value") {
        std::uint32_t v;
        if (node.tags.empty() || w.size() != 2 || !hex(w[1], v)) return error = "value AARRGGBB after a tag", false;
        node.tags.back().value = v;
        return true;
    }
    // Shapes: a material, then numbers.
    if (w.size() < 2) return error = "unknown line", false;
    const int material = material_index(r, w[1]);
    if (material < 0) return error = "no material " + w[1], false;
    // Starts at zero so that a sphere without its optional ninth word has no roughness.
    float a[8] = {};
    Geometry& g = node.geometry;
    // When the numbers are missing or wrong, the test falls through the whole chain to the last
    // branch, which reports an incomplete line.
    if (key == "box" && numbers(w, 2, 6, a)) {
        wedge(g, {a[0], a[1], a[2]}, {a[3], a[4], a[5]}, 1.0f, material);
    } else if (key == "wedge" && numbers(w, 2, 7, a)) {
        wedge(g, {a[0], a[1], a[2]}, {a[3], a[4], a[5]}, a[6], material);
    } else if ((key == "cylinder" || key == "cone") && numbers(w, 2, 6, a) && a[5] >= 3) {
        round_solid(g, {a[0], a[1], a[2]}, a[3], a[4], int(a[5]), key == "cone", material);
    } else if (key == "sphere" && numbers(w, 2, 6, a) && a[4] >= 2 && a[5] >= 3) {
        if (w.size() > 8 && !number(w[8], a[6])) return error = "bad roughness", false;
        sphere(g, {a[0], a[1], a[2]}, a[3], int(a[4]), int(a[5]), a[6], material);
    } else if (key == "ring" && numbers(w, 2, 6, a) && a[5] >= 3) {
        ring(g, {a[0], a[1], a[2]}, a[3], a[4], int(a[5]), material);
    } else if (key == "panel" && numbers(w, 2, 5, a)) {
        panel(g, {a[0], a[1], a[2]}, a[3], a[4], material);
    } else if (key == "person" && numbers(w, 2, 1, a)) {
        // Only node 0 of a skinned model gets its weights written by source_node(), so bones on
        // another node would have no effect on its mesh.
        if (!r.skinned || r.nodes.size() != 1) return error = "a person is the root of a skinned model", false;
        person(g, node.bones, a[0], material);
    } else {
        return error = "unknown or incomplete line " + key, false;
    }
    // Each triangle may add three new entries, so this keeps the 16-bit indices of mesh_of() from
    // wrapping. 20000 triangles are still accepted. The shape has been added by now, but the error
    // makes the whole build fail.
    if (g.triangles.size() * 3 > 60000) return error = "the node has too many corners", false;
    return true;
}

} // namespace

// Parses the recipes, then appends each model, its animation files and their renamed copies to
// `out`. On false, `out` may still hold the models that could be made, so callers must look at the
// result.
bool make_demo_models(const fs::path& content, std::vector<BuiltModel>& out)
{
    const fs::path source = content / "models.txt";
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "build-content: cannot read %s\n", source.c_str());
        return false;
    }
    std::vector<Recipe> recipes;
    std::string line;
    bool ok = true;
    for (int number_of_line = 1; std::getline(in, line); ++number_of_line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty() || w[0][0] == '#') continue;
        std::string error;
        // Reading goes on after a bad line so that one run reports as many errors as it can. A bad
        // model or node line can cause further messages, since later lines then apply to the one
        // before.
        if (!recipe_line(recipes, w, error)) {
            std::fprintf(stderr, "build-content: %s:%d: %s\n", source.c_str(), number_of_line, error.c_str());
            ok = false;
        }
    }
    for (const Recipe& r : recipes) {
        // Has to be skipped: source_node() below reads node 0 without checking.
        if (r.nodes.empty()) {
            std::fprintf(stderr, "build-content: model %s has no nodes\n", r.name.c_str());
            ok = false;
            continue;
        }
        ModelSource source_model;
        source_model.skinned = r.skinned;
        source_model.root = source_node(r, 0);
        // Marks where this recipe's files begin, as `out` also holds those of earlier recipes.
        const std::size_t first = out.size();
        out.push_back(BuiltModel{r.name, models_folder, model_file_write(source_model)});
        make_demo_animation(r.name, source_model, models_folder, out);
        // Each further name gets a copy of the model and of its animation files named after the model,
        // renamed (the animation list and frame data are found by the model's base name); files that go
        // by their own names, such as a sequence's own file, are shared.
        const std::string base = r.name.substr(0, r.name.rfind('.'));
        // Fixed before any copy is added, so the loop goes over the original files only and does
        // not copy the copies.
        const std::size_t made = out.size();
        for (const std::string& name : r.also) {
            const std::string other_base = name.substr(0, name.rfind('.'));
            for (std::size_t i = first; i < made; ++i) {
                // The dot is part of the comparison, so files of "ship" match "ship." but not
                // "shipyard.3D".
                if (strncasecmp(out[i].file_name.c_str(), (base + ".").c_str(), base.size() + 1) != 0) continue;
                // Copied by value before push_back, which may move the elements of `out` and would
                // leave a reference dangling.
                BuiltModel copy = out[i];
                copy.file_name = other_base + copy.file_name.substr(base.size());
                out.push_back(std::move(copy));
            }
        }
    }
    return ok;
}

bool build_models(const fs::path& content, const fs::path& tree)
{
    std::vector<BuiltModel> models;
    // Everything is built in memory first, so an error in the recipes leaves the output tree
    // untouched.
    if (!make_demo_models(content, models)) return false;
    // The model files proper (not their animation files) are also listed in the game directory's
    // Models folder, which the model preloading searches (it reads the data from the model set).
    std::set<std::string> model_files;
    std::ifstream recipes(content / "models.txt");
    for (std::string line; std::getline(recipes, line);) {
        std::istringstream words(line);
        std::string word, name;
        // Only the names on model lines are collected; the recipe was already checked above, so
        // errors are not looked for again.
        if (words >> word >> name && word == "model") model_files.insert(name);
    }
    for (const BuiltModel& m : models) {
        std::vector<fs::path> targets{tree / m.folder / m.file_name};
        // A listed model is written twice with the same bytes, once in its set folder and once
        // under Models.
        if (model_files.count(m.file_name)) targets.push_back(tree / "Models" / m.file_name);
        for (const fs::path& target : targets) {
            std::error_code ec;
            fs::create_directories(target.parent_path(), ec);
            // `ec` is set only when the folder could not be made; one that exists already is no
            // error.
            if (ec || !write_file_atomic(target.string(), m.bytes)) {
                std::fprintf(stderr, "build-content: cannot write %s\n", target.c_str());
                return false;
            }
        }
    }
    return true;
}

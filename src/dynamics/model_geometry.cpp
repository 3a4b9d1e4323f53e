#include "dynamics/model_geometry.h"

#include "core/fatal_error.h"
#include "core/matrix.h"
#include "dynamics/dynamic_object.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "terrain/terrain_height.h"
#include "world/group.h"
#include "world/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

Vector3d contact_point;
Vector contact_normal;
std::int32_t contact_face = -1;
Vector3d surface_normal(0.0, 0.0, 1.0);
bool surface_found = false;
bool ray_hit = false;

void contact_state_reset()
{
    contact_point = Vector3d();
    contact_normal = Vector();
    contact_face = -1;
    surface_normal = Vector3d(0.0, 0.0, 1.0);
    surface_found = false;
    ray_hit = false;
}

namespace {

// Model trees are far shallower; a deeper one is taken as damaged and not followed further.
constexpr int tree_depth_limit = 64;

// The allocation of a face-normal cache reports this place when it fails.
constexpr int normal_cache_line = 648;

struct V3 {
    float x, y, z;
};

V3 sub(const V3& a, const V3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(const V3& a, const V3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 v3(const Vector& v)
{
    return {v.x, v.y, v.z};
}

// One triangle against the segment s + d u. Accepted when the face faces the segment, the crossing lies
// ahead of s and not beyond a nearer known hit (an equal one is taken), and inside the triangle; then
// t = u.
bool triangle_accepts(const V3& s, const V3& d, const V3& n, const V3& w0, const V3& w1, const V3& w2, float& t)
{
    const float den = dot(n, d);
    if (den >= 0.0f) return false;
    const float u = dot(n, sub(w0, s)) / den;
    if (u < 0.0f) return false;
    if (t > 0.0f && u > t) return false;
    const V3 p{s.x + d.x * u, s.y + d.y * u, s.z + d.z * u};
    if (dot(cross(sub(w1, w0), sub(p, w0)), n) < 0.0f) return false;
    if (dot(cross(sub(w2, w1), sub(p, w1)), n) < 0.0f) return false;
    if (dot(cross(sub(w0, w2), sub(p, w2)), n) < 0.0f) return false;
    t = u;
    return true;
}

void accept(int triangle, const V3& n)
{
    contact_face = triangle * 3;
    contact_normal = Vector(n.x, n.y, n.z);
}

// Both points strictly beyond the same face of the box.
bool beyond_one_face(const V3& s, const V3& e, const float lo[3], const float hi[3])
{
    const float a[3] = {s.x, s.y, s.z};
    const float b[3] = {e.x, e.y, e.z};
    for (int k = 0; k < 3; ++k) {
        if (a[k] < lo[k] && b[k] < lo[k]) return true;
        if (a[k] > hi[k] && b[k] > hi[k]) return true;
    }
    return false;
}

// The twelve triangles of a box, as corner numbers (c0..c3 round the bottom from the minimum corner, c4..c7
// above them) with their outward normals, in the order that gives contact_face. Each is listed turning
// the other way round its normal, so the inside test takes its corners in reverse order.
struct BoxTriangle {
    int c[3];
    V3 n;
};
constexpr BoxTriangle box_triangles[12] = {
    {{0, 1, 2}, {0, 0, -1}}, {{0, 2, 3}, {0, 0, -1}}, {{3, 2, 6}, {0, 1, 0}},  {{3, 6, 7}, {0, 1, 0}},
    {{1, 5, 6}, {1, 0, 0}},  {{1, 6, 2}, {1, 0, 0}},  {{6, 5, 4}, {0, 0, 1}},  {{7, 6, 4}, {0, 0, 1}},
    {{4, 0, 3}, {-1, 0, 0}}, {{7, 4, 3}, {-1, 0, 0}}, {{1, 0, 4}, {0, -1, 0}}, {{1, 4, 5}, {0, -1, 0}},
};

V3 box_corner(int c, const float lo[3], const float hi[3])
{
    // c0 (min, min, min), c1 (max, min, min), c2 (max, max, min), c3 (min, max, min), then the same at
    // the maximum z.
    const bool max_x = (c & 3) == 1 || (c & 3) == 2;
    const bool max_y = (c & 3) >= 2;
    const bool max_z = c >= 4;
    return {max_x ? hi[0] : lo[0], max_y ? hi[1] : lo[1], max_z ? hi[2] : lo[2]};
}

bool box_faces_hit(const V3& s, const V3& d, const float lo[3], const float hi[3], float& t)
{
    for (int i = 0; i < 12; ++i) {
        const BoxTriangle& tri = box_triangles[i];
        const V3 w0 = box_corner(tri.c[2], lo, hi);
        const V3 w1 = box_corner(tri.c[1], lo, hi);
        const V3 w2 = box_corner(tri.c[0], lo, hi);
        if (triangle_accepts(s, d, tri.n, w0, w1, w2, t)) {
            accept(i, tri.n);
            return true;
        }
    }
    return false;
}

V3 vertex(const Mesh& mesh, int index)
{
    float p[3];
    mesh.GetVertexPosition(index, p);
    return {p[0], p[1], p[2]};
}

// The triangles of a mesh whose three indices name vertices of it; the index array may be shorter than
// the count says.
int usable_triangles(const Mesh& mesh)
{
    return std::min(mesh.triangle_count, static_cast<int>(mesh.indices.size() / 3));
}

bool triangle_in_mesh(const Mesh& mesh, int i)
{
    for (int k = 0; k < 3; ++k)
        if (mesh.indices[static_cast<std::size_t>(i) * 3 + k] >= mesh.vertex_count) return false;
    return true;
}

const Vector* face_normals(Group* group, const Mesh& mesh)
{
    if (group->face_normals) return group->face_normals;
    Vector* normals = new (std::nothrow) Vector[static_cast<std::size_t>(mesh.triangle_count)];
    if (!normals) out_of_memory("Crash", normal_cache_line);
    const int usable = usable_triangles(mesh);
    for (int i = 0; i < usable; ++i) {
        if (!triangle_in_mesh(mesh, i)) continue;
        const std::uint16_t* tri = &mesh.indices[static_cast<std::size_t>(i) * 3];
        const V3 w0 = vertex(mesh, tri[0]);
        const V3 w1 = vertex(mesh, tri[1]);
        const V3 w2 = vertex(mesh, tri[2]);
        const V3 n = cross(sub(w1, w0), sub(w2, w1));
        normals[i] = Vector(n.x, n.y, n.z);
    }
    group->face_normals = normals;
    return normals;
}

bool mesh_triangles_hit(Group* group, const Mesh& mesh, const V3& s, const V3& d, float& t)
{
    const Vector* normals = face_normals(group, mesh);
    const int usable = usable_triangles(mesh);
    bool hit = false;
    for (int i = 0; i < usable; ++i) {
        if (!triangle_in_mesh(mesh, i)) continue;
        const std::uint16_t* tri = &mesh.indices[static_cast<std::size_t>(i) * 3];
        const V3 n = v3(normals[i]);
        if (triangle_accepts(s, d, n, vertex(mesh, tri[0]), vertex(mesh, tri[1]), vertex(mesh, tri[2]), t)) {
            accept(i, n);
            hit = true;
        }
    }
    return hit;
}

bool segment_hits_group(Group* group, float& t, const Vector& start, const Vector& end, bool coarse, float margin,
                        int depth)
{
    static const Matrix identity;
    const Matrix& frame = group->frame_matrix ? *group->frame_matrix : identity;
    const V3 s = v3(frame.TransformVector(start));
    const V3 e = v3(frame.TransformVector(end));
    ModelNode* node = group->model;

    if (!(group->flags & GROUP_BOX_DONE)) group_bounding_box(group, node ? node->LocalMatrix() : Matrix());

    bool box_mode = false;
    bool outside = false;
    float lo[3];
    float hi[3];
    if (coarse && (group->flags & GROUP_BOX_VALID)) {
        const Vector3d& a = group->points[0];
        const Vector3d& b = group->points[1];
        lo[0] = static_cast<float>(a.x) - margin, lo[1] = static_cast<float>(a.y) - margin;
        lo[2] = static_cast<float>(a.z) - margin;
        hi[0] = static_cast<float>(b.x) + margin, hi[1] = static_cast<float>(b.y) + margin;
        hi[2] = static_cast<float>(b.z) + margin;
        if (beyond_one_face(s, e, lo, hi)) return false;
        box_mode = true;
    } else if (node) {
        const float node_lo[3] = {node->box_min.x, node->box_min.y, node->box_min.z};
        const float node_hi[3] = {node->box_max.x, node->box_max.y, node->box_max.z};
        outside = beyond_one_face(s, e, node_lo, node_hi);
    }

    bool hit = false;
    const Mesh* mesh = node ? node->GetMesh() : nullptr;
    if (!outside && mesh && mesh->triangle_count > 2) {
        if (!box_mode) {
            std::copy(mesh->box_min, mesh->box_min + 3, lo);
            std::copy(mesh->box_max, mesh->box_max + 3, hi);
        }
        if (!beyond_one_face(s, e, lo, hi)) {
            const V3 d = sub(e, s);
            if (coarse || (mesh->flags & 1u)) {
                if (box_faces_hit(s, d, lo, hi, t)) return true;
            } else {
                hit = mesh_triangles_hit(group, *mesh, s, d, t);
            }
        }
    }
    if (coarse) return hit;

    // The group's children follow the node's; a group built from other data may hold fewer or more.
    const int children = node && group->children ? std::min<int>(group->child_count, node->ChildCount()) : 0;
    if (depth >= tree_depth_limit) return hit;
    const Vector s_here(s.x, s.y, s.z);
    const Vector e_here(e.x, e.y, e.z);
    for (int i = 0; i < children; ++i) {
        Group* child = group->children[i];
        if (child && segment_hits_group(child, t, s_here, e_here, false, 0.0f, depth + 1)) hit = true;
    }
    return hit;
}

bool is_person_kind(const ObjectDefinition* definition)
{
    return definition && definition_is_person(definition);
}

bool same_point(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector to_float(const Vector3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// ---- The reach of a model's faces ----
//
// A sweep that passes far from every face of a model finds nothing, and all it leaves behind is
// contact_face at -1 and the boxes of the groups it visits made. The faces of a group tree lie within
// a sphere round the model's origin: a segment whose line, from its start on, keeps outside that sphere
// by more than the rounding of the test can accept no face, whatever it meets beyond its end. The sphere
// is found once per group tree from the geometry the test reads (every vertex of each mesh and each
// mesh's box, taken back through the frames of the groups), like the boxes and the face normals.

// The map q = p * m + t (row vectors) between the frame of the model and the frame of a group.
struct Affine {
    double m[3][3];
    double t[3];
};

double frobenius(const double m[3][3])
{
    double sum = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum += m[r][c] * m[r][c];
    return std::sqrt(sum);
}

void multiply3(const double a[3][3], const double b[3][3], double out[3][3])
{
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::copy(&r[0][0], &r[0][0] + 9, &out[0][0]);
}

void apply(const Affine& f, const double p[3], double out[3])
{
    for (int c = 0; c < 3; ++c) out[c] = p[0] * f.m[0][c] + p[1] * f.m[1][c] + p[2] * f.m[2][c] + f.t[c];
}

// The inverse of a 3 x 3 matrix; false when it has none that is finite.
bool invert3(const double a[3][3], double out[3][3])
{
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (!(std::fabs(det) > 0.0)) return false;
    const double r[3][3] = {
        {c00, a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][1] * a[1][2] - a[0][2] * a[1][1]},
        {c01, a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][2] * a[1][0] - a[0][0] * a[1][2]},
        {c02, a[0][1] * a[2][0] - a[0][0] * a[2][1], a[0][0] * a[1][1] - a[0][1] * a[1][0]},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = r[i][j] / det;
            if (!std::isfinite(out[i][j])) return false;
        }
    return true;
}

struct ReachWalk {
    double reach = 0.0;
    double stretch = 0.0;
    double shift = 0.0;
    long visits = 0;
};

constexpr long reach_visit_limit = 100000;

// The group (at `depth`, visited as segment_hits_group visits it) and its children. `to_parent` maps the
// model's frame to the parent group's, `from_parent` back. False when no bound can be given.
bool reach_of_group(const Group* group, const Affine& to_parent, const Affine& from_parent, int depth, ReachWalk& walk)
{
    if (++walk.visits > reach_visit_limit) return false;
    static const Matrix identity;
    const Matrix& frame = group->frame_matrix ? *group->frame_matrix : identity;
    // This group's frame after the parent's, and its inverse.
    Affine to_group;
    Affine from_group;
    double a[3][3];
    double a_inverse[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = frame.m[r][c];
    if (!invert3(a, a_inverse)) return false;
    multiply3(to_parent.m, a, to_group.m);
    for (int c = 0; c < 3; ++c)
        to_group.t[c] = to_parent.t[0] * a[0][c] + to_parent.t[1] * a[1][c] + to_parent.t[2] * a[2][c] + frame.m[3][c];
    multiply3(a_inverse, from_parent.m, from_group.m);
    double back[3];
    for (int c = 0; c < 3; ++c)
        back[c] = -(frame.m[3][0] * a_inverse[0][c] + frame.m[3][1] * a_inverse[1][c] + frame.m[3][2] * a_inverse[2][c]);
    apply(from_parent, back, from_group.t);
    const double out_norm = frobenius(from_group.m);
    walk.stretch = std::max(walk.stretch, frobenius(to_group.m) * out_norm);
    walk.shift = std::max(walk.shift,
                          std::sqrt(to_group.t[0] * to_group.t[0] + to_group.t[1] * to_group.t[1] +
                                    to_group.t[2] * to_group.t[2]) * out_norm);

    auto take = [&](const float p[3]) {
        const double q[3] = {p[0], p[1], p[2]};
        double o[3];
        apply(from_group, q, o);
        walk.reach = std::max(walk.reach, std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]));
    };
    const ModelNode* node = group->model;
    if (const Mesh* mesh = node ? node->GetMesh() : nullptr) {
        if (mesh->vertex_count < 0 || static_cast<std::size_t>(mesh->vertex_count) > mesh->vertices.size()) return false;
        for (int v = 0; v < mesh->vertex_count; ++v) take(mesh->vertices[static_cast<std::size_t>(v)].position);
        for (int c = 0; c < 8; ++c) {
            const float corner[3] = {c & 1 ? mesh->box_max[0] : mesh->box_min[0], c & 2 ? mesh->box_max[1] : mesh->box_min[1],
                                     c & 4 ? mesh->box_max[2] : mesh->box_min[2]};
            take(corner);
        }
    }
    const int children = node && group->children ? std::min<int>(group->child_count, node->ChildCount()) : 0;
    if (depth >= tree_depth_limit) return true;
    for (int i = 0; i < children; ++i)
        if (const Group* child = group->children[i])
            if (!reach_of_group(child, to_group, from_group, depth + 1, walk)) return false;
    return true;
}

// The reach of the group tree's faces, made on first use; false when there is no bound.
bool model_reach(Group* group)
{
    if (group->reach_state == 0 || group->reach_model != group->model) {
        const Affine unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
        ReachWalk walk;
        const bool known = reach_of_group(group, unit, unit, 0, walk) && std::isfinite(walk.reach) &&
                           std::isfinite(walk.stretch) && std::isfinite(walk.shift);
        group->reach_model = group->model;
        group->reach_state = known ? 1 : -1;
        group->reach = walk.reach;
        group->reach_stretch = walk.stretch;
        group->reach_shift = walk.shift;
    }
    return group->reach_state == 1;
}

// The segment's line from its start on passes the model's faces by more than the test's rounding, so
// segment_hits_model would accept no face. The rounding allowed for: the group frames' float results
// (their errors magnified by the frames, and turned by the segment's length into an error of its
// direction) and the face tests themselves, each a hundred times the float epsilon and more.
bool segment_misses_model(Group* group, const Vector& start, const Vector& end)
{
    if (!sweep_reach_enabled || !model_reach(group)) return false;
    const double s[3] = {start.x, start.y, start.z};
    const double d[3] = {static_cast<double>(end.x) - start.x, static_cast<double>(end.y) - start.y,
                         static_cast<double>(end.z) - start.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double s_length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // A segment of no length: every face test divides by nothing and is refused.
    if (dd == 0.0) return true;
    const double along = std::max(0.0, -(s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) / dd);
    double nearest = 0.0;
    for (int i = 0; i < 3; ++i) nearest += (s[i] + d[i] * along) * (s[i] + d[i] * along);
    nearest = std::sqrt(nearest);
    const double length = std::sqrt(dd);
    const double e_length = std::sqrt((s[0] + d[0]) * (s[0] + d[0]) + (s[1] + d[1]) * (s[1] + d[1]) +
                                      (s[2] + d[2]) * (s[2] + d[2]));
    const double k = group->reach_stretch;
    const double reach = group->reach;
    const double rounding =
        1e-5 * ((k * (s_length + e_length) + 2.0 * group->reach_shift) * (1.0 + (s_length + reach) / length) +
                k * reach + group->reach_shift) +
        1e-6;
    // Also false for a NaN anywhere.
    return nearest > reach + rounding;
}

// The groups' boxes a sweep of the tree makes on its way (segment_hits_group's visits).
void make_group_boxes(Group* group, int depth)
{
    ModelNode* node = group->model;
    if (!(group->flags & GROUP_BOX_DONE)) group_bounding_box(group, node ? node->LocalMatrix() : Matrix());
    const int children = node && group->children ? std::min<int>(group->child_count, node->ChildCount()) : 0;
    if (depth >= tree_depth_limit) return;
    for (int i = 0; i < children; ++i)
        if (Group* child = group->children[i]) make_group_boxes(child, depth + 1);
}

} // namespace

bool sweep_reach_enabled = true;

bool segment_hits_model(Group* group, float& t, const Vector& start, const Vector& end, bool coarse, float margin)
{
    return group && segment_hits_group(group, t, start, end, coarse, margin, 0);
}

bool sweep_test_object(WorldObject* target, MovingObject* mover, Vector3d reference, int exact, bool coarse,
                       float margin)
{
    if (!exact && target->radius < 1.0f) return true;
    Vector3d s = mover->sweep_start;
    Vector3d e = mover->previous_position;
    const Transform& frame = target->orientation;

    if (is_person_kind(mover->head_definition)) {
        const Vector3d lift = matrix_column(mover->orientation.rotation, 2).Times(0.1f);
        s = frame.InverseRotateVector(s.Minus(reference).Plus(lift));
        e = frame.InverseRotateVector(e.Minus(reference).Plus(lift));
        if (same_point(s, e)) return false;
        const Vector3d dir = e.Minus(s).Normalized();
        s = s.Minus(dir.Times(mover->radius));
        e = e.Plus(dir.Times(mover->radius));
    } else if (!exact) {
        if (same_point(s, e)) return false;
        const Vector3d dir = e.Minus(s).Normalized();
        Vector3d a;
        Vector3d b;
        if (object_model_bounds(mover, a, b)) {
            const Vector3d nd = mover->orientation.InverseRotateVector(dir);
            s = s.Plus(mover->orientation.RotateVector(Vector3d(a.x * nd.x, a.y * nd.y, a.z * nd.z)));
            e = e.Plus(mover->orientation.RotateVector(Vector3d(b.x * nd.x, b.y * nd.y, b.z * nd.z)));
        } else {
            s = s.Minus(dir.Times(mover->radius));
            e = e.Plus(dir.Times(mover->radius));
        }
        s = frame.InverseRotateVector(s.Minus(reference));
        e = frame.InverseRotateVector(e.Minus(reference));
    } else {
        s = frame.InverseRotateVector(s.Minus(reference));
        e = frame.InverseRotateVector(e.Minus(reference));
    }

    s = to_model_axes(s);
    e = to_model_axes(e);
    float t = 0.0f;
    contact_face = -1;
    const Vector start = to_float(s);
    const Vector end = to_float(e);
    if (!coarse && target->group && segment_misses_model(target->group, start, end)) {
        make_group_boxes(target->group, 0);
        target->group->sweep_boxes_made = true;
        return false;
    }
    if (!segment_hits_model(target->group, t, start, end, coarse, margin)) return false;
    if (t > 1.0f || contact_face < 0) return false;

    const Vector3d hit = from_model_axes(s.Plus(e.Minus(s).Times(t)));
    const Vector3d& place = target->IsShot() ? static_cast<MovingObject*>(target)->previous_position : target->position;
    contact_point = frame.RotateVector(hit).Plus(place);
    return true;
}

namespace {

// The proof, in the world's frame. The sweep takes a = start - position and b = end - position to the
// model's frame by the transpose of the rotation R (in double) and rounds them to float; whatever R is,
// s_lo |v| <= |R^T v| <= s_hi |v| for its extreme singular values, bounded here through the Gershgorin
// discs of R R^T (s_hi <= (1 + hi) / 2, s_lo >= min(lo, 1)). The rounding to float, and the difference
// between b - a and end - start, move a point of the float ray s + t (e - s) by at most
// delta * max(1, t), delta = 1e-7 s_hi (|a| + |b| + |end - start|), so the float ray keeps at least
// s_lo W - delta T from the model's origin up to t = T, W being the world distance from the position to
// the ray from start through end; T is taken so long that beyond it the ray is past the reach anyway.
// segment_misses_model's rounding allowance grows with the lengths of s and e and shrinks with the length
// of e - s: it is bounded with s_hi and s_lo. Every allowance of the arithmetic is padded far beyond the
// double rounding it covers; positions beyond 1e12 and turns far from a rotation are left to the sweep.

// How far the world line must keep from the origin of the target's model, s_lo W > need, for a
// target whose turn has singular values within [s_lo, s_hi], at |a| up to `la`; `T` receives the stretch
// of the float ray up to which that distance counts. Grows with la and s_hi, shrinks with s_lo. Zero
// when no bound can be given.
double sweep_clearance(const Group* group, double s_lo, double s_hi, double la, double lu, double& T)
{
    const double lb = (la + lu) * (1.0 + 1e-12);
    const double delta = 1.0000001e-7 * s_hi * (la + lb + lu) + 1e-30;
    const double lu_model = (s_lo * lu * (1.0 - 1e-12) - delta) * (1.0 - 1e-9); // the least length of e - s
    if (!(lu_model > 1e-3 && lu_model > 4.0 * delta)) return 0.0;

    // What segment_misses_model must find the float ray's nearest distance beyond.
    const double k = group->reach_stretch;
    const double reach = group->reach;
    const double shift = group->reach_shift;
    const double sl = s_hi * la + delta;
    const double el = s_hi * lb + delta;
    const double rounding =
        (1e-5 * ((k * (sl + el) + 2.0 * shift) * (1.0 + (sl + reach) / lu_model) + k * reach + shift) + 1e-6) *
        (1.0 + 1e-9);
    const double beyond = (reach + rounding) * (1.0 + 1e-9) + 1e-9 + 1e-12 * (sl + el);
    if (!(beyond < 1e15)) return 0.0;

    // Beyond t = T the float ray is already more than `beyond` from the origin.
    const double past = beyond + s_hi * la + delta + 1.0;
    T = past <= lu_model ? 1.0 : past / lu_model;
    return beyond + delta * T;
}

// Targets within a tenth of the line's length of its start (but 10000 at least and 100000 at most: the
// allowance for the rounding grows with that distance) whose turn is a rotation but for the rounding share
// one clearance for each model.
double near_start_of(double lu)
{
    return std::max(10000.0, std::min(100000.0, lu / 10.0));
}
constexpr double near_s_lo = 0.9;
constexpr double near_s_hi = 1.1;

// The Gershgorin discs of R R^T, padded for the rounding: every eigenvalue lies within [lo, hi]. A value
// that is not finite anywhere in the turn makes both NaN.
void turn_discs(const float (&r)[3][3], double& lo, double& hi)
{
    const auto dot = [&](int i, int j) {
        return static_cast<double>(r[i][0]) * r[j][0] + static_cast<double>(r[i][1]) * r[j][1] +
               static_cast<double>(r[i][2]) * r[j][2];
    };
    const double g01 = std::fabs(dot(0, 1)), g02 = std::fabs(dot(0, 2)), g12 = std::fabs(dot(1, 2));
    const double g00 = dot(0, 0), g11 = dot(1, 1), g22 = dot(2, 2);
    lo = std::min(std::min(g00 - g01 - g02, g11 - g01 - g12), g22 - g02 - g12) - 1e-9;
    hi = std::max(std::max(g00 + g01 + g02, g11 + g01 + g12), g22 + g02 + g12) + 1e-9;
}

// Whether the discs of turn_discs surely lie within (near_s_lo^2 + 1e-5, near_s_hi^2 - 1e-5), worked out
// in single precision: a rotation but for the rounding, the turn of nearly every object, passes at about
// half the cost, and whatever fails (a NaN too) is left to turn_discs. With rows no longer than 1.1 the
// single precision products and sums stray by less than 2e-6 from what turn_discs finds, far inside the
// margins of 1.8e-4 taken here; rows that long already fail the upper bound.
bool turn_surely_near_rotation(const float (&r)[3][3])
{
    const auto dot = [&](int i, int j) { return r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2]; };
    const float g01 = std::fabs(dot(0, 1)), g02 = std::fabs(dot(0, 2)), g12 = std::fabs(dot(1, 2));
    const float g00 = dot(0, 0), g11 = dot(1, 1), g22 = dot(2, 2);
    const float lo = std::min(std::min(g00 - g01 - g02, g11 - g01 - g12), g22 - g02 - g12);
    const float hi = std::max(std::max(g00 + g01 + g02, g11 + g01 + g12), g22 + g02 + g12);
    return lo > 0.8102f && hi < 1.2098f;
}

} // namespace

SweepLine sweep_line(const Vector3d& start, const Vector3d& end)
{
    SweepLine line;
    line.start = start;
    line.u = end.Minus(start);
    const double uu = line.u.x * line.u.x + line.u.y * line.u.y + line.u.z * line.u.z;
    line.lu = std::sqrt(uu);
    line.inv_uu = 1.0 / uu;
    // Also false for a NaN.
    line.usable = sweep_reach_enabled && line.lu > 1e-3 && line.lu < 1e12 &&
                  std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z) < 1e12;
    line.near_start = near_start_of(line.lu);
    return line;
}

bool sweep_surely_misses(SweepLine& line, const WorldObject* target)
{
    const Group* group = target->group;
    // Without a model the sweep accepts no face and makes no box.
    if (!group) return true;
    if (!line.usable || group->reach_state != 1 || group->reach_model != group->model || !group->sweep_boxes_made)
        return false;

    const double ax = line.start.x - target->position.x;
    const double ay = line.start.y - target->position.y;
    const double az = line.start.z - target->position.z;
    const double aa = ax * ax + ay * ay + az * az;
    // Also false for a NaN.
    if (!(aa < 1e24)) return false;
    // W squared, from below: the ray's nearest point is its start when it leads away.
    const double ahead = -(ax * line.u.x + ay * line.u.y + az * line.u.z);
    const double ww = (ahead > 0.0 ? aa - ahead * ahead * line.inv_uu : aa) - 1e-12 * aa;
    const float (&r)[3][3] = target->orientation.rotation;
    double lo = 0.0, hi = 0.0;
    bool discs_known = false;

    if (aa <= line.near_start * line.near_start) {
        // Objects of one model have groups of their own, with the same reach; two reaches are kept.
        SweepLine::Clearance* c = &line.near[0];
        if (c->reach != group->reach || c->stretch != group->reach_stretch || c->shift != group->reach_shift) {
            c = &line.near[1];
            if (c->reach != group->reach || c->stretch != group->reach_stretch || c->shift != group->reach_shift) {
                c = &line.near[line.near_next];
                line.near_next ^= 1;
                double T = 1.0;
                const double need =
                    sweep_clearance(group, near_s_lo, near_s_hi, line.near_start * (1.0 + 1e-12), line.lu, T);
                c->reach = group->reach;
                c->stretch = group->reach_stretch;
                c->shift = group->reach_shift;
                c->need = need > 0.0 ? need * need * (1.0 + 1e-9) : std::numeric_limits<double>::infinity();
                c->slack = 1e-18 * T * T * line.lu * line.lu;
            }
        }
        // Nearer the line than the shared clearance: the sweep decides.
        if (!((ww - c->slack) * (near_s_lo * near_s_lo) > c->need)) return false;
        // The Gershgorin discs of R R^T within [0.81, 1.21]. Worked out each time: a few products cost less
        // than fetching a remembered answer from another part of the object.
        if (turn_surely_near_rotation(r)) return true;
        turn_discs(r, lo, hi);
        discs_known = true;
        if (lo > near_s_lo * near_s_lo + 1e-5 && hi < near_s_hi * near_s_hi - 1e-5) return true;
    }

    if (!discs_known) turn_discs(r, lo, hi);
    // Also false for a NaN.
    if (!(lo > 0.25 && hi < 4.0)) return false;
    const double s_lo = std::min(lo, 1.0) * (1.0 - 1e-9);
    const double s_hi = 0.5 * (1.0 + hi) * (1.0 + 1e-9);
    double T = 1.0;
    const double need = sweep_clearance(group, s_lo, s_hi, std::sqrt(aa) * (1.0 + 1e-12), line.lu, T);
    const double w = ww - 1e-18 * T * T * line.lu * line.lu;
    return need > 0.0 && w > 0.0 && w * (s_lo * s_lo) > need * need * (1.0 + 1e-9);
}

float ray_test(Region*, const Vector3d& from, const Vector3d& to, WorldObject* object)
{
    ray_hit = false;
    surface_found = false;
    if (!object) return terrain_height(from);

    const Transform& frame = object->orientation;
    const Vector3d a = to_model_axes(frame.InverseRotateVector(from.Minus(object->position)));
    const Vector3d b = to_model_axes(frame.InverseRotateVector(to.Minus(object->position)));
    // t starts at the length in world units, so that a first hit up to that many segment lengths ahead
    // counts.
    const float length = static_cast<float>(to.Minus(from).Length());
    contact_face = -1;
    float t = length;
    Vector3d start = a;
    Vector3d end = b;
    bool hit = segment_hits_model(object->group, t, to_float(a), to_float(b), false, 0.0f);
    if (!hit) {
        t = length;
        start = b;
        end = a;
        hit = segment_hits_model(object->group, t, to_float(b), to_float(a), false, 0.0f);
    }
    if (!hit || contact_face < 0) return terrain_height(from);

    const Vector3d point = from_model_axes(start.Plus(end.Minus(start).Times(t)));
    contact_point = frame.RotateVector(point).Plus(object->position);
    const Vector3d normal(contact_normal.x, contact_normal.y, contact_normal.z);
    surface_normal = frame.RotateVector(from_model_axes(normal)).Normalized();
    surface_found = true;
    terrain_on_map = 1;
    ray_hit = true;
    return static_cast<float>(contact_point.z);
}

bool intercept_point(Vector3d* out_position, float& out_time, const Vector3d& target_position,
                     const Vector3d& target_velocity, const Vector3d& shooter_position, float speed)
{
    const float k = speed * speed - static_cast<float>(target_velocity.Dot(target_velocity));
    if (k <= 0.0f) return false;
    const float time = static_cast<float>(target_position.Minus(shooter_position).Length()) / std::sqrt(k);
    out_time = time;
    if (out_position) *out_position = target_position.Plus(target_velocity.Times(time));
    return true;
}

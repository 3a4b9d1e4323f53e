/*
 * Keeps a doubly linked list of groups, found by name before anything is loaded, and builds a
 * group from a model file or an instance list. A lookup runs from group_find_by_model through
 * load_named_group and load_group_children to group_link, so a group joins the list only once it
 * is built. Freeing runs the other way: a group is unlinked, the remaining groups drop their
 * pointers to it, then its record is destroyed. The GROUP_LINKED flag ties the two halves
 * together, because it decides whether a child belongs to its parent or to the list. The rest
 * computes cached boxes and manages the model instance each object owns.
 */
#include "world/group.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/matrix.h"
#include "core/start_switches.h"
#include "core/vector.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "hud/object_models.h"
#include "models/instance_list.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "crew/gamer.h"
#include "onfoot/fp_character.h"
#include "world/group_file.h"
#include "core/game_config.h"
#include "terrain/planets.h"
#include "world/placement.h"
#include "world/region_lists.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

// Head and tail are both null or both set; group_link and unlink_group keep them in step.
Group* group_list = nullptr;
Group* group_list_tail = nullptr;

namespace {

// Deepest child group followed through a tree; model trees and group files are far shallower.
constexpr int tree_depth_limit = 64;

// Failure is reported here, so callers use the result without a null check.
template <typename T> T* checked_new()
{
    T* p = new (std::nothrow) T();
    if (!p) out_of_memory("Group", __LINE__);
    return p;
}

// Copies n + 1 bytes to take the terminator along. The text must not be null, and the copy is
// released with delete[] in destroy_group.
char* copy_text(const char* text)
{
    const std::size_t n = std::strlen(text);
    char* copy = new (std::nothrow) char[n + 1];
    if (!copy) out_of_memory("Group", __LINE__);
    std::memcpy(copy, text, n + 1);
    return copy;
}

bool ends_with_no_case(const std::string& text, const char* tail)
{
    // The length test comes first, since a text shorter than the tail would put the compared
    // pointer before its start.
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// "X.3DC" names the same group as "X.3D".
std::string cut_final_c(const char* name)
{
    std::string cut = name ? name : "";
    if (ends_with_no_case(cut, ".3DC")) cut.pop_back();
    return cut;
}

// The group must be in the list. For one outside it, with both links null, the two else branches
// would set head and tail to null and lose the whole list.
void unlink_group(Group* group)
{
    if (group->prev)
        group->prev->next = group->next;
    else
        group_list = group->next;
    if (group->next)
        group->next->prev = group->prev;
    else
        group_list_tail = group->prev;
    group->next = nullptr;
    group->prev = nullptr;
    group->flags = static_cast<std::int16_t>(group->flags & ~GROUP_LINKED);
}

// The objects stay in the group; only their model instances go, and model_instance_get can create
// them again.
void release_static_models(Group* group)
{
    for (WorldObject* s = group->statics; s; s = s->next)
        if (s->model) model_instance_release(s);
}

void free_children(Group* group)
{
    // group_free ignores null and linked groups, so a child that is itself in group_list survives
    // and only this array's pointer to it is lost.
    for (int i = 0; i < group->child_count; ++i)
        if (group->children) group_free(group->children[i]);
    delete[] group->children;
    group->children = nullptr;
    group->child_count = 0;
}

// The pointers are cleared because groups_flush calls this for a model group and destroy_group
// then calls it again on the same record.
void free_owned(Group* group)
{
    delete[] group->face_normals;
    group->face_normals = nullptr;
    delete group->frame_matrix;
    group->frame_matrix = nullptr;
}

// A group is going: a loaded group (with its own children) that names it as a child, or as the model
// group of one of its statics, forgets it. A group file's ".3D" children are such loaded groups.
void forget_group(Group* tree, const Group* gone, int depth)
{
    // The pointer to the departing group is only compared, never followed. Linked children are not
    // entered, as the callers' loop over group_list reaches them itself; the depth limit ends a
    // cycle among unlinked ones.
    for (WorldObject* s = tree->statics; s; s = s->next)
        if (s->group == gone) s->group = nullptr;
    for (int i = 0; tree->children && i < tree->child_count; ++i) {
        Group*& child = tree->children[i];
        if (child == gone)
            child = nullptr;
        else if (child && !(child->flags & GROUP_LINKED) && depth < tree_depth_limit)
            forget_group(child, gone, depth + 1);
    }
}

// Everything a group record owns except its model, and the record.
void destroy_group(Group* group)
{
    // The model is left alone because a child group's model is a node inside its parent's tree.
    // For a group in the list, groups_flush deletes the tree before coming here.
    free_children(group);
    WorldObject* s = group->statics;
    group->statics = nullptr;
    while (s) {
        // The link is read before the object that holds it is deleted.
        WorldObject* next = s->next;
        // Statics are made as MovingObjects (a content slot refers to them as such); the destructor
        // releases the model instance.
        delete static_cast<MovingObject*>(s);
        s = next;
    }
    delete[] group->points;
    delete[] group->name;
    free_owned(group);
    delete group;
}

// The group starts unlinked, and the caller either links it or stores it as a child. Child groups
// pass a null name, so name lookups do not match them.
Group* new_model_group(const char* name, ModelNode* model)
{
    Group* group = checked_new<Group>();
    if (name) group->name = copy_text(name);
    group->model = model;
    return group;
}

float corner_distance(const Vector& a, const Vector& b)
{
    return a.Minus(b).Length();
}

// A box being widened point by point.
struct BoxUnion {
    // Starting from infinities, the first point added becomes both minimum and maximum. Until then
    // `any` is false and the limits mean nothing.
    double min[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double max[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
    bool any = false;

    void Add(double x, double y, double z)
    {
        const double v[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], v[i]);
            max[i] = std::max(max[i], v[i]);
        }
        any = true;
    }
    void AddMapped(double x, double y, double z, const Matrix& m)
    {
        // Coordinates are narrowed to float before mapping, so the box has float precision
        // although it is stored as doubles.
        const Vector p = Vector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)).TransformedBy(m);
        Add(p.x, p.y, p.z);
    }
};

// Works from the leaves up: a child's box is first made in this group's frame with the child's
// local matrix, then its corners are mapped by `transform`. The first call's transform is fixed
// into the cached corners, and later calls return them whatever matrix they pass.
bool bounding_box(Group* group, const Matrix& transform, int depth)
{
    // Done without valid records that no box was found, so the search is not repeated.
    if (group->flags & GROUP_BOX_DONE) return (group->flags & GROUP_BOX_VALID) != 0;
    Mesh* mesh = group->model ? group->model->GetMesh() : nullptr;
    if (mesh && (mesh->flags & 1u)) {
        group->flags = static_cast<std::int16_t>(group->flags | GROUP_BOX_DONE);
        return (group->flags & GROUP_BOX_VALID) != 0;
    }
    // Marked before the children are visited, so a group met again below itself ends there.
    group->flags = static_cast<std::int16_t>(group->flags | GROUP_BOX_DONE);

    BoxUnion box;
    for (int i = 0; i < group->child_count && depth < tree_depth_limit; ++i) {
        Group* child = group->children ? group->children[i] : nullptr;
        if (!child) continue;
        // Child i pairs with node i because load_group_children leaves a null slot for a missing
        // node instead of closing the gap.
        ModelNode* node = group->model ? group->model->GetChild(i) : nullptr;
        const Matrix child_frame = node ? node->LocalMatrix() : Matrix();
        if (!bounding_box(child, child_frame, depth + 1)) continue;
        const Vector3d& lo = child->points[0];
        const Vector3d& hi = child->points[1];
        // Every corner of the child's box, so that a turned child still fits.
        for (int c = 0; c < 8; ++c)
            box.AddMapped(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, transform);
    }
    if (mesh) {
        for (int v = 0; v < mesh->vertex_count; ++v) {
            float p[3];
            mesh->GetVertexPosition(v, p);
            box.AddMapped(p[0], p[1], p[2], transform);
        }
    } else if (!group->model) {
        // A group read from a group file carries its geometry as points.
        for (int i = 0; i < group->point_count && group->points; ++i)
            box.AddMapped(group->points[i].x, group->points[i].y, group->points[i].z, transform);
    }
    if (!box.any) return (group->flags & GROUP_BOX_VALID) != 0;

    // Two entries are needed for the corners. With a capacity of 0 nothing is copied; with 1 the
    // single old point moves to room[0] before its array is freed.
    if (group->points_capacity < 2) {
        auto* room = new (std::nothrow) Vector3d[10];
        if (!room) out_of_memory("Group", __LINE__);
        for (int i = 0; i < group->points_capacity; ++i) room[i] = group->points[i];
        delete[] group->points;
        group->points = room;
        group->points_capacity = 10;
        group->flags = static_cast<std::int16_t>(group->flags & ~GROUP_POINTS_OWNED);
    }
    // The corners overwrite the first two entries, so this must stay after the loop above that
    // reads the points as geometry.
    group->points[0] = Vector3d(box.min[0], box.min[1], box.min[2]);
    group->points[1] = Vector3d(box.max[0], box.max[1], box.max[2]);
    group->flags = static_cast<std::int16_t>(group->flags | GROUP_BOX_VALID);
    return true;
}

} // namespace

void group_link(Group* group)
{
    // Linking a group twice would overwrite its neighbours' links, hence the flag test.
    if (!group || (group->flags & GROUP_LINKED)) return;
    group->prev = nullptr;
    group->next = group_list;
    // In an empty list the new group is also the tail.
    if (group_list)
        group_list->prev = group;
    else
        group_list_tail = group;
    group_list = group;
    group->flags = static_cast<std::int16_t>(group->flags | GROUP_LINKED);
}

// The walk goes from the oldest group to the newest. With a kept group at the tail and an ordinary
// one before it, a single call strips the first of its model and frees the second.
bool groups_flush()
{
    for (Group* group = group_list_tail; group; group = group->prev) {
        if (group->model) {
            // Children go before the model because they point at its nodes. A kept group stays
            // listed with a null model, a case model_instance_create tests for.
            free_children(group);
            release_static_models(group);
            delete group->model;
            group->model = nullptr;
            free_owned(group);
        }
        if (group->flags & GROUP_KEEP) continue;
        if (debug_level > 2) debug_printf("Flushing group %s\n", group->name ? group->name : "");
        unlink_group(group);
        // Runs after unlinking and before destruction. It reaches only the statics and children of
        // listed groups; a pointer held elsewhere is not cleared here.
        for (Group* other = group_list; other; other = other->next) forget_group(other, group, 0);
        destroy_group(group);
        // Returns at once, since the loop step would read the freed group's link.
        return true;
    }
    return false;
}

// The group is not freed: the caller holds it from here and can pass it to group_free.
void group_unlink(Group* group)
{
    if (!group || !(group->flags & GROUP_LINKED)) return;
    unlink_group(group);
    for (Group* other = group_list; other; other = other->next) forget_group(other, group, 0);
}

void group_free(Group* group)
{
    if (!group || (group->flags & GROUP_LINKED)) return;
    destroy_group(group);
}

void groups_free_all()
{
    // Kept flags go first, otherwise groups_flush would pass over those groups and return false
    // with the list not yet empty.
    for (Group* group = group_list; group; group = group->next)
        group->flags = static_cast<std::int16_t>(group->flags & ~GROUP_KEEP);
    while (groups_flush()) {
    }
}

Group* group_find_by_model(const char* model_name)
{
    if (!model_name) return nullptr;
    const std::string cut = cut_final_c(model_name);
    // Stored model names have already lost their final "C", so the cut name is what must be
    // compared, ignoring case.
    for (Group* group = group_list; group; group = group->next)
        if (group->name && strcasecmp(group->name, cut.c_str()) == 0) return group;
    if (strcasecmp(model_name, "NULL.3DC") == 0) return load_group(model_name, nullptr);
    return load_named_group(model_name);
}

// Does not search group_list, so calling it directly for a loaded name builds a second group;
// group_find_by_model does the search.
Group* load_named_group(const char* name)
{
    const std::string cut = cut_final_c(name);
    const char* texture = nullptr;
    if (strcasecmp(cut.c_str(), "officer_mcmdr.3d") == 0 || strcasecmp(cut.c_str(), "officer_fcmdr.3d") == 0)
        texture = commander_face_record();
    ModelNode* model = ModelNode::CreateFromFile(cut.c_str(), texture, false);
    // Without a model tree the name is tried as a group file, in its original uncut form.
    if (!model) return load_group(name, nullptr);
    if (debug_level > 3) debug_printf("Loading group %s\n", cut.c_str());
    Group* group = new_model_group(cut.c_str(), model);
    // Measured from the box centre, unlike the child groups' radius, which is measured from the
    // origin.
    group->radius = std::max(corner_distance(model->box_centre, model->box_min),
                             corner_distance(model->box_centre, model->box_max));
    load_group_children(group, model);
    group_link(group);
    return group;
}

void load_group_children(Group* group, ModelNode* node)
{
    // The sweep results describe the old children, so they are reset before those are replaced.
    group->reach_state = 0;
    group->sweep_boxes_made = false;
    delete group->frame_matrix;
    group->frame_matrix = checked_new<Matrix>();
    *group->frame_matrix = node->LocalMatrix();
    free_children(group);
    const int count = node->ChildCount();
    if (count <= 0) return;
    // The trailing parentheses zero the array, so a slot whose node is missing stays null.
    group->children = new (std::nothrow) Group*[count]();
    if (!group->children) out_of_memory("Group", __LINE__);
    group->child_count = static_cast<std::int16_t>(count);
    for (int i = 0; i < count; ++i) {
        ModelNode* child_node = node->GetChild(i);
        if (!child_node) continue;
        Group* child = new_model_group(nullptr, child_node);
        // The farther of the two corners from the node's origin: corners (0, 0, 0) and (3, 4, 0)
        // give 5.
        child->radius = std::max(child_node->box_min.Length(), child_node->box_max.Length());
        load_group_children(child, child_node);
        group->children[i] = child;
    }
}

Group* group_load_instances(const char* list_name)
{
    if (!list_name) return nullptr;
    for (Group* group = group_list; group; group = group->next)
        if (group->name && strcasecmp(group->name, list_name) == 0) return group;
    std::vector<ModelNode*> nodes = LoadInstanceList(list_name);
    // No group is made for an empty list, so the next request reads it again.
    if (nodes.empty()) return nullptr;
    const std::vector<std::string> names = ReadInstanceNames(list_name);

    Group* group = new_model_group(list_name, nullptr);
    // A plain assignment, which must come before group_link adds GROUP_LINKED or it would wipe
    // that bit.
    group->flags = GROUP_INSTANCES;
    group->radius = 1073676288.0f;
    // Nodes and names are matched by index, and the shorter list sets the end.
    for (std::size_t i = 0; i < nodes.size() && i < names.size(); ++i) {
        if (!nodes[i]) continue;
        int found = -1;
        for (int d = 0; d < object_definitions.count && d < static_cast<int>(object_definitions.names.size()); ++d) {
            if (strcasecmp(object_definitions.names[d].model_file.c_str(), names[i].c_str()) == 0) {
                found = d;
                break;
            }
        }
        // An instance whose name matches no definition gets no object. When several definitions
        // share a model file, the first one is used.
        if (found < 0) continue;
        auto* object = checked_new<MovingObject>();
        object->flags = OBJECT_WORLD;
        object->definition_index = static_cast<std::int16_t>(found);
        // This may load and link further groups while the instance group is still unlinked, so
        // they end up behind it in the list.
        object->group = group_find_by_model(object_definitions.names[found].model_file.c_str());
        if (object->group) object->radius = object->group->radius;
        // Objects are pushed at the front, so statics run in the reverse of the list's order.
        object->next = group->statics;
        group->statics = object;
        ++group->object_count;
        // A node fresh from the list holds its place in its offset alone: its world matrix is brought
        // up to date first, or every instance would stand at the list's origin.
        nodes[i]->UpdateMatrices(0.0f);
        object_set_from_node_transform(nodes[i], object);
    }
    group_link(group);
    for (ModelNode* node : nodes) delete node;
    return group;
}

bool group_bounding_box(Group* group, const Matrix& transform)
{
    return group && bounding_box(group, transform, 0);
}

bool object_model_bounds(WorldObject* object, Vector3d& corner_a, Vector3d& corner_b)
{
    // State 0 is untried, 1 tried without a box, 2 box known. A failure is remembered too, and the
    // output corners are then left untouched.
    if (object->bounds_state == 0) {
        object->bounds_state = 1;
        Group* group = object->group;
        const Matrix root = group && group->model ? group->model->LocalMatrix() : Matrix();
        if (group && group_bounding_box(group, root)) {
            const Vector3d& lo = group->points[0];
            const Vector3d& hi = group->points[1];
            // The two corners are converted separately and not sorted again, so do not take
            // bounds_a as the smaller on each axis.
            object->bounds_a = from_model_axes(lo);
            object->bounds_b = from_model_axes(hi);
            object->bounds_state = 2;
        }
    }
    if (object->bounds_state != 2) return false;
    corner_a = object->bounds_a;
    corner_b = object->bounds_b;
    return true;
}

// The file is loaded again by the group's name, giving the object its own node tree apart from the
// group's. If loading fails the model stays null, and model_instance_get tries again at its next
// call.
void model_instance_create(WorldObject* object, bool animated)
{
    if (!object || object->model) return;
    Group* group = object->group;
    if (!group || !group->model || !group->name) return;
    const bool person = object_is_person(object);
    // The commander's own model wears the commander's face.
    const char* face = strcasecmp(group->name, "officer_mcmdr.3d") == 0 || strcasecmp(group->name, "officer_fcmdr.3d") == 0
                           ? commander_face_record()
                           : nullptr;
    object->model = ModelNode::CreateFromFile(group->name, face, animated && !person);
    if (person) person_hook_animation(as_dynamic(object), object->model);
}

ModelNode* model_instance_get(WorldObject* object)
{
    if (!object) return nullptr;
    // The setting counts only when the instance is created; changing it later does not affect an
    // existing one.
    if (!object->model) model_instance_create(object, config_optimize_models());
    return object->model;
}

void model_instance_release(WorldObject* object)
{
    if (!object) return;
    // A person's gear record lets go of the body before it goes.
    if (object_is_person(object) && as_dynamic(object)->fp_character) {
        fp_detach_gear_models(as_dynamic(object)->fp_character, object->model);
        fp_set_model(as_dynamic(object)->fp_character, nullptr);
    }
    delete object->model;
    // Clearing the pointer lets model_instance_get build a fresh instance later.
    object->model = nullptr;
}

int object_velocity_axes(const WorldObject* object, Vector* out)
{
    // The flags are tested before the cast, because velocity exists only in the derived type. A
    // velocity of (1, 2, 3) comes out as (3, -1, 2).
    if (object && (object->flags & (OBJECT_DYNAMIC | OBJECT_SHOT))) {
        const Vector3d& v = static_cast<const MovingObject*>(object)->velocity;
        *out = Vector(static_cast<float>(v.z), static_cast<float>(-v.x), static_cast<float>(v.y));
        return 0;
    }
    *out = Vector(0.0f, 0.0f, 0.0f);
    return 1;
}

float object_gap(const WorldObject* a, const WorldObject* b)
{
    if (!b) return static_cast<float>(0x3fffffff);
    // Centres 10 apart with radii 3 and 4 give 3; overlapping spheres give a negative gap. The
    // object `a` must not be null.
    return static_cast<float>(a->position.Minus(b->position).Length()) - a->radius - b->radius;
}

int object_fleet_slot(const WorldObject* object)
{
    const DynamicObject* dynamic = as_dynamic(object);
    return dynamic ? dynamic->fleet_slot : -1;
}

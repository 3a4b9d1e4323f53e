// The simulation harness's set-up directives: the region, the timing and seed, the objects and shots,
// hits and ends, launches and the mover.
#include "tools/flight/sim_internal.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/resource_set.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/damage.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/launch_craft.h"
#include "models/model_node.h"
#include "platform/audio/audio_device.h"
#include "tools/common/box_model.h"
#include "tools/crew/commander_helpers.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"
#include "world/region_load.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace sim_harness_detail {

// region NAME [surface]: a region of the galaxy (its name may have several words), or without one a region
// of the run's own
bool do_region(SimRun& run, const Words& w, std::string& error)
{
    if (run.region) {
        error = "one region per run";
        return false;
    }
    const bool surface = w.size() > 2 && w.back() == "surface";
    const std::size_t name_end = w.size() - (surface ? 1 : 0);
    if (region_count == 0 && name_end > 2) {
        error = "unexpected \"" + w[2] + "\"";
        return false;
    }
    std::string name = w[1];
    for (std::size_t i = 2; i < name_end; ++i) name += " " + w[i];
    if (region_count == 0) {
        run.own_region = std::make_unique<Region>();
        run.own_region_name = w[1];
        run.own_region->name = run.own_region_name.c_str();
        run.own_region->planet_surface = surface ? 1 : 0;
        run.region = run.own_region.get();
    } else {
        for (int i = 0; i < region_count; ++i)
            if (regions[i].name && strcasecmp(regions[i].name, name.c_str()) == 0) run.region = &regions[i];
        if (!run.region) {
            error = "no region named \"" + name + "\"";
            return false;
        }
        if (surface && !run.region->planet_surface) {
            error = "region \"" + name + "\" is no planet surface";
            run.region = nullptr;
            return false;
        }
    }
    region_append_active(run.region);
    run.region->flags |= REGION_SIMULATED;
    // A planet surface of the galaxy: the space region above it has its contents (the planet's feature,
    // where a craft leaving the planet comes out), though it is not simulated.
    if (surface && region_count != 0 && run.region->related) region_load(run.region->related, 0, 0);
    return true;
}

bool do_frame_ms(SimRun& run, const Words& w, std::string& error)
{
    std::int64_t v;
    if (!int_arg(w[1], "frame time", 1, 60000, v, error)) return false;
    run.frame_ms = static_cast<int>(v);
    return true;
}

bool do_frames(SimRun& run, const Words& w, std::string& error)
{
    std::int64_t v;
    if (!int_arg(w[1], "frame count", 0, 10000000, v, error)) return false;
    run.frames = static_cast<int>(v);
    return true;
}

bool do_seed(SimRun& run, const Words& w, std::string& error)
{
    std::int64_t v;
    if (!int_arg(w[1], "seed", 0, 0xffffffffll, v, error)) return false;
    run.seeded = true;
    run.seed = static_cast<std::uint32_t>(v);
    return true;
}

// A concrete class by name (the game's lookup ends the process on a miss).
ClassEntry* concrete_class(const std::string& name, std::string& error)
{
    for (const auto& c : class_table.classes)
        if (c->has_name && strcasecmp(c->name.c_str(), name.c_str()) == 0 && c->definition_index > 0 &&
            c->definition_index < static_cast<int>(object_definitions.table.size()))
            return c.get();
    error = "no concrete class named \"" + name + "\"";
    return nullptr;
}

bool name_taken(SimRun& run, const std::string& name, std::string& error)
{
    if (!run.Find(name) && !run.FindShot(name)) return false;
    error = "\"" + name + "\" exists already";
    return true;
}

// The collision model of an object or shot: a box of half-extents along the object's own axes (the
// radius on every axis unless given), optionally taken by the collision code as its box.
struct BoxOptions {
    bool radius_given = false;
    float radius = 0.0f;
    bool box_given = false;
    Vector3d half;
    bool as_box = false;
};

bool positive_number(const std::string& text, double& out, std::string& error)
{
    if (parse_double(text, out) && out > 0.0 && out < 1e9) return true;
    error = "bad size \"" + text + "\"";
    return false;
}

// `radius R`, `box HX HY HZ` or `box-mode` at w[i]: 1 taken (i moved past it), 0 none of them, -1 bad.
int box_option(const Words& w, std::size_t& i, BoxOptions& box, std::string& error)
{
    if (w[i] == "box-mode") {
        box.as_box = true;
        ++i;
        return 1;
    }
    if (w[i] == "radius" && i + 1 < w.size()) {
        double r;
        if (!positive_number(w[i + 1], r, error)) return -1;
        box.radius_given = true;
        box.radius = static_cast<float>(r);
        i += 2;
        return 1;
    }
    if (w[i] == "box") {
        double h[3];
        for (int k = 0; k < 3; ++k) {
            if (i + 1 + k >= w.size()) {
                error = "expected three sizes after \"box\"";
                return -1;
            }
            if (!positive_number(w[i + 1 + k], h[k], error)) return -1;
        }
        box.box_given = true;
        box.half = Vector3d(h[0], h[1], h[2]);
        i += 4;
        return 1;
    }
    return 0;
}

// Gives the object its radius and its box model, which the run owns.
void give_box(SimRun& run, WorldObject* o, const BoxOptions& box)
{
    if (box.radius_given) o->radius = box.radius;
    const Vector3d h = box.box_given ? box.half : Vector3d(o->radius, o->radius, o->radius);
    // Models are in model axes (x_m, y_m, z_m) = (-y, z, x).
    const double lo[3] = {-h.y, -h.z, -h.x};
    const double hi[3] = {h.y, h.z, h.x};
    ModelNode* model = box_model(lo, hi, box.as_box);
    auto* group = new Group;
    group->model = model;
    group->radius = o->radius;
    load_group_children(group, model);
    run.box_models.push_back({model, group});
    o->group = group;
    o->bounds_state = 0;
}


// A tag pair of an object line: its key and two points in the object's frame.
struct SimTag {
    int key = 0;
    Vector3d position, direction;
};

// The tag keys an object line may give, by word or number.
int tag_key(const std::string& word)
{
    static const struct {
        const char* name;
        int key;
    } keys[] = {{"pod", TAG_POD}, {"tube", TAG_MISSILE}, {"bay", TAG_SHIP}, {"turret", TAG_TURRET}, {"gun", TAG_GUN},
                  {"post", TAG_TEAM}};
    for (const auto& k : keys)
        if (word == k.name || word == std::to_string(k.key)) return k.key;
    return 0;
}

// The model of a definition becomes a box (radius 1) carrying the tags, so that the objects made of it
// find their muzzles, tubes, bays and exits there. The definition reads its tags once, from its first
// object, so the tags come with the first object of a class. The model and its group go with the run.
bool put_tag_model(SimRun& run, int definition_index, const std::vector<SimTag>& tags, std::string& error)
{
    const std::string model = object_definitions.names[static_cast<std::size_t>(definition_index)].model_file;
    for (Group* g = group_list; g; g = g->next) {
        if (g->name && strcasecmp(g->name, model.c_str()) == 0) {
            error = "tags come with the first object of a class (" + model + " is loaded already)";
            return false;
        }
    }
    auto* root = new ModelNode;
    root->name = model.substr(0, model.rfind('.'));
    const float half = 0.57735027f; // a box whose corners lie 1 from its centre
    root->box_min = Vector(-half, -half, -half);
    root->box_max = Vector(half, half, half);
    for (const SimTag& t : tags) {
        ModelNodeTag tag;
        tag.kind = t.key;
        tag.vector_count = 2;
        const Vector3d a = to_model_axes(t.position), b = to_model_axes(t.direction);
        tag.vectors[0] = Vector(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
        tag.vectors[1] = Vector(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z));
        root->AddTag(tag);
    }
    auto* group = new Group;
    group->name = new char[model.size() + 1];
    std::copy(model.c_str(), model.c_str() + model.size() + 1, group->name);
    group->model = root;
    group->radius = 1.0f;
    load_group_children(group, root);
    group_link(group);
    run.box_models.push_back({root, group});
    return true;
}

// An object whose class's tag model marks post slots (a supply platform) reads them from its own model
// instance, as in the game: it gets a copy of that model, which goes with the object.
void give_post_slots(DynamicObject* o)
{
    if (o->model || !o->definition_index) return;
    const std::string model = object_definitions.names[static_cast<std::size_t>(o->definition_index)].model_file;
    for (Group* g = group_list; g; g = g->next) {
        if (!g->name || strcasecmp(g->name, model.c_str()) != 0 || !g->model) continue;
        for (int i = 0; i < g->model->tag_count; ++i) {
            if (g->model->GetTag(i)->kind != TAG_TEAM) continue;
            o->model = ModelNode::CopyConstruct(*g->model);
            return;
        }
    }
}

// object NAME CLASS x y z [facing x y z] [velocity x y z] [fleet SLOT] [player] [on CARRIER] [radius R]
//        [box HX HY HZ] [box-mode] [tag KIND x y z x y z]...
bool do_object(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    if (name_taken(run, w[1], error)) return false;
    ClassEntry* cls = concrete_class(w[2], error);
    if (!cls) return false;
    Vector3d at, facing(1, 0, 0), velocity;
    if (!vector_args(w, 3, at, error)) return false;
    int slot = -1;
    bool player = false;
    DynamicObject* carrier = nullptr;
    BoxOptions box;
    std::vector<SimTag> tags;
    for (std::size_t i = 6; i < w.size();) {
        if (const int taken = box_option(w, i, box, error)) {
            if (taken < 0) return false;
        } else if (w[i] == "tag" && i + 1 < w.size()) {
            SimTag t;
            if (!(t.key = tag_key(w[i + 1]))) {
                error = "unknown tag kind \"" + w[i + 1] + "\" (pod, tube, bay, turret or gun)";
                return false;
            }
            if (!vector_args(w, i + 2, t.position, error) || !vector_args(w, i + 5, t.direction, error)) return false;
            tags.push_back(t);
            i += 8;
        } else if (w[i] == "on" && i + 1 < w.size()) {
            if (!(carrier = object_arg(run, w[i + 1], error))) return false;
            i += 2;
        } else if (w[i] == "facing" || w[i] == "velocity") {
            if (!vector_args(w, i + 1, w[i] == "facing" ? facing : velocity, error)) return false;
            i += 4;
        } else if (w[i] == "fleet" && i + 1 < w.size()) {
            std::int64_t v;
            if (!int_arg(w[i + 1], "fleet slot", 0, FLEET_RECORD_COUNT - 1, v, error)) return false;
            slot = static_cast<int>(v);
            i += 2;
        } else if (w[i] == "player") {
            player = true;
            ++i;
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    if (facing.Normalized().Length() == 0.0) {
        error = "a facing of zero length";
        return false;
    }
    if (player && slot < 0) {
        error = "the player object must be a fleet record (give `fleet SLOT`)";
        return false;
    }
    if (!tags.empty() && !put_tag_model(run, cls->definition_index, tags, error)) return false;
    DynamicObject* o = nullptr;
    if (slot >= 0) {
        for (const SimRun::Named& n : run.objects)
            if (n.object == &fleet_records[slot]) {
                error = "fleet slot " + std::to_string(slot) + " is taken";
                return false;
            }
        ShipRecord* record = &fleet_records[slot];
        record->fleet_slot = static_cast<std::int16_t>(slot);
        // The record keeps its identity through init_dynamic: a person of an earlier run of the process
        // (`--repeat`) must not lend it his crew link, which decides the kit it is equipped with.
        record->crew_index = -1;
        init_dynamic(record, run.region, cls->definition_index, nullptr, true);
        record->slot_state = SLOT_IN_FLIGHT;
        region_add_object(run.region, record, nullptr);
        if (player) player_object = record;
        o = record;
    } else {
        o = new DynamicObject;
        init_dynamic(o, run.region, cls->definition_index, nullptr, false);
        region_add_object(run.region, o, nullptr);
    }
    // The flight code reads an object's axes as the columns of its rotation.
    matrix_from_direction(o->orientation, facing);
    set_object_position(o, at);
    o->previous_position = o->frame_start_position = o->position;
    o->velocity = velocity;
    give_box(run, o, box);
    give_post_slots(o);
    if (carrier) {
        // A rider: its place kept in the carrier's frame.
        auto* node = new AttachedNode;
        node->object = o;
        node->offset = carrier->orientation.InverseRotateVector(o->position.Minus(carrier->position));
        node->next = carrier->attached;
        carrier->attached = node;
        o->attached_to = carrier;
    }
    run.objects.push_back({w[1], o, o, slot >= 0, o->serial, {}});
    return true;
}

// shot NAME CLASS x y z [facing x y z] [velocity x y z] [radius R] [box HX HY HZ] [box-mode]
bool do_shot(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    if (name_taken(run, w[1], error)) return false;
    ClassEntry* cls = concrete_class(w[2], error);
    if (!cls) return false;
    Vector3d at, facing(1, 0, 0), velocity;
    if (!vector_args(w, 3, at, error)) return false;
    BoxOptions box;
    for (std::size_t i = 6; i < w.size();) {
        if (const int taken = box_option(w, i, box, error)) {
            if (taken < 0) return false;
            continue;
        }
        if (w[i] != "facing" && w[i] != "velocity") {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
        if (!vector_args(w, i + 1, w[i] == "facing" ? facing : velocity, error)) return false;
        i += 4;
    }
    if (facing.Normalized().Length() == 0.0) {
        error = "a facing of zero length";
        return false;
    }
    auto* s = new MovingObject;
    init_moving_head(s, run.region, cls->definition_index, nullptr);
    matrix_from_direction(s->orientation, facing);
    s->orientation.translation = s->position = s->previous_position = s->sweep_start = at;
    s->velocity = velocity;
    give_box(run, s, box);
    region_add_static(run.region, s);
    run.shots.push_back({w[1], s, s, s->serial});
    return true;
}

// hit NAME AMOUNT [by NAME] [bypass]
bool do_hit(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    std::int64_t amount;
    if (!int_arg(w[2], "amount", -1000000, 1000000, amount, error)) return false;
    WorldObject* culprit = nullptr;
    int bypass = 0;
    for (std::size_t i = 3; i < w.size();) {
        if (w[i] == "by" && i + 1 < w.size()) {
            culprit = run.Find(w[i + 1]);
            if (!culprit) culprit = run.FindShot(w[i + 1]);
            if (!culprit) {
                error = "no object or shot named \"" + w[i + 1] + "\"";
                return false;
            }
            i += 2;
        } else if (w[i] == "bypass") {
            bypass = 1;
            ++i;
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    damage_object(o, static_cast<int>(amount), culprit, "sim", bypass, 0);
    return true;
}

// kill NAME [by NAME] [REASON...]
bool do_kill(SimRun& run, const Words& w, std::string& error)
{
    WorldObject* o = run.Find(w[1]);
    if (!o) o = run.FindShot(w[1]);
    if (!o) {
        error = "no object or shot named \"" + w[1] + "\"";
        return false;
    }
    WorldObject* culprit = nullptr;
    std::size_t i = 2;
    if (i + 1 < w.size() && w[i] == "by") {
        if (!(culprit = object_arg(run, w[i + 1], error))) return false;
        i += 2;
    }
    std::string reason;
    for (; i < w.size(); ++i) reason += (reason.empty() ? "" : " ") + w[i];
    kill_object(o, culprit, 1, reason.empty() ? "Script" : reason.c_str());
    return true;
}

// vanish NAME
bool do_vanish(SimRun& run, const Words& w, std::string& error)
{
    WorldObject* o = run.Find(w[1]);
    if (!o) o = run.FindShot(w[1]);
    if (!o) {
        error = "no object or shot named \"" + w[1] + "\"";
        return false;
    }
    vanish_object(o);
    return true;
}

// launch LAUNCHER TYPE INDEX [target NAME] [definition CLASS]
// A fleet record the script has not named yet joins the run as fleetN once it is in a region.
void name_fleet_record(SimRun& run, ShipRecord* record)
{
    if (!record->region) return;
    for (const SimRun::Named& n : run.objects)
        if (n.object == record) return;
    run.objects.push_back({"fleet" + std::to_string(record->fleet_slot), record, record, true, record->serial, {}});
}

bool fleet_slot_arg(const std::string& text, std::int64_t min, int& slot, std::string& error)
{
    std::int64_t v;
    if (!int_arg(text, "fleet slot", min, FLEET_RECORD_COUNT - 1, v, error)) return false;
    slot = static_cast<int>(v);
    return true;
}

// launch SLOT: the craft of a fleet slot leaves the capital ship (fleet 0) as the game launches it
bool do_launch_slot(SimRun& run, const Words& w, std::string& error)
{
    int slot = 0;
    if (!fleet_slot_arg(w[1], 1, slot, error)) return false;
    if (!fleet_records[FLEET_CAPITAL_SHIP].region) {
        error = "the capital ship is in no region (give `fleet MODEL` first)";
        return false;
    }
    count_pilots_aboard_craft(); // as every frame of the game rebuilds it before the menus act
    if (ShipRecord* craft = LaunchCraft(&fleet_records[slot], &fleet_records[FLEET_CAPITAL_SHIP], nullptr))
        name_fleet_record(run, craft);
    return true;
}

bool do_launch(SimRun& run, const Words& w, std::string& error)
{
    if (w.size() == 2) return do_launch_slot(run, w, error);
    if (w.size() < 4) {
        error = "expected `launch SLOT` or `launch NAME TYPE INDEX ...`";
        return false;
    }
    DynamicObject* launcher = object_arg(run, w[1], error);
    if (!launcher) return false;
    std::int64_t type, index;
    if (!int_arg(w[2], "launch type", 1, 18, type, error) || !int_arg(w[3], "index", -1, 1000, index, error))
        return false;
    WorldObject* target = nullptr;
    int value = 0;
    const char* model = nullptr;
    for (std::size_t i = 4; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) {
            error = "expected a name after \"" + w[i] + "\"";
            return false;
        }
        if (w[i] == "target") {
            if (!(target = object_arg(run, w[i + 1], error))) return false;
        } else if (w[i] == "definition") {
            ClassEntry* cls = concrete_class(w[i + 1], error);
            if (!cls) return false;
            value = cls->definition_index;
            model = object_definitions.names[static_cast<std::size_t>(value)].model_file.c_str();
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    if (!launcher->region) {
        error = "\"" + w[1] + "\" is in no region";
        return false;
    }
    if (MovingObject* child = launch_object(launcher->region, static_cast<int>(type), static_cast<int>(index), target,
                                            launcher, value, model, 1.0f, -1))
        run.Adopt(child);
    return true;
}

// mover straight|flight
bool do_mover(SimRun& run, const Words& w, std::string& error)
{
    if (w[1] != "straight" && w[1] != "flight") {
        error = "expected `mover straight` or `mover flight`";
        return false;
    }
    run.straight_mover = w[1] == "straight";
    return true;
}

} // namespace sim_harness_detail

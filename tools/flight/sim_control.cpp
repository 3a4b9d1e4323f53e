// The simulation harness's directives on fields, orders, steering and held input, and on what the
// trace prints.
#include "tools/flight/sim_internal.h"

#include "audio/sound.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "core/resource_set.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/floating.h"
#include "flight/orders.h"
#include "platform/audio/audio_device.h"
#include "terrain/terrain_height.h"
#include "tools/crew/commander_helpers.h"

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

// set NAME FIELD VALUE (three numbers for a vector, an object name or "-" for a link)
bool do_set(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = run.Find(w[1]);
    MovingObject* s = o ? nullptr : run.FindShot(w[1]);
    if (!o && !s) {
        error = "no object or shot named \"" + w[1] + "\"";
        return false;
    }
    FieldRef ref;
    if (o) {
        const Field* field = find_field(w[2]);
        ref = field ? field->ref(o) : FieldRef{};
        if (ref.kind == FieldRef::none) {
            error = "no field \"" + w[2] + "\"" + (field ? " on this object" : "");
            return false;
        }
        if (ref.kind == FieldRef::name || ref.kind == FieldRef::tracked || ref.kind == FieldRef::slots ||
            ref.kind == FieldRef::height || ref.kind == FieldRef::posture || ref.kind == FieldRef::path_fraction ||
            ref.kind == FieldRef::water_level || ref.kind == FieldRef::life_factor ||
            ref.kind == FieldRef::base_distance || ref.kind == FieldRef::onfoot) {
            error = "field \"" + w[2] + "\" can only be printed";
            return false;
        }
    } else if ((ref = shot_field_ref(s, w[2])).kind == FieldRef::none) {
        error = "no field \"" + w[2] + "\" on a shot";
        return false;
    }
    if (ref.kind == FieldRef::vec3) {
        Vector3d v;
        if (!vector_args(w, 3, v, error)) return false;
        *static_cast<Vector3d*>(ref.p) = v;
        if (w[2] == "position") {
            MovingObject* m = o ? static_cast<MovingObject*>(o) : s;
            set_object_position(m, v);
            m->previous_position = m->frame_start_position = v;
        }
        return true;
    }
    if (w.size() != 4) {
        error = "expected one value";
        return false;
    }
    if (ref.kind == FieldRef::link) {
        WorldObject* other = nullptr;
        if (w[3] != "-" && !(other = object_arg(run, w[3], error))) return false;
        *static_cast<WorldObject**>(ref.p) = other;
        return true;
    }
    if (ref.kind == FieldRef::f32 || ref.kind == FieldRef::f64) {
        double v;
        if (!parse_double(w[3], v)) {
            error = "bad number \"" + w[3] + "\"";
            return false;
        }
        if (ref.kind == FieldRef::f64)
            *static_cast<double*>(ref.p) = v;
        else
            *static_cast<float*>(ref.p) = static_cast<float>(v);
        return true;
    }
    std::int64_t v;
    if (!parse_int(w[3], v)) {
        error = "bad whole number \"" + w[3] + "\"";
        return false;
    }
    // Whole numbers are stored as the field's width takes them (0xff in a signed byte is -1).
    switch (ref.kind) {
    case FieldRef::i8: *static_cast<std::int8_t*>(ref.p) = static_cast<std::int8_t>(v); break;
    case FieldRef::u8: *static_cast<std::uint8_t*>(ref.p) = static_cast<std::uint8_t>(v); break;
    case FieldRef::i16: *static_cast<std::int16_t*>(ref.p) = static_cast<std::int16_t>(v); break;
    case FieldRef::u32: *static_cast<std::uint32_t*>(ref.p) = static_cast<std::uint32_t>(v); break;
    default: *static_cast<std::int32_t*>(ref.p) = static_cast<std::int32_t>(v); break;
    }
    return true;
}

// order NAME strike|escort|dock|halt [OTHER] | order NAME leave REGION
bool do_order(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (w[2] == "leave") {
        // The mission script's hyperjump: the object leaves for the region by its route.
        const Region* there = w.size() > 3 ? region_named(w[3]) : nullptr;
        if (!there) {
            error = "no region named \"" + (w.size() > 3 ? w[3] : std::string()) + "\"";
            return false;
        }
        if (!order_leave_region(o, there->index)) {
            error = "no route to \"" + w[3] + "\"";
            return false;
        }
        return true;
    }
    WorldObject* other = nullptr;
    if (w.size() > 3 && w[3] != "-" && !(other = object_arg(run, w[3], error))) return false;
    if (w[2] == "strike")
        order_strike(o, other);
    else if (w[2] == "escort")
        order_escort(o, other);
    else if (w[2] == "dock")
        order_dock(o, other, 0, 0);
    else if (w[2] == "halt")
        order_halt(o);
    else if (w[2] == "tow" || w[2] == "deliver") {
        // The order menus' "tow" and "deliver the towed object", run by the order executor the menus
        // hand their pick to, the object the only one selected.
        order_select_clear();
        order_select_add(o);
        order_code = w[2] == "tow" ? 6 : 7;
        order_target = other;
        order_selected_objects();
        order_select_clear();
    } else {
        error = "unknown order \"" + w[2] + "\"";
        return false;
    }
    return true;
}

SimRun::Named* named_arg(SimRun& run, const std::string& name, std::string& error)
{
    for (SimRun::Named& n : run.objects)
        if (n.name == name) return &n;
    error = "no object named \"" + name + "\"";
    return nullptr;
}

// steer NAME x y z | steer NAME off
bool do_steer(SimRun& run, const Words& w, std::string& error)
{
    SimRun::Named* n = named_arg(run, w[1], error);
    if (!n) return false;
    if (w.size() == 3 && w[2] == "off") {
        n->held.steer = false;
        return true;
    }
    Vector3d v;
    if (!vector_args(w, 2, v, error)) return false;
    n->held.steer = true;
    n->held.steer_at[0] = v.x;
    n->held.steer_at[1] = v.y;
    n->held.steer_at[2] = v.z;
    return true;
}

// thrust NAME v | thrust NAME off
bool do_thrust(SimRun& run, const Words& w, std::string& error)
{
    SimRun::Named* n = named_arg(run, w[1], error);
    if (!n) return false;
    if (w[2] == "off") {
        n->held.thrust = false;
        return true;
    }
    double v;
    if (!parse_double(w[2], v)) {
        error = "bad thrust \"" + w[2] + "\"";
        return false;
    }
    n->held.thrust = true;
    n->held.thrust_value = static_cast<float>(v);
    return true;
}

// The frames FROM..TO of an input span: FROM at least 1, TO not before FROM.
bool span_args(SimRun& run, const Words& w, SimRun::InputSpan& span, std::string& error)
{
    // The commander on foot takes his inputs under his name before he has left his craft.
    if (w[1] != "fleet66" && !object_arg(run, w[1], error)) return false;
    std::int64_t from, to;
    if (!int_arg(w[2], "first frame", 1, 10000000, from, error)) return false;
    if (!int_arg(w[3], "last frame", from, 10000000, to, error)) return false;
    span.name = w[1];
    span.from = static_cast<int>(from);
    span.to = static_cast<int>(to);
    return true;
}

// keys NAME FROM TO SCANCODE...: held keys by set-1 scan code
bool do_keys(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    if (!span_args(run, w, span, error)) return false;
    for (std::size_t i = 4; i < w.size(); ++i) {
        std::int64_t code;
        if (!int_arg(w[i], "scan code", 1, 255, code, error)) return false;
        span.codes.push_back(static_cast<int>(code));
    }
    run.inputs.push_back(std::move(span));
    return true;
}

// mouse FROM TO X Y [BUTTONS]: the pointer in a 640x480 window, and the buttons held
bool do_mouse(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    std::int64_t from, to, x, y, buttons = 0;
    if (!int_arg(w[1], "first frame", 1, 10000000, from, error)) return false;
    if (!int_arg(w[2], "last frame", from, 10000000, to, error)) return false;
    if (!int_arg(w[3], "mouse x", 0, 639, x, error) || !int_arg(w[4], "mouse y", 0, 479, y, error)) return false;
    if (w.size() > 5 && !int_arg(w[5], "mouse buttons", 0, 7, buttons, error)) return false;
    span.kind = SimRun::InputSpan::mouse;
    span.from = static_cast<int>(from);
    span.to = static_cast<int>(to);
    span.value = static_cast<int>(x);
    span.n = static_cast<int>(y);
    span.buttons = static_cast<int>(buttons);
    run.inputs.push_back(std::move(span));
    return true;
}

// axis NAME FROM TO N VALUE: control axis N (0 side, 1 pitch, 3 rudder) at -500..500
bool do_axis(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    if (!span_args(run, w, span, error)) return false;
    std::int64_t n, value;
    if (!int_arg(w[4], "axis", 0, 3, n, error) || !int_arg(w[5], "axis value", -500, 500, value, error)) return false;
    span.kind = SimRun::InputSpan::axis;
    span.n = static_cast<int>(n);
    span.value = static_cast<int>(value);
    run.inputs.push_back(std::move(span));
    return true;
}

// throttle NAME FROM TO P: the throttle at P percent (0..99; 100 as without a throttle)
bool do_throttle(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    if (!span_args(run, w, span, error)) return false;
    std::int64_t p;
    if (!int_arg(w[4], "throttle", 0, 100, p, error)) return false;
    span.kind = SimRun::InputSpan::throttle;
    span.value = static_cast<int>(p);
    run.inputs.push_back(std::move(span));
    return true;
}

// print every N [precision P] [FIELD...]
bool do_print(SimRun& run, const Words& w, std::string& error)
{
    if (w[1] != "every") {
        error = "expected `print every N`";
        return false;
    }
    std::int64_t v;
    if (!int_arg(w[2], "print interval", 1, 10000000, v, error)) return false;
    run.print_every = static_cast<int>(v);
    std::size_t i = 3;
    if (i < w.size() && w[i] == "precision") {
        if (i + 1 >= w.size()) {
            error = "expected a precision";
            return false;
        }
        if (!int_arg(w[i + 1], "precision", 0, 12, v, error)) return false;
        run.precision = static_cast<int>(v);
        i += 2;
    }
    run.print_fields.clear();
    for (; i < w.size(); ++i) {
        if (!find_field(w[i])) {
            error = "no field \"" + w[i] + "\"";
            return false;
        }
        run.print_fields.push_back(w[i]);
    }
    return true;
}

// quiet NAME...: these kinds of end (kill_object, vanish_object) are left out of the trace.
bool do_quiet(SimRun& run, const Words& w, std::string&)
{
    run.quiet_calls.insert(run.quiet_calls.end(), w.begin() + 1, w.end());
    return true;
}

// engage NAME [off]: under the straight mover the object is aimed at its target and engages each frame.
bool do_engage(SimRun& run, const Words& w, std::string& error)
{
    if (!object_arg(run, w[1], error)) return false;
    if (w.size() == 3 && w[2] != "off") {
        error = "expected `engage NAME` or `engage NAME off`";
        return false;
    }
    for (SimRun::Named& n : run.objects)
        if (n.name == w[1]) n.engage = w.size() == 2;
    return true;
}

// tracked NAME [CONTACT...]: the object's sensor contacts, in order (none clears them).
bool do_tracked(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    const int n = static_cast<int>(w.size()) - 2;
    if (n > o->max_tracked || !o->tracked) {
        error = "the object tracks at most " + std::to_string(o->max_tracked) + " contacts";
        return false;
    }
    std::vector<WorldObject*> contacts;
    for (std::size_t i = 2; i < w.size(); ++i) {
        DynamicObject* c = object_arg(run, w[i], error);
        if (!c) return false;
        contacts.push_back(c);
    }
    for (int i = 0; i < o->max_tracked; ++i) o->tracked[i] = i < n ? contacts[static_cast<std::size_t>(i)] : nullptr;
    return true;
}

// records: the fleet records' energy, shield, weapon charge and scan are updated each frame.
bool do_records(SimRun& run, const Words&, std::string&)
{
    run.fleet_update = true;
    return true;
}

// engine_sound: the engine and breathing loops of the object the player controls are updated each
// frame before the sound step, as the game's frame does.
bool do_engine_sound(SimRun& run, const Words&, std::string&)
{
    run.engine_sound = true;
    return true;
}

} // namespace sim_harness_detail

// The simulation harness's directive table and the helpers the directives share.
#include "tools/flight/sim_internal.h"

#include "audio/sound.h"
#include "core/frame_state.h"
#include "core/resource_set.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "dynamics/dynamic_object.h"
#include "effects/effect_list.h"
#include "platform/audio/audio_device.h"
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

// Returns false with the reason in error when no region has been set, so a directive that depends
// on one can stop before touching it. On success error is left as it was.
bool need_region(SimRun& run, std::string& error)
{
    if (run.region) return true;
    error = "no region yet (give `region NAME` first)";
    return false;
}

// Both bounds are inclusive, and what names the argument in the message. Passing an earlier result
// as min ties two arguments together: `keys NAME 50 40 30` reads the last frame with a min of 50,
// so it fails with: bad last frame "40".
bool int_arg(const std::string& text, const char* what, std::int64_t min, std::int64_t max, std::int64_t& out,
             std::string& error)
{
    // parse_int stores into out before the range is tested, so a number outside the range is left
    // in out although the call returns false. Callers must use out only after a true result.
    if (parse_int(text, out) && out >= min && out <= max) return true;
    error = std::string("bad ") + what + " \"" + text + "\"";
    return false;
}

// Reads three words starting at index at, which must be at least 1 because the message quotes the
// word before it. Words after the third number are not looked at.
bool vector_args(const Words& w, std::size_t at, Vector3d& out, std::string& error)
{
    double v[3];
    for (int i = 0; i < 3; ++i) {
        // The size test comes first so that a short line never indexes past its words. For `set A
        // position 1 2` there are five words and at is 3, so the third pass asks for index 5 and
        // fails.
        if (at + i >= w.size() || !parse_double(w[at + i], v[i])) {
            error = "expected three numbers after \"" + w[at - 1] + "\"";
            return false;
        }
    }
    // Written only once all three numbers have parsed, so a bad vector leaves the caller's value
    // unchanged.
    out = Vector3d(v[0], v[1], v[2]);
    return true;
}

// Gives null and fills error when the name is unknown; callers pass both straight on as their own
// failure.
DynamicObject* object_arg(SimRun& run, const std::string& name, std::string& error)
{
    DynamicObject* o = run.Find(name);
    if (!o) error = "no object named \"" + name + "\"";
    return o;
}

// The directive table: add a directive of the language here.
const DirectiveKind directive_kinds[] = {
    {"region", 1, -1, do_region},
    {"frame_ms", 1, 1, do_frame_ms},
    {"frames", 1, 1, do_frames},
    {"seed", 1, 1, do_seed},
    {"object", 4, -1, do_object},
    {"set", 3, 5, do_set},
    {"order", 2, 3, do_order},
    {"steer", 2, 4, do_steer},
    {"thrust", 2, 2, do_thrust},
    {"print", 2, -1, do_print},
    {"mover", 1, 1, do_mover},
    {"shot", 4, -1, do_shot},
    {"hit", 2, 5, do_hit},
    {"kill", 1, -1, do_kill},
    {"vanish", 1, 1, do_vanish},
    {"quiet", 1, -1, do_quiet},
    {"keys", 4, -1, do_keys},
    {"axis", 5, 5, do_axis},
    {"mouse", 4, 5, do_mouse},
    {"throttle", 4, 4, do_throttle},
    {"launch", 1, 7, do_launch},
    {"fleet", 1, 1, do_fleet},
    {"commander", 1, -1, do_commander},
    {"switch", 1, 1, do_switch},
    {"jump", 2, -1, do_jump},
    {"hyperspace", 2, 2, do_hyperspace},
    {"contents", 0, 0, do_contents},
    {"transfer", 5, -1, do_transfer},
    {"engage", 1, 2, do_engage},
    {"tracked", 1, -1, do_tracked},
    {"records", 0, 0, do_records},
    {"engine_sound", 0, 0, do_engine_sound},
    {"waypoint", 4, 7, do_waypoint},
    {"dock", 0, 0, do_dock},
    {"select", 2, 2, do_select},
    {"answer", 1, 1, do_answer},
    {"autopilot", 2, 2, do_autopilot},
    {"terrain", 2, 9, do_terrain},
    {"gear", 1, 8, do_gear},
    {"leak_damage_fx", 1, 1, do_leak_damage_fx},
    {"evacuation", 1, 1, do_evacuation},
    {"cargo", 1, -1, do_cargo},
    {"instance", 1, 1, do_instance},
    {"post", 1, 1, do_post},
    {"beam", 3, 3, do_beam},
    {"padscene", 2, -1, do_padscene},
    {"menu", 1, 1, do_menu},
    {"beamdown", 2, 2, do_beamdown},
    {"eject", 0, 0, do_eject},
    {"leave", 0, 1, do_leave},
    {"stance", 2, 2, do_stance},
    {"stop", 1, 1, do_stop},
    {"care", 2, 2, do_care},
    {"gesture", 2, 3, do_gesture},
    {"use", 2, 2, do_use},
    {"walkto", 2, 4, do_walkto},
    {"walker", 1, 1, do_walker},
    {"prime", 2, 2, do_prime},
    {"fire", 1, 2, do_fire},
};

// Directives that only make sense before the first frame.
bool setup_only(const std::string& name)
{
    // Names are compared exactly, case included, so a renamed entry in the directive table has to
    // be renamed here too. The input spans belong here because they carry their own frame numbers.
    return name == "region" || name == "frame_ms" || name == "frames" || name == "seed" || name == "print" ||
           name == "mover" || name == "quiet" || name == "keys" || name == "mouse" || name == "axis" || name == "throttle" ||
           name == "records" || name == "engine_sound" || name == "fleet" || name == "contents";
}

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown word. With two entries of one name the earlier would win.
const DirectiveKind* find_kind(const std::string& name)
{
    for (const DirectiveKind& k : directive_kinds)
        if (name == k.name) return &k;
    return nullptr;
}

} // namespace sim_harness_detail

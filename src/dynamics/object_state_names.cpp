/*
 * Turns the state numbers of an object into fixed text, using each number as an index into a
 * table. The order of the entries is therefore tied to the numeric values of the states, and a new
 * state needs its text at exactly that index. Docking is the exception, told apart by its target
 * and parameter. Numbers without an entry give a form of UNKNOWN, so callers get a string literal,
 * never null, and must not free it.
 */
#include "dynamics/object_state_names.h"

#include <iterator>

#include "dynamics/dynamic_object.h"

namespace {

// Missions 1..29; 0 is named by its dock target, 18 has no name.
const char* const mission_names[] = {
    nullptr,
    "STRIKE",
    "CAPTURE",
    "ESCORT",
    "SAD",
    "SEAD",
    "CAP",
    "PATROL",
    "LAY",
    "SWEEP",
    "SAR",
    "RECOVER",
    "HOLD",
    "NAVIGATE",
    "JUMP",
    "STANDARD ORBIT",
    "ENTER ATMOSPHERE",
    "OTS TARGET LOCK",
    nullptr,
    "GET DRONE",
    "GET TEAM",
    "GET OC",
    "DEPLOY CARGO",
    "DEPLOY DRONE",
    "DEPLOY TEAM",
    "DEPLOY OC",
    "LEAVE",
    "TOW",
    "NONE",
    "BAIL OUT",
};

const char* const ai_state_names[] = {
    "DRIFT",          "BREAK",           "COLLIDE",       "ENTER ORBIT",
    "ORBIT",          "ESCORT",          "WAYFOLLOW",     "PURSUE",
    "TARGET SEARCH",  "LEAVE PLANET",    "DEPLOY TEAM",   "DEPLOYING",
    "BEAM UP",        "BEAM DOWN",       "HALT",          "LAND",
    "WAIT",           "TAKEOFF",         "WALK AHEAD",    "WALK PAUSE",
    "WALK TURN LEFT", "WALK TURN RIGHT", "WALK REV BACK", "WALK REV LEFT",
    "WALK REV RIGHT", "LANDING OPS",
};

// Padded to 15 characters so that they line up in a column, except 14 and 15, which are shown as they are.
const char* const nav_state_names[] = {
    "NONE           ", "LAND           ", "FOLLOW         ",      "ROLL ALIGN     ",
    "PITCH ALIGN    ", "FIXED ORBIT    ", "YAW ALIGN      ",      "BEACHED        ",
    "FLOATING       ", "LISTING        ", "SINKING        ",      "SINKING        ",
    "ON SEABED      ", "AVOID COLLISION", "AVOID COLLISION TURN", "AVOID FOLLOW",
};

} // namespace

const char* mission_name(const DynamicObject* object)
{
    // A negative number turns into a huge unsigned one and so fails the size test below.
    const unsigned m = object->mission;
    if (m == MISSION_DOCK) {
        // The home test comes first, so a supply run to the object's own base still reads RTB.
        if (object->dock_target == object->home) return "RTB";
        if (object->mission_parameter_word != 0) return "SUPPLY";
        return "DOCK";
    }
    if (m < std::size(mission_names) && mission_names[m]) return mission_names[m];
    return "UNKNOWN";
}

const char* ai_state_name(const DynamicObject* object)
{
    const unsigned a = object->action;
    return a < std::size(ai_state_names) ? ai_state_names[a] : "UNKNOWN";
}

const char* nav_state_name(const DynamicObject* object)
{
    const unsigned n = object->nav_mode;
    // The fallback is padded to 15 characters too, which keeps the column aligned.
    return n < std::size(nav_state_names) ? nav_state_names[n] : "UNKNOWN        ";
}

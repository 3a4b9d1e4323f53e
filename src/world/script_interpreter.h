#pragma once
#include <cstdint>

// Running mission scripts: how script ids name objects, the per-id script flags, the conditions and
// `run_script`, which performs the statements of one trigger for an object. A run never waits: it
// goes on to the end of its statements (or a "return") within the call. Actions are looked up by code
// in one dispatch table; a code without a handler does nothing.

struct DynamicObject;
struct Region;
struct WorldObject;

// Script ids: 1..2047 static contents of regions, 2048..4095 dynamic objects by their script_id, and
// from 4096 on the selectors below; any other id from 4099 on names the object whose script_id2 it is.
enum : int {
    SCRIPT_ID_SELF = 4096,
    SCRIPT_ID_ANY = 4097,
    SCRIPT_ID_PLAYER = 4098,
    SCRIPT_ID_HOME = 4118,
    SCRIPT_ID_LEADER = 4119,
    SCRIPT_ID_TARGET = 4120,
    SCRIPT_ID_OTHER = 4121,    // the object that set off the sensor trigger now running
    SCRIPT_ID_DISABLED = 4122, // any disabled object
    SCRIPT_ID_DISTRESS = 4123, // any object sending a distress signal
};

// Bits of the script flag words.
enum : std::uint32_t {
    SCRIPT_FLAG_ANNOUNCED = 0x1,
    SCRIPT_FLAG_DESTROYED = 0x2,
    SCRIPT_FLAG_SOS = 0x4,
    SCRIPT_FLAG_HIT = 0x8,
    SCRIPT_FLAG_UNUSED = 0x10, // never set
    SCRIPT_FLAG_DOCKED = 0x20,
    SCRIPT_FLAG_MISSION1 = 0x40, // mission flags 1..9: 0x40 << (n - 1)
    SCRIPT_FLAG_CAPTURED = 0x8000,
    SCRIPT_FLAG_LANDED = 0x10000,
};

// One flag word per script id 2048..4095; cleared at every scenario start, kept in the saved game.
constexpr int SCRIPT_FLAG_FIRST_ID = 2048;
constexpr int SCRIPT_FLAG_COUNT = 2048;
extern std::uint32_t script_id_flags[SCRIPT_FLAG_COUNT];

// Set only while a sensor trigger runs (null and 0 otherwise): the object whose trigger runs, the
// trigger's offset in its script, and the contact (script id 4121).
extern DynamicObject* script_trigger_object;
extern int script_trigger_offset;
extern DynamicObject* script_other_object;

// The object that id names for the running object, or null (with a debug line unless the id is 0).
// Static contents and dynamic objects are sought in the object's own region first, then in every
// active region.
WorldObject* script_find_object(DynamicObject* object, int id);
// script_find_object when it answers a dynamic object, else null.
DynamicObject* script_find_dynamic(DynamicObject* object, int id);
// Whether a candidate fits a selector for a watcher; never for a null or non-dynamic candidate.
bool script_selector_matches(const DynamicObject* watcher, const WorldObject* candidate, int selector);
// The id by which scripts name an object of the region: object_id for a dynamic object, the content id
// for a static content of the region; -1 for null or an object that is neither.
int object_content_index(const Region* region, const WorldObject* object);

// The flag word of an id in 2048..4095; other ids change nothing and test 0.
void script_id_flags_set(std::uint32_t bits, int id);
void script_id_flags_clear(std::uint32_t bits, int id);
std::uint32_t script_id_flags_get(std::uint32_t bits, int id);
// As above for an id outside 2048..4095 too: it is looked up, and a dynamic object whose object_id
// lies in 2048..4095 stands for its word.
void script_flags_set_for(std::uint32_t bits, DynamicObject* object, int id);
void script_flags_clear_for(std::uint32_t bits, DynamicObject* object, int id);
std::uint32_t script_flags_test_for(std::uint32_t bits, DynamicObject* object, int id);

// The truth of a condition record (0x9D or 0x9E) for the running object; codes above 34 are false.
bool script_condition(DynamicObject* object, const std::uint8_t* record);

// Runs the statements of a trigger (a record of the object's script) for the object.
void run_script(DynamicObject* object, const std::uint8_t* trigger);
// How many runs may nest (a run signalling further triggers at once); a deeper one does nothing.
constexpr int SCRIPT_RUN_DEPTH_LIMIT = 32;
// Runs a trigger of `owner`'s script with `object` as the running object (a watcher's trigger runs for
// the object it watches); the statements are read within the owner's script.
void run_script_as(DynamicObject* object, const DynamicObject* owner, const std::uint8_t* trigger);

// The state of one run, for the actions.
struct ScriptRun {
    DynamicObject* object = nullptr; // the running object
    bool first_navigation = true;    // the first navigation action of a run clears the patrol points
    bool skip_next = false;          // set by an action: the statement after it is not run
    bool stop = false;               // set by an action: the run ends
};
// An action: performs the record for the run.
using ScriptAction = void (*)(ScriptRun& run, const std::uint8_t* record);
// The handler of an action code, null for a code that does nothing when run.
ScriptAction script_action_handler(int code);

// The dispatch table is made of lists of entries, one list per group of actions (script_actions.h).
struct ScriptActionEntry {
    std::uint8_t code;
    ScriptAction run;
};

#pragma once
#include <cstdint>

// How mission scripts react to the world. The code where something happens calls one signal; the
// signal walks the dynamic objects of the active regions (regions in list order, each region's objects
// in list order), finds the triggers of their scripts whose parameters fit and runs them. Before the
// triggers, a script holds its placement record, which puts the object into the world when its region
// is loaded, and its order list, which a craft follows one order at a time.
//
// Trigger codes and their parameters (after the code byte and the int16 block length L; the next
// trigger starts L + 1 bytes after the code):
//   20 start, 21 user event (int16 event), 22 attacked (int16 selector), 23 damage level (int16
//   selector, int8 level), 24 reach (int8 key, int16 reach id), 25 transit (int16 region), 26 destroyed
//   (int16 victim selector, int16 killer selector), 27 captured (victim, captor), 28 hit (int16
//   selector), 29 sensor (int16 selector; 30 once fired), 31 sensor filter (32 once fired), 33
//   announced (int16 selector), 34 removed (int16 selector), 35 never run, 36 region clear (int16
//   region), 37 begin, 99 docked (int16 station), 100 landed (int16 key, -1 any).

struct DynamicObject;
struct Region;
struct WorldObject;

// Trigger codes.
enum : std::uint8_t {
    TRIGGER_START = 20,
    TRIGGER_USER = 21,
    TRIGGER_ATTACKED = 22,
    TRIGGER_DAMAGE_LEVEL = 23,
    TRIGGER_REACH = 24,
    TRIGGER_TRANSIT = 25,
    TRIGGER_DESTROYED = 26,
    TRIGGER_CAPTURED = 27,
    TRIGGER_HIT = 28,
    TRIGGER_SENSOR = 29,
    TRIGGER_SENSOR_FIRED = 30,
    TRIGGER_SENSOR_FILTER = 31,
    TRIGGER_SENSOR_FILTER_FIRED = 32,
    TRIGGER_ANNOUNCED = 33,
    TRIGGER_REMOVED = 34,
    TRIGGER_NEVER = 35,
    TRIGGER_REGION_CLEAR = 36,
    TRIGGER_BEGIN = 37,
    TRIGGER_DOCKED = 99,
    TRIGGER_LANDED = 100,
};

// Bits of the object's flags and state_flags that the scripts keep.
constexpr std::uint32_t OBJECT_SCRIPT_VISIBLE = 0x01000000u; // placed visible by its script
constexpr std::uint8_t STATE_FOLLOWS_ORDERS = 0x01;          // follows its order list from the start
constexpr std::uint8_t STATE_STARTED = 0x04;                 // its start triggers ran

// The first trigger of the object's script (from its first section), or null.
const std::uint8_t* script_first_trigger(const DynamicObject* object);
// The trigger after `record` (a trigger or a section header of the object's script): sections whose
// mission-chain id is neither 0 nor the current chain record's id are stepped over. Null at the end of
// the sections, and when a step would not move forward or would leave the script.
const std::uint8_t* script_next_trigger(const DynamicObject* object, const std::uint8_t* record);

// The signals. "All" triggers of an object run where the happening allows several, else its first
// matching one.
void script_signal_start(DynamicObject* object);
void script_signal_begin(DynamicObject* object);
void script_signal_user_event(int number);
// Sets the object's announced flag; each object watching for it runs its first matching trigger with
// the announced object as the running object.
void script_signal_watchers(DynamicObject* object);
void script_signal_attacked(DynamicObject* object);
// The object's lowest condition fell from old_level to new_level: the first trigger of any object of
// its region whose level v has new_level <= v < old_level runs, and no other.
void script_signal_damage_level(DynamicObject* object, int old_level, int new_level);
// Once per reach id: a second signal of the id the object reached last does nothing.
void script_signal_reach(DynamicObject* object, int id, int key);
void script_signal_transit(DynamicObject* object, int region);
// The triggers of a destruction (victim and killer), a capture (victim and captor), a removal and a hit.
void script_signal_destroyed(DynamicObject* victim, WorldObject* killer);
void script_signal_captured(DynamicObject* victim, WorldObject* captor);
void script_signal_removed(DynamicObject* object);
void script_signal_hit(DynamicObject* object);
// The object docked at the station of that content index, or landed with that key.
void script_signal_docked(DynamicObject* object, int station);
void script_signal_landed(DynamicObject* object, int key);
// The region-clear triggers whose region holds nothing hostile to their object (every 12 s).
void script_signal_region();
// 1 when no dynamic object of the region is hostile to the watcher or finds the watcher hostile;
// objects of definition flag 0x4000 count only when their kind is 10. 0 for a region outside the table.
int script_region_condition(const Region* region, const DynamicObject* watcher);
// The object's sensor contacts against its armed sensor triggers: the first contact that fits a trigger
// fires it (the trigger is disarmed) with the contact as the other object (script id 4121).
void script_sensor_search(DynamicObject* object);
// Re-arms the fired sensor trigger at an offset of the object's script; returns the byte that was there
// (0 for an offset outside the script).
int script_rst_detect(DynamicObject* object, int offset);
// The announced flag of the object's script id; 0 for an object without one.
bool script_id_flag_test(DynamicObject* object);

// Placement at region load: the object's place, visibility and first orders from its placement record.
void script_start_object(Region* region, DynamicObject* object);
// The scenario start: every scripted object of the loaded regions is placed and runs its begin trigger.
void script_place_scenario_objects();
// Then every object placed visible runs its start triggers and is announced; one that follows its order
// list from the start takes its first order.
void script_start_scenario_objects();
// A hidden object that became active: unless it was announced already, its start triggers run (once)
// and it is announced.
void script_object_activated(DynamicObject* object);

#pragma once
#include <cstdint>
#include <string>

// Timed events: things that must happen later (wing generation, user events of the mission, the end
// of a resupply, a delayed trigger change, repeating sounds). Two lists, each sorted by due time:
// `minute_events` (due times in game minutes, fired once per game minute that passes) and `ms_events`
// (due times on `event_clock_ms`, fired once per frame). Both are part of the saved game.

class ByteReader;
class ByteWriter;
struct AgEntry;
struct DynamicObject;
struct Region;

enum : std::int32_t {
    EVENT_REGION_UPDATE = 0, // has no effect
    EVENT_REACH = 1,         // has no effect
    EVENT_AG = 2,            // wing generation for an AG entry
    EVENT_ONE_OFF = 3,       // a user event of the mission
    EVENT_RESUPPLY = 4,      // the end of a resupply
    EVENT_CYCLIC = 5,        // a user event that comes back every `value` minutes
    EVENT_RST_DETECT = 6,    // a delayed trigger change of an object's script
    EVENT_SET_SOUND = 7,     // a sound that plays and repeats (milliseconds list)
};

// Resupply steps (value of a "Resupply" event).
enum : std::int32_t {
    RESUPPLY_REARM = 0x01,
    RESUPPLY_LAUNCH_SLOTS = 0x08,
    RESUPPLY_REPAIR = 0x20,
};

struct Event {
    Event* next = nullptr;
    std::int32_t kind = 0;
    std::int32_t due = 0;    // game minute, or time on event_clock_ms
    std::int32_t value = 0;  // interval, resupply steps or script offset
    std::int16_t number = 0; // user-event number or sound level
    union {                  // by kind: the object, the AG entry, or the owned copy of a sound name
        void* subject = nullptr;
        DynamicObject* object;
        AgEntry* ag_entry;
        char* sound_name;
    };
    std::int16_t repeats = 0; // "Set Sound": plays still to come after the next (0 endless, -1 cancelled)
};

extern Event* minute_events;
extern Event* ms_events;
// The region of the player's object while a list fires (null without one).
extern Region* fire_region;

// Queues an event (the value is the resupply steps for a "Resupply" event).
Event* add_event(int kind, DynamicObject* object, int due, Event*& list, int value, int number, int resupply_flags);
// Queues an "AG" event for a wing-generation entry.
Event* add_ag_event(AgEntry* entry, int due, Event*& list);
// Queues a "Set Sound" event, or with a non-zero key updates the first one whose level is key in place
// (name, interval, repeats and level; its due time stays). 1 when one was updated, 0 when added.
int set_sound_event(const char* name, int due, Event*& list, int repeats, int interval, int level, int key);
// Puts the event before the first one due at the same time or later (signed times): the list stays
// ascending, and of equal due times the latest inserted comes first.
void event_insert_sorted(Event* event, Event*& list);
// Fires, in order, every event due at `now` or earlier, those that the firing itself queues already
// due included.
void fire_events(Event*& list, int now);
// Performs one event by its kind.
void dispatch_event(Event* event);
const char* event_kind_name(int kind);
// Frees every event of the list and empties it.
void free_events(Event*& list);
// 1 when an event of the list has this number.
int event_key_exists(const Event* list, int number);
// Removes and frees every event about the object.
void events_forget_object(Event*& list, const DynamicObject* object);
// Cancels every "Set Sound" event of the list: each is dropped unplayed when next due.
void events_mark_sounds(Event* list);

// The list's part of the saved game. Millisecond due times are written relative to event_clock_ms.
void save_events(ByteWriter& file, Event* const& list);
// Reads a list written by save_events into an empty list (the caller freed the old one). False when
// the data is damaged or truncated; the events read so far are then in the list. An AG entry outside
// the galaxy is fatal, as in a corrupt saved game.
bool load_events(ByteReader& file, Event*& list);

// load_events without the fatal stop: `fatal` for an AG entry outside the galaxy (its message in
// fatal_text), `damaged` for other damage.
enum class EventLoad { ok, damaged, fatal };
EventLoad load_events_checked(ByteReader& file, Event*& list, std::string* fatal_text);

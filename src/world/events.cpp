/*
 * Keeps timed events in singly linked lists sorted by due time and fires them as their clock
 * passes. One list runs on the game clock in minutes, the other on a millisecond clock. The add
 * functions insert in order, and fire_events takes due events off the head, hands each to
 * dispatch_event and frees it; repeating events queue a fresh copy of themselves while being
 * dispatched. Saving replaces pointers to objects and AG entries with indices and ids, and loading
 * looks them up again, so the regions and their objects must be in place first.
 */
#include "world/events.h"

#include "audio/sound.h"
#include "commands/object_queries.h"
#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_calendar.h"
#include "core/frame_state.h"
#include "core/program_shutdown.h"
#include "core/start_switches.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "flight/resupply.h"
#include "world/ag_entry.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_signals.h"
#include "world/wing_generation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Due times in this list are compared with game_clock_minutes.
Event* minute_events = nullptr;
// Due times in this list are compared with event_clock_ms, and repeated sounds are queued here.
Event* ms_events = nullptr;
// The player's region as it was when fire_events began, handed to generate_wing for AG events;
// null without a player's object.
Region* fire_region = nullptr;

namespace {

Event* new_event()
{
    auto* event = new (std::nothrow) Event;
    if (!event) out_of_memory("Event", __LINE__);
    return event;
}

// A null name becomes an empty string. The copy comes from malloc and must go back through free,
// not delete.
char* copy_name(const char* name)
{
    const size_t length = std::strlen(name ? name : "") + 1;
    auto* copy = static_cast<char*>(std::malloc(length));
    if (!copy) out_of_memory("Event", __LINE__);
    std::memcpy(copy, name ? name : "", length);
    return copy;
}

void free_event(Event* event)
{
    // Only a sound name belongs to its event; objects and AG entries are merely pointed to and
    // live on.
    if (event->kind == EVENT_SET_SOUND) std::free(event->sound_name);
    delete event;
}

// A repetition interval of 0 or less would make the repetition due at once, again and again, and keep
// one fire_events call busy for ever; every other event a dispatch queues fires in the same call when
// it is due already.
int repeat_interval(int interval)
{
    return interval < 1 ? 1 : interval;
}

// Region index and position in the region's AG entries of an entry, or false when no region owns it.
bool locate_ag_entry(const AgEntry* entry, int& region_index, int& entry_index)
{
    for (int r = 0; r < region_count; ++r) {
        const Region& region = regions[r];
        if (!region.ag_entries || region.ag_count <= 0) continue;
        // An entry is recognised by its address within a region's array, so a copy of an entry
        // would not be found. The third element of an array gives entry_index 2.
        if (entry >= region.ag_entries && entry < region.ag_entries + region.ag_count) {
            region_index = r;
            entry_index = static_cast<int>(entry - region.ag_entries);
            return true;
        }
    }
    return false;
}

[[noreturn]] void corrupt_events(const char* text)
{
    fatal_error(text);
    program_shutdown();
    // Makes sure the function does not return even if the two calls above do.
    std::exit(0);
}

} // namespace

const char* event_kind_name(int kind)
{
    static const char* const names[] = {"Region Update", "Reach",  "AG",         "one-off",
                                        "Resupply",      "Cyclic", "RST detect", "Set Sound"};
    // The bounds belong to the eight names above, which must stand in the order of the kind
    // numbers.
    if (kind < 0 || kind > 7) return "Unknown";
    return names[kind];
}

// Walks by the address of each link, so inserting at the head needs no case of its own. The search
// stops at an equal due time, so a new event lands in front of those already waiting for that
// time: after 5 and 10, another 10 goes between them and fires before the older 10.
void event_insert_sorted(Event* event, Event*& list)
{
    Event** link = &list;
    while (*link && (*link)->due < event->due) link = &(*link)->next;
    event->next = *link;
    *link = event;
}

Event* add_event(int kind, DynamicObject* object, int due, Event*& list, int value, int number, int resupply_flags)
{
    Event* event = new_event();
    event->kind = kind;
    event->due = due;
    // The same field holds the resupply flags or the plain value; for a resupply event the value
    // argument is ignored.
    event->value = kind == EVENT_RESUPPLY ? resupply_flags : value;
    event->number = static_cast<std::int16_t>(number);
    event->object = object;
    event_insert_sorted(event, list);
    if (debug_log_is_open()) {
        const std::string due_text = minutes_to_date_time_text(due);
        const std::string now_text = minutes_to_date_time_text(game_clock_minutes);
        debug_printf("Adding %s event for %s at %s,(%s)\n", event_kind_name(kind), due_text.c_str(), now_text.c_str(),
                     object ? object_name(object) : "");
    }
    return event;
}

Event* add_ag_event(AgEntry* entry, int due, Event*& list)
{
    Event* event = new_event();
    event->kind = EVENT_AG;
    event->due = due;
    // The entry must be an element of some region's ag_entries and stay there while the event
    // waits, because saving finds it by its address.
    event->ag_entry = entry;
    event_insert_sorted(event, list);
    return event;
}

int set_sound_event(const char* name, int due, Event*& list, int repeats, int interval, int level, int key)
{
    // A key other than 0 looks for a waiting sound event whose number equals it and changes that
    // one in place. Its due time and its position in the list stay as they were, and the due
    // argument goes unused. The number is then overwritten with the level, so later calls have to
    // match the new level.
    if (key != 0) {
        for (Event* event = list; event; event = event->next) {
            if (event->kind != EVENT_SET_SOUND || event->number != key) continue;
            // Copied before the old name is freed, so the caller may pass the event's own name.
            char* copy = copy_name(name);
            std::free(event->sound_name);
            event->sound_name = copy;
            event->value = interval;
            event->repeats = static_cast<std::int16_t>(repeats);
            event->number = static_cast<std::int16_t>(level);
            return 1;
        }
    }
    Event* event = new_event();
    event->kind = EVENT_SET_SOUND;
    event->due = due;
    event->sound_name = copy_name(name);
    event->value = interval;
    event->repeats = static_cast<std::int16_t>(repeats);
    event->number = static_cast<std::int16_t>(level);
    event_insert_sorted(event, list);
    return 0;
}

void dispatch_event(Event* event)
{
    // AG events are logged only above debug level 3.
    if (debug_log_is_open() && (event->kind != EVENT_AG || debug_level > 3))
        debug_printf("Firing %s event at %s\n", event_kind_name(event->kind),
                     minutes_to_date_time_text(game_clock_minutes));
    switch (event->kind) {
    case EVENT_AG:
        generate_wing(event->ag_entry, fire_region);
        break;
    case EVENT_ONE_OFF:
        script_signal_user_event(event->number);
        break;
    case EVENT_RESUPPLY: {
        DynamicObject* object = event->object;
        // The object can be absent, for example when a load did not find it again.
        if (!object) break;
        // The flags are independent bits, so one event can do several of these jobs, in this
        // order.
        if (event->value & RESUPPLY_REARM) rearm_object(object);
        if (event->value & RESUPPLY_LAUNCH_SLOTS) clear_pending_launch_slots(object);
        if (event->value & RESUPPLY_REPAIR) repair_object_full(object);
        debug_printf("resupply of %s complete\n", object_name(object));
        break;
    }
    case EVENT_CYCLIC:
        script_signal_user_event(event->number);
        // The next firing is counted from the current clock and not from the old due time, so a
        // late firing shifts those after it. The unadjusted interval is passed on, while only the
        // delay is raised to at least 1.
        add_event(EVENT_CYCLIC, nullptr, game_clock_minutes + repeat_interval(event->value), minute_events,
                  event->value, event->number, 0);
        break;
    case EVENT_RST_DETECT:
        if (event->object) script_rst_detect(event->object, event->value);
        break;
    case EVENT_SET_SOUND: {
        // A negative count marks a cancelled sound: it neither plays nor queues again.
        if (event->repeats < 0) break;
        sound_play(event->sound_name, nullptr, nullptr, 0.0f, static_cast<float>(event->number), 0.0f);
        int repeats = event->repeats;
        // A count of 0 repeats without end. A count of 3 plays three times: it is queued again
        // with 2, then with 1, and the third playing brings it to 0 and stops.
        if (repeats > 0) {
            --repeats;
            if (repeats == 0) break;
        }
        // The number serves as level and as key, so a sound already waiting with the same number
        // is updated instead of a second one being queued; number 0 adds a new event each time.
        // The name is copied there, because fire_events frees this event right afterwards.
        set_sound_event(event->sound_name, event_clock_ms + repeat_interval(event->value), ms_events, repeats,
                        event->value, event->number, event->number);
        break;
    }
    default:
        break;
    }
}

void fire_events(Event*& list, int now)
{
    fire_region = player_object ? player_object->region : nullptr;
    int fired = 0;
    while (list) {
        Event* head = list;
        // The list is sorted, so the first event that is not yet due ends the search. One due
        // exactly now fires.
        if (now < head->due) break;
        // Taken off the list before it is dispatched, because the dispatch may insert into this
        // same list; the loop then reads the head anew.
        list = head->next;
        head->next = nullptr;
        ++fired;
        dispatch_event(head);
        free_event(head);
    }
    if (fired != 0) debug_printf("Events fired this frame %d\n", fired);
}

void free_events(Event*& list)
{
    while (list) {
        Event* event = list;
        list = event->next;
        free_event(event);
    }
}

int event_key_exists(const Event* list, int number)
{
    for (; list; list = list->next)
        if (list->number == number) return 1;
    return 0;
}

void events_forget_object(Event*& list, const DynamicObject* object)
{
    if (!object) return;
    Event** link = &list;
    while (*link) {
        Event* event = *link;
        if (event->kind != EVENT_SET_SOUND && event->subject == object) {
            *link = event->next;
            // The link stays where it is after a removal, since it already points to the next
            // event, which still has to be tested.
            free_event(event);
        } else {
            link = &event->next;
        }
    }
}

void events_mark_sounds(Event* list)
{
    // Marked events stay in the list and are freed silently when due. A set_sound_event call that
    // matches one gives it a new count and so revives it.
    for (; list; list = list->next)
        if (list->kind == EVENT_SET_SOUND) list->repeats = -1;
}

namespace {

bool event_is_saved(const Event* event)
{
    // Such an event would do nothing when fired. The count and the writing loop in save_events
    // both use this test, or the number of records would not fit the count.
    return !(event->kind == EVENT_RST_DETECT && !event->object);
}

} // namespace

void save_events(ByteWriter& file, Event* const& list)
{
    std::int32_t count = 0;
    for (const Event* event = list; event; event = event->next)
        if (event_is_saved(event)) ++count;
    file.i32(count);
    // The list comes in by reference, so its address tells which one it is. Millisecond times are
    // saved as the time left: due 12500 at clock 12000 is written as 500.
    const bool relative = &list == &ms_events;
    for (const Event* event = list; event; event = event->next) {
        if (!event_is_saved(event)) continue;
        file.i32(event->kind);
        file.i32(relative ? event->due - event_clock_ms : event->due);
        switch (event->kind) {
        case EVENT_AG: {
            int region_index = -1, entry_index = -1;
            locate_ag_entry(event->ag_entry, region_index, entry_index);
            file.i16(static_cast<std::int16_t>(region_index));
            file.i32(entry_index);
            break;
        }
        case EVENT_ONE_OFF:
            file.i16(event->number);
            break;
        case EVENT_RESUPPLY:
        case EVENT_RST_DETECT: {
            // The object is written as region index and id, because its address means nothing
            // after a load; without one, -1 and 0 are written.
            const DynamicObject* object = event->object;
            const Region* region = object ? object->region : nullptr;
            file.i16(static_cast<std::int16_t>(region ? region->index : -1));
            file.i16(static_cast<std::int16_t>(object ? object_id(object) : 0));
            file.i32(event->value);
            break;
        }
        case EVENT_CYCLIC:
            file.i32(event->value);
            file.i16(event->number);
            break;
        case EVENT_SET_SOUND: {
            const char* name = event->sound_name ? event->sound_name : "";
            // The length includes the closing zero, so a name of four letters is written as 5, and
            // the loader rejects lengths below 1.
            const auto length = static_cast<std::int32_t>(std::strlen(name) + 1);
            file.i32(length);
            file.bytes(name, static_cast<size_t>(length));
            file.i32(event->value);
            file.i16(event->number);
            break;
        }
        default:
            break;
        }
    }
}

EventLoad load_events_checked(ByteReader& file, Event*& list, std::string* fatal_text)
{
    // The old list is dropped without being freed, so the caller must have emptied it before.
    list = nullptr;
    const std::int32_t count = file.i32();
    // Every event takes at least its kind and due time: a larger count is damage, not a list.
    if (!file.ok() || count < 0 || static_cast<size_t>(count) > file.remaining() / 8) return EventLoad::damaged;
    // All events are linked before they are filled, so after an early return the caller still
    // holds the whole list and can free it. They are filled in file order, which keeps the sorting
    // they were saved with.
    for (std::int32_t i = 0; i < count; ++i) {
        Event* event = new_event();
        event->next = list;
        list = event;
    }
    for (Event* event = list; event; event = event->next) {
        const std::int32_t kind = file.i32();
        const std::int32_t due = file.i32();
        if (!file.ok()) return EventLoad::damaged;
        event->kind = kind;
        event->due = due;
        switch (kind) {
        case EVENT_AG: {
            const int region_index = file.i16();
            const std::int32_t entry_index = file.i32();
            // Checked before the range tests, so that a file that ends too soon counts as damaged
            // and not as a fatal bad index.
            if (!file.ok()) return EventLoad::damaged;
            char text[256];
            if (region_index < 0 || region_index >= region_count) {
                std::snprintf(text, sizeof text, "Loading out of bounds region (%d of %d)", region_index, region_count);
                if (fatal_text) *fatal_text = text;
                return EventLoad::fatal;
            }
            Region& region = regions[region_index];
            if (entry_index < 0 || entry_index >= region.ag_count || !region.ag_entries) {
                std::snprintf(text, sizeof text, "Loading out of bounds index (%d,%s,%d)", entry_index,
                              region.name ? region.name : "", region.ag_count);
                if (fatal_text) *fatal_text = text;
                return EventLoad::fatal;
            }
            // Points into the region's own array, so that array must not move or be freed while
            // the event waits.
            event->ag_entry = &region.ag_entries[entry_index];
            if (debug_level > 2) debug_printf("Event %d in %s\n", entry_index, region.name ? region.name : "");
            break;
        }
        case EVENT_ONE_OFF:
            event->number = file.i16();
            break;
        case EVENT_RESUPPLY:
        case EVENT_RST_DETECT: {
            const int region_index = file.i16();
            const int id = file.i16();
            event->value = file.i32();
            if (!file.ok()) return EventLoad::damaged;
            // When the region or the id is not found, the event is kept but gets no object, and
            // firing it does nothing.
            if (Region* region = region_at(region_index)) {
                for (DynamicObject* object = region->objects; object; object = next_dynamic(object)) {
                    if (object_id(object) == id) {
                        event->object = object;
                        break;
                    }
                }
            }
            break;
        }
        case EVENT_CYCLIC:
            event->value = file.i32();
            event->number = file.i16();
            break;
        case EVENT_SET_SOUND: {
            const std::int32_t length = file.i32();
            // The length is held against the bytes left before memory is requested, so a damaged
            // length cannot cause a huge allocation.
            if (!file.ok() || length < 1 || static_cast<size_t>(length) > file.remaining()) return EventLoad::damaged;
            auto* name = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
            if (!name) out_of_memory("Event", __LINE__);
            file.bytes(name, static_cast<size_t>(length));
            name[length - 1] = 0; // the name ends within its length whatever the file holds
            event->sound_name = name;
            event->value = file.i32();
            event->number = file.i16();
            // The repeat count is not saved: a loaded repetition goes on until it is cancelled.
            event->repeats = 0;
            break;
        }
        default:
            break;
        }
        // Catches short reads in the kinds above that do not check for themselves. An unknown kind
        // has no data beyond its kind and due time and stays in the list.
        if (!file.ok()) return EventLoad::damaged;
    }
    return EventLoad::ok;
}

bool load_events(ByteReader& file, Event*& list)
{
    std::string fatal_text;
    const EventLoad result = load_events_checked(file, list, &fatal_text);
    // An index outside the loaded regions ends the program here, while a damaged file merely
    // returns false and leaves the caller with the list as far as it was read.
    if (result == EventLoad::fatal) corrupt_events(fatal_text.c_str());
    return result == EventLoad::ok;
}

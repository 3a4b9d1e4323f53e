// Fuzz target: the timed-event lists of the saved game (load_events), over a small galaxy whose
// regions hold objects and wing-generation entries.
#include "platform/byte_reader.h"
#include "data/connect.h"
#include "world/ag_entry.h"
#include "world/events.h"
#include "world/region_lists.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Region galaxy[2];
    static AgEntry entries[3];
    static DynamicObject object;
    static bool built = false;
    if (!built) {
        galaxy[0].index = 0;
        galaxy[0].name = "Alpha";
        galaxy[1].index = 1;
        galaxy[1].name = "Beta";
        galaxy[1].ag_entries = entries;
        galaxy[1].ag_count = 3;
        object.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        galaxy[0].objects = &object;
        galaxy[0].object_count = 1;
        built = true;
    }
    regions = galaxy;
    region_count = 2;

    ByteReader in(data, size);
    Event* list = nullptr;
    std::string fatal_text;
    if (load_events_checked(in, list, &fatal_text) == EventLoad::ok) {
        // What was read saves again, and the subjects point into the galaxy.
        ByteWriter out;
        save_events(out, list);
        for (const Event* e = list; e; e = e->next) {
            if (e->kind == EVENT_AG) (void)e->ag_entry->interval;
            if (e->kind == EVENT_SET_SOUND && e->sound_name) (void)e->sound_name[0];
        }
    }
    free_events(list);
    regions = nullptr;
    region_count = 0;
    return 0;
}

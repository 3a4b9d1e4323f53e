// Fuzz target: objects initialised and released from any object definitions and class database. The
// input is a 4-byte little-endian length, an "objdefs.dat" image of that length, then an "objclass.dat"
// image.
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    const std::size_t split = data[0] | data[1] << 8 | data[2] << 16 | std::size_t(data[3]) << 24;
    if (split > size - 4) return 0;
    ClassLoadError error;
    if (objdefs_parse({data + 4, split}, object_definitions) &&
        class_parse({data + 4 + split, size - 4 - split}, "objclass.dat", class_table, error)) {
        for (const auto& cls : class_table.classes) {
            const int index = cls->definition_index;
            if (index <= 0 || index >= object_definitions.count) continue;
            // A definition whose model cannot be loaded is fatal; an object is released only once made.
            DynamicObject launcher;
            if (!fuzz_read_until_fatal([&] { init_dynamic(&launcher, nullptr, index, nullptr, false); })) break;
            DynamicObject o;
            const bool made = fuzz_read_until_fatal([&] { init_dynamic(&o, nullptr, index, &launcher, false); });
            if (made) release_dynamic(&o, false);
            release_dynamic(&launcher, false);
            if (!made) break;
        }
    }
    objdefs_free();
    class_free_all();
    return 0;
}

// Fuzz target: the "objclass.dat" reader and the walks over the class graph it builds.
#include "data/class_database.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClassTable table;
    ClassLoadError error;
    if (class_parse({data, size}, "objclass.dat", table, error)) {
        for (auto& c : table.classes) {
            for (int id = 0; id < 40; ++id) class_find_variable(c.get(), id);
            for (auto& other : table.classes) class_is_subclass_of(c.get(), other.get());
        }
    }
    return 0;
}

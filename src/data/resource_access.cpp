/*
 * Gives the data loaders whole files from the main resource set and picks the resource file names
 * that go with the current language. Reading needs a positive handle in resource_main, which
 * main_resource_open stores. The names follow language_index, which is corrected first when it is
 * out of range.
 */
#include "data/resource_access.h"

#include "core/resource_set.h"
#include "core/start_switches.h"
#include "data/language_texts.h"

#include <cstdint>

namespace {

const char* const language_sets[5][2] = {
    {"RESLIB1A.RES", "RESLIB5A.RES"}, {"RESLIB1B.RES", "RESLIB5B.RES"}, {"RESLIB1C.RES", "RESLIB5C.RES"},
    {"RESLIB1D.RES", "RESLIB5D.RES"}, {"RESLIB1E.RES", "RESLIB5E.RES"},
};

} // namespace

void language_select(int n)
{
    // Narrowing comes before the range test, so the test sees the 16-bit value: 65537 selects the
    // same language as 1.
    auto v = static_cast<std::int16_t>(n);
    if (v >= 1 && v <= 10) language_set(v - 1);
}

void resource_set_names(const char* names[5])
{
    if (language_index < 0 || language_index > 4) {
        language_index = 0;
        language_select(1);
    }
    names[0] = language_sets[language_index][0];
    names[1] = "RESLIB2.RES";
    names[2] = "RESLIB3.RES";
    names[3] = "RESLIB4.RES";
    names[4] = language_sets[language_index][1];
}

bool main_resource_read(const char* name, std::vector<std::uint8_t>& out)
{
    out.clear();
    ResourceEntry* entry = resource_main > 0 ? resource_find(resource_main, name) : nullptr;
    const std::uint8_t* data = entry ? resource_load(resource_main, entry) : nullptr;
    // A non-null data pointer implies that entry was found, so entry->size can be read here; on
    // failure out has already been emptied.
    if (!data || entry->size < 0) return false;
    // The shared load buffer is overwritten by the next load: take a copy.
    out.assign(data, data + entry->size);
    return true;
}

bool main_resource_open()
{
    const char* names[5];
    resource_set_names(names);
    resource_main = resource_open(names[0]);
    return resource_main > 0;
}

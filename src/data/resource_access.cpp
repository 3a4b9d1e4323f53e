#include "data/resource_access.h"

#include "core/jxmain.h"
#include "core/resource_set.h"

bool main_resource_read(const char* name, std::vector<std::uint8_t>& out)
{
    out.clear();
    ResourceEntry* entry = resource_main > 0 ? resource_find(resource_main, name) : nullptr;
    const std::uint8_t* data = entry ? resource_load(resource_main, entry) : nullptr;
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

// Fuzz target: the "connect.dat" reader (regions, contents, links, interned texts).
#include "data/connect.h"
#include "data/string_intern.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegionTable table;
    if (connect_parse({data, size}, table) == ConnectResult::ok) {
        // Walk what was read: every pointer must lead into the table.
        for (const Region& r : table.regions) {
            for (int k = 0; k < r.content_count; ++k)
                for (int l = 0; l < r.contents[k].link_count; ++l) (void)r.contents[k].links[l]->index;
            if (r.related) (void)r.related->index;
            if (r.gate_entry) (void)r.gate_entry->id;
        }
    }
    intern_tree_free();
    return 0;
}

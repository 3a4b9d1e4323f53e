// Fuzz target: the visitor lists of the saved game (visitor_load_all). What loads saves again and
// loads back to the same lists.
#include "platform/byte_reader.h"
#include "world/visitors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    if (visitor_load_all(in)) {
        ByteWriter first;
        visitor_save_all(first);
        ByteReader again(first.buffer());
        if (!visitor_load_all(again)) std::abort();
        ByteWriter second;
        visitor_save_all(second);
        if (first.buffer() != second.buffer()) std::abort();
        for (int list = 0; list < VISITOR_LIST_COUNT; ++list)
            for (const VisitorNode* n = visitor_list(list); n; n = n->next)
                if (n->roster < 0 || n->roster > 236) std::abort();
    }
    visitor_clear_all();
    return 0;
}

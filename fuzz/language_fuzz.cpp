// Fuzz target: the language file body parser and the tree it builds.
#include "data/language_texts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view body(reinterpret_cast<const char*>(data), size);
    message_body_merge(body);
    // A second merge of the same body goes through the duplicate path.
    message_body_merge(body);
    message_text("KEY");
    message_tree_free();
    return 0;
}

// Fuzz target: parsing the resource set-up file "qxsetup.ini".
#include "core/resource_set.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A stand-in file system: folders hold one subfolder (two levels deep) and one zip archive.
std::vector<FileSearchResult> fake_search(std::string_view pattern)
{
    if (pattern.find("Sub/Sub/") != std::string_view::npos) return {{"pack.zip", false, 0}};
    return {{"Sub", true, 0}, {"pack.zip", false, 0}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    resource_setup_parse(text, "/nonexistent-orvax-fuzz", fake_search);
    for (const auto& def : resource_definitions)
        for (const auto& source : def.sources)
            if (source.path.empty()) __builtin_trap();
    resource_definitions.clear();
    return 0;
}

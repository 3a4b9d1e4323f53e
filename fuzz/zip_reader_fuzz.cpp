// Fuzz target: the zip reader over an archive image in memory.
#include "platform/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto zip = ZipArchive::OpenMemory(std::vector<std::uint8_t>(data, data + size));
    if (!zip) return 0;
    std::vector<std::uint8_t> out;
    for (int i = 0; i < zip->MemberCount() && i < 64; ++i) {
        const ZipMember* m = zip->Member(i);
        if (zip->FindMember(m->name) == nullptr) __builtin_trap();
        zip->ReadMember(*m, out);
        // Reading in small pieces takes the other path through the inflater.
        if (auto stream = zip->OpenStream(*m)) {
            std::uint8_t buf[97];
            while (stream->Read(buf, sizeof buf) > 0) {
            }
        }
    }
    return 0;
}

// mis-asm and mis-dump: a scenario's mission files from their text form and back (the form is
// described in tools/content/mission_source.h).
#include "tools/content/build_missions.h"
#include "tools/content/mission_source.h"
#include "tools/common/tool_commands.h"

#include "core/resource_set.h"
#include "data/resource_access.h"
#include "platform/file_write.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Reads in binary mode through stream iterators, so no byte is translated or skipped. An empty
// file succeeds with an empty vector; a file that will not open leaves out as it was.
bool read_whole(const fs::path& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Assembles one source into OUTDIR/NAME.MIS and NAME.DAT, NAME being the source's file name without
// its extension.
bool assemble(const fs::path& source, const fs::path& folder)
{
    std::vector<std::uint8_t> bytes;
    if (!read_whole(source, bytes)) {
        std::fprintf(stderr, "mis-asm: cannot read %s\n", source.c_str());
        return false;
    }
    MissionSource mission;
    std::string error;
    std::vector<std::uint8_t> mis, dat;
    // The || runs the encoder only after a good parse, so error holds the message of the one step
    // that failed.
    if (!mission_source_parse(std::string(bytes.begin(), bytes.end()), source.string(), mission, error) ||
        !mission_source_encode(mission, mis, dat, error)) {
        std::fprintf(stderr, "mis-asm: %s\n", error.c_str());
        return false;
    }
    // The error code is not looked at: a folder that could not be made shows up as a failed write
    // below.
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stem = source.stem().string();
    // Pairs hold pointers to the two images, so neither is copied. A source a/m01.txt gives
    // m01.MIS and then m01.DAT.
    for (const auto& [extension, image] : {std::pair{".MIS", &mis}, std::pair{".DAT", &dat}}) {
        const fs::path target = folder / (stem + extension);
        if (!write_file_atomic(target.string(), *image)) {
            std::fprintf(stderr, "mis-asm: cannot write %s\n", target.c_str());
            return false;
        }
    }
    return true;
}

// The ".DAT" file beside a ".MIS" file, empty when there is none.
std::vector<std::uint8_t> texts_beside(const fs::path& mis)
{
    std::vector<std::uint8_t> dat;
    // Both spellings are tried because file names may be case-sensitive; the first one that can be
    // read wins.
    for (const char* extension : {".DAT", ".dat"}) {
        fs::path candidate = mis;
        candidate.replace_extension(extension);
        if (read_whole(candidate, dat)) break;
    }
    return dat;
}

} // namespace

bool build_missions(const fs::path& content, const fs::path& folder)
{
    std::error_code ec;
    std::vector<fs::path> sources;
    // A missing or unreadable folder sets ec, which ends the loop; with no sources collected the
    // function still returns true.
    for (fs::directory_iterator it(content / "missions", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".txt") sources.push_back(it->path());
    // Directory order is unspecified. Sorting fixes the order of the work, and so which source is
    // reported first when several fail.
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources)
        if (!assemble(source, folder)) return false;
    return true;
}

// Exit status is 2 for wrong usage, 1 for a failed assembly and 0 for success.
int tool_mis_asm(const ToolArgs& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: orvax-tool mis-asm SOURCE OUTDIR\n");
        return 2;
    }
    return assemble(args[0], args[1]) ? 0 : 1;
}

int tool_mis_dump(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool mis-dump NAME|FILE\n");
        return 2;
    }
    std::vector<std::uint8_t> mis, dat;
    std::error_code ec;
    // A regular file of that name is preferred to a resource name. The overload with ec reports a
    // failed lookup as false instead of throwing.
    if (fs::is_regular_file(args[0], ec)) {
        if (!read_whole(args[0], mis)) {
            std::fprintf(stderr, "mis-dump: cannot read %s\n", args[0].c_str());
            return 1;
        }
        dat = texts_beside(args[0]);
    } else {
        if (!resource_setup_read() || !main_resource_open()) {
            std::fprintf(stderr, "mis-dump: %s is no file, and the main resource set will not open here\n",
                         args[0].c_str());
            return 1;
        }
        // The .DAT result is not checked: a mission may lack texts, and the decoder skips them
        // when dat is empty.
        const bool found = main_resource_read((args[0] + ".MIS").c_str(), mis);
        if (found) main_resource_read((args[0] + ".DAT").c_str(), dat);
        // Closing comes before the test of found, so both outcomes release the resource set.
        resource_close_all();
        if (!found) {
            std::fprintf(stderr, "mis-dump: the main resource set has no %s.MIS\n", args[0].c_str());
            return 1;
        }
    }
    MissionSource mission;
    std::string error;
    if (!mission_source_decode(mis, dat, mission, error)) {
        std::fprintf(stderr, "mis-dump: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    std::fputs(mission_source_print(mission).c_str(), stdout);
    // Output is buffered, so a write error may appear only at the flush; its result decides the
    // exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

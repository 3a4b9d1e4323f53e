// Fuzz target: the commander save file's reader. The input is the file's body (everything after the
// digest line), which the target stamps, so that damage reaches the parts behind the digest; it is read
// into a fresh record as the game reads a file before using it, and its header alone as a slot list
// reads it (the label of a file whose parse succeeds is the one the list shows). With ORVAX_FUZZ_WRITE_SEED=FILE the
// target writes the body of a small career there instead (the seed of fuzz/corpus/commander_save/).
// A two-place navigation chart is loaded first, so that the markets' part meets names it knows, one of
// them beginning with digits.
#include "core/file_digest.h"
#include "crew/base_markets.h"
#include "crew/commander_save.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "crew/report_queue.h"
#include "data/nav_chart.h"
#include "fuzz_support.h"
#include "platform/byte_reader.h"
#include "screens/save_slot_tag.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

void load_chart()
{
    navchart_parse(":Reach,Terran\n.VESTA\n"
                   ",Vesta Dock     s   2CM    50\n"
                   ",3RD GATE           0MI    01\n");
}

// A record with its rooms, people, two reports and a checklist note, a log line and a few world bytes.
void write_seed(const char* path)
{
    Gamer g{Gamer::Staging{}};
    set_text(g.name, "Seed");
    g.build_ship_locations();
    g.attach_ship_systems();
    g.create_crew();
    for (int i = 0; i < ROSTER_SIZE; ++i) g.crew_member(i)->reset(static_cast<std::int16_t>(i), false);
    for (int a : {2, 3, 4}) {
        g.locations->nth(a)->link(g.locations->nth(a + 1));
        g.locations->nth(a + 1)->link(g.locations->nth(a));
    }
    g.locations->nth(3)->add_person(g.crew_member(0));
    g.crew_reports->append(new CrewReport(12, 3, "report", "R12.WAV", nullptr));
    g.crew_reports->append(new CrewReport(40, 5, "another", nullptr, nullptr));
    g.checklist->append(new ChecklistEntry{164, 0, 0});
    build_base_markets();
    ByteWriter body;
    body.u32(save_slot_tag());
    body.fixed_string("AUTOSAVE", 32);
    g.save_to_stream(body);
    body.c_string("[04/04/3030]");
    body.c_string("<END OF LOG>");
    body.bytes("WORLD", 5);
    std::FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(body.buffer().data(), 1, body.size(), f) != body.size() || std::fclose(f) != 0) std::exit(1);
    std::exit(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    load_chart();
    if (const char* seed = std::getenv("ORVAX_FUZZ_WRITE_SEED")) write_seed(seed);
    fuzz_enter_scratch_dir(argc, argv); // stray bytes write lines to the error log
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(md5_line_size + size);
    static const std::uint8_t none = 0;
    std::memcpy(file.data(), md5_digest_of_body(size ? data : &none, size), 32);
    file[32] = '\n';
    if (size) std::memcpy(file.data() + md5_line_size, data, size);
    fuzz_read_until_fatal([&] {
        Gamer record{Gamer::Staging{}};
        CommanderSaveContents contents;
        std::string reason;
        const bool parsed = commander_save_parse(file, record, contents, reason);
        if (parsed && contents.rooms != SHIP_LOCATION_COUNT) std::abort();
        std::string label;
        const bool labelled = commander_file_label(file, label);
        if (label.size() > 31 || (parsed && (!labelled || contents.label.compare(0, 31, label) != 0))) std::abort();
    });
    return 0;
}

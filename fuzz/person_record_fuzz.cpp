// Fuzz target: the person records of the commander save file. The input is read as one record of each
// family (the base, an officer, a pilot, a marine, a guest); a record that reads is written back and
// read again to the same record, and the helpers that read a person's fields answer within their ranges.
#include "crew/crew_classes.h"
#include "platform/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// Reads the record, writes it, and reads that back into a second person of the class: the second
// record equals the first (a stored name without its end is cut once, on the first reading).
template <class T> void read_back(std::span<const std::uint8_t> input)
{
    T person;
    ByteReader in(input);
    if (!person.load(in)) return;
    ByteWriter out;
    person.save(out);
    if (out.size() != in.pos()) std::abort();
    T again;
    ByteReader in_again(out.buffer());
    if (!again.load(in_again)) std::abort();
    ByteWriter out_again;
    again.save(out_again);
    if (out_again.buffer() != out.buffer()) std::abort();
    if (person.hunger_percent() < 0 || person.rest_place(person.roster_index()) < -1) std::abort();
    if (std::strlen(person.crew_member_name()) > 19) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    read_back<Medic>(input);
    read_back<ResearchEngineer>(input);
    read_back<PilotLace>(input);
    read_back<ReconForceMarine>(input);
    read_back<Guest>(input);
    return 0;
}

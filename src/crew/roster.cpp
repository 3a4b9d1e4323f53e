// The roster index helpers: a roster index turned into its person, role, name, rank title and model.
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "data/language_texts.h"

#include <cassert>
#include <cstdio>

namespace {

bool in_range(int index, int first, int last)
{
    return index >= first && index <= last;
}

// The kind of the marine at a roster index; -1 when there is no marine object there.
int marine_kind(int index)
{
    // The cast gives null both for no person and for a person who is not a marine, so an empty
    // post, a bad index and a missing commander record all end as -1.
    auto* marine = dynamic_cast<Marine*>(crew_member_by_index(index));
    return marine ? marine->kind() : -1;
}

// The role code of a marine kind; kinds other than 1..7 share the infantry's.
int marine_role_code(int kind)
{
    // Kinds 1..7 map to 0x1009..0x100f. The fallback 0x100a is also the code of kind 2, so the -1
    // that marine_kind gives for an empty post reads as infantry.
    return kind >= 1 && kind <= 7 ? 0x1008 + kind : 0x100a;
}

// The marine kind of each marine career 3..9.
constexpr int career_marine_kind[7] = {2, 1, 4, 5, 6, 7, 3};

// The row is the career group (0, then 1 and 2, then 3..9) and the column is the rank 0..4;
// rank_abbreviation checks both before it indexes.
constexpr const char* rank_titles[3][5] = {
    {"CMDR", "FLT. CMDR", "STR. CMDR", "TAC. CMDR", "SUP. CMDR"},
    {"ENSIGN", "LIEUTENANT", "MAJOR", "LT. CMDR", "CMDR"},
    {"PRIVATE", "LANCE CORP.", "CORPORAL", "SERGEANT", "CMD. SERGEANT"},
};

// Entry 0 belongs to roster index 1, because index 0 takes its model from the commander record.
constexpr const char* officer_models[8] = {"OFFICER_CE.3D", "OFFICER_FO.3D", "OFFICER_CMO.3D", "OFFICER_NO.3D",
                                           "OFFICER_CO.3D", "OFFICER_MO.3D", "OFFICER_RE.3D", "OFFICER_TO.3D"};
constexpr const char* pilot_models[8] = {"PILOT_SCORPION.3D", "PILOT_NIGHTWING.3D", "PILOT_HELLRAISER.3D",
                                         "PILOT_ROAMER.3D",   "PILOT_LACE.3D",      "PILOT_ROGUE.3D",
                                         "PILOT_SHADOW.3D",   "PILOT_STARFIRE.3D"};
// Indexed by marine kind. Slot 0 serves a post without a marine or with a kind outside 1..7, and
// holds the same model as kind 2.
constexpr const char* marine_models[8] = {"MARINE_INFANTRY.3D", "MARINE_EFORCE.3D", "MARINE_INFANTRY.3D",
                                          "MARINE_SFORCE.3D",   "MARINE_AFORCE.3D", "MARINE_RFORCE.3D",
                                          "MARINE_ECORPS.3D",   "MARINE_MCORPS.3D"};

// The groups whose people go by their role and number: the first index, the text key.
struct NumberedGroup {
    int first;
    int last;
    const char* key;
};
// Indexes 0..16 and the guests 117..156 are absent because roster_name answers them by name before
// it searches this table.
constexpr NumberedGroup numbered_groups[] = {
    {17, 36, "INFO_SE"},        {37, 56, "INFO_FE"},        {57, 76, "INFO_MEDIC"},
    {77, 116, "INFO_MARINE"},   {157, 196, "INFO_PRISONER"}, {197, 236, "INFO_INTRUDER"},
};

} // namespace

// Turns one running index into a place in the separate post arrays: index 80 is marines[3]. The
// pointer is borrowed from the record, which keeps ownership, and is null for an empty post.
CrewMember* Gamer::crew_member(int index)
{
    // Callers pass a roster index or nobody (255); anything else is a caller's fault.
    assert(((index >= 0 && index < ROSTER_SIZE) || index == ROSTER_NOBODY) && "a roster index is 0..236 or 255");
    if (index < 0 || index >= ROSTER_SIZE) return nullptr;
    // Each test checks only the upper bound, so the lines must stay in ascending order for the
    // subtraction to fit the array.
    if (index <= 8) return officers[index].get();
    if (index <= 16) return pilots[index - 9].get();
    if (index <= 36) return system_engineers[index - 17].get();
    if (index <= 56) return flight_engineers[index - 37].get();
    if (index <= 76) return medics[index - 57].get();
    if (index <= 116) return marines[index - 77].get();
    if (index <= 156) return guests[index - 117].get();
    if (index <= 196) return prisoners[index - 157].get();
    return intruders[index - 197].get();
}

CrewMember* crew_member_by_index(int index)
{
    // The range is tested first, so a stray index gives null here and does not reach the assertion
    // in Gamer::crew_member.
    return gamer && index >= 0 && index < ROSTER_SIZE ? gamer->crew_member(index) : nullptr;
}

bool is_officer_index(int index)
{
    return in_range(index, 0, 8);
}
bool is_pilot_index(int index)
{
    return in_range(index, 9, 16);
}
bool is_system_engineer_index(int index)
{
    return in_range(index, 17, 36);
}
bool is_flight_engineer_index(int index)
{
    return in_range(index, 37, 56);
}
bool is_medic_index(int index)
{
    return in_range(index, 57, 76);
}
bool is_marine_index(int index)
{
    return in_range(index, 77, 116);
}
bool is_guest_index(int index)
{
    return in_range(index, 117, 156);
}
bool is_prisoner_index(int index)
{
    return in_range(index, 157, 196);
}
bool is_intruder_index(int index)
{
    return in_range(index, 197, 236);
}

// An empty marine post has kind -1 and therefore answers false.
bool marine_is_kind3(int index)
{
    return is_marine_index(index) && marine_kind(index) == 3;
}

int crew_role_code(int index)
{
    // Index 0 must be settled before the officer test, since its role follows the career and not
    // the post. Career 3 gives kind 2 and 0x100a; career 9 gives kind 3 and 0x100b.
    if (index == 0) {
        const int career = gamer ? gamer->career : 0;
        if (career == 1 || career == 2) return 0x1008;
        if (career >= 3 && career <= 9) return marine_role_code(career_marine_kind[career - 3]);
        return 0x1007;
    }
    if (is_officer_index(index)) return 0x1007;
    if (is_pilot_index(index)) return 0x1008;
    if (is_system_engineer_index(index)) return 0x1010;
    if (is_flight_engineer_index(index)) return 0x1011;
    if (is_medic_index(index)) return 0x1015;
    if (is_marine_index(index)) return marine_role_code(marine_kind(index));
    if (is_guest_index(index)) return 0x1012;
    if (is_prisoner_index(index)) return 0x1013;
    if (is_intruder_index(index)) return 0x1014;
    return 0;
}

// Only the numbered groups are written into the buffer. Other names come back as pointers to text
// held elsewhere, so callers must use the returned pointer and not read the buffer.
const char* roster_name(char* buffer, std::size_t size, int index)
{
    if (index < 0 || index >= ROSTER_SIZE) return "";
    CrewMember* person = crew_member_by_index(index);
    if (index <= 16) {
        auto* officer = dynamic_cast<Officer*>(person);
        const char* name = officer ? officer->name() : nullptr;
        return name ? name : "";
    }
    if (is_guest_index(index)) return person ? person->crew_member_name() : "";
    if (!buffer || size == 0) return "";
    for (const NumberedGroup& group : numbered_groups) {
        if (index < group.first || index > group.last) continue;
        // Numbers start at 1 within the group: index 40 lies in 37..56 and shows as 4. A short
        // buffer cuts the text.
        std::snprintf(buffer, size, "%s #%d", message_text(group.key), index - group.first + 1);
        return buffer;
    }
    return "";
}

const char* rank_abbreviation(int career, int rank)
{
    if (rank < 0 || rank > 4) return "";
    if (career == 0) return rank_titles[0][rank];
    if (career == 1 || career == 2) return rank_titles[1][rank];
    if (career >= 3 && career <= 9) return rank_titles[2][rank];
    return "";
}

const char* rank_abbreviation()
{
    return gamer ? rank_abbreviation(gamer->career, gamer->rank) : "";
}

const char* crew_model_file(int index)
{
    // Without a commander record, index 0 passes all the tests below and gets the last model, as
    // nobody (255) does.
    if (index == 0 && gamer) return gamer->self_model;
    if (in_range(index, 1, 8)) return officer_models[index - 1];
    if (is_pilot_index(index)) return pilot_models[index - 9];
    if (is_system_engineer_index(index)) return "CREW_SENGINEER.3D";
    if (is_flight_engineer_index(index)) return "CREW_FENGINEER.3D";
    if (is_medic_index(index)) return "CREW_MEDIC.3D";
    if (is_marine_index(index)) {
        const int kind = marine_kind(index);
        return marine_models[kind >= 1 && kind <= 7 ? kind : 0];
    }
    if (in_range(index, 117, 236)) return "OFFICER_GUEST.3D";
    return "OFFICER_M.3D";
}

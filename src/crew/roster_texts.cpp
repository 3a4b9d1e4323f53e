// The texts of the roster and the career screens: a person's duty, medical state and list colours,
// the roster's slot names and the commander's rank, status, race, caste, career and game mode.
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"

#include <cstdio>

namespace {

// The colours are packed as alpha, red, green, blue from the top byte down, all fully opaque.
constexpr std::uint32_t GREEN = 0xff55ff55;
constexpr std::uint32_t RED = 0xffff0000;
constexpr std::uint32_t YELLOW = 0xffffff00;
constexpr std::uint32_t GREY = 0xffaaaaaa;
constexpr std::uint32_t CLONING_TINT = 0xffffd2b9;
constexpr std::uint32_t DEAD_GREY = 0xff555555;
constexpr std::uint32_t ORANGE = 0xffff7300;
constexpr std::uint32_t CYAN = 0xff55ffff;

constexpr int COMBAT_OFFICER = 5;

// Shared by all formatted duty texts, so the next formatted one overwrites it; a caller that keeps
// a text must copy it.
char duty_text[64];
// Separate from duty_text, so a person's name and duty can be held at the same time. The next
// crew_slot_name call overwrites it.
char slot_name[64];

// A null entry marks a number without a name and reads the same as one outside the table.
const char* unknown_or(const char* const* table, int count, int i)
{
    return i >= 0 && i < count && table[i] ? table[i] : "UNKNOWN";
}

template <class... A> const char* format_duty(const char* format, A... args)
{
    // A text longer than 63 characters is cut.
    std::snprintf(duty_text, sizeof duty_text, format, args...);
    return duty_text;
}

// The duty text of a repair job (a system 0..736 or a deck job 738..741), null for any other code.
const char* repair_duty(int code)
{
    // The ranges must be tested in ascending order, as each line checks only its upper end. The
    // deck jobs 738..741 match by equality, because they lie above all the ranges.
    if (code < 12 || code == 738) return "REPAIRS ON DECK1";
    if (code <= 23 || code == 739) return "REPAIRS ON DECK2";
    if (code <= 55 || code == 740) return "REPAIRS ON DECK3";
    if (code <= 64 || code == 741) return "REPAIRS ON SDECK";
    // Each fighter has 16 codes, so 81 is (81 - 65) / 16 + 1 = 2 and 320 is the last of fighter
    // 16. Shuttles have 12 codes each and the other craft 14, worked out the same way.
    if (code <= 320) return format_duty("REPAIRS ON FC%d", (code - 65) / 16 + 1);
    if (code <= 512) return format_duty("REPAIRS ON SC%d", (code - 321) / 12 + 1);
    if (code <= 736) return format_duty("REPAIRS ON OC%d", (code - 513) / 14 + 1);
    return nullptr;
}

const char* marine_prep_text(CrewMember& person)
{
    // Someone who is not a marine has no minutes to count and gets the general text.
    auto* marine = dynamic_cast<Marine*>(&person);
    const int p = marine ? marine->prep_minutes : 0;
    if (p < 1) return "PREP FOR COMBAT";
    // With the combat officer on station the time shown is a fifth, rounded up: 12 minutes show as
    // 3, and 1 stays 1, so the text does not reach 0.
    const int m = is_on_station(crew_member_by_index(COMBAT_OFFICER)) ? (p + 4) / 5 : p;
    return format_duty("READY IN %d MIN%s", m, m >= 2 ? "S" : "");
}

} // namespace

const char* Gamer::crew_duty_text(int index)
{
    // Callers pass 0..236 or nobody; crew_member asserts on other numbers.
    CrewMember* person = index == ROSTER_NOBODY ? nullptr : crew_member(index);
    if (!person) return "- - - - -";
    const std::uint16_t s = person->state;
    // A dead person who is being cloned, or whose cloning is suspended, goes on, since the medibay
    // lines below have a text for them.
    if ((s & CREW_VACANT) || ((s & CREW_DEAD) && !(s & (CREW_CLONING | CREW_CLONING_SUSPENDED)))) return "- - - - -";
    const int code = person->location();
    if (code == LOCATION_ON_STATION) return "ON-STATION";
    // The seat codes are those free_fighter_seat hands out, shown from 1: 747 is the pilot of FC3.
    if (code >= 745 && code <= 760) return format_duty("FC%d PILOT", code - 744);
    if (code >= 761 && code <= 776) return format_duty("FC%d COPILOT", code - 760);
    if (code >= 777 && code <= 792) return format_duty("FC%d EVAC POD", code - 776);
    if (code >= 793 && code <= 808) return format_duty("READYING FC%d", code - 792);
    if (code == 841) return "TRANSPORTER";
    if (code >= 842 && code <= 857) return format_duty("SC %d", code - 841);
    if (code == LOCATION_SEARCH) return "SEARCHING";
    // The name goes in as an argument, not as the format, so a '%' in it is harmless, and the
    // result is a copy in duty_text.
    if (code == LOCATION_SET_DOWN) return format_duty("%s", nav_name_by_code(nav_name_tree, person->deploy_nav_code()));
    if (code == LOCATION_MEDIBAY) {
        // Cloning is tested before its suspension, so a person with both flags shows the progress,
        // which is read from life.
        if (s & CREW_CLONING) return format_duty("%d%% COMPLETE", static_cast<int>(person->life));
        if (s & CREW_CLONING_SUSPENDED) return "SUSPENDED";
        return "MEDIBAY";
    }
    if (code == LOCATION_DETENTION) return "DETENTION HOLD";
    if (code == LOCATION_ESCAPED) return "ESCAPED";
    if (code >= 863 && code <= 878) return format_duty("HIJACKED SC%d", code - 862);
    if (code == LOCATION_PREPARING) return marine_prep_text(*person);
    if (code == LOCATION_READY_POST) return "READY TO DEPLOY";
    if (code == 882) return "EXTRACT";
    if (code >= 883 && code <= 898) return format_duty("OC %d", code - 882);
    // Off duty shows the room the person is in, or an empty text without a room.
    if (code == LOCATION_OFF_DUTY) return format_duty("%s", person->room ? person->room->name.c_str() : "");
    // Left until last because repair_duty takes any code below 12 as deck 1; special codes must
    // have returned by now. Code 737 is no repair job and falls through to the unknown text.
    if (code <= 741 && code != 737) {
        if (const char* text = repair_duty(code)) return text;
    }
    return "UNKNOWN";
}

const char* Gamer::crew_slot_name(int index)
{
    // Cleared first, so an empty post returns an empty text and not the name from the call before.
    slot_name[0] = '\0';
    CrewMember* person = index == ROSTER_NOBODY ? nullptr : crew_member(index);
    if (!person) return slot_name;
    if (index == 0) {
        // The precision limits the read to the size of the array, so a name that fills it without
        // a terminator is still read within bounds.
        std::snprintf(slot_name, sizeof slot_name, "%.*s", static_cast<int>(sizeof name), name);
    } else if (index <= 16) {
        // Indexes 9..16, the pilots, take this path too; an empty or unexpected object gives an
        // empty name.
        auto* officer = dynamic_cast<Officer*>(person);
        const char* text = officer ? officer->name() : nullptr;
        std::snprintf(slot_name, sizeof slot_name, "%s", text ? text : "");
    } else if (index <= 36) {
        // Numbers start at 1 in each group: index 17 is #1 here, and index 37 is #1 of the next
        // group.
        std::snprintf(slot_name, sizeof slot_name, "SYSTEM ENG. #%d", index - 16);
    } else if (index <= 56) {
        std::snprintf(slot_name, sizeof slot_name, "FLIGHT ENG. #%d", index - 36);
    } else if (index <= 76) {
        std::snprintf(slot_name, sizeof slot_name, "MEDIC #%d", index - 56);
    } else if (index <= 116) {
        std::snprintf(slot_name, sizeof slot_name, "MARINE #%d", index - 76);
    } else if (index <= 156) {
        std::snprintf(slot_name, sizeof slot_name, "%s", person->crew_member_name());
    } else if (index <= 196) {
        std::snprintf(slot_name, sizeof slot_name, "PRISONER #%d", index - 156);
    } else {
        std::snprintf(slot_name, sizeof slot_name, "INTRUDER #%d", index - 196);
    }
    return slot_name;
}

const char* Gamer::rank_name()
{
    static const char* const titles[3][5] = {
        {"COMMANDER", "FLEET COMMANDER", "STRATEGIC COMMANDER", "TACOPS COMMANDER", "SUPREME COMMANDER"},
        {"ENSIGN", "LIEUTENANT", "MAJOR", "LT.COMMANDER", "COMMANDER"},
        {"PRIVATE", "LANCE CORPORAL", "CORPORAL", "SERGEANT", "COMMAND SERGEANT"},
    };
    int c = -1;
    if (career == 0)
        c = 0;
    else if (career == 1 || career == 2)
        c = 1;
    else if (career >= 3 && career <= 9)
        c = 2;
    // The career is tested before titles is indexed, because c is -1 for a career outside 0..9;
    // unknown_or then covers a rank outside 0..4.
    return c < 0 ? "UNKNOWN" : unknown_or(titles[c], 5, rank);
}

const char* Gamer::status_name()
{
    // The order fixes the meaning of the status numbers used elsewhere: kill_roster_member writes
    // 2, and commander_in_service accepts 0 and 1.
    static const char* const texts[] = {"ACTIVE",  "COURTMARSHALLED",    "KILLED IN ACTION",
                                        "RETIRED", "MISSING IN ACTION", "INCARCERATED"};
    return unknown_or(texts, 6, status);
}

const char* Gamer::race_title()
{
    // Entry 0 is null, so race 0 reads as unknown and the named races start at 1.
    static const char* const texts[] = {nullptr,     "TERRAN",    "EMPIRIAN", "VESPERON", "CREDIAN",
                                        "KANDORIAN", "MANDORIAN", "ZELON",    "VALKERIE", "FALKERIE",
                                        "GAMMULAN",  "SYRION",    "DROIDAN"};
    return unknown_or(texts, 13, race);
}

const char* Gamer::caste_name()
{
    // The null entries keep the later castes at their numbers; 4, 12 and 14 read as unknown.
    static const char* const texts[] = {"EARTHCOM",  "INSURGENT", "MILITARY", "EXPLORER", nullptr,
                                        "SCIENTIST", "POLICE",    "RAIDER",   "ASSASSIN", "DIPLOMAT",
                                        "MERCENARY", "PARAMEDIC", nullptr,    "TRADER",   nullptr,
                                        "COMMERCIAL"};
    return unknown_or(texts, 16, caste);
}

const char* Gamer::career_name()
{
    // Entries 3..9 must keep the order of career_marine_kind in the roster helpers, which turns
    // the same career numbers into marine kinds.
    static const char* const texts[] = {"COMMANDER",
                                        "PLANETARY SUPPORT PILOT",
                                        "ELITE FORCE PILOT",
                                        "MOBILE INFANTRY MARINE",
                                        "ELITE FORCE MARINE",
                                        "ASSAULT FORCE MARINE",
                                        "RECON FORCE MARINE",
                                        "ENGINEERING CORPS MARINE",
                                        "MEDICAL CORPS MARINE",
                                        "SPACE FORCE MARINE"};
    return unknown_or(texts, 10, career);
}

const char* Gamer::game_mode_name()
{
    static const char* const texts[] = {"ROAM", "CAMPAIGN", "INSTANT ACTION"};
    return unknown_or(texts, 3, assignment);
}

bool is_on_station(const CrewMember* person)
{
    // Null is accepted, so the result of crew_member can be passed straight in.
    return person && person->is_aboard() && person->location() == LOCATION_ON_STATION;
}

const char* CrewMember::medical_state_text() const
{
    const bool ready = state & CREW_READY;
    const bool infected = state & CREW_INFECTED;
    const bool radiated = state & CREW_RADIATED;
    // The combinations come before the single flags, or the shorter texts would hide them.
    // Infected and radiated without ready shows only as radiated, and these three flags outrank
    // cloning, active and dead.
    if (infected && radiated && ready) return "RA/IN/RD";
    if (radiated && ready) return "RAD/RDY";
    if (radiated) return "RADIATED";
    if (infected && ready) return "INF/RDY";
    if (infected) return "INFECTED";
    if (ready) return "READY";
    if (state & (CREW_CLONING | CREW_CLONING_SUSPENDED)) return "CLONING";
    if (state & CREW_PRESENT) return "ACTIVE";
    if (state & CREW_DEAD) return "DEAD";
    return "VACANT";
}

std::uint32_t CrewMember::state_colour() const
{
    // Compared for equality, so grey needs the vacant flag alone; with another bit set the tests
    // below decide.
    if (state == CREW_VACANT) return GREY;
    // Must precede the dead test, because a person being cloned can still carry the dead flag.
    if (state & (CREW_CLONING | CREW_CLONING_SUSPENDED)) return CLONING_TINT;
    if (state & CREW_DEAD) return DEAD_GREY;
    if (state & (CREW_INFECTED | CREW_RADIATED)) return ORANGE;
    return GREEN;
}

std::uint32_t CrewMember::life_colour() const
{
    // Below 15 is red, 15 to 89 yellow, and above 89 green.
    if (life < 15) return RED;
    return life > 89 ? GREEN : YELLOW;
}

std::uint32_t CrewMember::fatigue_colour() const
{
    // The scale runs the other way from life: up to 10 is green, 11 to 85 yellow, and above 85
    // red.
    if (fatigue > 85) return RED;
    return fatigue < 11 ? GREEN : YELLOW;
}

std::uint32_t CrewMember::location_colour() const
{
    if (location_code == LOCATION_OFF_DUTY) return GREEN;
    return location_code == LOCATION_MEDIBAY ? YELLOW : CYAN;
}

std::uint32_t CrewMember::list_colour() const
{
    // The first colour that is not green wins, in the order state, life, fatigue. A healthy person
    // with life 95 and fatigue 40 is yellow from fatigue, and the location colour shows only when
    // all three are green.
    for (std::uint32_t colour : {state_colour(), life_colour(), fatigue_colour()})
        if (colour != GREEN) return colour;
    return location_colour();
}

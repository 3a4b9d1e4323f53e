/*
 * Fills the posts of the roster: resets each person, draws ratings, hands out the starting kit,
 * and answers for display names, rest rooms and hostility. An init works from the base outward:
 * ratings and reset first, then give_kit writes the class's table into the kit, and an empty post
 * ends with kill(). The Officer and Pilot ratings are stored twice, so that reinit can put the
 * drawn values back after cloning. Ratings and spare parts come from the random generator, so
 * changing the order of the draws changes who gets which value.
 */
#include "crew/crew_classes.h"

#include "core/game_random.h"
#include "crew/gamer.h"
#include "crew/record_image.h"

#include <initializer_list>

namespace {

// kind is used directly as the index into CrewMember::kit, so it must lie within that array; count
// becomes the number carried there.
struct KitItem {
    std::int16_t kind;
    std::int16_t count;
};
using Kit = std::initializer_list<KitItem>;

// Starting kits by item kind (25 medical pack, 26 nutrition pack, 96 armour repair unit, 290..296
// first-person gear, 302..315 ammunition, 316..344 weapons, 335..339 grenades and mines).
const Kit officer_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 2},  {25, 2},  {96, 2},
                         {316, 1}, {344, 1}, {319, 1}, {303, 4}, {311, 4}, {290, 1}};
const Kit pilot_kit = {{295, 1}, {300, 1}, {26, 2}, {25, 2}, {318, 1}, {310, 4}};
const Kit alter_ego_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 2},  {25, 2},  {96, 2},  {316, 1},
                           {344, 1}, {328, 1}, {319, 1}, {311, 4}, {302, 4}, {303, 4}, {313, 4},
                           {335, 2}, {336, 2}, {337, 2}, {338, 2}, {339, 2}, {290, 1}, {296, 1}};
// The spare parts are not listed here: SystemEngineer::init draws them at random and adds them
// after this kit.
const Kit system_engineer_kit = {{26, 2}, {96, 1}, {116, 1}, {128, 1}, {236, 1}};
const Kit flight_engineer_kit = {{26, 2}, {128, 1}, {236, 1}};
const Kit medic_kit = {{26, 10}, {25, 10}, {38, 10}};
const Kit infantry_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 2},  {25, 2},  {96, 2},  {341, 1},
                          {317, 1}, {309, 5}, {305, 5}, {335, 6}, {293, 1}, {296, 1}};
const Kit elite_force_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 2},  {25, 2},  {96, 2},  {344, 1},
                             {320, 1}, {303, 8}, {302, 8}, {311, 8}, {337, 2}, {338, 2}, {292, 1}};
const Kit space_force_kit = {{295, 1}, {300, 1}, {26, 2},  {25, 2},  {96, 2},
                             {334, 1}, {310, 8}, {314, 8}, {293, 1}, {296, 1}};
const Kit assault_force_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 2},  {25, 2},  {96, 2},  {331, 1},
                               {327, 1}, {318, 1}, {310, 4}, {312, 8}, {315, 8}, {335, 4}, {291, 1}};
const Kit recon_force_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 2},  {25, 2},  {96, 2},  {325, 1},
                             {319, 1}, {311, 4}, {307, 8}, {336, 2}, {337, 2}, {339, 4}, {292, 1}};
const Kit engineering_corps_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 4},  {25, 4},  {96, 16},
                                   {322, 1}, {328, 1}, {320, 1}, {311, 8}, {302, 8}, {313, 8},
                                   {335, 4}, {336, 4}, {339, 8}, {294, 1}, {292, 1}};
const Kit medical_corps_kit = {{295, 1}, {300, 1}, {301, 1}, {26, 16}, {25, 16}, {96, 4},
                               {323, 1}, {328, 1}, {319, 1}, {311, 8}, {302, 8}, {313, 8},
                               {335, 4}, {337, 4}, {339, 8}, {294, 1}, {292, 1}};

// Assigns rather than adds: a listed kind gets exactly its count, while a kind missing from the
// list keeps what it had. Applying two kits in turn would therefore leave a mixture, which is why
// each init gives just one.
void give_kit(CrewMember& person, const Kit& kit)
{
    for (const KitItem& item : kit) person.kit[item.kind] = item.count;
}

// The i-th entry of a list of rooms, -1 past its end.
std::int16_t nth_place(std::initializer_list<std::int16_t> places, std::int16_t i)
{
    // The -1 is the end mark that CrewMember::find_room waits for while it counts i up from 0.
    // With {15, 57, 58}, i = 0 gives 15, i = 2 gives 58 and i = 3 gives -1.
    if (i < 0 || static_cast<std::size_t>(i) >= places.size()) return -1;
    return places.begin()[i];
}

// The spare parts an engineer takes along: item kinds 83..93 (94 only at the generator's top).
constexpr int SPARE_PART_FIRST = 83;
// The number of draws, not of different kinds: the same part may come up more than once.
constexpr int SPARE_PARTS_CARRIED = 5;

// The names of the officers until the crew is named otherwise.
constexpr const char* officer_names[8] = {
    "Tobias Marrow", // chief engineer
    "Irena Falk",    // flight officer
    "Samuel Oduya",  // comms officer
    "Priya Castell", // navigation officer
    "Viktor Hale",   // combat officer
    "Helen Moreau",  // medical officer
    "Kenji Arlen",   // research engineer
    "Ruth Delacroix" // tactical officer
};

} // namespace

// --- Officers ---

void Officer::save(ByteWriter& out) const
{
    // Here *this is typed as Officer. Pilot, whose fields() lists more than an officer's, has its
    // own save and load for that reason.
    write_record_image(out, *this);
}

bool Officer::load(ByteReader& in)
{
    return read_whole_record_image(in, *this);
}

// The rooms stand in order of preference: find_room takes the first one that can be found from
// where the person is.
std::int16_t Officer::rest_place(std::int16_t i)
{
    return nth_place({15, 57, 58}, i);
}

// Shared by officers and pilots, and gives no kit, so that each class can add its own afterwards.
void Officer::init_officer(std::int16_t roster)
{
    reset(roster, false);
    officer_reserved = 0;
    ability = draw_rating(15, 11.0f);
    // ability rises with experience in CrewMember::update; this copy keeps the drawn value for
    // reinit.
    base_ability = ability;
}

void Officer::init(std::int16_t roster)
{
    init_officer(roster);
    give_kit(*this, officer_kit);
}

void Officer::make_vacant()
{
    CrewMember::make_vacant();
}

void Officer::restore()
{
    full_restore();
}

// The last step of cloning, called from command(5) when life is full. The same roster index goes
// back in, so the person keeps the post.
void Officer::reinit()
{
    reset(roster_index_, true);
    ability = base_ability;
    // Set directly, which picks no target room as set_location would.
    location_code = LOCATION_MEDIBAY;
    // -1 means that no code is saved, so update will not return the person to an assignment held
    // before death.
    older_code_ = previous_code_ = -1;
}

// officer_names counts from 0 and the roster's officers from 1: the comms officer is roster index
// 3 and entry 2.
const char* ChiefEngineer::name()
{
    return officer_names[0];
}
const char* FlightOfficer::name()
{
    return officer_names[1];
}
const char* CommsOfficer::name()
{
    return officer_names[2];
}
const char* NavigationOfficer::name()
{
    return officer_names[3];
}
const char* CombatOfficer::name()
{
    return officer_names[4];
}
const char* MedicalOfficer::name()
{
    return officer_names[5];
}
const char* ResearchEngineer::name()
{
    return officer_names[6];
}
const char* TacticalOfficer::name()
{
    return officer_names[7];
}

// Healing is ignored, so treatment does not change the dead person who stands for the empty post.
void EmptyOfficer::set_healing(std::int16_t) {}
bool EmptyOfficer::is_present()
{
    return false;
}
// kill() has to come last, because the init before it resets the person.
void EmptyOfficer::init(std::int16_t roster)
{
    Officer::init(roster);
    kill();
}
const char* EmptyOfficer::name()
{
    return "Empty Officer";
}

// --- Pilots and the commander's own person ---

void Pilot::save(ByteWriter& out) const
{
    write_record_image(out, *this);
}

bool Pilot::load(ByteReader& in)
{
    return read_whole_record_image(in, *this);
}

std::int16_t Pilot::rest_place(std::int16_t i)
{
    return nth_place({9, 57, 58}, i);
}

// The ratings are set before init_officer resets the person; that reset belongs to CrewMember,
// which does not know the pilot's fields. df is drawn first, then ba, then the ability.
void Pilot::init_pilot(std::int16_t roster)
{
    df = draw_rating(5, 11.0f);
    ba = draw_rating(5, 11.0f);
    base_df = df;
    base_ba = ba;
    sorties = kills = 0;
    init_officer(roster);
}

// Goes through init_pilot and not Officer::init, which would leave officer items in the pilot's
// kit.
void Pilot::init(std::int16_t roster)
{
    init_pilot(roster);
    give_kit(*this, pilot_kit);
}

// base_df and base_ba stay as drawn, so a later cloning still brings back the first ratings and
// not 100.
void Pilot::restore()
{
    df = ba = 100;
    Officer::restore();
}

// sorties and kills are left alone, so a pilot's record survives cloning.
void Pilot::reinit()
{
    df = base_df;
    ba = base_ba;
    Officer::reinit();
}

void AlterEgo::init(std::int16_t roster)
{
    init_pilot(roster);
    give_kit(*this, alter_ego_kit);
}

// Read from the commander record at each call, so callers must be ready for null while no record
// exists.
const char* AlterEgo::name()
{
    return gamer ? gamer->Name() : nullptr;
}

const char* PilotScorpion::name()
{
    return "SCORPION";
}
const char* PilotNightwing::name()
{
    return "NIGHTWING";
}
const char* PilotHellraiser::name()
{
    return "HELLRAISER";
}
const char* PilotRoamer::name()
{
    return "ROAMER";
}
const char* PilotLace::name()
{
    return "LACE";
}
const char* PilotRogue::name()
{
    return "ROGUE";
}
const char* PilotShadow::name()
{
    return "SHADOW";
}
const char* PilotStarfire::name()
{
    return "STARFIRE";
}

void EmptyPilot::set_healing(std::int16_t) {}
bool EmptyPilot::is_present()
{
    return false;
}
void EmptyPilot::init(std::int16_t roster)
{
    Pilot::init(roster);
    kill();
}
const char* EmptyPilot::name()
{
    return "Empty Pilot";
}

// --- Engineers and medics ---

std::int16_t SystemEngineer::rest_place(std::int16_t i)
{
    return nth_place({11, 57, 58}, i);
}

// The test is for equality: radiation passed together with another bit still goes to
// CrewMember::set_flags. Codes up to 742 include the repair jobs (0..736) and the decontamination
// jobs (738..741), where the engineer works among contamination.
void SystemEngineer::set_flags(std::int16_t bits)
{
    if (bits == static_cast<std::int16_t>(CREW_RADIATED) && location_code <= 742) return;
    CrewMember::set_flags(bits);
}

void SystemEngineer::init(std::int16_t roster)
{
    reset(roster, false);
    give_kit(*this, system_engineer_kit);
    for (int n = 0; n < SPARE_PARTS_CARRIED; ++n) {
        // Scales the draw to 0..11: 0 gives part 83, 16384 gives 5.5 and so part 88, and the top
        // value 32767 gives part 94.
        const int part = SPARE_PART_FIRST + static_cast<int>(game_rand() / 32767.0 * 11.0);
        // Adds to the count, so a part drawn twice is carried twice and the five draws always add
        // five parts.
        ++kit[part];
    }
}

void VacantSystemEngineer::set_healing(std::int16_t) {}
bool VacantSystemEngineer::is_present()
{
    return false;
}
void VacantSystemEngineer::init(std::int16_t roster)
{
    SystemEngineer::init(roster);
    kill();
}

std::int16_t FlightEngineer::rest_place(std::int16_t i)
{
    return nth_place({11, 57, 58}, i);
}

void FlightEngineer::init(std::int16_t roster)
{
    reset(roster, false);
    give_kit(*this, flight_engineer_kit);
}

void VacantFlightEngineer::set_healing(std::int16_t) {}
bool VacantFlightEngineer::is_present()
{
    return false;
}
void VacantFlightEngineer::init(std::int16_t roster)
{
    FlightEngineer::init(roster);
    kill();
}

std::int16_t Medic::rest_place(std::int16_t i)
{
    return nth_place({9, 57, 58}, i);
}

void Medic::init(std::int16_t roster)
{
    reset(roster, false);
    give_kit(*this, medic_kit);
}

void VacantMedic::set_healing(std::int16_t) {}
bool VacantMedic::is_present()
{
    return false;
}
void VacantMedic::init(std::int16_t roster)
{
    Medic::init(roster);
    kill();
}

// --- Marines ---

void Marine::save(ByteWriter& out) const
{
    write_record_image(out, *this);
}

bool Marine::load(ByteReader& in)
{
    return read_whole_record_image(in, *this);
}

// Gives no kit, which lets VacantMarine call it directly and stay without one.
void Marine::init(std::int16_t roster)
{
    prep_minutes = 0;
    reset(roster, false);
}

// One list for every kind of marine; a change here moves them all.
std::int16_t Marine::troop_rest_place(std::int16_t i)
{
    return nth_place({10, 57, 58}, i);
}

std::int16_t InfantryMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
void InfantryMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, infantry_kit);
}

void VacantMarine::set_healing(std::int16_t) {}
bool VacantMarine::is_present()
{
    return false;
}
void VacantMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    kill();
}

std::int16_t EliteForceMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
void EliteForceMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, elite_force_kit);
}

std::int16_t SpaceForceMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
// Calls Marine::init although the class derives from EliteForceMarine: the elite kit holds kinds
// the space force kit does not list, such as 320 and 344, and they would stay in it.
void SpaceForceMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, space_force_kit);
}

std::int16_t AssaultForceMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
void AssaultForceMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, assault_force_kit);
}

std::int16_t ReconForceMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
void ReconForceMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, recon_force_kit);
}

std::int16_t EngineeringCorpsMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
void EngineeringCorpsMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, engineering_corps_kit);
}

std::int16_t MedicalCorpsMarine::rest_place(std::int16_t i)
{
    return troop_rest_place(i);
}
void MedicalCorpsMarine::init(std::int16_t roster)
{
    Marine::init(roster);
    give_kit(*this, medical_corps_kit);
}

// --- Guests, prisoners and intruders ---

std::int16_t NonCrewMember::rest_place(std::int16_t)
{
    // -1 at once means find_room finds no rest room, so update does not send such a person to
    // quarters.
    return -1;
}

// The hostile bit is added when flags() is read and is not stored in state, so code looking for
// hostile people must ask flags().
std::uint16_t NonCrewMember::flags()
{
    return static_cast<std::uint16_t>(CrewMember::flags() | CREW_HOSTILE);
}

void Guest::save(ByteWriter& out) const
{
    write_record_image(out, *this);
}

bool Guest::load(ByteReader& in)
{
    return read_whole_record_image(in, *this);
}

std::int16_t Guest::rest_place(std::int16_t i)
{
    return nth_place({12, 57, 58}, i);
}

std::uint16_t Guest::flags()
{
    // Skips NonCrewMember::flags, which would add the hostile bit whatever the location code.
    const std::uint16_t bits = CrewMember::flags();
    return location_code == LOCATION_ESCAPED ? static_cast<std::uint16_t>(bits | CREW_HOSTILE) : bits;
}

void Guest::init_named(std::int16_t roster, const char* text)
{
    set_text(name, text);
    reset(roster, false);
    ability = draw_rating(35, 46.0f);
}

void Guest::make_vacant()
{
    set_text(name, "- - -");
    CrewMember::make_vacant();
}

void EmptyGuest::set_healing(std::int16_t) {}
bool EmptyGuest::is_present()
{
    return false;
}
// The caller's text is ignored in favour of the fixed name.
void EmptyGuest::init_named(std::int16_t roster, const char*)
{
    Guest::init_named(roster, "Empty Guest");
    kill();
}

std::int16_t Prisoner::rest_place(std::int16_t i)
{
    return nth_place({19}, i);
}

// Depends on the code alone: as soon as update sets LOCATION_ESCAPED, marines in the room see the
// prisoner as hostile.
std::uint16_t Prisoner::flags()
{
    const std::uint16_t bits = CrewMember::flags();
    return location_code == LOCATION_ESCAPED ? static_cast<std::uint16_t>(bits | CREW_HOSTILE) : bits;
}

void VacantPrisoner::set_healing(std::int16_t) {}
bool VacantPrisoner::is_present()
{
    return false;
}
std::uint16_t VacantPrisoner::flags()
{
    // Hides the bit from callers of flags() only; state keeps it, and the checks in update read
    // state.
    return static_cast<std::uint16_t>(Prisoner::flags() & ~CREW_VACANT);
}
void VacantPrisoner::init_vacant(std::int16_t roster)
{
    reset(roster, false);
    kill();
}

std::int16_t Intruder::rest_place(std::int16_t)
{
    return -1;
}

// Unlike an escaped guest or prisoner, an intruder is hostile under any location code.
std::uint16_t Intruder::flags()
{
    return NonCrewMember::flags();
}

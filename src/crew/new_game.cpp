// A career's start: the commander record of a ship fresh out of the yard, the people its class
// carries, the record replaced for a restart or a new scenario, and people taken aboard.
#include "crew/gamer.h"

#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "core/working_dir.h"
#include "crew/career_models.h"
#include "crew/crew_classes.h"
#include "crew/record_image.h"
#include "crew/report_queue.h"
#include "data/asset_classes.h"
#include "data/definition_files.h"
#include "data/definition_reader.h"
#include "data/item_defs.h"
#include "platform/paths.h"
#include "screens/frontend_dispatch.h"

#include <new>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The start of every career: 4 April 3030, 21:00, three hours before the first day header.
constexpr int START_DAY = 4, START_MONTH = 4, START_YEAR = 3030, START_HOUR = 21;
// Must agree with START_HOUR: 24 - 21 = 3 hours, 180 minutes. minute_step counts it down beside
// the clock and does not work it out from the date, so a changed start hour needs a changed figure
// here.
constexpr int START_MINUTES_TO_MIDNIGHT = 180;

// Crew types of the class's CREW lines.
constexpr int CREW_SYSTEM_ENGINEERS = 2;
constexpr int CREW_FLIGHT_ENGINEERS = 3;
constexpr int CREW_MEDICS = 4;
constexpr int CREW_MARINES = 5;
constexpr int CREW_GUESTS = 6;
constexpr int CREW_PRISONERS = 7;

// Marine posts filled at most up to this entry, whatever the class's counts.
constexpr int LAST_MARINE_ENTRY = 39;

// The reports a new career has already given.
constexpr int START_CHECKLIST[] = {164, 183, 200, 273, 310, 355, 444, 482};

// The weapon slots' items by fives, the probes, the mines.
constexpr std::int16_t WEAPON_SLOT_ITEMS[4] = {269, 277, 275, 272};
constexpr std::int16_t PROBE_ITEMS[6] = {196, 196, 197, 197, 198, 198};
constexpr std::int16_t MINE_ITEMS[2] = {287, 288};

// Room of each officer post on station (the commander's own person first).
constexpr int OFFICER_ROOMS[9] = {3, 30, 3, 3, 3, 6, 17, 18, 3};
constexpr int FIGHTER_COCKPIT = 59;
constexpr int SHUTTLE_CABIN = 75;
constexpr int PERSONNEL_QUARTERS_1 = 9;
constexpr int EXTRA_ENGINEER_FIRST = 20;

// What a restart gives an instant-action commander for a name, by sex.
constexpr const char* INSTANT_ACTION_NAMES[2] = {"Commander Reyes", "Commander Vance"};

// The code is the officer's post less one, as post 0 belongs to the commander. An unknown code
// gives null, which create_crew skips, so that the post falls to an EmptyOfficer.
std::unique_ptr<Officer> make_officer(int code)
{
    switch (code) {
    case 0: return std::make_unique<ChiefEngineer>();
    case 1: return std::make_unique<FlightOfficer>();
    case 2: return std::make_unique<CommsOfficer>();
    case 3: return std::make_unique<NavigationOfficer>();
    case 4: return std::make_unique<CombatOfficer>();
    case 5: return std::make_unique<MedicalOfficer>();
    case 6: return std::make_unique<ResearchEngineer>();
    case 7: return std::make_unique<TacticalOfficer>();
    default: return nullptr;
    }
}

// Here the code is the pilot's own index in the pilots array, with no shift as for officers. Null
// for an unknown code also protects the array, since create_crew stores only what was made.
std::unique_ptr<Pilot> make_pilot(int code)
{
    switch (code) {
    case 0: return std::make_unique<PilotScorpion>();
    case 1: return std::make_unique<PilotNightwing>();
    case 2: return std::make_unique<PilotHellraiser>();
    case 3: return std::make_unique<PilotRoamer>();
    case 4: return std::make_unique<PilotLace>();
    case 5: return std::make_unique<PilotRogue>();
    case 6: return std::make_unique<PilotShadow>();
    case 7: return std::make_unique<PilotStarfire>();
    default: return nullptr;
    }
}

// The position is that of the count in the class's marine list. create_crew stops before position
// 7, so the default case is reached from there for position 6 alone.
std::unique_ptr<Marine> make_marine(int kind_position)
{
    switch (kind_position) {
    case 0: return std::make_unique<InfantryMarine>();
    case 1: return std::make_unique<EliteForceMarine>();
    case 2: return std::make_unique<SpaceForceMarine>();
    case 3: return std::make_unique<AssaultForceMarine>();
    case 4: return std::make_unique<ReconForceMarine>();
    case 5: return std::make_unique<EngineeringCorpsMarine>();
    default: return std::make_unique<MedicalCorpsMarine>();
    }
}

// A list emptied (its items deleted), or made when missing.
template <class T> void empty_list(std::unique_ptr<PtrList<T>>& list)
{
    if (list)
        list->clear();
    else
        list = std::make_unique<PtrList<T>>();
}

bool starts_with_nocase(const char* text, const char* prefix)
{
    // The length is tested first because the view of n characters would otherwise read past the
    // end of a shorter text.
    const std::size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && text_equals_nocase(std::string_view(text, n), prefix);
}

// The person enters a room of the record (leaving the one it is in) and takes a location code.
void place(Gamer& record, CrewMember* person, int room_id, std::int16_t code)
{
    // The room number is a position in the locations list, so build_ship_locations must have run
    // before. With no person or no such room nothing changes, and the person stays where it was.
    ShipLocation* room = list_nth(record.locations.get(), room_id);
    if (!person || !room) return;
    // The old room's list has to let go of the person first, or the person would be listed in two
    // rooms.
    if (person->room) person->room->remove_person(person);
    person->enter_location(room);
    person->set_location(code);
}

// The post a newcomer of a group takes: the first vacant one, else the first dead one, else none.
template <std::size_t N> int free_post(std::unique_ptr<CrewMember> (&posts)[N])
{
    // Two full passes, so that a vacant post 7 wins over a dead person's post 2. The dead are
    // replaced only when the group has no vacant post left.
    for (std::size_t i = 0; i < N; ++i)
        if (posts[i] && (posts[i]->flags() & CREW_VACANT)) return static_cast<int>(i);
    for (std::size_t i = 0; i < N; ++i)
        if (posts[i] && (posts[i]->flags() & CREW_DEAD)) return static_cast<int>(i);
    return -1;
}

// A newcomer at a place: a room of the ship below 1001 (off duty, or the given code), else set down at
// that navigation place off the ship.
void arrive(Gamer& record, CrewMember& person, int place_code, std::int16_t code_aboard)
{
    if (place_code < 1001) {
        // The location code is set even when the list has no such room.
        if (ShipLocation* room = list_nth(record.locations.get(), place_code)) person.enter_location(room);
        person.set_location(code_aboard);
        return;
    }
    // Off the ship the person is still kept in a room of the record, the planet one, and the place
    // itself goes into the deploy region: place 1005 gives region 1005.
    if (ShipLocation* planet = list_nth(record.locations.get(), LOCATION_PLANET)) person.enter_location(planet);
    person.location_code = LOCATION_SET_DOWN;
    person.set_deploy_region(static_cast<std::int16_t>(place_code));
}

} // namespace

int game_date_minutes(int day, int month, int year, int hour, int minute)
{
    return date_to_minutes(day, month, year, hour, minute);
}

// Fills the posts from the lists and counts of the ship's class, then puts an empty or vacant
// object in each gap. After it no post is null, which new_game relies on when it casts and
// initialises them without a test. The objects have no roster number or room yet; new_game gives
// them both later.
void Gamer::create_crew()
{
    // The rooms' lists still name the people replaced here; the new game empties them next.
    const AssetClass* cls = ship_asset();
    // Post 0 is the commander's own person, whatever the class lists. The class's officer codes go
    // one higher, so code 5, the medical officer, lands in post 6.
    officers[0] = std::make_unique<AlterEgo>();
    for (int k = 1; k < 9; ++k) officers[k].reset();
    if (const std::vector<int>* list = asset_officer_list(cls))
        for (int code : *list)
            if (std::unique_ptr<Officer> officer = make_officer(code)) officers[code + 1] = std::move(officer);
    // Runs after the class's list, so it fills just the posts that the list left out.
    for (int k = 1; k < 9; ++k)
        if (!officers[k]) officers[k] = std::make_unique<EmptyOfficer>();

    for (auto& pilot : pilots) pilot.reset();
    if (const std::vector<int>* list = asset_person_classes(cls))
        for (int code : *list)
            if (std::unique_ptr<Pilot> pilot = make_pilot(code)) pilots[code] = std::move(pilot);
    for (auto& pilot : pilots)
        if (!pilot) pilot = std::make_unique<EmptyPilot>();

    const int engineers = asset_crew_entry(cls, CREW_SYSTEM_ENGINEERS);
    for (int l = 0; l < 30; ++l) {
        // The last ten posts get real engineers whatever the class says. With a count of 5, posts
        // 0 to 4 and 20 to 29 are real and posts 5 to 19 vacant.
        if (l < engineers || l >= EXTRA_ENGINEER_FIRST)
            system_engineers[l] = std::make_unique<SystemEngineer>();
        else
            system_engineers[l] = std::make_unique<VacantSystemEngineer>();
    }
    const int flight_crew = asset_crew_entry(cls, CREW_FLIGHT_ENGINEERS);
    const int medic_count = asset_crew_entry(cls, CREW_MEDICS);
    for (int l = 0; l < 20; ++l) {
        if (l < flight_crew)
            flight_engineers[l] = std::make_unique<FlightEngineer>();
        else
            flight_engineers[l] = std::make_unique<VacantFlightEngineer>();
        if (l < medic_count)
            medics[l] = std::make_unique<Medic>();
        else
            medics[l] = std::make_unique<VacantMedic>();
    }

    // The entry runs on from one kind to the next, so the marines stand without gaps: counts of 3
    // and 2 give infantry in 0 to 2 and elite force in 3 and 4. The limit ends the filling after
    // entry 38, and the last loop makes the rest vacant.
    int entry = 0;
    if (asset_crew_entry(cls, CREW_MARINES) != 0)
        if (const std::vector<int>* counts = asset_marine_counts(cls))
            for (std::size_t kind = 0; kind < counts->size() && kind < 7; ++kind)
                for (int n = 0; n < (*counts)[kind] && entry < LAST_MARINE_ENTRY; ++n)
                    marines[entry++] = make_marine(static_cast<int>(kind));
    for (; entry < 40; ++entry) marines[entry] = std::make_unique<VacantMarine>();

    const int guest_count = asset_crew_entry(cls, CREW_GUESTS);
    const int prisoner_count = asset_crew_entry(cls, CREW_PRISONERS);
    // Guests and prisoners depend on the class's counts, while intruders get the same object in
    // each of the 40 posts.
    for (int l = 0; l < 40; ++l) {
        if (l < guest_count)
            guests[l] = std::make_unique<Guest>();
        else
            guests[l] = std::make_unique<EmptyGuest>();
        if (l < prisoner_count)
            prisoners[l] = std::make_unique<Prisoner>();
        else
            prisoners[l] = std::make_unique<VacantPrisoner>();
        intruders[l] = std::make_unique<Intruder>();
    }
}

// The capital ship's systems whole, the two that follow a consumer's power linked to it.
void Gamer::init_ship_systems()
{
    for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) systems[k].init(k, k);
    // The link takes the address of a power entry and not its value, so new_game may call this
    // before new_game_power has filled the array.
    systems[5].set_power_link(&power[ship_consumer_slot(2)]);
    systems[14].set_power_link(&power[ship_consumer_slot(1)]);
}

// The new game's power: every consumer of the class at its maximum, consumers 0 and 3 at half, 18 off;
// the reactor at full output, no solar intake.
void Gamer::new_game_power()
{
    // Cleared first, so that slots beyond the class's own consumers hold 0 and nothing from an
    // earlier game.
    std::fill(std::begin(power), std::end(power), std::int16_t{0});
    const int slots = std::min(asset_consumer_count(ship_asset()), 19);
    for (int slot = 0; slot < slots; ++slot)
        power[slot] = static_cast<std::int16_t>(power_entry_at(slot).second_figure);
    // Consumer numbers are not slots: ship_consumer_slot turns one into the other, and a slot of
    // 19 or more is passed over. The halves are cut to whole numbers, so a maximum of 25 gives 12.
    for (int consumer : {0, 3}) {
        const int slot = ship_consumer_slot(consumer);
        if (slot < 19) power[slot] = static_cast<std::int16_t>(power_entry_at(slot).second_figure / 2);
    }
    // Has to follow the loop above, which set this slot to its maximum along with the others.
    if (const int slot = ship_consumer_slot(18); slot < 19) power[slot] = 0;
    solar_output = 0;
    reactor_output = 100;
}

// Sex decides only for career 0; the pilots' models belong to careers 1 and 2 whatever the sex. A
// career outside 0 to 9 gives an empty text, not null, so the result can be copied as it is.
const char* career_self_model(int career, int sex)
{
    static const char* const models[10] = {
        "officer_mcmdr.3d",  "pilot_male.3d",     "pilot_female.3d",  "marine_infantry.3d", "marine_eforce.3d",
        "marine_aforce.3d", "marine_rforce.3d", "marine_ecorps.3d", "marine_mcorps.3d",   "marine_sforce.3d",
    };
    if (career == 0 && sex == 1) return "officer_fcmdr.3d";
    return career >= 0 && career < 10 ? models[career] : "";
}

// Rebuilds the record in place in a fixed order: people, clock and lists, the ship's systems,
// stores and craft, then the rooms, and last the people put into those rooms. The ship's class,
// read through ship_asset(), steers nearly all of it, so default_gamer writes the model and class
// texts into the record before calling. The value ends up as the profile slot. The assignment
// always comes out as roam; a caller that wants another sets it afterwards.
void Gamer::new_game(int value)
{
    create_crew();

    clock = game_date_minutes(START_DAY, START_MONTH, START_YEAR, START_HOUR, 0);
    asset_cache = nullptr;
    new_game_set_up = true;
    scenario_choice_pending = 1; // the Miscon must pick the new career's scenario
    tactical_all_clear = 1;
    std::fill(std::begin(deck_alert), std::end(deck_alert), std::uint8_t{0});
    definitions_load();

    // The lists are emptied only after create_crew, and the locations stay empty until
    // build_ship_locations, so no person can be placed in between.
    empty_list(crew_reports);
    empty_list(checklist);
    empty_list(locations);

    const char* prefix = "";
    // The career comes from the live record when there is one. During default_gamer that is
    // already the fresh record, whose career has not been copied back yet; the scenario and body
    // model chosen here are then overwritten with the saved ones.
    const int commander_career = gamer ? gamer->career : career;
    if (commander_career == 0)
        prefix = "cmdr";
    else if (commander_career == 1)
        prefix = "psp";
    else if (commander_career == 2)
        prefix = "efp";
    else if (commander_career == 9)
        prefix = "sfm";
    else if (commander_career >= 3 && commander_career <= 8)
        prefix = "mrn";
    // Career 4 gives "mrn_R0000"; a career outside 0 to 9 leaves the prefix empty and gives
    // "_R0000".
    set_text(scenario_file, (std::string(prefix) + "_R0000").c_str());
    // A commander steps out of his craft in a body of his own: a new game without one (the instant
    // action start, the demo career) takes the career's.
    if (!self_model[0]) set_text(self_model, career_self_model(commander_career, gamer ? gamer->sex : sex));

    demerits = 0;
    fines = 0;
    warrants = 0;
    unlimited_stores = 0;
    spare_word = 0;
    tow_due = 0;
    tow_wait = 0;
    tow_state = 0;
    cargo_leak_minutes = 0;
    core_leak_minutes = 0;
    career_minutes = 0;
    computer_screen = 11;
    computer_resume_screen = 2;
    std::fill(std::begin(award_counts), std::end(award_counts), std::int16_t{0});

    init_ship_systems();

    std::fill(std::begin(transfer_list), std::end(transfer_list), std::int16_t{0});
    for (int k = 0; k < ITEM_KIND_COUNT; ++k) stock[k] = item_initial_stock(k);
    std::fill(std::begin(reserve), std::end(reserve), std::int16_t{0});
    reset_ship_stores();

    AssetClass* cls = ship_asset();
    // With no class the ship counts as armed, and the weapon slots below then keep their items
    // without asking whether they are allowed.
    const bool unarmed = cls && text_equals_nocase(asset_type_text(cls), "unarmed transport");

    new_game_power();

    std::fill(std::begin(upgrades), std::end(upgrades), std::uint8_t{0});
    for (int k = 0; k < 20; ++k) {
        // Five slots share an item: k / 5 is 0 for slots 0 to 4 and 3 for slots 15 to 19, so slot
        // 12 takes entry 2, item 275. An item the class does not allow leaves its five slots
        // empty.
        const std::int16_t item = WEAPON_SLOT_ITEMS[k / 5];
        weapon_slot_item[k] = unarmed || (cls && !asset_item_allowed(cls, item)) ? EMPTY_ITEM : item;
    }
    for (int k = 0; k < 10; ++k) {
        // Slots 0 to 5 hold two probes of each of the three items in state 6; slots 6 to 9 are
        // empty in state 9. Item and state are set together so that they agree.
        probe_item[k] = k < 6 ? PROBE_ITEMS[k] : EMPTY_ITEM;
        probe_state[k] = k < 6 ? 6 : 9;
        mine_bay[k] = unarmed ? EMPTY_ITEM : MINE_ITEMS[k / 5];
    }

    const int other_craft_count = asset_oc_count(cls);
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        fighters[k].fighter_bay_init(k);
        fighters[k].set_fighter_mission(1);
        bay_fighter[k] = static_cast<std::uint8_t>(k);
        shuttles[k].shuttle_bay_init(k);
        shuttles[k].carried_drone = static_cast<std::uint8_t>(k);
        // With two other craft in the class, shuttles 0 and 1 are given craft 0 and 1 and the
        // remaining shuttles 99.
        shuttles[k].carried_oc = static_cast<std::uint8_t>(k < other_craft_count ? k : 99);
        other_craft[k].oc_bay_init(k);
    }
    // The class's own loadout goes to fighter 0 and other craft 0 alone. It comes after the bay
    // set-up of the loop above, so that its ten items are the ones that stay.
    if (cls && cls->has_loadout())
        for (int i = 0; i < 10; ++i) {
            fighters[0].stores[i] = static_cast<std::int16_t>(cls->loadout_item(i));
            other_craft[0].gun_ammo[i] = static_cast<std::int16_t>(cls->loadout_item(i));
        }
    auto unload_guns = [](OtherCraftRecord& craft) {
        for (std::int16_t& gun : craft.gun_ammo) gun = EMPTY_ITEM;
    };
    // Must follow the loadout, which writes the same ten gun entries; the other way round the guns
    // would be loaded again.
    if (cls && career != 0 && text_equals_nocase(asset_class_name(cls), "gv") && cls->HasSystem(4))
        unload_guns(other_craft[0]);
    // A commander's carried craft are each judged by their own class, and those with system 4
    // start with empty guns. The min keeps a class with more craft than the record has entries
    // inside the array.
    if (cls && career == 0)
        for (int k = 0; k < std::min(other_craft_count, CRAFT_RECORD_COUNT); ++k)
            if (const AssetClass* craft_class = asset_oc_class(cls, k); craft_class && craft_class->HasSystem(4))
                unload_guns(other_craft[k]);
    for (DroneRecord& drone : drones) drone.drone_bay_init();

    // The rooms must stand before the loops below, because place looks them up by number and
    // quietly does nothing when one is not there.
    build_ship_locations();
    attach_ship_systems();

    // From here on people get their roster numbers, one block for each group: officers 0 to 8,
    // pilots 9 to 16, system engineers 17 to 36, flight engineers 37 to 56, medics 57 to 76 and
    // marines 77 to 116. Guests follow from 117, prisoners from 157 and intruders from 197 when
    // they are taken aboard. A change in the size of one group moves the blocks after it.
    for (int k = 0; k < 9; ++k) {
        auto* officer = static_cast<Officer*>(officers[k].get());
        officer->init(static_cast<std::int16_t>(k));
        if (officer->is_present()) place(*this, officer, OFFICER_ROOMS[k], LOCATION_ON_STATION);
    }
    for (int k = 0; k < 8; ++k) {
        auto* pilot = static_cast<Pilot*>(pilots[k].get());
        pilot->init(static_cast<std::int16_t>(9 + k));
        // Two pilots share a cockpit room, the even one with a code from 745 and the odd one from
        // 761. Pilots 4 and 5 both go to room 61, with codes 747 and 763.
        const auto seat = static_cast<std::int16_t>(k % 2 == 0 ? 745 + k / 2 : 761 + k / 2);
        if (pilot->is_present()) place(*this, pilot, FIGHTER_COCKPIT + k / 2, seat);
    }
    for (int k = 0; k < 30; ++k) {
        auto* engineer = static_cast<SystemEngineer*>(system_engineers[k].get());
        if (k < EXTRA_ENGINEER_FIRST) {
            engineer->init(static_cast<std::int16_t>(17 + k));
            if (engineer->is_present())
                place(*this, engineer, engineer->rest_place(0), k < 10 ? LOCATION_ON_STATION : LOCATION_OFF_DUTY);
        } else {
            // The ten extra engineers use the numbers 17 to 26 a second time, post 20 having the
            // 17 of post 0; counting on with 17 + k would run into the flight engineers' 37. They
            // wait off duty in the planet room.
            engineer->init(static_cast<std::int16_t>(k - 3));
            place(*this, engineer, LOCATION_PLANET, LOCATION_OFF_DUTY);
        }
    }
    // The first ten of each group start on station and the rest off duty.
    auto on_duty = [](int k) { return k < 10 ? LOCATION_ON_STATION : LOCATION_OFF_DUTY; };
    for (int k = 0; k < 20; ++k) {
        auto* engineer = static_cast<FlightEngineer*>(flight_engineers[k].get());
        engineer->init(static_cast<std::int16_t>(37 + k));
        if (engineer->is_present()) place(*this, engineer, engineer->rest_place(0), on_duty(k));
    }
    for (int k = 0; k < 20; ++k) {
        auto* medic = static_cast<Medic*>(medics[k].get());
        medic->init(static_cast<std::int16_t>(57 + k));
        if (medic->is_present()) place(*this, medic, medic->rest_place(0), on_duty(k));
    }
    for (int k = 0; k < 40; ++k) {
        auto* marine = static_cast<Marine*>(marines[k].get());
        marine->init(static_cast<std::int16_t>(77 + k));
        if (marine->is_present()) place(*this, marine, marine->rest_place(0), on_duty(k));
    }
    // Whatever objects create_crew made for the class's counts, these groups start with nobody
    // aboard. free_post then finds their posts vacant.
    for (auto& guest : guests) static_cast<Guest*>(guest.get())->make_vacant();
    for (auto& prisoner : prisoners) prisoner->make_vacant();
    for (auto& intruder : intruders) intruder->make_vacant();

    for (auto& text : spare_texts) std::fill(std::begin(text), std::end(text), '\0');
    for (int report : START_CHECKLIST) checklist_add(report, 0, 0);

    std::fill(std::begin(decon_jobs), std::end(decon_jobs), 0);
    profile_slot = static_cast<std::int16_t>(value);
    minutes_to_midnight = START_MINUTES_TO_MIDNIGHT;
    experience = 0;
    assignment = GAME_MODE_ROAM;
    pending_minutes = 0;
    ship_state = 6;
    std::fill(std::begin(research_state), std::end(research_state), 0);
}

// Replaces the commander record by a fresh one for the same commander and ship. What must survive
// is copied to locals before the old record is deleted, and comes back in two steps: the ship's
// model and class before new_game, which builds the ship from them, and the rest after it, because
// new_game writes several of the same fields. At the end the commander is seated in the craft that
// the class calls for.
void default_gamer()
{
    // Without a record a blank one is made, so the copying below has a source in either case.
    if (!gamer) gamer = ORVAX_CHECK_ALLOC(new (std::nothrow) Gamer);
    Gamer& old = *gamer;
    char scenario[sizeof old.scenario_file], model[sizeof old.asset_model], class_text[sizeof old.asset_class];
    char dock[sizeof old.dock_location], region[sizeof old.start_region], self[sizeof old.self_model];
    char portrait[sizeof old.portrait], ship_name[sizeof old.asset_name], name[sizeof old.name];
    std::memcpy(scenario, old.scenario_file, sizeof scenario);
    std::memcpy(model, old.asset_model, sizeof model);
    std::memcpy(class_text, old.asset_class, sizeof class_text);
    std::memcpy(dock, old.dock_location, sizeof dock);
    std::memcpy(region, old.start_region, sizeof region);
    std::memcpy(self, old.self_model, sizeof self);
    std::memcpy(portrait, old.portrait, sizeof portrait);
    std::memcpy(ship_name, old.asset_name, sizeof ship_name);
    std::memcpy(name, old.name, sizeof name);
    const std::int16_t career = old.career, rank = old.rank, sex = old.sex, assignment = old.assignment;
    const std::int16_t profile = old.profile_slot;
    const std::int32_t instant_kind = old.instant_action_kind;
    // The screen and the set-up flag are globals, not part of the record, but new_game changes
    // them and so they are saved too.
    const std::int16_t screen = computer_screen;
    const bool set_up = new_game_set_up;

    if (assignment == GAME_MODE_INSTANT_ACTION) {
        path_remove(save_path("player.log"));
        path_remove(save_path("player.sav"));
    }

    // The reference to the old record is dead from here on; only the local copies may be used.
    delete gamer;
    gamer = ORVAX_CHECK_ALLOC(new (std::nothrow) Gamer);
    Gamer& g = *gamer;
    std::memcpy(g.asset_model, model, sizeof model);
    std::memcpy(g.asset_class, class_text, sizeof class_text);
    if (assignment == GAME_MODE_INSTANT_ACTION) {
        // An instant action gets profile 33 in place of the saved profile slot. The assignment is
        // set after the call because new_game has put roam there.
        g.new_game(33);
        g.assignment = GAME_MODE_INSTANT_ACTION;
    } else {
        g.instant_action_kind = instant_kind;
        g.new_game(profile);
        g.assignment = assignment;
    }
    // These follow new_game on purpose, since it has just written a scenario name of its own and a
    // default body model.
    std::memcpy(g.scenario_file, scenario, sizeof scenario);
    std::memcpy(g.dock_location, dock, sizeof dock);
    std::memcpy(g.start_region, region, sizeof region);
    std::memcpy(g.self_model, self, sizeof self);
    std::memcpy(g.portrait, portrait, sizeof portrait);
    g.career = career;
    g.rank = rank;
    g.sex = sex;
    computer_screen = screen;
    new_game_set_up = set_up;
    // The scenario's name decides over the saved kind: a name that begins with "ia" in either case
    // of letters sets kind 1.
    if (starts_with_nocase(g.scenario_file, "ia")) g.instant_action_kind = 1;
    if (assignment == GAME_MODE_INSTANT_ACTION) {
        set_text(g.asset_name, "");
        set_text(g.name, INSTANT_ACTION_NAMES[sex == 1 ? 1 : 0]);
    } else {
        std::memcpy(g.name, name, sizeof name);
        std::memcpy(g.asset_name, ship_name, sizeof ship_name);
    }

    // Class 4 is what remains when the ship's class matches none of the words below and its text
    // is "none". Carriers, cruisers and transports give 0, fighters 1, shuttles 2 and other ships
    // 3.
    g.player_craft_index = 0;
    g.player_craft_class = 4;
    g.has_carrier = 0;
    const std::string& word = asset_class_name(g.ship_asset());
    CrewMember* self_person = g.officers[0].get();
    if (text_equals_nocase(word, "CARRIER") || text_equals_nocase(word, "CRUISER") ||
        text_equals_nocase(word, "TRANSPORT")) {
        g.has_carrier = 1;
        g.player_craft_class = 0;
    } else if (text_equals_nocase(word, "FIGHTER") || text_equals_nocase(word, "CLOSE AIR")) {
        g.player_craft_class = 1;
        // new_game has put pilots 0 and 1 into this same cockpit, pilot 0 with the very code 745.
        // The commander takes that seat and the two pilots go off duty to their quarters before
        // the fighter is launched.
        place(g, self_person, FIGHTER_COCKPIT, 745);
        for (int k = 0; k < 2; ++k) place(g, g.pilots[k].get(), PERSONNEL_QUARTERS_1, LOCATION_OFF_DUTY);
        g.launch_fighter(0);
    } else if (!text_equals_nocase(class_text, "none")) {
        g.player_craft_class = 3;
        if (text_equals_nocase(word, "SHUTTLE")) {
            g.player_craft_class = 2;
            place(g, self_person, SHUTTLE_CABIN, 842);
            g.launch_shuttle(0);
        }
    }
}

// Returns the newcomer's roster number, 117 to 156, or ROSTER_NOBODY when the 40 posts hold only
// living guests. Post 3 gives 120. A null name is taken as an empty one.
int Gamer::take_aboard_guests(const char* name, int location)
{
    const int i = free_post(guests);
    if (i < 0) return ROSTER_NOBODY;
    auto* guest = static_cast<Guest*>(guests[i].get());
    guest->init_named(static_cast<std::int16_t>(117 + i), name ? name : "");
    arrive(*this, *guest, location, LOCATION_OFF_DUTY);
    return 117 + i;
}

// Works like take_aboard_guests but resets the post's own object, without a name; post 3 gives
// number 160.
int Gamer::take_aboard_prisoners(int location)
{
    const int i = free_post(prisoners);
    if (i < 0) return ROSTER_NOBODY;
    prisoners[i]->reset(static_cast<std::int16_t>(157 + i), false);
    arrive(*this, *prisoners[i], location, LOCATION_OFF_DUTY);
    return 157 + i;
}

int Gamer::take_aboard_intruders(int location)
{
    const int i = free_post(intruders);
    if (i < 0) return ROSTER_NOBODY;
    intruders[i]->reset(static_cast<std::int16_t>(197 + i), false);
    // An intruder who comes aboard has the escaped code from the start, where guests and prisoners
    // are off duty.
    arrive(*this, *intruders[i], location, LOCATION_ESCAPED);
    return 197 + i;
}

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "crew/craft_records.h"
#include "crew/crew_member.h"
#include "crew/ptr_list.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"

struct AssetClass;
struct AssetPowerEntry;
struct CrewReport;
struct ChecklistEntry;
struct LocationStock;
class ByteReader;
class ByteWriter;

// Values of Gamer::assignment, the game mode.
enum : std::int16_t { GAME_MODE_ROAM = 0, GAME_MODE_CAMPAIGN = 1, GAME_MODE_INSTANT_ACTION = 2 };

constexpr int GAMER_IMAGE_SIZE = 75621;
constexpr int CAPITAL_SYSTEM_COUNT = 65;
constexpr int CRAFT_RECORD_COUNT = 16;
constexpr int ITEM_KIND_COUNT = 462;
// An item kind or a craft record index read from a record or a caller, within its table.
constexpr bool item_kind_valid(int item)
{
    return item >= 0 && item < ITEM_KIND_COUNT;
}
constexpr bool craft_index_valid(int index)
{
    return index >= 0 && index < CRAFT_RECORD_COUNT;
}
constexpr int EMPTY_ITEM = 9999;

// The commander record: the commander, the capital ship with its stores, systems and rooms, the
// carried craft and the people aboard. There is one, reached through `gamer`. Its packed image of
// 75,621 bytes is the body of the commander save file; the members below are in image order, and
// the live pointers (lists, roster, market, class) are kept outside the image, whose pointer slots
// are written as 0.
class Gamer {
  public:
    Gamer();
    ~Gamer();
    // Frees the reports, the checklist, the rooms and every roster (the rooms first: they name the people).
    void free_owned();
    Gamer(const Gamer&) = delete;
    Gamer& operator=(const Gamer&) = delete;

    // Operations of the areas that set up, save and run a career.
    void new_game(int value);
    void new_game_power(); // the power allotments and outputs a new game starts with
    void init_ship_systems(); // every system whole, with its power links
    // Every person object of the roster arrays made anew for the ship's class (the old ones freed).
    void create_crew();
    // The commander save file (crew/commander_save.cpp). save_game_file answers 0 when the file was
    // written, 1 when not (profile 99 writes nothing); the old file stays whole on any failure.
    std::int16_t save_game_file(int profile);
    std::int16_t save_current_slot();
    // The record part: finishes the minute step's cycle, then the record, its lists and the markets.
    std::int16_t save_to_stream(ByteWriter& out);
    void write_record(ByteWriter& out) const;
    void save_lists(ByteWriter& out) const;
    // 0 when the file was loaded; 1 when it was refused, the record, log and world file untouched.
    std::int16_t load_game_file(int profile);
    // 0 when the profile's saved game was loaded.
    std::int16_t load_last_game();
    // Reads the record part over this record (everything it owns made anew); 1 when refused, with the
    // record then half read: only a fresh record is read this way before the live one.
    std::int16_t load_from_stream(ByteReader& in);
    std::int16_t load_lists(ByteReader& in);
    // A record that load_game_file reads a file into first: no definitions loaded, nothing global changed.
    struct Staging {};
    explicit Gamer(Staging);
    // The queue of crew reports waiting to be shown: count rewinds it, drop removes the current one.
    int crew_report_count();
    int crew_report_speaker();
    const char* crew_report_text();
    const char* crew_report_voice1();
    const char* crew_report_voice2();
    void drop_crew_report();
    // Queues report `code` of the report table from the speaker (a code outside the table: nothing).
    void queue_crew_report(int speaker, int code);
    // The same with the text of entry `format_code` as the format of entry `code`'s text, and the
    // format's voice second.
    void queue_crew_report_fmt(int speaker, int code, int format_code);
    // The checklist: 1 when it holds the note (a, b, c); add appends one; remove takes the first away.
    int checklist_has(int a, int b, int c);
    void checklist_add(int a, int b, int c);
    // A person leaves its room for another one (107 PLANET, 108 SPACE); false when that room is full.
    bool move_crew_to_location(CrewMember* person, int room);
    void checklist_remove(int a, int b, int c);
    // Puts an intruder aboard at a ship-interior place: its roster index, 255 when no post was free.
    int take_aboard_intruders(int location);
    // Guests and prisoners likewise (a guest by name); the vacate operations empty the post of a
    // roster index.
    int take_aboard_guests(const char* name, int location);
    int take_aboard_prisoners(int location);
    void vacate_guest_post(int index);
    void vacate_prisoner_post(int index);
    void vacate_intruder_post(int index);
    // The commander's race as its title ("TERRAN" ...).
    const char* race_title();
    // Appends the current game day's header to the captain's log, creating the log.
    void write_log_day_header();
    // Appends an entry of the current game time to the captain's log when the log exists.
    void write_captains_log(const char* speaker_name, const char* text);
    // Damage and losses of the fleet: one system of a craft by at most 100 (k counts from 0 in each
    // kind); drone d's condition; a craft lost; a fighter's crew bailing out, or lost in its pod.
    void damage_ship_system(int system, int amount);
    void damage_fighter_system(int k, int system, int amount);
    void damage_shuttle_system(int k, int system, int amount);
    void damage_oc_system(int k, int system, int amount);
    void damage_drone(int d, int amount);
    void lose_fighter(int k);
    void lose_shuttle(int k);
    void lose_oc(int k);
    void fighter_crew_eject(int k);
    void kill_evac_pod_crew(int k);
    // The person of a roster index 0..236; null for any other index.
    CrewMember* crew_member(int index);
    // System n of the numbering 0..736 (the capital ship's, then each fighter's, shuttle's and other
    // craft's); null for any other n.
    ShipSystem* ship_system(int n);
    // Takes from the stores (or, from a market, the base's market) what the repair of system n needs
    // and begins it.
    void take_repair_parts(int n, bool from_market);
    // Every empty stores slot of every fighter takes the loadout item of the fighter's mission.
    void refill_fighter_stores();
    // Fighter k's pilot: the first pilot slot 0..7 that holds its pilot code among its three codes, 253
    // for the commander, else 255; its copilot likewise (never the commander). The assigned ones only
    // while they are inside the fighter, else 255.
    int fighter_pilot(int k);
    int find_fighter_pilot(int k);
    int fighter_copilot(int k);
    int find_fighter_copilot(int k);
    int assigned_fighter_pilot(int k);
    int assigned_fighter_copilot(int k);
    // Roster index of the n-th person who belongs to shuttle k (other craft k), 255 when none.
    int shuttle_occupant(int k, int n);
    int oc_occupant(int k, int n);

    // Launch control of the fighters (crew/launch_control.cpp). A person inside fighter k's cockpit who
    // is hostile at large; the flight engineer post (0..19) of the n-th engineer readying fighter k.
    bool hostile_aboard_fighter(int k);
    int fighter_ready_crew(int k, int n);
    // Null when the fighter launched (docked), else the refusal text. A launch refusal stays in one
    // buffer, which the next refusal with a text overwrites.
    const char* launch_fighter(int k);
    const char* recover_fighter(int k);
    // A newly acquired fighter into the best free bay, without reports or readying: the bay, -1 none.
    int best_free_fighter_bay(int k);
    // The readying cycle.
    void ready_fighter(int k);
    void dispatch_flight_engineers();
    void fighter_minute_step(int k, int minutes);
    void rearm_fighter(int k);
    // The game minute at which the fighter will be usable, 0 when unknown or now.
    int fighter_readiness(int k);
    void recover_evac_pod(int k);

    // Shuttles, other craft and drones (crew/shuttle_control.cpp).
    const char* launch_shuttle(int k);
    const char* recover_shuttle(int k);
    void return_carried_oc(int k);
    void return_shuttle_to_bay(int k);
    void return_oc_to_bay(int m);
    void deploy_carried_oc(int k, int place);
    // 0 when the craft came aboard the shuttle, 1 when refused.
    int pick_up_oc(int m, int k);
    void deploy_carried_drone(int k, int place);
    int pick_up_drone(int d, int k);
    // Free cargo units, never below 0.
    int shuttle_cargo_space(int k);
    int oc_cargo_space(int m);
    // 1 when the person (a roster index) moved between shuttle k and the other craft it carries.
    int transfer_to_carried_oc(int person, int k);
    int transfer_from_carried_oc(int person, int k);
    // Texts, each in a buffer of its own that the next call overwrites.
    const char* oc_status_text(int m);
    const char* drone_status_text(int d);
    static const char* shuttle_order_name(int order);
    static const char* oc_order_name(int order);
    int shuttle_readiness(int k);
    int oc_readiness(int m);
    void shuttle_minute_step(int k);
    void oc_minute_step(int m);
    void rearm_oc(int m);
    void drone_minute_step(int d);
    // Phase 2 of the minute step: the steps of every fighter, shuttle and other craft of the class and
    // of the 16 drones.
    void craft_minute_steps();
    // The game minute at which the repair of a system will be done, 0 when nobody works on it.
    int repair_minutes(int system);

    // The transporter (crew/transporter.cpp). Sets down everyone waiting in the transporter room at the
    // navigation place, or takes up everyone waiting at it; the text for the player (each in a buffer of
    // its own that the next call overwrites), null when nobody was waiting to be set down.
    const char* transporter_deploy(int place);
    const char* transporter_extract(int place);
    // The n-th person (roster order) who holds the transporter code 841 among his three codes; 255 none.
    int transporter_occupant(int n);

    // Repair crews (crew/repair_crews.cpp). A job code is a system 0..736 or a deck job 738..741.
    // Engineers 0..19 (the roster's) and the extra posts 20..29 on a job, and free for work.
    int count_engineers_at(int job);
    int count_spare_engineers_at(int job);
    int count_engineers_on_station();
    int count_spare_engineers_on_station();
    // Puts engineers on the job or takes them off it until `wanted` work on it.
    void assign_repair_crew(int job, int wanted);
    void assign_spare_repair_crew(int job, int wanted);
    // `more` engineers on the job; a system's repair is then under way (4), or suspended (5) without any.
    void add_repair_crew(int job, int more);
    void add_spare_repair_crew(int job, int more);
    // The current base market's stock of an item kind, and a change of it (the new stock).
    int market_count(int item);
    int market_price(int item);
    int add_market_count(int item, int change);

    // Roster queries (crew/roster_queries.cpp). The per-index operations accept 0..236 and 255 (nobody);
    // they ignore any other index.
    static int group_first_index(int index);
    std::uint16_t crew_flags_of(int index);  // 255: vacant
    std::int16_t crew_location_of(int index); // 255: off duty
    int count_active_officers();
    int count_pilots();
    int count_on_errand();
    // Neither vacant nor dead, in a room the room graph reaches from the bridge.
    bool crew_aboard_ship(int index);
    int count_escaped_aboard();
    int count_intruders_aboard();
    bool commander_in_service();
    // The code of a free seat (842 + k, 883 + m, 745 + k or 761 + k), 0x7fff when there is none.
    int free_shuttle_seat();
    int free_carried_oc_seat();
    int free_fighter_seat();
    void crew_order(int index, int code);
    void send_off_duty(int index);
    void kill_roster_member(int index);
    void heal_roster_member(int index);
    void cure_infection(int index);
    void injure_roster_member(int index, int amount);
    void set_roster_flags(int index, int bits);
    std::uint32_t crew_list_colour(int index);
    void add_to_location(int index, int room);

    // Roster and career texts (crew/roster_texts.cpp). The duty text and the slot name each live in a
    // buffer of their own that the next call overwrites.
    const char* crew_duty_text(int index);
    const char* crew_slot_name(int index);
    const char* rank_name();
    const char* status_name();
    const char* caste_name();
    const char* career_name();
    const char* game_mode_name();
    int commander_age();

    // The slow processes of the record and the ship's power and stores.
    // One fifth of a game minute of the record's work; 5 when the capital ship has been lost.
    std::int16_t minute_step();
    // Once a game minute: escaped people aboard take craft (an event number, 0 for none), then the pay and
    // the rank and salary.
    std::int16_t escaped_take_craft();
    void pay_step();
    void update_rank_and_salary();
    // The phase-0 check of the decontamination jobs: a deck clean again sends its crew back.
    void deck_decon_step();
    // Once a game minute: repairs without a crew suspended, the chief engineer's system reports, the
    // leaking core and hazardous cargo, the weapon pods reloaded. 5 when a core breach lost the ship.
    std::int16_t systems_watch();
    // The officers' rounds (once a game minute), each officer's duty, and the three rotas.
    void officers_at_work();
    void flight_officer_duty();
    void navigation_officer_duty();
    void comms_officer_duty();
    void tactical_officer_duty();
    void combat_officer_duty();
    void medical_officer_duty();
    void chief_engineer_duty();
    void research_engineer_duty();
    void marines_rota();
    void medics_rota();
    void engineers_rota();
    // The medibay's minute: cloning and treatment.
    void medibay_step();
    // People of roster 0..196 in the medibay (code 860, room 17), not cloning, whose treatment the
    // stores allow.
    int count_medibay_patients();
    // Decks 0..3. 0 when the deck is clean (so the caller may contaminate it), else 1.
    std::int16_t deck_corridor_command(int deck);
    // Every room of the deck contaminated, then the condition level updated.
    void deck_locations_command(int deck);
    // Room 1 for deck 0, then any room the deck's aft corridor reaches without the turbo shaft.
    bool deck_contaminated(int deck);
    bool any_deck_contaminated();
    // Clears the deck's contaminated rooms; the medical officer on station says when the ship is clean.
    void clear_deck_corridor(int deck);
    // The alert: 4 critical .. 1 all well, from the vital systems, the decks and hostile people.
    void update_condition_level();

    // Power. Slots are positions in the class's POWER list (19: a consumer the class lacks, always 0).
    // The reactors' output: the rating times the lowest of the three reactor systems' conditions.
    std::int16_t reactor_power();
    // The solar reactor's output, by the condition of its system.
    std::int16_t reserve_output();
    int total_power_output();
    int power_in_use();
    // Output plus reserve minus the power in use; negative for a shortfall.
    std::int16_t spare_power();
    std::uint16_t total_power_required();
    int total_power_maximum();
    // The POWER-list entry at a slot, of a consumer code; the empty default entry where there is none.
    const AssetPowerEntry& power_entry_at(int slot);
    const AssetPowerEntry& power_entry_of(int consumer);
    int consumer_power(int slot);
    // Changes a slot's allotment within its minimum (below it: off) and maximum, then rebalances;
    // the officer concerned reports a consumer switched on or off once.
    void allocate_power(int slot, int change);
    // Gives launch control its minimum at condition level 4, then cuts the allotments, last slot first,
    // to their minimums and if need be to 0 until the output covers them; the chief engineer reports.
    void rebalance_power();

    // Stores. Bay codes 0, 1 are the cargo bays, 2, 3 the weapon bays, 4 people, 5 counted fuels.
    int bay_index(int code);
    // The stores' count of an item kind 0..461 (people kinds count the people aboard).
    int item_count(int item);
    // Adds (negative: removes) items of a kind; the part not applied (negative: what could not be
    // removed, or for people the posts short).
    int add_items(int item, int count);
    int item_excess(int kind, int count);
    int weapon_pod_capacity(int code);
    int stores_limit();
    void take_bay_space(int kind, int count);
    // The bay and reserve space again from the class and the present counts.
    void reset_ship_stores();
    int reserve_count(int kind);
    int add_reserve_items(int kind, int count);
    int reserve_excess(int kind, int count);
    void take_reserve_space(int kind, int count);
    // The goods chosen at a base, at most 500 units of space: the count added (removed when negative).
    int add_to_transfer_list(int kind, int count);
    void clear_transfer_list();
    // Takes the list aboard; what did not fit stays on it.
    void commit_transfer_list();
    int transfer_list_load();
    std::int64_t total_cargo_value();
    // Reloads from the stores (or empties) a weapon slot 0..19, a mine bay 0..9, a probe slot 0..9.
    void reload_weapon_slot(int slot);
    void reload_mine_bay(int slot);
    void reload_probe(int slot);
    void mark_probe_launched(int slot);
    // The market of a navigation location becomes the current one.
    void select_base_market(int location);
    // The ship is lost: the bridge's people, the craft aboard and the stores with it.
    void lose_ship();
    // The people present of each kind (stores kinds 455..460).
    int count_system_engineers();
    int count_flight_engineers();
    int count_medics();
    int count_marines();
    int count_guests();
    int count_prisoners();

    // The image: exactly GAMER_IMAGE_SIZE bytes. read_image answers false (the record unchanged) for
    // an image of another size; pointer slots are ignored and the live pointers kept.
    std::vector<std::uint8_t> write_image() const;
    bool read_image(std::span<const std::uint8_t> image);

    const char* Name() const { return name; }
    // The ship's class, found by its model name and kept once found; null when none matches.
    AssetClass* ship_asset();
    // The slot of a power consumer in the class's POWER list; 19 when the class lacks it.
    int ship_consumer_slot(int consumer);
    // Research state of item kinds 435..444 (a stored value other than 0, 1, 2 is reset to 0).
    int item_state(int kind);
    void set_item_state(int kind, int value);
    int mine_bay_entry(int i) const;
    void set_mine_bay_entry(int i, int kind);
    void set_probe_item(int i, int kind);
    void set_weapon_slot_item(int i, int kind);
    // A second selection of the same point clears it.
    void set_nav_point(const char* text);
    void set_hsd_nav_point(const char* text);
    void clear_nav_point();
    void set_location_text(const char* text);
    // Demerit points of a TERRAN commander of EARTHCOM or MILITARY caste; experience pays for them.
    void add_demerits(int n);
    // Ten demerits or more: court-martialled (status 1), answer 10; else 0.
    int check_court_martial();
    // The demerits set outright (a court-martial's acquittal sets 0); answers the record.
    Gamer* set_service_points(std::int16_t value);
    // The commander's current location text and hyperspace destination text.
    const char* current_loc() const;
    const char* hsd_nav_point_text() const;
    // An instant action flown without a carrier: no ship to run and no capital ship to lose.
    bool lone_instant_action() const
    {
        return assignment == GAME_MODE_INSTANT_ACTION && has_carrier != 1 && instant_action_kind != 0;
    }

    // The rooms: built for the class (`build_ship_locations` then `attach_ship_systems`).
    void build_ship_locations();
    // Room `id` (0..108) made as the build makes it, on the record's counters and systems; not linked.
    ShipLocation* make_ship_location(int id);
    bool link_rooms(int a, int b);
    void attach_ship_systems();

    char name[28] = {};
    std::int16_t profile_slot = 0;
    std::int16_t demerits = 0;
    std::int32_t clock = 0; // game minutes since 01/01/3000 00:00
    std::int16_t minutes_to_midnight = 0;
    std::int16_t stock[ITEM_KIND_COUNT] = {}; // stores count by item kind
    std::uint8_t reserved_a[4] = {};
    std::int16_t power[20] = {};       // power allotment by consumer slot
    std::int16_t pod_capacity[4] = {}; // space left: cargo bay 1, 2, weapon bay 1, 2
    std::int16_t weapon_slot_item[20] = {};
    std::int16_t probe_item[10] = {};
    std::int16_t mine_bay[10] = {};
    std::int16_t reserve[ITEM_KIND_COUNT] = {};
    std::int16_t stores_capacity = 0;
    std::int32_t research_state[10] = {}; // item kinds 435..444
    std::uint8_t tactical_all_clear = 0;
    std::int16_t race = 0;
    std::int16_t caste = 0;
    std::int16_t career = 0;
    std::int16_t sex = 0;
    std::int16_t has_carrier = 0;
    std::int16_t rank = 0;
    std::int16_t assignment = GAME_MODE_ROAM; // game mode
    std::int16_t status = 0;                  // 0 ACTIVE, 1 CMA, 2 KIA, 3 RET, 4 MIA, 5 INC
    std::int32_t fines = 0;
    std::int16_t warrants = 0;
    std::int64_t finances = 0; // credits
    std::int32_t salary = 0;
    std::int32_t career_minutes = 0;
    std::int32_t experience = 0;
    std::int16_t pay_counter = 0;
    char start_region[16] = {};
    char self_model[32] = {};
    char portrait[32] = {};
    char asset_model[32] = {}; // model name of the ship's class
    char asset_class[18] = {};
    char primary_launch_base[16] = {};
    char primary_launch_zone[24] = {};
    char primary_launch_scene[24] = {};
    std::int32_t player_craft_class = 0; // 0 capital ship, 1 fighter, 2 shuttle, 3 other craft, 4 else
    std::int16_t player_craft_index = 0;
    char scenario_file[12] = {};
    char spare_texts[25][50] = {};
    char dock_location[12] = {};
    std::int16_t ship_state = 0; // 6 in service, 3 lost
    char asset_name[28] = {};
    std::int16_t award_counts[8] = {};
    std::uint8_t deck_alert[4] = {};
    std::int16_t transfer_list[ITEM_KIND_COUNT] = {};
    std::unique_ptr<CrewMember> officers[9]; // 0 the commander's own person, 1..8 the officers
    std::unique_ptr<CrewMember> pilots[8];
    std::unique_ptr<CrewMember> system_engineers[30]; // 20..29 are posts outside the roster
    std::unique_ptr<CrewMember> flight_engineers[20];
    std::unique_ptr<CrewMember> medics[20];
    std::unique_ptr<CrewMember> marines[40];
    std::unique_ptr<CrewMember> guests[40];
    std::unique_ptr<CrewMember> prisoners[40];
    std::unique_ptr<CrewMember> intruders[40];
    FighterRecord fighters[CRAFT_RECORD_COUNT];
    ShipSystem systems[CAPITAL_SYSTEM_COUNT];
    ShuttleRecord shuttles[CRAFT_RECORD_COUNT];
    OtherCraftRecord other_craft[CRAFT_RECORD_COUNT];
    DroneRecord drones[CRAFT_RECORD_COUNT];
    std::uint8_t upgrades[4] = {};
    std::int16_t reactor_output = 0;
    std::int16_t solar_output = 0;
    LocationStock* market = nullptr;
    std::int32_t market_price_level = 0;
    std::int16_t unlimited_stores = 0;
    std::int32_t spare_word = 0;
    std::int32_t tow_due = 0; // game minute at which a requested tow arrives
    std::int16_t tow_wait = 0;
    std::int16_t tow_state = 0; // 1: a tow to a station is under way
    std::int16_t scratch_count = 0;
    char location_text[12] = {};
    char nav_point[12] = {};
    char hsd_nav_point[12] = {};
    union { // alert: 1 GREEN, 2 YELLOW, 3 RED, 4 EVACUATE
        std::int16_t condition = 0;
        std::int16_t alert_level;
    };
    std::uint8_t reserved_b[2] = {};
    std::int16_t probe_state[10] = {}; // 6 loaded, 9 empty, 10 launched
    std::int16_t cargo_leak_minutes = 0;
    std::int16_t core_leak_minutes = 0;
    std::unique_ptr<PtrList<CrewReport>> crew_reports;
    std::unique_ptr<PtrList<ChecklistEntry>> checklist;
    std::unique_ptr<PtrList<ShipLocation>> locations;
    std::uint8_t bay_fighter[16] = {}; // fighter in each bay, 255 none
    std::int32_t decon_jobs[4] = {};
    std::int16_t pending_minutes = 0;
    std::int16_t frontend_state = 0;
    std::uint8_t reserved_c[4] = {};
    std::int32_t instant_action_kind = 0; // not 0: the saved game and the profile are not written
    AssetClass* asset_cache = nullptr;

    // The report queued once by a speaker on station, kept in the checklist.
    void report_once(int speaker, int report);
    int class_slot_count();

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.text("name", r.name);
        v.field("profile_slot", r.profile_slot);
        v.field("demerits", r.demerits);
        v.field("clock", r.clock);
        v.field("minutes_to_midnight", r.minutes_to_midnight);
        v.field("stock", r.stock);
        v.field("reserved_a", r.reserved_a);
        v.field("power", r.power);
        v.field("pod_capacity", r.pod_capacity);
        v.field("weapon_slot_item", r.weapon_slot_item);
        v.field("probe_item", r.probe_item);
        v.field("mine_bay", r.mine_bay);
        v.field("reserve", r.reserve);
        v.field("stores_capacity", r.stores_capacity);
        v.field("research_state", r.research_state);
        v.field("tactical_all_clear", r.tactical_all_clear);
        v.field("race", r.race);
        v.field("caste", r.caste);
        v.field("career", r.career);
        v.field("sex", r.sex);
        v.field("has_carrier", r.has_carrier);
        v.field("rank", r.rank);
        v.field("assignment", r.assignment);
        v.field("status", r.status);
        v.field("fines", r.fines);
        v.field("warrants", r.warrants);
        v.field("finances", r.finances);
        v.field("salary", r.salary);
        v.field("career_minutes", r.career_minutes);
        v.field("experience", r.experience);
        v.field("pay_counter", r.pay_counter);
        v.text("start_region", r.start_region);
        v.text("self_model", r.self_model);
        v.text("portrait", r.portrait);
        v.text("asset_model", r.asset_model);
        v.text("asset_class", r.asset_class);
        v.text("primary_launch_base", r.primary_launch_base);
        v.text("primary_launch_zone", r.primary_launch_zone);
        v.text("primary_launch_scene", r.primary_launch_scene);
        v.field("player_craft_class", r.player_craft_class);
        v.field("player_craft_index", r.player_craft_index);
        v.text("scenario_file", r.scenario_file);
        v.texts("spare_texts", r.spare_texts);
        v.text("dock_location", r.dock_location);
        v.field("ship_state", r.ship_state);
        v.text("asset_name", r.asset_name);
        v.field("award_counts", r.award_counts);
        v.field("deck_alert", r.deck_alert);
        v.field("transfer_list", r.transfer_list);
        v.pointer("officers", 9);
        v.pointer("pilots", 8);
        v.pointer("system_engineers", 30);
        v.pointer("flight_engineers", 20);
        v.pointer("medics", 20);
        v.pointer("marines", 40);
        v.pointer("guests", 40);
        v.pointer("prisoners", 40);
        v.pointer("intruders", 40);
        v.records("fighters", r.fighters);
        v.records("systems", r.systems);
        v.records("shuttles", r.shuttles);
        v.records("other_craft", r.other_craft);
        v.records("drones", r.drones);
        v.field("upgrades", r.upgrades);
        v.field("reactor_output", r.reactor_output);
        v.field("solar_output", r.solar_output);
        v.pointer("market", 1);
        v.field("market_price_level", r.market_price_level);
        v.field("unlimited_stores", r.unlimited_stores);
        v.field("spare_word", r.spare_word);
        v.field("tow_due", r.tow_due);
        v.field("tow_wait", r.tow_wait);
        v.field("tow_state", r.tow_state);
        v.field("scratch_count", r.scratch_count);
        v.text("location_text", r.location_text);
        v.text("nav_point", r.nav_point);
        v.text("hsd_nav_point", r.hsd_nav_point);
        v.field("condition", r.condition);
        v.field("reserved_b", r.reserved_b);
        v.field("probe_state", r.probe_state);
        v.field("cargo_leak_minutes", r.cargo_leak_minutes);
        v.field("core_leak_minutes", r.core_leak_minutes);
        v.pointer("crew_reports", 1);
        v.pointer("checklist", 1);
        v.pointer("locations", 1);
        v.field("bay_fighter", r.bay_fighter);
        v.field("decon_jobs", r.decon_jobs);
        v.field("pending_minutes", r.pending_minutes);
        v.field("frontend_state", r.frontend_state);
        v.field("reserved_c", r.reserved_c);
        v.field("instant_action_kind", r.instant_action_kind);
        v.pointer("asset_cache", 1);
    }
};

// The commander record, null when none exists.
extern Gamer* gamer;
// Set when a new game has been set up for the current record; a new record clears it.
extern bool new_game_set_up;

// One field of the image: its name, offset and width in bytes.
struct GamerImageField {
    const char* name;
    int offset;
    int width;
};
// The layout of the image, field by field in order.
std::span<const GamerImageField> gamer_image_fields();

// The ship class of the player's capital ship, null when there is none.
AssetClass* player_asset_record();
// The power allotted to a consumer of the player's ship (0 without a commander).
int ship_system_status(int consumer);
// The commander's points counter (the demerits); 0 without a commander.
int record_count_30(const Gamer* commander);
// The person in pilot post n (0..7), the commander's own person for n = 253, else null.
CrewMember* crew_pilot(int n);
// The item kind in probe slot i.
int player_probe_item(int i);
// The affinity of race a toward race b (0..21 each), -1 outside the table.
int race_affinity(int a, int b);

// The path of the captain's log, save/player.log in the game directory.
std::string captains_log_path();
// Replaces the commander record by a new one for a new scenario, keeping the commander and the ship.
void default_gamer();
// The game minute of a date (month 1..12) and time; 4 April 3030 21:00 is 15,914,700.
int game_date_minutes(int day, int month, int year, int hour, int minute);
// Gives the commander's own person a variant of a named personal loadout.
void apply_personal_loadout(const char* list, int variant);
// Sets a fighter record's mission and its stores to the mission's loadout.
void set_fighter_mission(FighterRecord* fighter, int mission);
// The commander's face record, the texture the commander's person model wears: the commander record's
// portrait, null without a commander record or portrait.
const char* commander_face_record();

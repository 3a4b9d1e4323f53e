/*
 * Gives the commander record its starting values, frees what it owns, turns it into a fixed-size
 * byte image and back, and guards its small arrays with range checks. The image is written and
 * read by walking the record's own field list; the offset table here only describes that layout to
 * callers. A power query goes from a consumer code through the ship's class, which is looked up by
 * model name and then cached, to one of 20 allotment slots. The free functions at the end serve
 * code that holds no record: those that read the global one give a neutral answer while it is
 * null.
 */
#include "crew/gamer.h"

#include "platform/byte_reader.h"
#include "core/working_dir.h"
#include "crew/record_image.h"
#include "crew/report_queue.h"
#include "data/asset_classes.h"
#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <cstring>

Gamer* gamer = nullptr;
bool new_game_set_up = false;

namespace {

template <std::size_t N> void free_roster(std::unique_ptr<CrewMember> (&roster)[N])
{
    for (auto& person : roster) person.reset();
}

// The layout of the image. The serialiser walks the record's own field list; a test holds the two
// together.
constexpr GamerImageField image_fields[] = {
    {"name", 0, 28},
    {"profile_slot", 28, 2},
    {"demerits", 30, 2},
    {"clock", 32, 4},
    {"minutes_to_midnight", 36, 2},
    {"stock", 38, 924},
    {"reserved_a", 962, 4},
    {"power", 966, 40},
    {"pod_capacity", 1006, 8},
    {"weapon_slot_item", 1014, 40},
    {"probe_item", 1054, 20},
    {"mine_bay", 1074, 20},
    {"reserve", 1094, 924},
    {"stores_capacity", 2018, 2},
    {"research_state", 2020, 40},
    {"tactical_all_clear", 2060, 1},
    {"race", 2061, 2},
    {"caste", 2063, 2},
    {"career", 2065, 2},
    {"sex", 2067, 2},
    {"has_carrier", 2069, 2},
    {"rank", 2071, 2},
    {"assignment", 2073, 2},
    {"status", 2075, 2},
    {"fines", 2077, 4},
    {"warrants", 2081, 2},
    {"finances", 2083, 8},
    {"salary", 2091, 4},
    {"career_minutes", 2095, 4},
    {"experience", 2099, 4},
    {"pay_counter", 2103, 2},
    {"start_region", 2105, 16},
    {"self_model", 2121, 32},
    {"portrait", 2153, 32},
    {"asset_model", 2185, 32},
    {"asset_class", 2217, 18},
    {"primary_launch_base", 2235, 16},
    {"primary_launch_zone", 2251, 24},
    {"primary_launch_scene", 2275, 24},
    {"player_craft_class", 2299, 4},
    {"player_craft_index", 2303, 2},
    {"scenario_file", 2305, 12},
    {"spare_texts", 2317, 1250},
    {"dock_location", 3567, 12},
    {"ship_state", 3579, 2},
    {"asset_name", 3581, 28},
    {"award_counts", 3609, 16},
    {"deck_alert", 3625, 4},
    {"transfer_list", 3629, 924},
    {"officers", 4553, 36},
    {"pilots", 4589, 32},
    {"system_engineers", 4621, 120},
    {"flight_engineers", 4741, 80},
    {"medics", 4821, 80},
    {"marines", 4901, 160},
    {"guests", 5061, 160},
    {"prisoners", 5221, 160},
    {"intruders", 5381, 160},
    {"fighters", 5541, 16 * FighterRecord::image_size},
    {"systems", 19461, 65 * ShipSystem::image_size},
    {"shuttles", 22841, 16 * ShuttleRecord::image_size},
    {"other_craft", 47817, 16 * OtherCraftRecord::image_size},
    {"drones", 74745, 16 * DroneRecord::image_size},
    {"upgrades", 75465, 4},
    {"reactor_output", 75469, 2},
    {"solar_output", 75471, 2},
    {"market", 75473, 4},
    {"market_price_level", 75477, 4},
    {"unlimited_stores", 75481, 2},
    {"spare_word", 75483, 4},
    {"tow_due", 75487, 4},
    {"tow_wait", 75491, 2},
    {"tow_state", 75493, 2},
    {"scratch_count", 75495, 2},
    {"location_text", 75497, 12},
    {"nav_point", 75509, 12},
    {"hsd_nav_point", 75521, 12},
    {"condition", 75533, 2},
    {"reserved_b", 75535, 2},
    {"probe_state", 75537, 20},
    {"cargo_leak_minutes", 75557, 2},
    {"core_leak_minutes", 75559, 2},
    {"crew_reports", 75561, 4},
    {"checklist", 75565, 4},
    {"locations", 75569, 4},
    {"bay_fighter", 75573, 16},
    {"decon_jobs", 75589, 16},
    {"pending_minutes", 75605, 2},
    {"frontend_state", 75607, 2},
    {"reserved_c", 75609, 4},
    {"instant_action_kind", 75613, 4},
    {"asset_cache", 75617, 4},
};

// Rows and columns 0..12 of the race affinity table; row 13 is 100 toward races 0..12, the rest 0.
constexpr std::int16_t affinity[13][13] = {
    {200, 117, 114, 98, 92, 110, 100, 85, 110, 102, 83, 109, 124},
    {89, 200, 174, 145, 41, 100, 87, 92, 22, 85, 0, 111, 106},
    {82, 180, 200, 10, 100, 106, 119, 112, 123, 100, 18, 142, 163},
    {124, 149, 122, 200, 29, 99, 79, 180, 123, 108, 121, 77, 80},
    {76, 14, 80, 106, 200, 142, 122, 42, 86, 106, 105, 94, 77},
    {107, 116, 81, 108, 81, 200, 157, 102, 51, 111, 12, 76, 111},
    {106, 84, 100, 101, 124, 170, 200, 120, 17, 82, 43, 119, 103},
    {118, 123, 85, 166, 33, 89, 96, 200, 118, 90, 118, 77, 107},
    {85, 40, 99, 87, 100, 28, 34, 83, 200, 94, 158, 124, 122},
    {98, 92, 96, 79, 77, 176, 189, 88, 10, 200, 25, 79, 103},
    {118, 0, 97, 119, 99, 50, 46, 123, 166, 57, 200, 55, 30},
    {122, 96, 171, 117, 81, 120, 77, 78, 20, 84, 22, 200, 183},
    {91, 93, 152, 107, 97, 79, 115, 98, 30, 99, 46, 165, 200},
};

constexpr int RESEARCH_FIRST = 435;
constexpr int RESEARCH_LAST = 444;
constexpr int NAVIGATION_OFFICER = 4;
constexpr int REPORT_JUMP_PLOTTED = 180;

} // namespace

Gamer::Gamer()
    : crew_reports(std::make_unique<PtrList<CrewReport>>()), checklist(std::make_unique<PtrList<ChecklistEntry>>())
{
    new_game_set_up = false;
    definitions_load();
    // Of the values set from here on, only condition, salary, has_carrier, race and caste differ
    // from what the member initialisers already give. The rosters and rooms stay null until they
    // are built; the two lists exist from the start, but empty.
    condition = 1;
    rank = 0;
    salary = 75000;
    status = 0;
    has_carrier = 1;
    race = 1;  // TERRAN
    caste = 2; // MILITARY
    career = 0;
    sex = 0;
    finances = 0;
    instant_action_kind = 0;
    player_craft_class = 0;
    player_craft_index = 0;
}

Gamer::~Gamer()
{
    free_owned();
}

// Can be called before the destructor calls it again: each pointer is null after its reset, so
// nothing is freed twice. The report lists are null afterwards too, not merely empty.
void Gamer::free_owned()
{
    crew_reports.reset();
    checklist.reset();
    locations.reset();
    free_roster(officers);
    free_roster(pilots);
    free_roster(system_engineers);
    free_roster(flight_engineers);
    free_roster(medics);
    free_roster(marines);
    free_roster(guests);
    free_roster(prisoners);
    free_roster(intruders);
}

std::vector<std::uint8_t> Gamer::write_image() const
{
    ByteWriter out;
    out.buffer().reserve(GAMER_IMAGE_SIZE);
    write_record_image(out, *this);
    // The buffer belongs to the writer and is not a local variable, so without the move the whole
    // image would be copied.
    return std::move(out.buffer());
}

bool Gamer::read_image(std::span<const std::uint8_t> image)
{
    if (image.size() != GAMER_IMAGE_SIZE) return false;
    ByteReader in(image);
    return read_record_image(in, *this);
}

std::span<const GamerImageField> gamer_image_fields()
{
    return image_fields;
}

AssetClass* Gamer::ship_asset()
{
    // Once a class is cached the model name is no longer looked at, so code that changes
    // asset_model must also clear asset_cache. A failed search is not remembered and runs again at
    // the next call.
    if (asset_cache) return asset_cache;
    if (!asset_model[0]) return nullptr;
    for (int i = 0; i < asset_class_count(); ++i) {
        AssetClass* c = asset_class_at(i);
        if (c && text_equals_nocase(asset_definition_name(c), asset_model)) {
            asset_cache = c;
            return c;
        }
    }
    return nullptr;
}

int Gamer::ship_consumer_slot(int consumer)
{
    // The class's list may be longer than the record's 20 slots; slot 19 answers for what lies beyond.
    const int slot = asset_power_index(ship_asset(), consumer);
    // Slot 5 stays 5, while -1, 19 and 24 all become 19, so the result can index the 20 power
    // entries without a further check.
    return slot >= 0 && slot < 19 ? slot : 19;
}

int Gamer::item_state(int kind)
{
    if (kind < RESEARCH_FIRST || kind > RESEARCH_LAST) return 0;
    std::int32_t& state = research_state[kind - RESEARCH_FIRST];
    // The correction is written back into the record, so a read can change it. The setter stores
    // whatever it is given: a stored 7 lasts until the next read, which makes it 0.
    if (state < 0 || state > 2) state = 0;
    return state;
}

void Gamer::set_item_state(int kind, int value)
{
    if (kind >= RESEARCH_FIRST && kind <= RESEARCH_LAST) research_state[kind - RESEARCH_FIRST] = value;
}

int Gamer::mine_bay_entry(int i) const
{
    // An index outside 0..9 reads like an empty bay; the setter ignores such an index.
    return i >= 0 && i < 10 ? mine_bay[i] : EMPTY_ITEM;
}

void Gamer::set_mine_bay_entry(int i, int kind)
{
    if (i >= 0 && i < 10) mine_bay[i] = static_cast<std::int16_t>(kind);
}

void Gamer::set_probe_item(int i, int kind)
{
    if (i < 0 || i >= 10) return;
    probe_item[i] = static_cast<std::int16_t>(kind);
    // Item and state are set together, so a slot that is given an item counts as loaded at once.
    probe_state[i] = 6;
}

void Gamer::set_weapon_slot_item(int i, int kind)
{
    if (i >= 0 && i < 20) weapon_slot_item[i] = static_cast<std::int16_t>(kind);
}

namespace {

// Stores the point, or empties it when it already holds exactly that text (as the field keeps it).
template <std::size_t N> void toggle_point(char (&point)[N], const char* text)
{
    char kept[N];
    // The new text is first brought into the form the field would keep. Comparing the raw text
    // could miss a match when the field holds a shortened copy, and a second selection would then
    // not clear the point.
    set_text(kept, text);
    if (std::strcmp(point, kept) == 0)
        set_text(point, "");
    else
        std::memcpy(point, kept, N);
}

} // namespace

void Gamer::set_nav_point(const char* text)
{
    toggle_point(nav_point, text);
}

void Gamer::set_hsd_nav_point(const char* text)
{
    toggle_point(hsd_nav_point, text);
    const CrewMember* navigator = officers[NAVIGATION_OFFICER].get();
    // The checklist note keeps the report from being queued again at every new selection; it is
    // due again once the note is removed. While no navigator is on station neither the report nor
    // the note is made, so the report is still to come.
    if (navigator && navigator->location() == LOCATION_ON_STATION && !checklist_has(REPORT_JUMP_PLOTTED, 0, 0)) {
        queue_crew_report(NAVIGATION_OFFICER, REPORT_JUMP_PLOTTED);
        checklist_add(REPORT_JUMP_PLOTTED, 0, 0);
    }
}

void Gamer::clear_nav_point()
{
    // Unlike a second selection, this empties the point whatever it holds.
    set_text(nav_point, "");
}

void Gamer::set_location_text(const char* text)
{
    set_text(location_text, text);
}

void Gamer::add_demerits(int n)
{
    if (race != 1 || (caste != 0 && caste != 2)) return;
    // Summed in a wider type so that the limits apply to the true total: 32760 and 20 give 32780,
    // which is stored as 32767.
    long long sum = static_cast<long long>(demerits) + n;
    if (sum < 0) sum = 0;
    if (sum > 32767) sum = 32767;
    demerits = static_cast<std::int16_t>(sum);
    // The experience pays once for the points given, and only while demerits remain.
    if (demerits == 0) return;
    // Each point costs 100 experience: 3 points on top of 4 leave 7 demerits and take 1000
    // experience down to 700. A negative n gives experience back, so -2 then leaves 5 and 900, but
    // taking the demerits to 0 returns above and gives nothing back. The charge follows n itself,
    // even where the demerit total was limited.
    long long left = static_cast<long long>(experience) - 100LL * n;
    if (left < 0) left = 0;
    if (left > 0x7fffffffLL) left = 0x7fffffffLL;
    experience = static_cast<std::int32_t>(left);
}

int Gamer::check_court_martial()
{
    // Fewer than ten points leave the status as it is, so a status of 1 set earlier is not lifted
    // here.
    if (demerits < 10) return 0;
    status = 1;
    return 10;
}

AssetClass* player_asset_record()
{
    return gamer ? gamer->ship_asset() : nullptr;
}

int record_count_30(const Gamer* commander)
{
    return commander ? commander->demerits : 0;
}

int ship_system_status(int consumer)
{
    // The slot lookup answers 0..19 for any consumer code, so the index needs no check here.
    return gamer ? gamer->power[gamer->ship_consumer_slot(consumer)] : 0;
}

CrewMember* crew_pilot(int n)
{
    if (!gamer) return nullptr;
    if (n >= 0 && n < 8) return gamer->pilots[n].get();
    // 253 is the code the fighter pilot searches use for the commander, who has no pilot post and
    // is kept as officer 0. Their code for nobody, 255, falls through to null. The record keeps
    // ownership of the person returned.
    if (n == 253) return gamer->officers[0].get();
    return nullptr;
}

int player_probe_item(int i)
{
    return gamer && i >= 0 && i < 10 ? gamer->probe_item[i] : EMPTY_ITEM;
}

int race_affinity(int a, int b)
{
    if (a < 0 || a > 21 || b < 0 || b > 21) return -1;
    // The table is not symmetric, so the order of the arguments matters: race 1 toward 2 is 174,
    // but 2 toward 1 is 180.
    if (a < 13 && b < 13) return affinity[a][b];
    // Race 13 toward 5 gives 100, while 5 toward 13, 13 toward itself and any pair with a race of
    // 14..21 give 0.
    if (a == 13 && b < 13) return 100;
    return 0;
}

std::string captains_log_path()
{
    return save_path("player.log");
}

const char* commander_face_record()
{
    // An empty portrait name becomes null, so callers need only one test. The pointer leads into
    // the record itself and must not be kept after the record is replaced.
    return gamer && gamer->portrait[0] ? gamer->portrait : nullptr;
}

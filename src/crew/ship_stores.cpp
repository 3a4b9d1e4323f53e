// The capital ship's stores: counts by item kind held against the bays and the reserve space, the
// transfer list of a base, the cargo value, the reloading of weapon, mine and probe slots, the base
// market, the commander's personal loadout and the loss of the ship.
#include "crew/gamer.h"

#include "crew/base_markets.h"
#include "crew/crew_classes.h"
#include "crew/record_image.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// Keeps counts by item kind in step with the space they use. add_items and add_reserve_items ask
// the matching excess method how much of a change is impossible, apply the rest to the count and
// book its space; committed transfers and reloads take the same path. reset_ship_stores rebuilds
// the space from the ship's class and the counts. People are the exception, held in crew posts
// instead of stock. The remaining code values the cargo, opens a base market, fills the
// commander's kit and empties a lost ship.
constexpr int PEOPLE_FIRST = 445;
constexpr int PEOPLE_LAST = 461;
constexpr int COUNT_MAX = 32767;
constexpr int TRANSFER_LIST_SPACE = 500;
constexpr int RESERVE_SPACE = 1500;
constexpr int COMBAT_OFFICER = 5;
constexpr int RESEARCH_ENGINEER = 7;
// The range of kinds that reload_weapon_slot searches, lowest first, for a substitute with the
// same name prefix.
constexpr int LAUNCHER_FIRST = 257;
constexpr int LAUNCHER_LAST = 414;
constexpr int MINE_CRAB = 287;
constexpr int MINE_LEECH = 288;
constexpr int ROOM_BRIDGE = 3;

bool valid_kind(int kind)
{
    return kind >= 0 && kind < ITEM_KIND_COUNT;
}

// The space one unit takes; a kind of size 0 or less takes none.
std::int64_t unit_size(int kind)
{
    return std::max<std::int64_t>(item_component_disp(kind), 0);
}

std::int16_t clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Units of `size` each that do not fit into `free` when n of them are added (rounded up).
int units_over(std::int64_t n, std::int64_t size, std::int64_t free)
{
    if (size <= 0) return 0;
    const std::int64_t need = n * size;
    if (free >= need) return 0;
    // Example: 5 units of size 10 need 50; with 23 free, 27 is lacking, so (27 + 9) / 10 = 3 do
    // not fit and 2 do. A negative free space can give more than n, hence the cap.
    return static_cast<int>(std::min<std::int64_t>((need - free + size - 1) / size, n));
}

// The part of an addition of n to a count that would carry it past 32767.
int over_count_limit(int count, int n)
{
    // With 32760 held, adding 10 leaves 3 over. n must not be negative, as it is the upper bound
    // of the clamp.
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(count) + n - COUNT_MAX, 0, n));
}

bool on_station_able(const CrewMember* person, int above)
{
    return person && person->location() == LOCATION_ON_STATION && person->ability > above;
}

// The first three characters of an item's name (fewer for a shorter name).
std::string_view name_prefix(int kind)
{
    const ItemDefinition* d = item_at(kind);
    if (!d) return {};
    return std::string_view(d->item_name).substr(0, 3);
}

// Gives a post its person's init with the roster index, as the post's class does it.
void init_post(CrewMember* person, int roster, int kind)
{
    const auto r = static_cast<std::int16_t>(roster);
    if (kind == 459) {
        if (auto* guest = dynamic_cast<Guest*>(person)) guest->init_named(r, "");
        return;
    }
    if (kind >= 460) {
        person->reset(r, false);
        return;
    }
    // A person of none of these classes is left unchanged.
    if (auto* officer = dynamic_cast<Officer*>(person))
        officer->init(r);
    else if (auto* engineer = dynamic_cast<SystemEngineer*>(person))
        engineer->init(r);
    else if (auto* flight = dynamic_cast<FlightEngineer*>(person))
        flight->init(r);
    else if (auto* medic = dynamic_cast<Medic*>(person))
        medic->init(r);
    else if (auto* marine = dynamic_cast<Marine*>(person))
        marine->init(r);
}

// Takes up to n people of a group aboard, into posts whose person is not aboard, first post first.
template <std::size_t N>
void take_people_aboard(std::unique_ptr<CrewMember> (&posts)[N], int count, int first_roster, int n, int kind)
{
    for (int i = 0; i < count && i < static_cast<int>(N) && n > 0; ++i) {
        CrewMember* person = posts[i].get();
        // Posts already aboard are skipped without using up n: with posts 0 and 2 aboard and n =
        // 2, posts 1 and 3 are filled, each with the roster index that belongs to the post.
        if (!person || person->is_aboard()) continue;
        init_post(person, first_roster + i, kind);
        --n;
    }
}

} // namespace

// Codes 0 and 1 are cargo bays, 2 and 3 weapon bays. When the class has fewer than two of a sort,
// the second code falls back to the first, so code 3 becomes 2 and code 1 becomes 0. Codes above 3
// pass through and are no index into pod_capacity.
int Gamer::bay_index(int code)
{
    if (code > 3) return code;
    const AssetClass* c = ship_asset();
    if (code >= 2) return asset_weapon_bay1(c) > 1 ? code : 2;
    return asset_cargo_bay1(c) < 2 ? 0 : code;
}

int Gamer::item_count(int item)
{
    if (item >= 445 && item <= 453) return 1;
    switch (item) {
    case 454: return 8;
    case 455: return count_system_engineers();
    case 456: return count_flight_engineers();
    case 457: return count_medics();
    case 458: return count_marines();
    case 459: return count_guests();
    case 460: return count_prisoners();
    default: break;
    }
    return valid_kind(item) ? stock[item] : 0;
}

// Answers the part of a change that cannot be made. For stores it has the sign of the change: 3
// held and n = -5 give -2, while 10 units of which 4 find no space give 4. The caller applies n
// minus the answer. An unknown kind refuses all of n.
int Gamer::item_excess(int kind, int n)
{
    if (!valid_kind(kind)) return n;
    if (n < 1) {
        const int left = stock[kind] + n;
        return left < 0 ? left : 0;
    }
    const int code = item_cargo_bay(kind);
    int excess = 0;
    if (code <= 3) {
        excess = units_over(n, unit_size(kind), pod_capacity[bay_index(code)]);
    } else if (code == 4) {
        int room = 0;
        const AssetClass* c = ship_asset();
        switch (kind) {
        case 455: room = asset_crew_entry(c, 2) - count_system_engineers(); break;
        case 456: room = asset_crew_entry(c, 3) - count_flight_engineers(); break;
        case 457: room = asset_crew_entry(c, 4) - count_medics(); break;
        case 458: room = asset_crew_entry(c, 5) - count_marines(); break;
        case 459: room = asset_crew_entry(c, 6) - count_guests(); break;
        case 460: room = asset_crew_entry(c, 7) - count_prisoners(); break;
        default: break;
        }
        // People are counted by the posts, not by the stores: the shortfall is answered negative.
        if (kind >= PEOPLE_FIRST && kind <= PEOPLE_LAST) return room < n ? room - n : 0;
        // Only a kind outside the people range gets here; its room is still 0, so all of n is
        // refused.
        excess = room < n ? n : 0;
    } else if (code == 5) {
        const AssetClass* c = ship_asset();
        // One unit at most, unless the kind is one of the three whose limit comes from the class.
        int limit = 1;
        if (kind == 58) limit = asset_fuel_limit(c, 2);
        if (kind == 67) limit = asset_fuel_limit(c, 3);
        if (kind == 71) limit = asset_fuel_limit(c, 1);
        // Never more than the addition itself: a count already above a lowered limit is not cut.
        excess = static_cast<int>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(stock[kind]) + n - limit, 0, n));
    }
    // The larger of the two, not their sum, since both limits refuse units of the same n.
    return std::max(excess, over_count_limit(stock[kind], n));
}

// For stores, books the same number as count and as bay space, so a removal gives space back. With
// 3 held and n = -5 the excess is -2, so 3 units leave and the space of 3 is freed.
int Gamer::add_items(int kind, int n)
{
    if (!valid_kind(kind)) return n;
    const int a = item_excess(kind, n);
    if (kind < PEOPLE_FIRST || kind > PEOPLE_LAST) {
        stock[kind] = clamp16(static_cast<std::int64_t>(stock[kind]) + n - a);
        take_bay_space(kind, n - a);
        return a;
    }
    if (kind <= 453) {
        // Kinds 445..453 stand for officers 0..8 one to one, so kind 450 is officer 5.
        const int post = kind - PEOPLE_FIRST;
        CrewMember* person = officers[post].get();
        if (n > 0 && person && !person->is_aboard()) init_post(person, post, kind);
        return a;
    }
    // Each group's first roster index follows the last of the group before: pilots 9..16, system
    // engineers 17..36 and so on up to the intruders from 197. Changing a group's size would move
    // all later starts.
    switch (kind) {
    case 454: take_people_aboard(pilots, 8, 9, n, kind); break;
    case 455: take_people_aboard(system_engineers, 20, 17, n, kind); break;
    case 456: take_people_aboard(flight_engineers, 20, 37, n, kind); break;
    case 457: take_people_aboard(medics, 20, 57, n, kind); break;
    case 458: take_people_aboard(marines, 40, 77, n, kind); break;
    case 459: take_people_aboard(guests, 40, 117, n, kind); break;
    case 460: take_people_aboard(prisoners, 40, 157, n, kind); break;
    default: take_people_aboard(intruders, 40, 197, n, kind); break;
    }
    return a;
}

// Answers the space still free in the bay, not its full size, as take_bay_space lowers the same
// field.
int Gamer::weapon_pod_capacity(int code)
{
    return code >= 0 && code <= 3 ? pod_capacity[bay_index(code)] : 0;
}

int Gamer::stores_limit()
{
    return stores_capacity;
}

void Gamer::take_bay_space(int kind, int count)
{
    if (!valid_kind(kind)) return;
    const int code = item_cargo_bay(kind);
    if (code > 3) return;
    std::int16_t& space = pod_capacity[bay_index(code)];
    space = clamp16(space - static_cast<std::int64_t>(count) * unit_size(kind));
}

// Sets the full sizes first, then takes off what the counts occupy; the old bay space plays no
// part. Without a class the bays end at 0 and the reserve space keeps its value.
void Gamer::reset_ship_stores()
{
    for (std::int16_t& space : pod_capacity) space = 0;
    const AssetClass* c = ship_asset();
    if (!c) return;
    const int cargo_bays = std::clamp(asset_cargo_bay1(c), 0, 2);
    // The capacity is split evenly and the remainder dropped: 401 over two bays gives 200 each.
    // With no bays the loop does not run, so nothing is divided by 0.
    for (int i = 0; i < cargo_bays; ++i) pod_capacity[i] = clamp16(asset_cargo_capacity(c) / cargo_bays);
    const int weapon_bays = std::clamp(asset_weapon_bay1(c), 0, 2);
    // Weapon bays start at index 2 even with fewer than two cargo bays, which matches bay_index.
    for (int i = 2; i < 2 + weapon_bays; ++i) pod_capacity[i] = clamp16(asset_weapon_bay2(c) / weapon_bays);
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) take_bay_space(kind, stock[kind]);
    stores_capacity = RESERVE_SPACE;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) take_reserve_space(kind, reserve[kind]);
}

int Gamer::reserve_count(int kind)
{
    return valid_kind(kind) ? reserve[kind] : 0;
}

int Gamer::reserve_excess(int kind, int n)
{
    if (!valid_kind(kind)) return n;
    if (n < 1) {
        const int left = reserve[kind] + n;
        return left < 0 ? left : 0;
    }
    // One space is shared by all kinds, so bay codes and class limits do not count here.
    return std::max(units_over(n, unit_size(kind), stores_capacity), over_count_limit(reserve[kind], n));
}

int Gamer::add_reserve_items(int kind, int n)
{
    if (!valid_kind(kind)) return n;
    const int b = reserve_excess(kind, n);
    reserve[kind] = clamp16(static_cast<std::int64_t>(reserve[kind]) + n - b);
    take_reserve_space(kind, n - b);
    return b;
}

void Gamer::take_reserve_space(int kind, int count)
{
    if (!valid_kind(kind)) return;
    stores_capacity = clamp16(stores_capacity - static_cast<std::int64_t>(count) * unit_size(kind));
}

int Gamer::add_to_transfer_list(int kind, int n)
{
    if (!valid_kind(kind) || n == 0) return 0;
    std::int16_t& entry = transfer_list[kind];
    if (n < 1) {
        if (-n > entry) n = -entry;
    } else {
        const std::int64_t size = unit_size(kind);
        const std::int64_t load = transfer_list_load();
        // With size 30, a load of 410 and n = 5 the list would reach 560, so (500 - 410) / 30 = 3
        // are taken.
        if (size > 0 && load + n * size > TRANSFER_LIST_SPACE)
            n = static_cast<int>(std::max<std::int64_t>((TRANSFER_LIST_SPACE - load) / size, 0));
        n = std::min(n, COUNT_MAX - entry);
    }
    if (n == 0) return 0;
    entry = clamp16(static_cast<std::int64_t>(entry) + n);
    return n;
}

void Gamer::clear_transfer_list()
{
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) add_to_transfer_list(kind, -transfer_list[kind]);
}

void Gamer::commit_transfer_list()
{
    // Goods that do not fit stay listed: of 5 with space for 3, 2 remain for a later commit. Lower
    // kinds go first and so get the space first.
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind)
        if (transfer_list[kind] != 0) transfer_list[kind] = clamp16(add_items(kind, transfer_list[kind]));
}

int Gamer::transfer_list_load()
{
    std::int64_t load = 0;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind)
        if (transfer_list[kind] > 0) load += transfer_list[kind] * unit_size(kind);
    return static_cast<int>(std::min<std::int64_t>(load, 0x7fffffff));
}

std::int64_t Gamer::total_cargo_value()
{
    const AssetClass* c = ship_asset();
    auto worth = [](int kind, std::int64_t count) { return static_cast<std::int64_t>(item_price(kind)) * count; };
    std::int64_t value = 0;
    // Stops at 434, so the people kinds are not valued from stock.
    for (int kind = 0; kind <= 434; ++kind) value += worth(kind, stock[kind]);
    // This local count hides the member array of the same name, hence this->shuttles below.
    const int shuttles = std::clamp(asset_sc_count(c), 0, CRAFT_RECORD_COUNT);
    for (int s = 0; s < shuttles; ++s)
        if (this->shuttles[s].state != 3)
            for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) value += worth(kind, this->shuttles[s].cargo[kind]);
    const int others = std::clamp(asset_oc_count(c), 0, CRAFT_RECORD_COUNT);
    for (int o = 0; o < others; ++o)
        if (other_craft[o].state != 3)
            for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) value += worth(kind, other_craft[o].cargo[kind]);
    for (const DroneRecord& drone : drones) {
        // State 3 is the one lose_ship gives a drone; what such a drone holds is not counted.
        if (drone.state == 3) continue;
        for (int i = 0; i < 10; ++i)
            if (drone.held_items[i] != EMPTY_ITEM && valid_kind(drone.held_items[i]))
                value += worth(drone.held_items[i], drone.held_counts[i]);
    }
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) value += worth(kind, reserve[kind]);
    return value;
}

// Tries the same kind first, then the first stocked kind from 257 to 414 with the same
// three-character prefix. The slot's kind is the record of what to reload: once it is emptied, for
// want of stock or of an able officer, later calls have nothing to go by and leave it empty.
void Gamer::reload_weapon_slot(int slot)
{
    if (slot < 0 || slot >= 20) return;
    std::int16_t& item = weapon_slot_item[slot];
    if (!on_station_able(officers[COMBAT_OFFICER].get(), 74)) {
        item = EMPTY_ITEM;
        return;
    }
    if (item == EMPTY_ITEM) return;
    if (valid_kind(item) && item_count(item) > 0) {
        add_items(item, -1);
        return;
    }
    const std::string_view prefix = name_prefix(item);
    if (valid_kind(item))
        for (int k = LAUNCHER_FIRST; k <= LAUNCHER_LAST; ++k) {
            if (item_count(k) <= 0 || name_prefix(k) != prefix) continue;
            item = static_cast<std::int16_t>(k);
            add_items(k, -1);
            return;
        }
    item = EMPTY_ITEM;
}

void Gamer::reload_mine_bay(int slot)
{
    if (slot < 0 || slot >= 10) return;
    std::int16_t& item = mine_bay[slot];
    if (!on_station_able(officers[COMBAT_OFFICER].get(), 74)) {
        item = EMPTY_ITEM;
        return;
    }
    if (item != EMPTY_ITEM && valid_kind(item) && item_count(item) > 0) {
        add_items(item, -1);
        return;
    }
    // Unlike a weapon slot, an empty bay is refilled too, with the first of these two kinds in
    // stock.
    for (int k : {MINE_CRAB, MINE_LEECH})
        if (item_count(k) > 0) {
            item = static_cast<std::int16_t>(k);
            add_items(k, -1);
            return;
        }
    item = EMPTY_ITEM;
}

void Gamer::reload_probe(int slot)
{
    if (slot < 0 || slot >= 10) return;
    std::int16_t& item = probe_item[slot];
    // No substitute is tried: without an able officer or stock of the same kind, the slot is
    // emptied.
    if (on_station_able(officers[RESEARCH_ENGINEER].get(), 74) && item != EMPTY_ITEM && valid_kind(item) &&
        item_count(item) > 0) {
        probe_state[slot] = 6;
        add_items(item, -1);
        return;
    }
    probe_state[slot] = 9;
    item = EMPTY_ITEM;
}

void Gamer::mark_probe_launched(int slot)
{
    // The kind stays in probe_item, so reload_probe can load another of it.
    if (slot >= 0 && slot < 10) probe_state[slot] = 10;
}

void Gamer::select_base_market(int location)
{
    LocationStock* found = location_stock_touch(location);
    // When nothing is found, the market chosen before stays selected together with its price
    // level.
    if (!found) return;
    market = found;
    market_price_level = static_cast<std::int32_t>(location_stock_price_level(found));
}

void apply_personal_loadout(const char* list, int variant)
{
    if (!gamer || !list) return;
    const GearRecord* record = gear_by_career(list);
    CrewMember* self = gamer->officers[0].get();
    if (!record || record->profiles.empty() || !self) return;
    // An unknown variant falls back to the first profile, which exists because a record without
    // profiles was turned away above.
    if (variant < 0 || variant >= static_cast<int>(record->profiles.size())) variant = 0;
    const PersonalLoadout& chosen = record->profiles[static_cast<std::size_t>(variant)];
    // Cleared only after the lookups have succeeded, so a failed call leaves the old kit.
    for (std::int16_t& count : self->kit) count = 0;
    // Counts are set, not added: an item listed twice ends with its last count.
    for (const std::vector<GearItem>& items : chosen.lists)
        for (const GearItem& entry : items)
            if (entry.item >= 0 && entry.item < CREW_KIT_KINDS) self->kit[entry.item] = clamp16(entry.i1);
}

void Gamer::lose_ship()
{
    // A start id other than -1 makes the killing spread from room to room. It has to come before
    // the check of the commander's state further down.
    if (ShipLocation* bridge = list_nth(locations.get(), ROOM_BRIDGE)) bridge->kill_everyone(ROOM_BRIDGE);
    const AssetClass* c = ship_asset();
    const int n_fighters = std::clamp(asset_fc_count(c), 0, CRAFT_RECORD_COUNT);
    const int n_shuttles = std::clamp(asset_sc_count(c), 0, CRAFT_RECORD_COUNT);
    const int n_others = std::clamp(asset_oc_count(c), 0, CRAFT_RECORD_COUNT);
    for (int k = 0; k < n_fighters; ++k)
        if (fighters[k].fighter_is_available()) lose_fighter(k);
    for (int k = 0; k < n_shuttles; ++k)
        if (shuttles[k].shuttle_is_available()) lose_shuttle(k);
    // Craft and drones that a shuttle carries are passed over by the two loops below.
    auto carried_by_shuttle = [&](bool drone, int k) {
        for (int s = 0; s < n_shuttles; ++s)
            if ((drone ? shuttles[s].carried_drone : shuttles[s].carried_oc) == k) return true;
        return false;
    };
    for (int k = 0; k < n_others; ++k)
        if (other_craft[k].state == 6 && !carried_by_shuttle(false, k)) lose_oc(k);
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k)
        if (drones[k].state == 6 && !carried_by_shuttle(true, k)) drones[k].state = 3;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        stock[kind] = 0;
        reserve[kind] = 0;
    }
    const CrewMember* self = officers[0].get();
    // A commander whom the killing did not reach may still live, and then status is left as it
    // was.
    if (self && (self->state & CREW_DEAD)) status = 2;
    set_text(dock_location, "");
    set_text(location_text, "");
    ship_state = 3;
}

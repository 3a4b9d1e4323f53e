// Hits on the capital ship's 65 systems and what follows from them: the officers' reports, people hurt
// in the rooms, stores, loaded weapons and craft lost, repairs slowed, rooms contaminated and the power
// budget cut. The decks' contamination and the ship's condition level live here too.
#include "core/game_random.h"
#include "crew/craft_rooms.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

using craft_rooms::room_at;

constexpr int CHIEF_ENGINEER = 1;
constexpr int COMBAT_OFFICER = 5;
constexpr int MEDICAL_OFFICER = 6;
constexpr int TACTICAL_OFFICER = 8;

constexpr int ROOM_TURBO_SHAFT = 1;
// Decks are numbered 0 to 3. Their room ranges join up without gaps, from room 1 to room 58, so a
// new room inside a range needs all the later bounds moved.
constexpr int DECK_COUNT = 4;
// The rooms of each deck and its aft corridor, where a search of the deck starts.
constexpr int deck_first_room[DECK_COUNT] = {1, 13, 22, 50};
constexpr int deck_last_room[DECK_COUNT] = {12, 21, 49, 58};
// Each entry must be a room inside its own deck's range, because contaminated_room_of_deck starts
// there and reaches the rest only through links.
constexpr int deck_aft_corridor[DECK_COUNT] = {7, 16, 31, 52};

constexpr int CARGO_BAY_1_SYSTEM = 21;
// Systems 34 to 49 are the sixteen fighter bays. System 36 is entry 2 of bay_fighter and its room
// is 35, one less than the system number.
constexpr int FC_BAY_FIRST = 34;
constexpr int FC_BAY_LAST = 49;
constexpr int FIGHTER_HULL = 15;
constexpr int SHUTTLE_HULL = 11;

// A bad deck stops a build with assertions on; with them off the false result makes the callers
// back out before they index the deck tables.
bool valid_deck(int deck)
{
    assert(deck >= 0 && deck < DECK_COUNT);
    return deck >= 0 && deck < DECK_COUNT;
}

// Reads the stored bits, not flags(), since contamination is a lasting mark and not worked out
// from supply or occupants. A null room counts as not contaminated.
bool contaminated(const ShipLocation* room)
{
    return room && (room->stored_flags() & ROOM_CONTAMINATED) != 0;
}

// Adds the bit and keeps the others. The condition level isn't refreshed here, so whoever calls
// this must run update_condition_level afterwards.
void contaminate(int room_id)
{
    if (ShipLocation* room = room_at(room_id)) room->set_stored_flags(room->stored_flags() | ROOM_CONTAMINATED);
}

// Depth first from a room, never into the turbo shaft nor twice into a room: the first contaminated
// room found, null when none.
ShipLocation* find_contaminated(ShipLocation* room, std::vector<const ShipLocation*>& entered)
{
    // The list is shared by the whole recursion, which is what ends the walk when rooms link in a
    // loop. Room ranges aren't consulted: the walk goes wherever links lead, short of the turbo
    // shaft.
    entered.push_back(room);
    if (contaminated(room)) return room;
    for (ShipLocation* n : room->neighbours) {
        if (n->id == ROOM_TURBO_SHAFT || std::find(entered.begin(), entered.end(), n) != entered.end()) continue;
        if (ShipLocation* found = find_contaminated(n, entered)) return found;
    }
    return nullptr;
}

ShipLocation* contaminated_room_of_deck(int deck)
{
    ShipLocation* corridor = room_at(deck_aft_corridor[deck]);
    if (!corridor) return nullptr;
    std::vector<const ShipLocation*> entered;
    return find_contaminated(corridor, entered);
}

// The clamp matters because the cast to an unsigned byte would turn -1 into 255. The upper end
// relies on damage_ship_system having capped the amount at 100.
void injure_room(int room_id, int amount)
{
    if (ShipLocation* room = room_at(room_id)) room->injure_occupants(static_cast<std::uint8_t>(std::max(amount, 0)));
}

// The amount works as a percentage: 30 succeeds when the draw out of 100 comes out under 30.
bool draw_below(int amount)
{
    return random_float(100.0f) < static_cast<float>(amount);
}

// A slot of a loaded array emptied, each with the chance of the amount, or all of them.
template <std::size_t N> void lose_slots(std::int16_t (&slots)[N], int first, int last, int amount)
{
    // Both ends are included and every filled slot gets its own draw, so an amount of 40 over ten
    // full slots costs about four of them.
    for (int i = first; i <= last; ++i)
        if (slots[i] != EMPTY_ITEM && draw_below(amount)) slots[i] = EMPTY_ITEM;
}
template <std::size_t N> void empty_slots(std::int16_t (&slots)[N], int first, int last)
{
    for (int i = first; i <= last; ++i) slots[i] = EMPTY_ITEM;
}

// Goes through the global gamer without a check, so that pointer must be set before
// update_condition_level runs.
int capital_condition(int n)
{
    return gamer->systems[n].condition;
}

// Present people of a roster range, optionally only those at one location code.
bool anyone_present(int first, int last, int code = -1)
{
    for (int i = first; i <= last; ++i) {
        const CrewMember* p = gamer->crew_member(i);
        // A negative code switches the location test off; being aboard is required either way, and
        // empty roster slots are skipped.
        if (p && p->is_aboard() && (code < 0 || p->location() == code)) return true;
    }
    return false;
}

} // namespace

// Works in a fixed order: reports judged from the old condition, the damage itself, side effects
// for the system hit, total losses if it is now destroyed, and last the condition level. Side
// effects use the amount of the hit, not the condition actually lost: a system at 20 hit by 50
// still injures its room with 50.
void Gamer::damage_ship_system(int n, int amount)
{
    assert(n >= 0 && n < CAPITAL_SYSTEM_COUNT);
    if (n < 0 || n >= CAPITAL_SYSTEM_COUNT) return;
    ShipSystem& system = systems[n];
    // A system already at 0 takes no further part, so its injuries, losses and reports don't
    // repeat with each later hit.
    if (system.condition == 0) return;
    amount = std::min(amount, 100);
    const int c = system.condition;
    // A forecast used only by the reports; it can go below zero, as 20 hit by 50 gives -30.
    const int after = c - amount;
    const bool was_damaged = c < 90;

    // The officers' first reports.
    if (n == 64 || n == 63) {
        // Any hit from exactly 100 gives the first report. Otherwise the hit must cross from 16 or
        // more to under 15: 40 hit by 30 leaves 10 and both officers speak. A single hit from 100
        // to 10 takes only the first branch.
        if (c == 100 && amount > 0) {
            report_once(CHIEF_ENGINEER, n == 64 ? 409 : 407);
        } else if (c >= 16 && after < 15) {
            report_once(TACTICAL_OFFICER, n == 64 ? 242 : 244);
            report_once(CHIEF_ENGINEER, n == 64 ? 410 : 407);
        }
    } else if (!was_damaged) {
        // These need a condition of 90 or more before the hit. For the marks at 15 one blow must
        // do it all, as 95 hit by 85, while 92 hit by 5 is enough for the marks at 90.
        if (n == 7 && after < 90) report_once(COMBAT_OFFICER, 279);
        if (n >= FC_BAY_FIRST && n <= FC_BAY_LAST && after < 90) report_once(COMBAT_OFFICER, 284);
        if (n == 58 && after < 90) report_once(COMBAT_OFFICER, 288);
        if (n == 60 && after < 15) report_once(COMBAT_OFFICER, 280);
        if (n == 31 && after < 15) report_once(CHIEF_ENGINEER, 437);
        if (n == 26 && after < 15) report_once(TACTICAL_OFFICER, 234);
    }

    system.damage_system(amount);
    // Read back after the damage, so the marks below are tested against the real condition and not
    // the forecast.
    const int now = system.condition;
    // True only for the hit that crosses the mark: with a mark of 65, 70 to 60 counts and 60 to 50
    // doesn't. A repair back above the mark lets it happen again.
    auto fell_below = [&](int mark) { return c >= mark && now < mark; };

    switch (n) {
    case 1: injure_room(3, amount); break;
    case 6:
        injure_room(5, amount);
        if (fell_below(65)) contaminate(5);
        break;
    case 8:
    case 9:
    case 10:
    case 11: injure_room(n + 1, amount); break;
    case 16: injure_room(15, amount); break;
    case 17: injure_room(17, amount); break;
    case 19: injure_room(19, amount); break;
    case 20:
        if (fell_below(50)) contaminate(16);
        break;
    case 21:
    case 22: {
        injure_room(n == 21 ? 20 : 21, amount);
        // Bay 0 or 1, to match item_cargo_bay. Each stocked kind of that bay draws once and loses
        // its whole stock or nothing.
        const int bay = n - CARGO_BAY_1_SYSTEM;
        for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind)
            if (stock[kind] > 0 && item_cargo_bay(kind) == bay && draw_below(amount)) stock[kind] = 0;
        reset_ship_stores();
        break;
    }
    case 25:
        injure_room(23, amount);
        // Systems 25 and 28 share weapon_slot_item: 25 holds slots 0 to 9 and 28 holds 10 to 19,
        // so a hit on one must not touch the other's half.
        lose_slots(weapon_slot_item, 0, 9, amount);
        break;
    case 26:
        injure_room(24, amount);
        lose_slots(mine_bay, 0, 9, amount);
        break;
    case 28:
        injure_room(26, amount);
        lose_slots(weapon_slot_item, 10, 19, amount);
        break;
    case 30:
        injure_room(29, amount);
        lose_slots(probe_item, 0, 9, amount);
        break;
    case 31:
        // A hit here delays work in progress everywhere: any capital ship system under repair, but
        // craft systems only while the craft itself is in engineering.
        injure_room(30, amount);
        for (ShipSystem& s : systems)
            if (s.state == SYSTEM_UNDER_REPAIR) s.delay_repair(amount);
        for (FighterRecord& f : fighters)
            if (f.state == CRAFT_ENGINEERING)
                for (ShipSystem& s : f.systems)
                    if (s.state == SYSTEM_UNDER_REPAIR) s.delay_repair(amount);
        for (ShuttleRecord& sh : shuttles)
            if (sh.state == CRAFT_ENGINEERING)
                for (ShipSystem& s : sh.systems)
                    if (s.state == SYSTEM_UNDER_REPAIR) s.delay_repair(amount);
        for (OtherCraftRecord& oc : other_craft)
            if (oc.state == CRAFT_ENGINEERING)
                for (ShipSystem& s : oc.systems)
                    if (s.state == SYSTEM_UNDER_REPAIR) s.delay_repair(amount);
        break;
    // Systems 50, 51, 52 and 54 all contaminate the same room 49, each at its own mark.
    case 50:
        if (fell_below(65)) contaminate(49);
        break;
    case 51:
        if (fell_below(50)) contaminate(49);
        break;
    case 52:
        if (fell_below(45)) contaminate(49);
        break;
    case 54:
        if (fell_below(75)) contaminate(49);
        break;
    case 55: injure_room(32, amount); break;
    case 58: {
        injure_room(53, amount);
        // The lower of the two counts keeps the loop inside the shuttles array. Deployed and lost
        // shuttles are skipped because the hit can only reach craft in the bay.
        const int count = std::min(asset_sc_count(ship_asset()), CRAFT_RECORD_COUNT);
        for (int k = 0; k < count; ++k)
            if (shuttles[k].state != CRAFT_DEPLOYED && shuttles[k].state != CRAFT_LOST)
                damage_shuttle_system(k, SHUTTLE_HULL, amount);
        break;
    }
    case 60: injure_room(54, amount); break;
    case 64:
        // Crossing 35 contaminates all of deck 3, rooms 50 to 58, at once.
        if (fell_below(35)) deck_locations_command(3);
        break;
    default:
        if (n >= FC_BAY_FIRST && n <= FC_BAY_LAST) {
            injure_room(n - 1, amount);
            // An empty bay holds 255, which fails the range test, so only a real fighter record
            // passes the hit on to its hull.
            const int k = bay_fighter[n - FC_BAY_FIRST];
            if (k < CRAFT_RECORD_COUNT) damage_fighter_system(k, FIGHTER_HULL, amount);
        }
        break;
    }

    // Comes after the partial losses above, so whatever the draws spared goes too.
    if (system_is_destroyed(&system)) {
        switch (n) {
        case 17: stock[442] = 0; break;
        case 18:
            for (int kind : {435, 437, 438, 439, 441, 443, 444}) stock[kind] = 0;
            break;
        case 21:
        case 22:
            for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind)
                if (item_cargo_bay(kind) == n - CARGO_BAY_1_SYSTEM) stock[kind] = 0;
            reset_ship_stores();
            break;
        case 23:
            for (int i = 0; i < ROSTER_SIZE; ++i)
                if (CrewMember* p = crew_member(i); p && (p->state & (CREW_CLONING | CREW_CLONING_SUSPENDED)))
                    p->kill();
            break;
        case 25: empty_slots(weapon_slot_item, 0, 9); break;
        case 26: empty_slots(mine_bay, 0, 9); break;
        case 28: empty_slots(weapon_slot_item, 10, 19); break;
        case 30: empty_slots(probe_item, 0, 9); break;
        case 50:
        case 53: rebalance_power(); break;
        case 58: {
            const int count = std::min(asset_sc_count(ship_asset()), CRAFT_RECORD_COUNT);
            for (int k = 0; k < count; ++k)
                if (shuttles[k].state != CRAFT_DEPLOYED && shuttles[k].state != CRAFT_LOST) lose_shuttle(k);
            break;
        }
        default:
            if (n >= FC_BAY_FIRST && n <= FC_BAY_LAST) {
                // A reference, so the bay is marked empty in place. lose_fighter must be called
                // first, while the entry still names the fighter.
                std::uint8_t& bay = bay_fighter[n - FC_BAY_FIRST];
                if (bay < CRAFT_RECORD_COUNT) lose_fighter(bay);
                bay = 255;
            }
            break;
        }
    }

    // Must stay last: the level depends on conditions, contamination and people, which the steps
    // above may all have changed.
    update_condition_level();
}

// Marks every room in the deck's range, whether or not links reach it; for deck 0 that includes
// the turbo shaft.
void Gamer::deck_locations_command(int deck)
{
    if (!valid_deck(deck)) return;
    for (int id = deck_first_room[deck]; id <= deck_last_room[deck]; ++id) contaminate(id);
    update_condition_level();
}

std::int16_t Gamer::deck_corridor_command(int deck)
{
    // An invalid deck answers 1, the same as a contaminated one, whereas deck_contaminated answers
    // false for it.
    if (!valid_deck(deck)) return 1;
    return deck_contaminated(deck) ? 1 : 0;
}

bool Gamer::deck_contaminated(int deck)
{
    if (!valid_deck(deck)) return false;
    // The shaft belongs to deck 0 but the search never enters it, so it needs a test of its own.
    if (deck == 0 && contaminated(room_at(ROOM_TURBO_SHAFT))) return true;
    return contaminated_room_of_deck(deck) != nullptr;
}

bool Gamer::any_deck_contaminated()
{
    for (int deck = 0; deck < DECK_COUNT; ++deck)
        if (deck_contaminated(deck)) return true;
    return false;
}

// Searches again from the corridor after each room cleared, until nothing is found; the loop ends
// because clear_flags takes the bit off the room just returned. That call also lifts the radiated
// mark from the people inside.
void Gamer::clear_deck_corridor(int deck)
{
    if (!valid_deck(deck)) return;
    if (deck == 0)
        if (ShipLocation* shaft = room_at(ROOM_TURBO_SHAFT)) shaft->clear_flags(ROOM_CONTAMINATED);
    while (ShipLocation* room = contaminated_room_of_deck(deck)) room->clear_flags(ROOM_CONTAMINATED);
    // Tested after the clearing, so the report comes only once the last contaminated deck is done
    // and the officer is on station.
    if (craft_rooms::on_station(MEDICAL_OFFICER) && !any_deck_contaminated())
        queue_crew_report(MEDICAL_OFFICER, 320);
    update_condition_level();
}

// Tries the worst level first, and the first match wins: 4 is the worst, 1 the best. With all else
// at 100 and nobody counted, a core of 60 passes the test for 3 but not the 75 of the next, giving
// 2; a core of 25 gives 4.
void Gamer::update_condition_level()
{
    const int core = capital_condition(54), reactor = capital_condition(51);
    const int main_life = capital_condition(14), aux_life = capital_condition(5);
    const int hull = capital_condition(63), shield = capital_condition(64);
    if (core <= 25 || reactor <= 15 || main_life == 0 || aux_life == 0 || hull <= 10 || shield <= 10) {
        condition = 4;
    } else if (!(core > 50 && reactor > 50 && main_life > 25 && aux_life > 25 && hull > 25 && shield > 25 &&
                 !any_deck_contaminated())) {
        // Contamination on any deck holds the level at 3 or worse, however good the systems are.
        condition = 3;
    } else if (!(core > 75 && reactor > 75 && main_life > 50 && aux_life > 50 && hull > 35 && shield > 35 &&
                 !anyone_present(117, 196, LOCATION_ESCAPED) && !anyone_present(197, 236))) {
        condition = 2;
    } else {
        condition = 1;
    }
}

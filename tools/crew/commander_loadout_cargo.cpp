/*
 * Lets a script seat people, move cargo and attach carried craft by calling the loadout screens'
 * functions and printing the state they leave. The craft acted on is not an argument of most
 * commands: it sits in the shared craft_selection_kind and craft_selection_index, which seats sets
 * here and which later lines rely on. A script therefore selects first, then boards, loads or
 * carries. One dispatcher matches the command word and word count, checks the numbers, changes
 * state and prints.
 */
#include "tools/crew/commander_loadout_cargo.h"

#include "tools/crew/commander_helpers.h"

#include "screens/loadout_cargo.h"
#include "screens/loadout_cargo_list.h"
#include "screens/loadout_drones.h"
#include "screens/loadout_people.h"
#include "screens/logistix_cargo_page.h"
#include "screens/screen_chrome.h"

#include <cstdio>

const char commander_loadout_cargo_usage[] =
    "  seats KIND INDEX        selects the craft (2 shuttle, 3 other craft, 4 transporter) and takes the\n"
    "                          snapshot of its seats: seats N code C taken T: R.. (each seat's roster index,\n"
    "                          255 free)\n"
    "  board CATEGORY POST, leave CATEGORY POST  the person of post POST in crew category CATEGORY (0..7)\n"
    "                          takes a seat of the selected craft or leaves it: the seats line\n"
    "  cargo ITEM load|unload  one item between the stores and the selected craft: the message, or\n"
    "                          stock S loaded L\n"
    "  unload-all              the selected craft's cargo into the stores: the message\n"
    "  carry-oc K|none, carry-drone D|none  the other craft or drone (from 0) the selected shuttle carries:\n"
    "                          the message, then shuttle K drone D oc O for every shuttle that carries one\n"
    "  drone-cargo D unload|jettison  drone D's cargo into the stores or overboard: the message, then the\n"
    "                          drone D line\n";

namespace {

// Both loops stop at the smaller of the seat count and PEOPLE_MAX_SEATS, so the array is not read
// past its end, while the printed count is the raw one. Three seats holding 4, 255 and 9 give
// taken 2 and the list 4 255 9.
void print_seats()
{
    int taken = 0;
    for (int s = 0; s < people_seats.count && s < PEOPLE_MAX_SEATS; ++s)
        if (people_seats.seat[s] != PEOPLE_FREE_SEAT) ++taken;
    std::printf("seats %d code %d taken %d:", people_seats.count, people_seat_code, taken);
    for (int s = 0; s < people_seats.count && s < PEOPLE_MAX_SEATS; ++s) std::printf(" %d", people_seats.seat[s]);
    std::printf("\n");
}

// A null message means there is nothing to report and prints no line.
void print_message(const char* message)
{
    if (message) std::printf("%s\n", message);
}

// The choice of carry-oc and carry-drone: a record index, or -1 for none.
bool carried_choice(const std::string& word, int& choice, std::string& error)
{
    if (word == "none") {
        choice = -1;
        return true;
    }
    return command_number(word, "K", 0, CRAFT_RECORD_COUNT - 1, choice, error);
}

// Index -1 is a legal selection elsewhere (seats accepts it), so the lower bound matters here: the
// index goes on to the shuttle functions as a record number.
bool selected_shuttle(std::string& error)
{
    if (craft_selection_kind == 2 && craft_selection_index >= 0 && craft_selection_index < CRAFT_RECORD_COUNT)
        return true;
    error = "select a shuttle first (select 2 K)";
    return false;
}

} // namespace

bool commander_loadout_cargo_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    // Set first so that every matched branch can simply return; only the fall-through at the end
    // clears it. A known word with the wrong number of words also falls through and counts as not
    // handled.
    handled = true;
    const std::string& c = w[0];
    int a = 0, b = 0;
    if (c == "seats" && w.size() == 3) {
        if (!command_number(w[1], "KIND", 2, 4, a, error) ||
            !command_number(w[2], "INDEX", -1, CRAFT_RECORD_COUNT - 1, b, error))
            return false;
        // The selection is stored before the snapshot is built and stays in force for the board,
        // leave, cargo and carry commands that follow.
        craft_selection_kind = a;
        craft_selection_index = b;
        loadout_seats_build(a, b);
        print_seats();
        return true;
    }
    if ((c == "board" || c == "leave") && w.size() == 3) {
        if (!command_number(w[1], "CATEGORY", 0, 7, a, error) || !command_number(w[2], "POST", 0, 39, b, error))
            return false;
        // person_board and person_leave receive only the post, so the category has to be in its
        // global before either call.
        people_category = a;
        item_first = 0;
        if (c == "board")
            person_board(b);
        else
            person_leave(b);
        print_seats();
        return true;
    }
    if (c == "cargo" && w.size() == 3 && (w[2] == "load" || w[2] == "unload")) {
        if (!command_number(w[1], "ITEM", 0, CARGO_LIST_ITEMS - 1, a, error)) return false;
        // Only CARGO_NO_SPACE prints a message; for any other result the counts are read back
        // after the move, stock from the stores and loaded from the selected craft.
        const CargoMove move = w[2] == "load" ? cargo_load_item(a) : cargo_unload_item(a);
        if (move == CARGO_NO_SPACE)
            print_message(CARGO_NO_SPACE_MESSAGE);
        else
            std::printf("stock %d loaded %d\n", gamer->item_count(a),
                        craft_cargo_count(craft_selection_kind, craft_selection_index, a));
        return true;
    }
    if (c == "unload-all" && w.size() == 1) {
        print_message(cargo_unload_all_message());
        return true;
    }
    if ((c == "carry-oc" || c == "carry-drone") && w.size() == 2) {
        // Both checks come before the change, so a bad number or a selection that is not a shuttle
        // leaves the carried craft as they were.
        if (!carried_choice(w[1], a, error) || !selected_shuttle(error)) return false;
        print_message(c == "carry-oc" ? shuttle_carry_oc(craft_selection_index, a)
                                      : shuttle_carry_drone(craft_selection_index, a));
        // Goes through all shuttle records, not just the selected one, and skips those with both
        // fields at NOTHING_CARRIED.
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            const ShuttleRecord& s = gamer->shuttles[k];
            if (s.carried_drone != NOTHING_CARRIED || s.carried_oc != NOTHING_CARRIED)
                std::printf("shuttle %d drone %d oc %d\n", k, s.carried_drone, s.carried_oc);
        }
        return true;
    }
    if (c == "drone-cargo" && w.size() == 3 && (w[2] == "unload" || w[2] == "jettison")) {
        if (!command_number(w[1], "D", 0, CRAFT_RECORD_COUNT - 1, a, error)) return false;
        if (w[2] == "unload") {
            // A true result is the case that prints the message; jettison has no message at all.
            if (drone_cargo_unload(a)) print_message(DRONE_CARGO_STAYED_MESSAGE);
        } else {
            drone_cargo_jettison(a);
        }
        // Runs the drone command as a nested script line, so its success or error becomes the
        // result of this one.
        return commander_script_line("drone " + std::to_string(a), error);
    }
    handled = false;
    return false;
}

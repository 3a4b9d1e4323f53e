/*
 * Drives the loadout screens without a display, so that a script can open ordnance lists, move
 * items and replace craft. Commands set the same selection globals and call the same handlers that
 * the screens use, then print the resulting rows, counts or stock. Messages that exist only as
 * drawn text are caught by a temporary observer. State carries over between commands: loading and
 * unloading act on the list that the last ordnance command opened.
 */
#include "tools/crew/commander_loadout.h"

#include "tools/crew/commander_helpers.h"

#include "core/input_queues.h"
#include "crew/gamer.h"
#include "data/item_defs.h"
#include "screens/craft_selection.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_navigation.h"
#include "screens/loadout_ordnance.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <cstdio>

const char commander_loadout_usage[] =
    "  ordnance KIND INDEX [LIST]  the loadout's ordnance list of craft INDEX of KIND (0 the capital ship with\n"
    "                          LIST 0 weapons, 1 probes, 2 mines; 1 a fighter, 3 an other craft) opened as the\n"
    "                          page opens it: item K \"NAME\" stock TEXT loaded N per item of the list (dim\n"
    "                          after a row without arrows), then slots \"LABEL\" FREE/TOTAL\n"
    "  ordnance-load ITEM, ordnance-unload ITEM  one ITEM into (out of) the open list's slots: the message\n"
    "                          given, or loaded N stock S\n"
    "  replace-check KIND INDEX FUNCTION  the check before a function of the craft opens: each red line\n"
    "                          \"TEXT\", result R, and button when the replace button stands\n"
    "  replace KIND INDEX      the replace button pressed for the craft (KIND 1, 2, 3 or 5): the craft's line\n"
    "                          and stock ITEM N of the replacement item\n"
    "  bay-available           bay 1 when a fighter bay is free and whole, else bay 0\n";

namespace {

// Kept at file level because the observer is a plain function pointer, so its lambda cannot
// capture a local list. Each watch_texts call empties it first.
std::vector<std::string> texts_seen;

// Collects what the screens draw while `operation` runs (no device is open: only the texts are seen).
template <class F> void watch_texts(F operation)
{
    texts_seen.clear();
    // The previous observer is put back afterwards, so drawing outside the operation is not
    // collected here.
    auto* saved = frontend_text_observer;
    frontend_text_observer = [](int, int, const char* text, std::uint32_t) { texts_seen.emplace_back(text); };
    operation();
    frontend_text_observer = saved;
}

// Opens the list for a craft and prints its rows and slot totals. The selection and item range set
// here are what ordnance-load and ordnance-unload read later.
bool Ordnance(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, index = 0, list = 0;
    // LIST may be 0 to 2 for the capital ship and only 0 for other kinds. A KIND that fails to
    // parse leaves kind at 0, so the parser's message stands and only a real 2 gets the shuttle
    // text below.
    if (!command_number(w[1], "KIND", 0, 3, kind, error) || kind == 2 ||
        !command_number(w[2], "INDEX", 0, CRAFT_RECORD_COUNT - 1, index, error) ||
        (w.size() == 4 && !command_number(w[3], "LIST", 0, kind == 0 ? 2 : 0, list, error))) {
        if (kind == 2) error = "a shuttle has no ordnance list";
        return false;
    }
    items_load();
    craft_selection_kind = kind;
    // For the capital ship the selection index holds the list number, not INDEX: "ordnance 0 0 2"
    // selects kind 0, index 2.
    craft_selection_index = kind == 0 ? list : index;
    watch_texts([&] { ordnance_list_open(list); });
    const bool workable = craft_is_available(craft_selection_kind, craft_selection_index);
    for (int item = ordnance_first; item <= ordnance_last; ++item) {
        const OrdnanceRow row = ordnance_row_view(item, workable);
        std::printf("item %d \"%s\" stock %s loaded %d%s\n", item, row.name.c_str(), row.stock.c_str(), row.loaded,
                    row.arrows ? "" : " dim");
    }
    const OrdnanceSlotLine line = ordnance_slot_line();
    std::printf("slots \"%s\" %d/%d\n", line.label.c_str(), line.free, line.total);
    // Drops the zones of layer 3, the layer that replace_button_stands searches, so that none is
    // left over for a later command.
    zones_clear(3, true);
    return true;
}

// Counts the loaded items again before reading the row, so that the printed number includes the
// change just made. The row is asked for as workable because only its loaded count is used.
void print_loaded(int item)
{
    ordnance_count_loaded(craft_selection_kind, ordnance_slot_owner());
    const OrdnanceRow row = ordnance_row_view(item, true);
    std::printf("loaded %d stock %d\n", row.loaded, gamer->item_count(item));
}

bool LoadUnload(bool load, const std::string& word, std::string& error)
{
    int item = 0;
    if (!command_number(word, "ITEM", 0, ITEM_KIND_COUNT - 1, item, error)) return false;
    // A last item below the first is an empty range, which here means that no list has been
    // opened.
    if (ordnance_last < ordnance_first) {
        error = "no ordnance list open (ordnance first)";
        return false;
    }
    const int kind = craft_selection_kind, b = ordnance_slot_owner();
    // The two directions report differently: loading returns its refusal as text, while unloading
    // returns 0 and draws its message, which therefore has to be caught. Either refusal is printed
    // as the command's result and returns true.
    if (load) {
        if (const char* refusal = ordnance_load_item(kind, b, item)) {
            std::printf("%s\n", refusal);
            return true;
        }
    } else {
        int result = 0;
        watch_texts([&] { result = ordnance_unload_item(kind, b, item); });
        if (result == 0) {
            for (const std::string& text : texts_seen) std::printf("%s\n", text.c_str());
            return true;
        }
    }
    print_loaded(item);
    return true;
}

// Reads the KIND and INDEX shared by the replace commands. It accepts 0 to 5; a command with fewer
// valid kinds has to narrow that itself.
bool selection(const std::vector<std::string>& w, std::string& error, int& kind, int& index)
{
    return command_number(w[1], "KIND", 0, 5, kind, error) &&
           command_number(w[2], "INDEX", 0, CRAFT_RECORD_COUNT - 1, index, error);
}

// Recognises the button by its callback, so it works for craft and drones without looking at any
// drawn text.
bool replace_button_stands()
{
    for (const HotZone* z = zone_layers[3]; z; z = z->next)
        if (z->callback == craft_replace_clicked || z->callback == drone_replace_clicked) return true;
    return false;
}

bool ReplaceCheck(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, index = 0, function = 0;
    if (!selection(w, error, kind, index) || !command_number(w[3], "FUNCTION", 0, 5, function, error)) return false;
    // Cleared before the check so that a button found afterwards comes from this check, and again
    // at the end so that it does not outlive the command.
    zones_clear(3, true);
    int result = 0;
    watch_texts([&] { result = craft_replacement_check(kind, index, function); });
    for (const std::string& text : texts_seen) std::printf("\"%s\"\n", text.c_str());
    std::printf("result %d\n", result);
    if (replace_button_stands()) std::printf("button\n");
    zones_clear(3, true);
    return true;
}

// Replaces a craft by calling the button's own handler with a made-up zone, so the game's rules
// decide the outcome. Nothing here tells success from refusal: the printed state and stock show
// it.
bool Replace(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, index = 0;
    if (!selection(w, error, kind, index)) return false;
    // Kinds 0 and 4 pass the range check but have no replacement item; their places in the table
    // below are only fillers.
    if (kind != 1 && kind != 2 && kind != 3 && kind != 5) {
        error = "KIND must be 1, 2, 3 or 5";
        return false;
    }
    static const int items[6] = {0, REPLACEMENT_FIGHTER_ITEM, REPLACEMENT_SHUTTLE_ITEM, REPLACEMENT_OC_ITEM, 0,
                                 REPLACEMENT_DRONE_ITEM};
    craft_selection_kind = kind;
    craft_selection_index = index;
    // The button's press: the left button down, the function value 1 (which opens nothing afterwards).
    HotZone button;
    // The drone handler gets the drone's index through the zone's value.
    button.value = kind == 5 ? index : 1;
    const int saved_buttons = mouse_buttons;
    mouse_buttons = 1;
    watch_texts([&] {
        if (kind == 5)
            drone_replace_clicked(&button);
        else
            craft_replace_clicked(&button);
    });
    // The simulated press ends here; the real button state returns before any other code reads it.
    mouse_buttons = saved_buttons;
    zones_clear(2, true);
    hover_highlight(nullptr);
    // Indexed by kind, to reuse the script's own display commands: "replace 1 4" ends by running
    // "fighter 4". Kind 3 has no such command, so its line is printed directly.
    const char* const commands[6] = {"", "fighter", "shuttle", "", "", "drone"};
    if (kind == 3) {
        std::printf("oc %d state %d \"%s\"\n", index, gamer->other_craft[index].state, gamer->oc_status_text(index));
    } else if (!commander_script_line(std::string(commands[kind]) + " " + std::to_string(index), error)) {
        return false;
    }
    // Read after the press, so it shows whether a replacement item was used up.
    std::printf("stock %d %d\n", items[kind], gamer->item_count(items[kind]));
    return true;
}

} // namespace

// Chooses by name and word count, so the helpers can read their words without checking the size;
// only the optional LIST is tested again. Wrong counts fall through to handled = false.
bool commander_loadout_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    if (c == "ordnance" && (w.size() == 3 || w.size() == 4)) return Ordnance(w, error);
    if (c == "ordnance-load" && w.size() == 2) return LoadUnload(true, w[1], error);
    if (c == "ordnance-unload" && w.size() == 2) return LoadUnload(false, w[1], error);
    if (c == "replace-check" && w.size() == 4) return ReplaceCheck(w, error);
    if (c == "replace" && w.size() == 3) return Replace(w, error);
    if (c == "bay-available" && w.size() == 1) {
        std::printf("bay %d\n", fighter_bay_available() ? 1 : 0);
        return true;
    }
    handled = false;
    return false;
}

/*
 * Runs the scenario computer: it collects the description files that suit the commander, lets the
 * player page through and read them, and writes the chosen one into the commander record.
 * miscon_screen builds the list, draws either the list page or a description, and then runs
 * one-pass screen loops until something yields a result. Hot zones carry list indices, screen ids
 * or page directions as their values, and their handlers redraw the page or apply the choice. The
 * pages share scenario_list, the selected and hovered indices and page_rows, so the list must be
 * built before a page is drawn.
 */
#include "screens/miscon.h"

#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/resource_set.h"
#include "core/text_line_reader.h"
#include "core/working_dir.h"
#include "crew/gamer.h"
#include "crew/profile_export.h"
#include "crew/record_image.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "screens/current_location.h"
#include "screens/frontend_dispatch.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <strings.h>

std::vector<ScenarioEntry> scenario_list;
std::int16_t scenario_first_shown = 0;
std::int16_t scenario_selected = 0;
std::int16_t scenario_hovered = -1;
std::int16_t miscon_list_mode = 0;
std::int16_t career_launch_screen = 0;

namespace {

constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kYellow = 0xffffff00u;
constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kBlack = 0xff000000u;
// Twenty one-line rows from y 80 at 17 pixels each end at 80 + 20 x 17 = 420, just above the
// ACCEPT box that begins at 429; wrapped titles take more room.
constexpr int kPageRows = 20;
// Result of ACCEPT in instant action; miscon_screen turns it into SCREEN_FLIGHT before returning,
// so it does not reach the caller.
constexpr int kAcceptIa = 200;

// The dispatcher's play ids, which fly from where the commander is docked.
bool is_play_screen(int id)
{
    return id == 1 || id == 2 || id == 4 || id == 5 || id == 6;
}

// A text of a drawn row, where the list page put it.
struct RowText {
    int y = 0, x = 0;
    std::string text;
    bool file_label = false; // the instant-action file-name label (yellow when plain)
};
struct RowLayout {
    int entry = -1;
    std::vector<RowText> texts;
};
// The rows now on screen, kept so that one can be redrawn without the whole page. It is emptied
// whenever the page is replaced, so a late scenario_row_draw finds no row and draws nothing.
std::vector<RowLayout> page_rows;

bool instant_action()
{
    return gamer && gamer->instant_action_kind == 1;
}

bool left_click()
{
    return (ui_buttons & 1) != 0;
}

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool begins_nocase(const std::string& text, const char* prefix, std::size_t length)
{
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// The first character after the first "_" of the name, 0 when there is none.
char mode_letter(const std::string& name)
{
    // For "cmdr_C01.DES" this gives 'C'; a name that ends in its first "_" gives 0, like one
    // without any.
    const std::size_t cut = name.find('_');
    return cut == std::string::npos || cut + 1 >= name.size() ? '\0' : name[cut + 1];
}

std::uint32_t row_colour(int entry)
{
    return entry == scenario_selected ? kWhite : kGrey;
}

const RowLayout* row_of(int entry)
{
    for (const RowLayout& row : page_rows)
        if (row.entry == entry) return &row;
    return nullptr;
}

// A row drawn plain or highlighted: a box of the row's colour with the texts over it in black.
void scenario_row_draw(int entry, bool highlighted)
{
    const RowLayout* row = row_of(entry);
    if (!row || row->texts.empty()) return;
    const std::uint32_t colour = row_colour(entry);
    const bool ia = instant_action();
    if (gfx_device) gfx_device->FlushText();
    // Instant action gets one box around all the row's texts, as its columns stand side by side.
    // Otherwise each wrapped title line gets a box of its own width from x 95, which leaves the
    // mode label to its left untouched.
    if (ia) {
        int top = row->texts.front().y, bottom = top, right = 85;
        for (const RowText& t : row->texts) {
            right = std::max(right, t.x + text_width(t.text.c_str()));
            bottom = std::max(bottom, t.y + text_height(t.text.c_str()));
        }
        // The background is put back for plain and highlighted rows alike, since a plain redraw
        // has to remove the old box. With top 80 and bottom 94 the restored area is 16 lines high,
        // 79 to 94, the same span as the box.
        screen_restore_rect(top - 1, 85, bottom - top + 2, right - 85 + 1);
        if (highlighted && gfx_device) gfx_device->FillRect(85, top - 1, right, bottom, colour);
    } else {
        for (const RowText& t : row->texts) {
            const int right = t.x + text_width(t.text.c_str()), bottom = t.y + text_height(t.text.c_str());
            screen_restore_rect(t.y - 1, 95, bottom - t.y + 2, right - 95 + 1);
            if (highlighted && gfx_device) gfx_device->FillRect(95, t.y - 1, right, bottom, colour);
        }
    }
    for (const RowText& t : row->texts)
        fe_draw_text(t.text.c_str(), t.x, t.y, highlighted ? kBlack : t.file_label ? kYellow : colour, 0, 0);
}

void hover_row(int entry)
{
    // An unchanged row returns early, so the sound plays once per change and nothing is repainted.
    // Entry -1 just removes the old highlight, also with the sound.
    if (entry == scenario_hovered) return;
    frontend_sound_play(frontend_click_sound);
    if (scenario_hovered >= 0) scenario_row_draw(scenario_hovered, false);
    scenario_hovered = std::int16_t(entry);
    if (entry >= 0) scenario_row_draw(entry, true);
}

// The description file's bytes: the current directory's file of that name first (only a plain base name)
// when `local_first`, then the main resource set's entry of `lookup`.
bool read_description(const std::string& local, const std::string& lookup, std::string& bytes)
{
    if (scenario_name_is_plain(local)) {
        std::ifstream in(local, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        }
    }
    ResourceEntry* entry = resource_find(resource_main, lookup.c_str());
    const std::uint8_t* data = entry ? resource_load(resource_main, entry) : nullptr;
    if (!data) return false;
    bytes.assign(reinterpret_cast<const char*>(data), entry->size);
    return true;
}

} // namespace

ScenarioDescription scenario_description_parse(std::string_view bytes)
{
    ScenarioDescription d;
    std::istringstream in{std::string(bytes)};
    TextLineReader reader;
    reader.set_text_reader_stream(&in);
    if (reader.find_text_line("[scenario]")) {
        d.has_scenario = true;
        while (const char* line = reader.read_text_line()) {
            if (*line) {
                d.title = line;
                break;
            }
        }
    }
    // The first search may have run to the end of the text, and a stream in a failed state does
    // not seek, so the flags are cleared before rewinding. Searching again from the start lets the
    // two sections stand in either order.
    in.clear();
    in.seekg(0);
    if (reader.find_text_line("[description]")) {
        d.has_description = true;
        while (const char* line = reader.read_text_line()) {
            if (line[0] == '[') break;
            d.lines.emplace_back(line);
        }
    }
    return d;
}

std::string scenario_title(std::string_view bytes)
{
    ScenarioDescription d = scenario_description_parse(bytes);
    return d.has_scenario ? d.title : "Can't find [scenario]";
}

// Cuts at the first "[" and drops the blanks before it: "STRIKE [PART 1]" has "[" at 7, end moves
// back to 6, and the results are "STRIKE" and "[PART 1]". Only the name is held to 80 characters.
void scenario_title_split(const std::string& title, std::string& name, std::string& bracketed)
{
    const std::size_t open = title.find('[');
    if (open == std::string::npos) {
        name = title.substr(0, 80);
        bracketed.clear();
        return;
    }
    std::size_t end = open;
    while (end > 0 && title[end - 1] == ' ') --end;
    name = title.substr(0, std::min<std::size_t>(end, 80));
    bracketed = title.substr(open);
}

std::vector<DescriptionPiece> description_line_pieces(const std::string& line, int x, int (*width)(const char*))
{
    std::vector<DescriptionPiece> pieces;
    const int stop = std::max(1, 8 * width("W"));
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        DescriptionPiece piece{x, line.substr(at, tab == std::string::npos ? std::string::npos : tab - at)};
        const int w = width(piece.text.c_str());
        pieces.push_back(std::move(piece));
        if (tab == std::string::npos) break;
        // Rounds the piece's width up to whole stops. With "W" 10 wide a stop is 80: a piece of
        // 100 at x 40 takes (100 + 79) / 80 = 2 stops, so the next starts at 200. An empty piece
        // still advances one stop, so leading tabs indent.
        const int stops = std::max(1, (w + stop - 1) / stop);
        x += stops * stop;
        at = tab + 1;
    }
    return pieces;
}

std::vector<std::string> scenario_title_wrap(const std::string& title, int (*width)(const char*))
{
    std::vector<std::string> lines;
    std::string rest = title;
    while (!rest.empty()) {
        // Takes the longest prefix that fits, cutting between characters rather than words. With
        // letters 10 wide, 60 of them split into 51 (510 + 85 = 595) and 9. The n > 1 bound keeps
        // the loop advancing when even one character is too wide.
        std::size_t n = rest.size();
        while (n > 1 && width(rest.substr(0, n).c_str()) + 85 > 600) --n;
        lines.push_back(rest.substr(0, n));
        rest.erase(0, n);
    }
    return lines;
}

std::string scenario_pattern(const Gamer& g)
{
    if (g.instant_action_kind == 1) return "IA*.des";
    // A career without a prefix of its own shares "mrn"; any assignment other than roaming lists
    // the campaign files.
    const char* prefix = g.career == 0   ? "cmdr"
                         : g.career == 1 ? "psp"
                         : g.career == 2 ? "efp"
                         : g.career == 9 ? "sfm"
                                         : "mrn";
    return std::string(prefix) + (g.assignment != GAME_MODE_ROAM ? "_C*.DES" : "_R*.DES");
}

const char* scenario_mode_label(const std::string& file_name)
{
    const char c = mode_letter(file_name);
    return c == 'C' || c == 'c' ? "ACM" : "ROAM";
}

bool scenario_name_is_plain(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

// Appends to scenario_list without emptying it, and leaves scenario_selected alone when no name
// matches; scenario_list_build resets both first.
void scenario_scan()
{
    if (!gamer) return;
    const std::string pattern = scenario_pattern(*gamer);
    const std::string wanted(gamer->scenario_file, strnlen(gamer->scenario_file, sizeof gamer->scenario_file));
    std::vector<std::string> names;
    for (const char* name = resource_find_first(resource_main, pattern.c_str()); name;
         name = resource_find_next(resource_main))
        names.emplace_back(name);
    for (const std::string& name : names) {
        ResourceEntry* entry = resource_find(resource_main, name.c_str());
        const std::uint8_t* data = entry ? resource_load(resource_main, entry) : nullptr;
        // An entry that cannot be loaded is left out, so list indices count only the loaded ones.
        if (!data) continue;
        const std::string_view bytes(reinterpret_cast<const char*>(data), entry->size);
        scenario_list.push_back({name, scenario_title(bytes)});
        // The record holds the name without its extension, so a prefix match is enough. The last
        // match wins, and an empty scenario_file matches each name and so selects the last entry.
        if (begins_nocase(name, wanted.c_str(), wanted.size()))
            scenario_selected = std::int16_t(scenario_list.size() - 1);
    }
    const int count = int(scenario_list.size());
    // The selected entry heads the page unless that would leave the page short: with 50 entries,
    // selection 12 starts at 12, but 45 starts at 50 - 20 = 30.
    scenario_first_shown = count <= 19 ? 0 : std::int16_t(std::min<int>(scenario_selected, count - kPageRows));
}

void scenario_list_build()
{
    scenario_hovered = -1;
    scenario_selected = 0;
    scenario_first_shown = 0;
    zones_clear(1, true);
    scenario_list.clear();
    page_rows.clear();
    scenario_scan();
}

// What ACCEPT leads to: the game for instant action, a new career's play screen, else back.
int accept_value()
{
    if (instant_action()) return kAcceptIa;
    return miscon_list_mode && career_launch_screen ? career_launch_screen : return_screen;
}

// Redraws the whole list page from the shared state; zones and page_rows are emptied first, since
// both describe the previous page. scenario_hovered has to be -1 beforehand, as the rows come out
// plain.
void scenario_page_draw()
{
    const bool ia = instant_action();
    zones_clear(2, true);
    page_rows.clear();
    screen_open(ia ? "ia-back.bmp" : "mis-back.bmp");
    const int count = int(scenario_list.size());
    if (count == 0) {
        text_colour(kGrey);
        text_centre_yx(240, 320, "ERROR - NO SCENARIOS ARE AVAILABLE");
        return;
    }
    if (scenario_first_shown > 0) {
        text_colour(kYellow);
        zone_add_text_centre(63, 320, "[MORE SCENARIOS]", 2, -1, scenario_page_scroll);
    }
    // The page's ACCEPT takes the selected entry (the one drawn in white), as the description page's does.
    if (HotZone* accept = zone_add_rect(429, 52, 458, 133, 2, accept_value(), scenario_accept))
        accept->flags = ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
    // Its value of -1 matches no entry, so a call through it can only remove the highlight.
    zone_add_rect(0, 0, 0, 0, 2, -1, scenario_entry_pick)->flags = ZONE_PASSIVE;
    int y = 80;
    const int last = std::min(count, scenario_first_shown + kPageRows);
    for (int i = scenario_first_shown; i < last; ++i) {
        const ScenarioEntry& e = scenario_list[std::size_t(i)];
        const bool ia_row = begins_nocase(e.file_name, "ia", 2);
        const std::uint32_t colour = row_colour(i);
        RowLayout row;
        row.entry = i;
        // Registers a text as a zone for entry i and records the same spot in the row, so that
        // scenario_row_draw repaints it exactly where it was placed.
        auto add_zone = [&](int zy, int zx, const std::string& text, bool label) {
            HotZone* z = zone_add_text_left(zy, zx, text.c_str(), 2, i, scenario_entry_pick);
            if (z) z->flags = ZONE_HOVER_ACTION;
            row.texts.push_back({zy, zx, text, label});
        };
        if (ia_row) {
            text_colour(kYellow);
            const std::string base = e.file_name.substr(0, e.file_name.find('.'));
            add_zone(y, 85, upper("[" + base + "]"), true);
        } else {
            text_colour(i == scenario_selected ? kWhite : kYellow);
            if (HotZone* z = zone_add_text_right(y, 80, scenario_mode_label(e.file_name), 2, i, scenario_entry_pick))
                z->flags = ZONE_HOVER_ACTION;
        }
        text_colour(colour);
        if (ia) {
            std::string name, bracketed;
            scenario_title_split(e.title, name, bracketed);
            if (!name.empty()) add_zone(y, ia_row ? 160 : 110, name, false);
            if (!bracketed.empty()) add_zone(y, ia_row ? 320 : 270, bracketed, false);
            y += 17;
        } else {
            const std::vector<std::string> lines = scenario_title_wrap(e.title, text_width);
            // An untitled entry still takes a line, or the next row's label would cover its own.
            if (lines.empty()) y += 17;
            for (const std::string& line : lines) {
                add_zone(y, 95, line, false);
                y += 17;
            }
        }
        page_rows.push_back(std::move(row));
    }
    if (last < count) {
        text_colour(kYellow);
        zone_add_text_centre(y, 320, "[MORE SCENARIOS]", 2, 1, scenario_page_scroll);
    }
}

std::int32_t scenario_page_scroll(HotZone* zone)
{
    const int count = int(scenario_list.size());
    // Moves by whole pages. With 50 entries, down goes 0, 20, 40 and stops there, as 40 + 20 is
    // not below 50; up from 30 gives 10, then 0.
    if (zone->value == -1 && scenario_first_shown > 0)
        scenario_first_shown = std::int16_t(scenario_first_shown <= kPageRows ? 0 : scenario_first_shown - kPageRows);
    else if (zone->value == 1 && scenario_first_shown + kPageRows < count)
        scenario_first_shown = std::int16_t(scenario_first_shown + kPageRows);
    scenario_hovered = -1;
    scenario_page_draw();
    return 0;
}

std::int32_t scenario_entry_pick(HotZone* zone)
{
    if (!zone->pressed) {
        hover_row(-1);
        return 0;
    }
    hover_row(zone->value);
    // Hovering only highlights. A left click selects the entry and opens its description, while
    // the commander record stays as it is until the choice is accepted.
    if (left_click() && zone->value >= 0 && zone->value < int(scenario_list.size())) {
        scenario_selected = std::int16_t(zone->value);
        scenario_hovered = -1;
        scenario_description_show();
    }
    return 0;
}

void scenario_description_show()
{
    const bool ia = instant_action();
    zones_clear(2, true);
    page_rows.clear();
    std::string background = ia ? "ia-" : "mis-";
    background += miscon_list_mode ? "on.bmp" : "back.bmp";
    screen_open(background.c_str());
    HotZone* accept = zone_add_rect(429, 52, 458, 133, 2, accept_value(), scenario_accept);
    if (accept) accept->flags = ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
    text_colour(kGrey);
    const ScenarioEntry* e = scenario_selected >= 0 && scenario_selected < int(scenario_list.size())
                                 ? &scenario_list[std::size_t(scenario_selected)]
                                 : nullptr;
    const std::string name = e ? e->file_name : std::string();
    // While a choice is pending the resource looked up is the selected entry; otherwise it is the
    // scenario the record already holds, whose name is stored without the extension.
    const std::string lookup =
        miscon_list_mode || !gamer
            ? name
            : std::string(gamer->scenario_file, strnlen(gamer->scenario_file, sizeof gamer->scenario_file)) + ".des";
    std::string bytes;
    char text[300];
    if (!read_description(name, lookup, bytes)) {
        std::snprintf(text, sizeof text, "Error opening %s", name.c_str());
        print_left(text, 80, 110);
        return;
    }
    const ScenarioDescription d = scenario_description_parse(bytes);
    if (!d.has_description) {
        std::snprintf(text, sizeof text, "Can't find [description] in %s", name.c_str());
        print_left(text, 80, 110);
        return;
    }
    // Lines are 14 pixels apart from y 80, so the sixth starts at 80 + 14 x 5 = 150; a blank line
    // yields one empty piece and keeps its place.
    for (std::size_t n = 0; n < d.lines.size(); ++n)
        for (const DescriptionPiece& piece : description_line_pieces(d.lines[n], 40, text_width))
            print_left(piece.text.c_str(), piece.x, 80 + 14 * int(n));
    // BACK is told from ACCEPT by its value, return_screen + 1, which scenario_accept tests before
    // applying anything.
    if (HotZone* back = zone_add_rect(427, 137, 458, 221, 2, return_screen + 1, scenario_accept))
        back->flags = ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
    zone_add_rect(0, 0, 0, 0, 2, -1, scenario_accept)->flags = ZONE_PASSIVE;
}

void scenario_apply_choice(bool ia)
{
    if (!gamer || scenario_selected < 0 || scenario_selected >= int(scenario_list.size())) return;
    Gamer& g = *gamer;
    const std::string& name = scenario_list[std::size_t(scenario_selected)].file_name;
    // The name up to its first ".", within the record's field.
    set_text(g.scenario_file, name.substr(0, std::min(name.find('.'), sizeof g.scenario_file - 1)).c_str());
    // The campaign letter is the same one the list labels "ACM" by.
    const char c = mode_letter(name);
    g.assignment = ia ? GAME_MODE_CAMPAIGN : (c == 'C' || c == 'c') ? GAME_MODE_CAMPAIGN : GAME_MODE_ROAM;
    // Compared before update_rank_and_salary, which may change the salary. Finances equal to the
    // old salary count as unspent, and for the listed castes they then follow the new one: if 5000
    // becomes 6000, a balance of 5000 is raised too, while 4900 is not adjusted here.
    const bool unspent = g.finances == std::int64_t(g.salary);
    g.update_rank_and_salary();
    if (unspent && (g.caste == 0 || g.caste == 1 || g.caste == 2 || g.caste == 6)) g.finances = g.salary;
    // miscon_screen tests this after its loop: while it is still set, a flight becomes the quit
    // confirmation.
    scenario_choice_pending = 0;
}

std::int32_t scenario_accept(HotZone* zone)
{
    hover_highlight(zone);
    if (!zone->pressed || !left_click() || zone->value < 0) return 0;
    if (zone->value == return_screen + 1) {
        hover_highlight(nullptr);
        scenario_hovered = -1;
        scenario_page_draw();
        return 0;
    }
    if (scenario_list.empty()) return zone->value;
    scenario_apply_choice(instant_action());
    return zone->value;
}

void instant_action_commander()
{
    if (!gamer) return;
    char scenario[sizeof gamer->scenario_file];
    // Saved before the record is deleted, since the choice just made has to carry over into the
    // new one.
    std::memcpy(scenario, gamer->scenario_file, sizeof scenario);
    const std::int32_t kind = gamer->instant_action_kind;
    // The object behind gamer is replaced here, so pointers and references to the old record must
    // not be used afterwards. If the allocation fails, gamer stays null.
    delete gamer;
    gamer = nullptr;
    gamer = new (std::nothrow) Gamer;
    if (!gamer) return;
    Gamer& g = *gamer;
    set_text(g.asset_model, "icmk2.3d");
    g.new_game(33);
    g.assignment = GAME_MODE_INSTANT_ACTION;
    set_text(g.asset_class, "interceptor mk2");
    std::memcpy(g.scenario_file, scenario, sizeof scenario);
    g.has_carrier = 0;
    set_text(g.dock_location, "GALCOMHQ");
    set_text(g.start_region, "EARTHZ");
    default_gamer();
    // Set after new_game and default_gamer, and through gamer rather than the earlier reference,
    // so that it lands in the current record before export_profile runs.
    gamer->instant_action_kind = kind;
    export_profile();
}

int miscon_screen()
{
    // Kept from entry, because accepting clears scenario_choice_pending and later steps still need
    // to know how the screen was opened.
    const std::uint8_t pending = scenario_choice_pending;
    const std::uint8_t lock = set_screen_switch_lock(pending);
    // A new career's accept launches it through the play screen that its form chose, also after the
    // player looked at another computer screen first (each screen leaves its own id as the return screen).
    if (!pending)
        career_launch_screen = 0;
    else if (is_play_screen(return_screen))
        career_launch_screen = return_screen;
    scenario_list_build();
    // While the choice is pending the screen-switch pop-up is locked: its corner, drawn as EXIT, leads to
    // the quit confirmation, as every other way out of the screen does then.
    if (pending) zone_add_rect(20, 572, 50, 620, 1, 98, nullptr);
    miscon_list_mode = pending ? 1 : 0;
    if (pending || scenario_list.empty())
        scenario_page_draw();
    else
        scenario_description_show();
    // Enter takes the selected entry while the choice is pending, as ACCEPT does.
    int result = -1;
    while (result == -1) {
        result = screen_loop(SCREEN_LOOP_ONE_PASS | SCREEN_LOOP_POPUP);
        // A typed character is taken from the queue only if the pass gave no result. Outside list
        // mode Enter applies nothing.
        if (result == -1 && next_typed_char() == 13 && miscon_list_mode && !scenario_list.empty()) {
            frontend_sound_play(frontend_click_sound);
            scenario_apply_choice(instant_action());
            result = accept_value();
        }
    }

    if (instant_action()) {
        // In instant action these two files are removed however the screen is left, not just on
        // ACCEPT.
        path_remove(save_path("player.sav"));
        path_remove(save_path("player.log"));
        if (result == kAcceptIa) result = SCREEN_FLIGHT;
        if (result == SCREEN_FLIGHT && scenario_choice_pending) {
            result = 98;
            active_screen = 10;
        }
    } else if (scenario_choice_pending && (result == 4 || result == SCREEN_FLIGHT)) {
        // A new career may not fly before it chose: the quit confirmation, after half a second.
        const std::uint32_t start = platform_clock_ms();
        // The unsigned difference stays right when the millisecond clock wraps, and a close
        // request ends the wait early.
        while (platform_clock_ms() - start < 500 && !window_close_requested()) {
            screen_flip();
            platform_sleep_ms(20);
        }
        result = 98;
        active_screen = 10;
    }
    scenario_list.clear();
    page_rows.clear();
    hover_highlight(nullptr);
    set_screen_switch_lock(lock);
    return_screen = active_screen;
    // Runs only now because it deletes the record that the steps above still read through
    // instant_action().
    if (pending && instant_action()) instant_action_commander();
    if (result == 98) active_screen = 10;
    current_location_name();
    return result;
}

#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The Miscon, the scenario computer (screen 10): the scenarios a commander may fly, from their
// description files (".DES") in the main resource set, one description page, and the choice written
// into the commander record.

class Gamer;
struct HotZone;

struct ScenarioEntry {
    std::string file_name; // the entry's name as the resource set has it
    std::string title;     // the first non-empty line after "[scenario]", or "Can't find [scenario]"
};

extern std::vector<ScenarioEntry> scenario_list;
extern std::int16_t scenario_first_shown; // first entry of the list page
extern std::int16_t scenario_selected;    // the entry drawn in white, the one accepting applies
extern std::int16_t scenario_hovered;     // the highlighted row, -1 none
extern std::int16_t miscon_list_mode;     // 1: entered with a choice pending
extern std::int16_t career_launch_screen; // the play screen a pending new career's accept leads to, 0 none

// A description file as read: the title of "[scenario]" and the lines of "[description]".
struct ScenarioDescription {
    bool has_scenario = false;
    std::string title;
    bool has_description = false;
    std::vector<std::string> lines;
};
ScenarioDescription scenario_description_parse(std::string_view bytes);
// The list title of a description file's bytes ("Can't find [scenario]" without the section).
std::string scenario_title(std::string_view bytes);
// An instant-action title "NAME [PART]": the name (before the blank before "[", at most 80 characters)
// and the bracketed part; a title without "[" is all name.
void scenario_title_split(const std::string& title, std::string& name, std::string& bracketed);

// A description line cut at its tabs: each piece and its x. A piece that ends at `end` puts the next at
// the first stop `start` + k x stop (k >= 1) at or beyond its end, stop = 8 widths of "W".
struct DescriptionPiece {
    int x = 0;
    std::string text;
};
std::vector<DescriptionPiece> description_line_pieces(const std::string& line, int x, int (*width)(const char*));
// A title wrapped into lines whose width + 85 stays within 600 (at least one character a line).
std::vector<std::string> scenario_title_wrap(const std::string& title, int (*width)(const char*));

// The file pattern of the commander's scenarios ("cmdr_R*.DES", "IA*.des", ...).
std::string scenario_pattern(const Gamer& commander);
// The list label of a non-instant-action entry: "ACM" for a campaign, else "ROAM" (both by the first
// character after the first "_").
const char* scenario_mode_label(const std::string& file_name);
// A plain base name: no folder separator, no "..", not empty.
bool scenario_name_is_plain(const std::string& name);

// The entries of the commander's pattern in resource set 1 and the selection of its scenario_file.
void scenario_scan();
void scenario_list_build();
void scenario_page_draw();
void scenario_description_show();
std::int32_t scenario_page_scroll(HotZone* zone);
std::int32_t scenario_entry_pick(HotZone* zone);
std::int32_t scenario_accept(HotZone* zone);
// Writes the selected entry into the commander record (scenario file, game mode, campaign finances) and
// clears the pending choice; what scenario_accept does for a left click.
void scenario_apply_choice(bool instant_action);
// A fresh commander record for instant action: one interceptor, docked at GALCOMHQ in EARTHZ.
void instant_action_commander();

int miscon_screen();

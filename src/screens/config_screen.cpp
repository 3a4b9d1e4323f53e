/*
 * Runs the options screen, where settings and control bindings are edited as a working copy and
 * reach game_config when the store button is used. config_load_values fills config_choices and the
 * binding texts, the arrows and binding_edit change them, and config_store_values carries them
 * back before the file is written. Two pages share zone layer 3, and each redraw rebuilds that
 * layer together with the rows. On opening, the adapter's sizes must be listed before the values
 * are loaded, because a stored resolution is matched against that list, and the widths are
 * measured after both.
 */
#include "screens/config_screen.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "gfx/adapter_modes.h"
#include "gfx/gfx_device.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_image.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

#define OFF_ON {"OFF", "ON"}
#define VOLUMES {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}

// The Resolution row's choices, "WxH", filled from the adapter when the screen opens.
char resolution_texts[kOptionChoiceMax][24] = {};

// Used both as an index into option_rows and as a slot number, so this row's position and slot
// must stay equal.
constexpr int kResolutionRow = 6;
// The longest choice lists, the volumes and the gamma, have 11 entries. A smaller limit would make
// stepping back from the first choice miss the last ones.
constexpr int kOptionsPageLimit = 11;
constexpr int kControlsLimit = kOptionChoiceMax;

constexpr std::uint32_t kLabelColour = 0xff55ff55u;
constexpr std::uint32_t kValueColour = 0xffffff00u;
constexpr std::uint32_t kSelectedColour = 0xffffffffu;

// Index into binding_groups for the controls page; config_screen sets it to 0 at each opening.
int shown_group = 0;
// The binding row drawn last as selected, or -1 when none is. binding_edit uses it to put the
// former row back to its normal colours.
int selected_row = -1;
ScreenImage page_pictures[2];

// Ignores case, and lets a stored "0" match the choice "OFF" in lists that have no "0" of their
// own.
int text_matches(const char* text, const char* choice)
{
    return strcasecmp(text, choice) == 0 || (std::strcmp(text, "0") == 0 && strcasecmp(choice, "OFF") == 0);
}

// Where an options-page row stands: the value's y and x (the label ends 36 pixels left of the value).
void option_row_place(int row, int& y, int& x)
{
    // Rows 0 to 17 fill the left column from y 80 to 386. Row 18 starts the right column at 18 *
    // 18 - 244 = 80, level with row 0.
    if (row < 18) {
        y = 80 + 18 * row;
        x = 236;
    } else {
        y = 18 * row - 244;
        x = 536;
    }
}

// Wipes the width of the widest choice, not of the new text, so a shorter value leaves nothing of
// a longer one behind. measure_widths must have run.
void draw_value(int row, int y, int x)
{
    screen_restore_rect(y, x, 18, option_rows[row].width);
    text_colour(kValueColour);
    text_left(option_choice_text(row), y, x);
}

std::int32_t step_back(HotZone* zone);
std::int32_t step_forward(HotZone* zone);
std::int32_t binding_click(HotZone* zone);

// The row travels as the zone's value, which is how step learns what to change.
void add_arrows(int row, int y, int x)
{
    zone_add_image_button(shell_arrows[2][1], y - 1, x - 30, 3, row, step_back);
    zone_add_image_button(shell_arrows[3][1], y - 1, x - 18, 3, row, step_forward);
}

void draw_option_values()
{
    zones_clear(3, true);
    for (int row = 0; row < kControllerRowFirst; ++row) {
        std::int16_t& choice = config_choices[option_rows[row].slot];
        // The reference makes the reset stick in config_choices. Negative values pass through,
        // because -1 marks a stored resolution the list lacks.
        if (choice > 11) choice = 0;
        int y = 0, x = 0;
        option_row_place(row, y, x);
        draw_value(row, y, x);
        add_arrows(row, y, x);
    }
}

void draw_option_labels()
{
    text_colour(kLabelColour);
    for (int row = 0; row < kControllerRowFirst; ++row) {
        int y = 0, x = 0;
        option_row_place(row, y, x);
        char label[64];
        std::snprintf(label, sizeof label, "%s:", option_rows[row].label);
        text_right(label, y, x - 36);
    }
}

void draw_binding_row(int row, bool selected)
{
    const BindingRow& b = binding_groups[shown_group].rows[row];
    // Table position is screen position. The five blank entries that open the joystick group
    // reserve the places of the controller rows, so "FIRE LASER", row 5, stands at 80 + 18 * 5 =
    // 170.
    const int y = 80 + 18 * row;
    screen_restore_rect(y, 20, 18, 460);
    text_colour(selected ? kSelectedColour : kLabelColour);
    text_right(b.label, y, 330);
    text_colour(selected ? kSelectedColour : kValueColour);
    text_left(b.binding, y, 340);
}

// Rebuilds the whole page and its zones, controller options first and bindings below, and
// therefore also forgets the selected row.
void draw_controls_page()
{
    screen_restore_rect(75, 20, 330, 460);
    selected_row = -1;
    zones_clear(3, true);
    for (int i = 0; i < kOptionRowCount - kControllerRowFirst; ++i) {
        const int row = kControllerRowFirst + i;
        const int y = 80 + 18 * i;
        std::int16_t& choice = config_choices[option_rows[row].slot];
        if (choice > 2) choice = 0;
        text_colour(kLabelColour);
        text_right(option_rows[row].label, y, 330);
        draw_value(row, y, 370);
        zone_add_image_button(shell_arrows[2][1], y - 1, 340, 3, row, step_back);
        zone_add_image_button(shell_arrows[3][1], y - 1, 352, 3, row, step_forward);
    }
    const BindingGroup& group = binding_groups[shown_group];
    // A null label closes each group, so the loop ends there even when fewer than 20 rows are in
    // use.
    for (int row = 2; row < 20 && group.rows[row].label; ++row) {
        // The blank rows under the controller rows have no command: nothing to draw or click.
        if (group.rows[row].command == 0) continue;
        draw_binding_row(row, false);
        const int y = 80 + 18 * row;
        zone_add_rect(y, 340 - text_width(group.rows[row].label), y + 17, 340, 3, row, binding_click);
    }
}

void step(HotZone* zone, bool forward)
{
    // Copied out first: the redraw at the end clears layer 3, where the clicked arrow's zone
    // lives.
    const int row = zone->value;
    if (row < 0 || row >= kOptionRowCount) return;
    const bool controller = row >= kControllerRowFirst;
    config_choices[option_rows[row].slot] =
        std::int16_t(option_step(row, forward, controller ? kControlsLimit : kOptionsPageLimit));
    if (controller)
        draw_controls_page();
    else
        draw_option_values();
}

std::int32_t step_back(HotZone* zone)
{
    step(zone, false);
    return 0;
}
std::int32_t step_forward(HotZone* zone)
{
    step(zone, true);
    return 0;
}

std::int32_t binding_click(HotZone* zone)
{
    binding_edit(zone->value);
    return 0;
}

bool left_held()
{
    return (mouse_buttons & 1) != 0;
}

// Labels are drawn here once, since stepping a value changes the value column alone.
void show_options_page()
{
    zones_clear(2, true);
    screen_restore_rect(75, 40, 330, 570);
    draw_option_labels();
    draw_option_values();
}

// The page buttons run on hover too: they move the highlight, and act only while the left button is held.
std::int32_t controls_button(HotZone* zone)
{
    if (zone) hover_highlight(zone);
    if (!left_held()) return 0;
    // From the left edge: the longest option labels reach past x 40.
    screen_restore_rect(75, 0, 330, 610);
    draw_controls_page();
    return 0;
}

// A null zone marks the call from config_screen, which has no button to highlight and sets
// mouse_buttons itself to pass the test below.
std::int32_t options_button(HotZone* zone)
{
    if (zone) hover_highlight(zone);
    if (!left_held()) return 0;
    show_options_page();
    return 0;
}

std::int32_t store_button(HotZone* zone)
{
    hover_highlight(zone);
    if (!left_held()) return 0;
    // Storing must come before Write, which saves what game_config holds and knows nothing of the
    // rows.
    config_store_values();
    game_config.Write();
    return 0;
}

std::int32_t reload_button(HotZone* zone)
{
    hover_highlight(zone);
    if (!left_held()) return 0;
    // Reads from game_config in memory, so it drops the edits made since the last store or since
    // the screen opened.
    config_load_values();
    show_options_page();
    return 0;
}

std::int32_t leave_button(HotZone* zone)
{
    return hover_highlight(zone);
}

void add_page_button(int left, int right, int value, ZoneCallback callback)
{
    if (HotZone* z = zone_add_rect(430, left, 456, right, 1, value, callback))
        z->flags |= ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
}

// Runs after display_mode_list and config_load_values, which supply the resolution texts measured
// here. Two pixels are added as a margin for wiping.
void measure_widths()
{
    for (OptionRow& row : option_rows) {
        int widest = 0;
        for (int i = 0; i < option_choice_count(row, kOptionChoiceMax); ++i)
            widest = std::max(widest, text_width(row.choices[i]));
        if (row.slot == kResolutionRow) widest = std::max(widest, text_width(config_stored_resolution));
        row.width = widest + 2;
    }
}

// Polls the controls; the name of one held, or null.
const char* held_control(char* buffer, std::size_t size)
{
    return game_config.ButtonName(buffer, size);
}

// Sweeps the keyboard, joystick and mouse tables alike, because a new binding may be on another
// device than the old one. An entry of 0 is one bound to nothing.
void forget_command_controls(std::int32_t command)
{
    for (std::int32_t& bound : game_config.key_table)
        if (bound == command) bound = 0;
    for (std::int32_t& bound : game_config.joystick_buttons)
        if (bound == command) bound = 0;
    for (std::int32_t& bound : game_config.mouse_buttons)
        if (bound == command) bound = 0;
}

} // namespace

// Each row gives its slot in config_choices, its settings key, its label and its choices; its
// place in the table decides where it is drawn. An integer setting stores the choice's index
// itself, so inserting a choice in the middle would change what saved values mean. The Resolution
// row starts empty and is filled by display_mode_list.
OptionRow option_rows[kOptionRowCount] = {
    {0, "Effects", "SOUND FX", OFF_ON, 0, 0},
    {1, "Music", "MUSIC FX", OFF_ON, 0, 0},
    {2, "SoundFXVolume", "SOUND FX VOLUME", VOLUMES, 0, 0},
    {3, "MusicVolume", "MUSIC FX VOLUME", VOLUMES, 0, 0},
    {4, "BridgeCommsChatter", "COMMS CHATTER", OFF_ON, 0, 0},
    {5, "NpcCraftGunSounds", "NPC CRAFT GUN SOUNDS", {"OFF", "AT MY CRAFT", "ALL"}, 0, 0},
    {6, "Resolution", "DISPLAY RESOLUTION", {}, 0, 0},
    {7, "TextureFiltering", "TEXTURE FILTERING", {"BILINEAR", "TRILINEAR", "ANISO NORMAL", "ANISO HIGH"}, 0, 0},
    {8, "LightingQuality", "LIGHTING QUALITY", {"HIGH", "MEDIUM", "LOW"}, 0, 0},
    {9, "FullScreenAA", "FULL SCREEN ANTIALIAS", {"0", "2", "4", "6"}, 0, 0},
    {10, "Gamma", "SCREEN GAMMA", {"OFF", "1.8", "2.0", "2.2", "2.4", "2.6", "2.8", "3.0", "3.2", "3.4", "3.6"}, 0, 0},
    {11, "EnvironmentMap", "ENVIRONMENT MAPPING", OFF_ON, 0, 0},
    {12, "CompressedTextures", "DXT COMPRESSED TEXTURES", OFF_ON, 0, 0},
    {13, "OptimizeModels", "OPTIMIZED MODELS", OFF_ON, 0, 0},
    {14, "PreloadModels", "PRELOAD OBJECT MODELS", OFF_ON, 0, 0},
    {15, "PreloadSkelModels", "PRELOAD CHARACTER MODELS", OFF_ON, 0, 0},
    {16, "LeakDamageFX", "VISIBLE DAMAGE FX", OFF_ON, 0, 0},
    {17, "ImpactDamageFX", "VISIBLE IMPACT DAMAGE FX", OFF_ON, 0, 0},
    {18, "FlightPathTrails", "OBJECT FLIGHT PATH TRAILS", OFF_ON, 0, 0},
    {19, "ContrailFX", "OBJECT CONTRAILS TYPE", {"OFF", "BITMAP", "PARTICLE"}, 0, 0},
    {20, "PteCloudPlane", "PLANETARY CLOUDS", OFF_ON, 0, 0},
    {21, "ExtPlanetCloudMap", "EXTERNAL PLANET CLOUD MAP", OFF_ON, 0, 0},
    {22, "Controller", "FLIGHT CONTROLLER", {"KEYBOARD", "JOYSTICK", "MOUSE"}, 0, 0},
    {23, "MouseInvertY", "INVERT MOUSE Y AXIS", OFF_ON, 0, 0},
    {24, "DefaultRollYaw", "DEFAULT KEYBOARD ROLL/YAW", OFF_ON, 0, 0},
    {25, "Throttle", "THROTTLE", OFF_ON, 0, 0},
    {26, "PrimaryHatMode", "PRIMARY HAT MODE", {"VIEW", "TARGET"}, 0, 0},
};

#undef OFF_ON
#undef VOLUMES

// Each row has a label, a command number and the control's name. Command 0 marks a blank row that
// is neither drawn, loaded nor stored, and a null label ends the group. The names here stand until
// config_load_values finds a bound control to put in their place.
BindingGroup binding_groups[2] = {
    {"JOYSTICK",
     {
         {"", 0, ""},
         {"", 0, ""},
         {"", 0, ""},
         {"", 0, ""},
         {"", 0, ""},
         {"FIRE LASER", 17, "JBUTTON1"},
         {"FIRE MISSILE", 18, "JBUTTON2"},
         {"NEAREST TARGET IN LINE OF SIGHT", 24, "JBUTTON3"},
         {"CLOSEST ATTACKER", 22, "JBUTTON4"},
         {"CLOSEST ENEMY TARGET", 21, "JBUTTON5"},
         {"CLOSEST ATTACKER TO CURRENT TARGET", 23, "JBUTTON6"},
         {"PREVIOUS ENEMY TARGET", 19, "JBUTTON7"},
         {"NEXT ENEMY TARGET", 20, "JBUTTON8"},
         {"WEAPON CYCLE", 25, "JBUTTON9"},
         {nullptr, 0, ""},
     }},
    {"FIRST PERSON",
     {
         {"FIRE WEAPON", 32, "MBUTTON00"},
         {"MOVE FORWARD", 33, "W"},
         {"MOVE BACKWARD", 34, "S"},
         {"STRAFE LEFT", 35, "A"},
         {"STRAFE RIGHT", 36, "D"},
         {"TURN LEFT", 37, "Q"},
         {"TURN RIGHT", 38, "E"},
         {"MOVE UP (JETPACK ON)", 39, "F"},
         {"MOVE DOWN (JETPACK ON)", 40, "Z"},
         {"ROLL LEFT (SPACE ONLY)", 41, "SHIFT+A"},
         {"ROLL RIGHT (SPACE ONLY)", 42, "SHIFT+D"},
         {"PITCH LEFT (SPACE ONLY)", 43, "SHIFT+W"},
         {"PITCH RIGHT (SPACE ONLY)", 44, "SHIFT+S"},
         {"CROUCH", 45, "C"},
         {"JUMP", 46, "SPACE"},
         {"PRONE", 47, "X"},
         {"RUNWALK TOGGLE", 49, "BACK"},
         {"RUN", 50, "SHIFT+W"},
         {"SALUTE", 52, ";"},
         {"WAVE", 53, "'"},
         {"FOLLOW ME", 54, "SHIFT+;"},
         {"HOLD POSITION", 55, "SHIFT+'"},
         {"HOLSTER WEAPON", 70, "0"},
         {"WEAPON 1", 71, "1"},
         {"WEAPON 2", 72, "2"},
         {"WEAPON 3", 73, "3"},
         {"DIE", 74, "4"},
         {"APM", 75, "5"},
         {"GRENADE (FLASH)", 76, "6"},
         {"GRENADE (FRAG)", 77, "7"},
         {"GRENADE (SMOKE)", 78, "8"},
         {"GRENADE (PROX)", 79, "9"},
         {"MEDKIT", 80, "M"},
         {"TOOLKIT", 81, "K"},
         {"PRL/PSU/PSS", 91, "]"},
         {"TDU/WDU", 92, "["},
         {"RELOAD WEAPON", 82, "R"},
         {"WEAPON MODE", 93, "G"},
         {nullptr, 0, ""},
     }},
};

// Indexed by a row's slot. The Resolution entry may be -1, meaning the size in
// config_stored_resolution.
std::int16_t config_choices[kOptionRowCount] = {};
// When set, the screen brackets itself with BeginScene and EndScene; otherwise it clears the
// device on opening.
int config_in_game = 0;
char config_stored_resolution[32] = {};

// Counting stops at the first null or empty text, so choices must be filled from the front without
// gaps.
int option_choice_count(const OptionRow& row, int limit)
{
    int n = 0;
    while (n < limit && n < kOptionChoiceMax && row.choices[n] && row.choices[n][0]) ++n;
    return n;
}

// Wraps at both ends and leaves storing the result to the caller. From a resolution of -1 with
// three sizes listed, forward gives 0 and back gives 2. From volume "10", forward finds no further
// text and returns to 0.
int option_step(int row, bool forward, int limit)
{
    const OptionRow& r = option_rows[row];
    const int current = config_choices[r.slot];
    const int count = option_choice_count(r, limit);
    // A row without choices (no known display size) keeps what it shows.
    if (count == 0) return current;
    if (forward) {
        const int next = current + 1;
        return next < kOptionChoiceMax && r.choices[next] && r.choices[next][0] ? next : 0;
    }
    return current > 0 ? current - 1 : count - 1;
}

const char* option_choice_text(int row)
{
    const OptionRow& r = option_rows[row];
    const int count = option_choice_count(r, kOptionChoiceMax);
    const int choice = config_choices[r.slot];
    if (choice >= 0 && choice < count) return r.choices[choice];
    // An unlisted resolution shows the stored text; any other row out of range shows nothing.
    return r.slot == kResolutionRow ? config_stored_resolution : "";
}

void display_mode_list(const std::vector<std::pair<int, int>>& modes)
{
    static const std::pair<int, int> known[] = {{800, 600},   {1024, 768}, {1152, 864},  {1280, 720},
                                                {1280, 768},  {1280, 960}, {1280, 1024}, {1600, 1200}};
    // Sorting puts equal sizes side by side, which unique needs to drop repeats, and also lists
    // the choices from small to large.
    std::vector<std::pair<int, int>> sizes = modes;
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    OptionRow& row = option_rows[kResolutionRow];
    int n = 0;
    for (const auto& size : sizes) {
        if (size.first <= 639 || size.second <= 479) continue;
        if (std::find(std::begin(known), std::end(known), size) == std::end(known)) continue;
        // Keeps the last place free, so the list still ends in a null entry.
        if (n >= kOptionChoiceMax - 1) break;
        std::snprintf(resolution_texts[n], sizeof resolution_texts[n], "%dx%d", size.first, size.second);
        row.choices[n] = resolution_texts[n];
        ++n;
    }
    // Clears what an earlier, longer list left behind; a leftover pointer would count as one more
    // choice.
    for (int i = n; i < kOptionChoiceMax; ++i) {
        resolution_texts[i][0] = 0;
        row.choices[i] = nullptr;
    }
}

// An index out of range on either level gives an empty list, and the Resolution row then falls
// back to the stored text.
void display_mode_list()
{
    std::vector<std::pair<int, int>> modes;
    if (current_adapter >= 0 && std::size_t(current_adapter) < adapter_list.size()) {
        const AdapterRecord& adapter = adapter_list[std::size_t(current_adapter)];
        if (adapter.chosen_device >= 0 && std::size_t(adapter.chosen_device) < adapter.devices.size())
            for (const ModeRecord& m : adapter.devices[std::size_t(adapter.chosen_device)].modes)
                modes.emplace_back(m.width, m.height);
    }
    display_mode_list(modes);
}

// Expects the Resolution choices to be filled already. A command for which KeyName returns null
// keeps the text its row has now.
void config_load_values()
{
    for (BindingGroup& group : binding_groups)
        for (BindingRow& row : group.rows) {
            if (!row.label) break;
            if (row.command == 0) continue;
            char buffer[256];
            if (const char* name = game_config.KeyName(row.command, buffer, sizeof buffer))
                std::snprintf(row.binding, sizeof row.binding, "%s", name);
        }
    for (const OptionRow& row : option_rows) {
        const int count = option_choice_count(row, kOptionChoiceMax);
        std::string text;
        // Turned off for an integer outside the list, so the row takes its default choice instead
        // of being compared with an empty text.
        bool known = true;
        switch (game_config.GetSettingType(row.key)) {
        case SETTING_BOOL:
            text = game_config.GetBool(row.key) ? "ON" : "OFF";
            break;
        case SETTING_INT: {
            // An index outside the row's choices matches none of them.
            const std::int32_t index = game_config.GetInt(row.key);
            if (index >= 0 && index < count)
                text = row.choices[index];
            else
                known = false;
            break;
        }
        case SETTING_LEVEL: {
            const std::int32_t level = game_config.GetLevel(row.key);
            text = level == LEVEL_LOW ? "LOW" : level == LEVEL_MEDIUM ? "MEDIUM" : level == LEVEL_HIGH ? "HIGH" : "NONE";
            break;
        }
        case SETTING_STRING: {
            const char* value = game_config.GetString(row.key);
            text = value ? value : "";
            break;
        }
        default:
            // A key of any other type leaves the row's choice as it was.
            continue;
        }
        if (row.slot == kResolutionRow)
            std::snprintf(config_stored_resolution, sizeof config_stored_resolution, "%s", text.c_str());
        int choice = row.default_choice;
        bool matched = false;
        if (known)
            for (int i = 0; i < count; ++i)
                if (text_matches(text.c_str(), row.choices[i])) {
                    choice = i;
                    matched = true;
                    break;
                }
        // A stored size the adapter's list lacks (640x480) is the size in use: the row shows it and storing
        // keeps it, until a step picks one of the listed sizes.
        if (!matched && row.slot == kResolutionRow && !text.empty()) choice = -1;
        config_choices[row.slot] = std::int16_t(choice);
    }
}

// Changes game_config in memory; store_button writes the file afterwards.
void config_store_values()
{
    // The blank rows have no command to bind.
    for (const BindingGroup& group : binding_groups)
        for (const BindingRow& row : group.rows) {
            if (!row.label) break;
            if (row.command == 0) continue;
            // The row's control replaces the command's old one, which would otherwise still fire it.
            forget_command_controls(row.command);
            game_config.SetBinding(row.command, row.binding);
        }
    for (const OptionRow& row : option_rows) {
        const int choice = config_choices[row.slot];
        const int count = option_choice_count(row, kOptionChoiceMax);
        // Null when the choice is outside the list, as with a resolution of -1, so the string case
        // below leaves the stored size alone.
        const char* text = choice >= 0 && choice < count ? row.choices[choice] : nullptr;
        switch (game_config.GetSettingType(row.key)) {
        case SETTING_BOOL:
            game_config.SetBool(row.key, choice != 0);
            break;
        case SETTING_INT:
            game_config.SetInt(row.key, choice);
            break;
        case SETTING_LEVEL: {
            const std::string t = text ? text : "";
            game_config.SetLevel(row.key, t == "HIGH" ? 3 : t == "MEDIUM" ? 2 : t == "LOW" ? 1 : 0);
            break;
        }
        case SETTING_STRING:
            // A row without choices (no known display size) keeps the stored text.
            if (text) game_config.SetString(row.key, text);
            break;
        default:
            break;
        }
    }
}

// Holds the screen in its own loop until a control is pressed, a click cancels or the window is
// closing, and returns true when the row's text changed. The change stays in the table until it is
// stored.
bool binding_edit(int row)
{
    if (row < 0 || row >= kBindingRowMax) return false;
    BindingRow& b = binding_groups[shown_group].rows[row];
    if (!b.label || b.command == 0) return false;
    if (selected_row >= 0 && selected_row != row) draw_binding_row(selected_row, false);
    selected_row = row;
    draw_binding_row(row, true);
    // Shows the highlighted row before the waiting starts, since nothing else flips the screen
    // inside this function.
    screen_flip();
    char name[64];
    // Let go of whatever is held first (the click that opened the editor).
    while (held_control(name, sizeof name)) {
        if (window_close_requested()) break;
        screen_flip();
    }
    bool taken = false;
    while (!window_close_requested()) {
        const char* pressed = held_control(name, sizeof name);
        // Mouse buttons are not bound to joystick commands.
        if (pressed && !(shown_group == 0 && std::strncmp(pressed, "MBUTTON", 7) == 0)) {
            std::snprintf(b.binding, sizeof b.binding, "%s", pressed);
            taken = true;
            break;
        }
        // Reached when the press was not taken: on the joystick group a mouse button is refused
        // above and ends the edit here, while on the other group its name is taken first.
        if (mouse_click()) break;
        screen_flip();
    }
    draw_binding_row(row, false);
    // Waits for the new control to be let go, so that the screen does not see the same press again
    // as input.
    if (taken)
        while (held_control(name, sizeof name) && !window_close_requested()) screen_flip();
    return taken;
}

int config_screen()
{
    const std::uint8_t lock = set_screen_switch_lock(1);
    // Has to come before config_load_values, which matches the stored resolution against this
    // list.
    display_mode_list();
    shown_group = 0;
    selected_row = -1;
    if (gfx_device) {
        if (config_in_game)
            gfx_device->BeginScene();
        else
            gfx_device->Clear(1);
    }
    screen_background(background_file_name, "con-on.bmp");
    zones_clear(1, true);
    frontend_font_select(nullptr);
    // The stored resolution is measured too: it is shown when the adapter offers no known size.
    config_load_values();
    measure_widths();
    for (int i = 0; i < 2; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "con%d.bmp", i + 1);
        image_load(name, page_pictures[i]);
    }

    add_page_button(52, 132, 0, controls_button);
    add_page_button(140, 218, 0, options_button);
    add_page_button(227, 305, 0, store_button);
    add_page_button(314, 392, 2, reload_button);
    add_page_button(401, 480, 1, leave_button);

    // The options page is shown as its button would show it; the button state is given back at once,
    // so the first pass does not take it for a click on whatever lies under the cursor.
    const int buttons = mouse_buttons;
    mouse_buttons = 1;
    // Passes the held-button test thanks to the state set just above, and draws the labels, values
    // and arrows.
    options_button(nullptr);
    mouse_buttons = buttons;
    screen_run();

    for (ScreenImage& picture : page_pictures) image_free(picture);
    zones_clear(1, true);
    frontend_font_select(nullptr);
    // Taken before return_screen may change below: with a return_screen of 7, active_screen
    // becomes 7 while 99 is kept and returned.
    active_screen = return_screen;
    image_free(screen_background_image);
    set_screen_switch_lock(lock);
    if (return_screen == 7) return_screen = 99;
    if (config_in_game && gfx_device) gfx_device->EndScene();
    return return_screen;
}

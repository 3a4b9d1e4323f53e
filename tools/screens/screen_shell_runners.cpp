/*
 * Runs one front-end screen, popup or the whole dispatcher by name and prints what happened as
 * text lines. run_shell_runner picks the path: the dispatcher, the save and career screens and the
 * computer screens have functions of their own, while the rest are handled inline. Each path first
 * puts shared globals such as active_screen, return_screen and the shell into the state its screen
 * needs, then calls the screen and prints the globals it left behind. Observer hooks report events
 * during a run and are cleared afterwards. shell_runner_finish then releases what the chosen path
 * loaded.
 */
#include "tools/screens/screen_shell_runners.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/setting_value.h"
#include "crew/gamer.h"
#include "screens/save_slots.h"
#include "screens/screen_functions.h"
#include "data/definition_files.h"
#include "data/entity_defs.h"
#include "screens/character_form.h"
#include "screens/miscon.h"
#include "screens/personal_gear.h"
#include "screens/screen_loop.h"
#include "screens/frontend_dispatch.h"
#include "screens/frontend_sounds.h"
#include "screens/screen_chrome.h"
#include "screens/screen_popups.h"
#include "screens/commlink_screen.h"
#include "screens/current_location.h"
#include "screens/navitron_screen.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// run_shell_runner compares these names again, and its last branch takes whatever is left, which
// today is "scroll-menu". A name added here without a branch of its own would run as that menu.
const char* const runner_names[] = {"quit",     "switch-popup", "text-menu", "scroll-menu", "frontend",
                                    "save-game", "career0",      "career1",   "form",        "navitron",
                                    "commlink",  "miscon",       "roster"};

void print_dispatch(int id)
{
    std::printf("dispatch %d\n", id);
}
void print_screen(const char* name)
{
    std::printf("screen %s\n", name);
}
// On loading, the line counts how many of the six sound pointers are non-null, so a sound that did
// not load shows up as a lower number.
void print_shell(bool loaded)
{
    if (!loaded) {
        std::printf("shell free\n");
        return;
    }
    int sounds = 0;
    for (SoundBuffer* s : {frontend_slide_sound, frontend_click_sound, frontend_popup_sound, frontend_select_sound,
                           frontend_screen_sound, frontend_spare_sound})
        if (s) ++sounds;
    std::printf("shell load\nshell sounds %d\n", sounds);
}
void print_switch_row(int row, int entries)
{
    std::printf("popup row %d entries %d\n", row, entries);
}
void print_scrolled(int first)
{
    std::printf("scroll %d\n", first);
}
// Besides printing, this stores the new size, so code that reads screen_width and screen_height
// during the run sees the size that was asked for.
void resize_window(int width, int height)
{
    std::printf("resize %dx%d\n", width, height);
    screen_width = width;
    screen_height = height;
}

// Test screens put into the dispatcher's table by --test-screen.
int quit_calls = 0;
// Shared by all table entries that point to nests, since a plain function pointer cannot carry an
// id of its own.
int nested_screen = 0;

// Asks for the quit confirmation the first time, then flies.
int asks_quit()
{
    return quit_calls++ == 0 ? 98 : SCREEN_FLIGHT;
}
// Runs a nested dispatch, then flies.
int nests()
{
    frontend_dispatch(nested_screen);
    return SCREEN_FLIGHT;
}

// The setting's registered type decides how the text is parsed. An unknown key prints a message
// and returns false, which the callers turn into exit code 2.
bool apply_setting(const std::string& key, const std::string& value)
{
    switch (game_config.GetSettingType(key.c_str())) {
    case SETTING_BOOL:
        // The match is exact: anything besides these three spellings, "True" included, stores
        // false.
        game_config.SetBool(key.c_str(), value == "1" || value == "true" || value == "TRUE");
        return true;
    case SETTING_INT:
        // Base 0 accepts prefixes, so "0x10" stores 16 and "010" stores 8. Text that does not
        // begin with a number stores 0.
        game_config.SetInt(key.c_str(), std::int32_t(std::strtol(value.c_str(), nullptr, 0)));
        return true;
    case SETTING_STRING:
        game_config.SetString(key.c_str(), value.c_str());
        return true;
    default:
        std::fprintf(stderr, "frontend: no setting %s\n", key.c_str());
        return false;
    }
}

int run_frontend(const ShellRunnerOptions& o)
{
    for (const auto& [key, value] : o.config)
        if (!apply_setting(key, value)) return 2;
    // The reset comes before the test screens and observers are installed, so they are put on top
    // of the reset state.
    frontend_reset();
    for (const auto& [id, kind] : o.test_screens) {
        if (kind == "quit") {
            frontend_screens[id] = asks_quit;
        } else {
            // The id starts after a five-character prefix: with 12 following those five
            // characters, atoi reads 12.
            nested_screen = std::atoi(kind.c_str() + 5);
            frontend_screens[id] = nests;
        }
    }
    frontend_observer.dispatch = print_dispatch;
    frontend_observer.screen = print_screen;
    frontend_observer.shell = print_shell;
    window_resize = resize_window;
    screen_width = o.window_width;
    screen_height = o.window_height;
    current_save_slot = o.save_slot;
    screen_message = o.report;
    active_screen = std::int16_t(o.screen_id);
    return_screen = SCREEN_FLIGHT;
    session_result = 0;
    const int result = frontend_from_game();
    // The precision caps the print at the array's size, so a name that fills the field without a
    // terminator is not read past its end.
    if (gamer) std::printf("dock \"%.*s\"\n", int(sizeof gamer->dock_location), gamer->dock_location);
    std::printf("save_slot %d\n", current_save_slot);
    std::printf("result %d session_result %d active_screen %d return_screen %d exit_option %d\n", result,
                session_result, active_screen, return_screen, game_config.GetInt("ExitOption"));
    window_resize = nullptr;
    frontend_reset();
    return 0;
}

} // namespace

bool shell_runner_known(const std::string& name)
{
    for (const char* n : runner_names)
        if (name == n) return true;
    return false;
}

// The save-game screen and the career screen's two modes, with the configuration file of the working
// folder (the profile rows and PlayerProfile live there).
int run_slot_screen(const ShellRunnerOptions& o)
{
    for (const auto& [key, value] : o.config)
        if (!apply_setting(key, value)) return 2;
    frontend_load_shell();
    // The last value, 27, stands for "career1", the one name left once the other two are ruled
    // out. The choice must agree with the screen and mode called below.
    active_screen = std::int16_t(o.name == "save-game" ? 25 : o.name == "career0" ? 26 : 27);
    return_screen = SCREEN_FLIGHT;
    session_result = 0;
    // The row texts and states are globals, so they are emptied first; what is printed after the
    // run then cannot be left over from before it.
    for (std::string& text : profile_row_text) text.clear();
    for (int& state : profile_row_state) state = 0;
    const int next = o.name == "save-game" ? save_game_screen() : career_screen(o.name == "career1" ? 1 : 0);
    for (int row = 0; row < kProfileCount; ++row)
        std::printf("profile %d state %d \"%s\"\n", row, profile_row_state[row], profile_row_text[row].c_str());
    std::printf("result %d session_result %d active_screen %d current_save_slot %d\n", next, session_result,
                active_screen, current_save_slot);
    std::printf("player_profile %d exit_option %d\n", game_config.GetPlayerProfile(), game_config.GetInt("ExitOption"));
    return 0;
}

// The Navitron and the Commlink as the dispatcher opens them from flight: the screen id set, the location
// resolved (the report code handed to the Commlink), the configuration file of the working folder.
int run_computer_screen(const ShellRunnerOptions& o)
{
    for (const auto& [key, value] : o.config)
        if (!apply_setting(key, value)) return 2;
    // The chrome and the shell as the dispatcher has them when a screen runs.
    screen_background(background_file_name, nullptr);
    frontend_load_shell();
    const bool navitron = o.name == "navitron";
    active_screen = std::int16_t(navitron ? 8 : 17);
    return_screen = SCREEN_FLIGHT;
    session_result = 0;
    // Assigned before current_location_name, which has to find the code in place when it resolves
    // the location.
    commlink_report_code = o.report;
    current_location_name();
    const int result = navitron ? navitron_screen() : commlink_screen();
    if (navitron && gamer)
        std::printf("destination \"%.*s\" hsd \"%.*s\"\n", int(sizeof gamer->nav_point), gamer->nav_point,
                    int(sizeof gamer->hsd_nav_point), gamer->hsd_nav_point);
    // A status of -1 is printed when there is no commander.
    if (!navitron)
        std::printf("mode %d status %d\n", commlink_mode, gamer ? gamer->status : -1);
    std::printf("result %d session_result %d active_screen %d\n", result, session_result, active_screen);
    current_location_reset();
    return 0;
}

// Returns 0 once a screen has run and 2 when a setting is unknown or a needed commander is absent.
// The screen's own result is printed and never becomes the return value.
int run_shell_runner(const ShellRunnerOptions& o)
{
    // The shell brings its own sounds.
    frontend_sound_free(frontend_click_sound);
    frontend_sound_free(frontend_slide_sound);
    if (o.name == "frontend") return run_frontend(o);
    if (o.name == "save-game" || o.name == "career0" || o.name == "career1") return run_slot_screen(o);
    if (o.name == "miscon" || o.name == "roster") {
        // The Miscon and the roster as the dispatcher runs them, over the commander of --career/--set.
        if (!gamer) {
            std::fprintf(stderr, "screen: %s needs a commander (--career)\n", o.name.c_str());
            return 2;
        }
        // The chrome as an earlier screen left it: on this device the first title picture of a run
        // does not reach the frame.
        screen_background(background_file_name, o.name == "miscon" ? "mis-on.bmp" : "ros-on.bmp");
        frontend_load_shell();
        // A negative pending value leaves the current choice alone; other values are narrowed to
        // eight bits.
        if (o.pending >= 0) scenario_choice_pending = std::uint8_t(o.pending);
        active_screen = std::int16_t(o.name == "miscon" ? 10 : 11);
        return_screen = SCREEN_FLIGHT;
        const int next = o.name == "miscon" ? miscon_screen() : roster_screen();
        if (gamer)
            std::printf("scenario_file \"%.*s\" assignment %d instant_action_kind %d asset_model \"%.*s\" "
                        "start_region \"%.*s\" finances %lld\n",
                        int(sizeof gamer->scenario_file), gamer->scenario_file, gamer->assignment,
                        gamer->instant_action_kind, int(sizeof gamer->asset_model), gamer->asset_model,
                        int(sizeof gamer->start_region), gamer->start_region, static_cast<long long>(gamer->finances));
        std::printf("result %d active_screen %d pending %d\n", next, active_screen, scenario_choice_pending);
        // Cleared after it has been printed, so the choice does not carry over to a later screen.
        scenario_choice_pending = 0;
        return 0;
    }
    if (o.name == "navitron" || o.name == "commlink") return run_computer_screen(o);
    // The screen's chrome and the shell, as the dispatcher has them when a screen runs.
    screen_background(background_file_name, nullptr);
    frontend_load_shell();
    if (o.name == "form") {
        // The character creation form as the career screen opens it on an empty profile.
        definitions_load();
        career_form_defaults();
        const int result = character_form();
        for (int f = 0; f < CAREER_FORM_FIELDS; ++f) {
            // A field may have no chosen text; the null is printed as an empty string because %s
            // needs a valid pointer.
            const char* text = career_form_chosen_text(f);
            std::printf("choice %d %d \"%s\"\n", f, career_form_choice[f], text ? text : "");
        }
        std::printf("name \"%s\"\nasset_name \"%s\"\nform %d\n", career_form_name, career_form_asset_name, result);
        entity_definitions.Free();
        definitions_free();
    } else if (o.name == "quit") {
        std::printf("confirm %d\n", quit_confirm_screen() ? 1 : 0);
    } else if (o.name == "switch-popup") {
        popup_observer.switch_row = print_switch_row;
        set_screen_switch_lock(std::uint8_t(o.lock));
        std::printf("result %d\n", screen_switch_popup());
    } else if (o.name == "text-menu") {
        // These pointers borrow from the strings in o.texts, which stay unchanged and alive for
        // the whole popup call.
        std::vector<const char*> texts;
        for (const std::string& t : o.texts) texts.push_back(t.c_str());
        const int chosen = popup_text_menu(texts.data(), int(texts.size()), o.y, o.x, o.anchor, o.width);
        const PopupLayout& l = popup_last_layout;
        std::printf("menu rows %d columns %d row_height %d\nresult %d\n", l.rows, l.columns, l.row_height, chosen);
    } else {
        PopupMenu menu;
        for (const std::string& t : o.texts) {
            // "A:X:Y": entry A opens the sub-menu X, Y.
            const std::size_t colon = t.find(':');
            auto entry = std::make_unique<PopupEntry>(t.substr(0, colon).c_str());
            // For "A:X:Y" the first colon is at 1, so the entry is A. The first pass finds the
            // next colon at 3 and takes X; the second finds none, and the oversized length makes
            // substr run to the end and take Y. Text without a colon skips the loop and stays a
            // plain entry.
            for (std::size_t at = colon; at != std::string::npos;) {
                const std::size_t next = t.find(':', at + 1);
                entry->entries.push_back(std::make_unique<PopupEntry>(t.substr(at + 1, next - at - 1).c_str()));
                entry->submenu = 1;
                at = next;
            }
            menu.push_back(std::move(entry));
        }
        popup_observer.scrolled = print_scrolled;
        const int chosen = popup_text_menu_alt(menu, o.rows, o.y, o.x, o.anchor, o.width);
        const PopupLayout& l = popup_last_layout;
        std::printf("menu rows %d columns %d row_height %d\n", l.rows, l.columns, l.row_height);
        // A chosen value of -1 marks an entry with no choice made in its sub-menu, so just the
        // others are listed.
        for (std::size_t i = 0; i < menu.size(); ++i)
            if (menu[i]->chosen != -1) std::printf("entry %zu chosen %d\n", i, menu[i]->chosen);
        std::printf("result %d\n", chosen);
    }
    // Drops the hooks set by the popup branches, so later popups do not print through them. The
    // paths that returned earlier set none.
    popup_observer = PopupObserver();
    return 0;
}

// To be called after run_shell_runner. The "frontend" run is left out because run_frontend has
// already reset the front end itself, whereas the save and career screens need both the shell
// freed and the reset done here.
void shell_runner_finish(const ShellRunnerOptions& o)
{
    if (o.name != "frontend") frontend_free_shell();
    if (o.name == "save-game" || o.name == "career0" || o.name == "career1") frontend_reset();
}

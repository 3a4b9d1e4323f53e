/*
 * Takes the player from the game loop into the front-end screens and back. frontend_from_game
 * sorts active_screen by id; most ids go through run_front_end, which opens the virtual screen,
 * calls frontend_enter and afterwards applies the settings that changed. frontend_dispatch then
 * runs one screen function after another, each naming its successor, until none follows or
 * session_result is set. Results travel back in active_screen, return_screen, session_result and
 * the ExitOption setting rather than in return values, so the order in which these are written
 * matters. A Navitron course waits behind navitron_visited until there is a craft to take it.
 */
#include "screens/frontend_dispatch.h"

#include "audio/sound.h"
#include "commands/controls.h"
#include "commands/keyboard.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "core/start_switches.h"
#include "crew/craft_weapons.h"
#include "crew/gamer.h"
#include "crew/profile_export.h"
#include "data/nav_chart.h"
#include "data/routes.h"
#include "flight/orders.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "platform/clock.h"
#include "screens/current_location.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/options_screen.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"
#include "screens/tradcom.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/saved_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

std::uint8_t scenario_choice_pending = 0;
std::int16_t last_entry_screen = -1;
std::int32_t front_end_visited = 0;
std::int32_t shell_use_count = 0;
std::uint8_t navitron_visited = 0;
std::int32_t current_save_slot = -1;
FrontendObserver frontend_observer;
ScreenFunction frontend_screens[kScreenIdCount];

namespace {

constexpr int kScreenQuitConfirm = 98;
// Has no entry in the screen table. frontend_from_game sets it for an id it doesn't handle and
// turns it into the result 1 before returning.
constexpr int kScreenUnknown = 99;
constexpr int kViewModeTactical = 32;
constexpr int kExitOptionProfileChanged = 0x2000;

// Table entries take no argument, so this and career_new fix the argument of career_screen for ids
// 26 and 27.
int career_restore()
{
    return career_screen(0);
}
int career_new()
{
    return career_screen(1);
}
int quit_confirm()
{
    return quit_confirm_screen() ? 1 : 0;
}

void run_observed(const char* name)
{
    if (frontend_observer.screen) frontend_observer.screen(name);
}

// The name a table entry is known by, for the observer.
const char* screen_name(int id)
{
    switch (id) {
    case 7:
        return "config_screen";
    case 8:
        return "navitron_screen";
    case 9:
        return "tradcom_screen";
    case 10:
        return "miscon_screen";
    case 11:
        return "roster_screen";
    case 17:
        return "commlink_screen";
    case 18:
        return "logistix_screen";
    case 19:
        return "tactical_screen";
    case 25:
        return "save_game_screen";
    case 26:
    case 27:
        return "career_screen";
    case kScreenQuitConfirm:
        return "quit_confirm_screen";
    default:
        return "?";
    }
}

// The id indexes the table unchecked and must be below kScreenIdCount; the dispatcher passes only
// ids from its own case labels. An empty entry counts as a screen that returned 0, which names no
// successor.
int run_screen(int id)
{
    run_observed(screen_name(id));
    ScreenFunction f = frontend_screens[id];
    return f ? f() : 0;
}

// Every turn is a frame; the wait ends when no button is held or the window closes.
void wait_buttons_released()
{
    for (;;) {
        pump_messages();
        // A closing window also ends the wait, as a button release may never arrive after it.
        if (mouse_buttons == 0 || window_close_requested()) return;
        screen_flip();
        platform_sleep_ms(1);
    }
}

// Without a gamer the answer is false, so frontend_enter then decides on player_state alone.
bool asset_class_none()
{
    if (!gamer) return false;
    char text[sizeof gamer->asset_class + 1] = {};
    // The precision stops the read at the end of the array, so a name that fills asset_class
    // without a terminator is still copied whole; the extra byte of text holds the terminator.
    std::snprintf(text, sizeof text, "%.*s", int(sizeof gamer->asset_class), gamer->asset_class);
    return strcasecmp(text, "None") == 0;
}

void window_resize_to(int width, int height)
{
    if (frontend_observer.resize) frontend_observer.resize(width, height);
    if (window_resize) window_resize(width, height);
}

// The play ids: where the ship is docked, the crew made ready, and the launch asked of the game loop.
void prepare_play(int id)
{
    // Set before current_location_name, which resolves the location for the active screen.
    active_screen = std::int16_t(id);
    current_location_name();
    // A gamer with no dock yet gets the first location of the region: from the b list for id 4,
    // from the a list for the other play ids. An existing dock is left alone.
    if (gamer && gamer->dock_location[0] == 0 && current_nav_region) {
        const NavLocation* first =
            id == 4 ? region_location_b(current_nav_region, 0) : region_location_a(current_nav_region, 0);
        if (first) std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", first->name.c_str());
    }
    set_location_kind(dock_location_kind());
    select_own_craft();
    set_location_kind(dock_location_kind());
    prepare_crew_for_play();
    // The launch bits are set afresh; a profile change still waiting to be saved keeps its bit.
    const int kept = game_config.GetInt("ExitOption") & ~3;
    // With ExitOption at 0x2001, kept is 0x2000, so id 4 stores 0x2002 and the other play ids
    // store 0x2001.
    game_config.SetInt("ExitOption", kept | (id == 4 ? 2 : 1));
    game_config.Write();
}

// The Resolution setting "WxH": 640x480 without it, 480 high without an 'x'.
void configured_size(int& width, int& height)
{
    width = 640;
    height = 480;
    const char* text = game_config.GetString("Resolution");
    if (!text || !*text) return;
    // "800x600" gives 800, since atoi stops at the 'x', and then 600 from the text behind it;
    // "1024" gives 1024 by 480.
    width = std::atoi(text);
    const char* x = std::strchr(text, 'x');
    height = x ? std::atoi(x + 1) : 480;
}

// A snapshot of the settings that need a sound restart. The defaulted comparison covers each
// member, so a setting added here and in sound_settings also takes effect when the front end
// closes.
struct SoundSettings {
    bool effects, music;
    int fx_volume, music_volume;
    bool operator==(const SoundSettings&) const = default;
};
// The same kind of snapshot for the controls; a difference leads to control_apply_options.
struct ControlSettings {
    int controller, hat, throttle, invert;
    bool operator==(const ControlSettings&) const = default;
};

SoundSettings sound_settings()
{
    return {game_config.GetBool("Effects"), game_config.GetBool("Music"), game_config.GetInt("SoundFXVolume"),
            game_config.GetInt("MusicVolume")};
}
ControlSettings control_settings()
{
    return {game_config.GetInt("Controller"), game_config.GetInt("PrimaryHatMode"), game_config.GetInt("Throttle"),
            game_config.GetInt("MouseInvertY")};
}

// The screens of the virtual screen, with the window, sound and control settings applied afterwards.
void run_front_end()
{
    // Cleared on entry so that only a Navitron visit during this run can hand over a course at the
    // end.
    navitron_visited = 0;
    flush_keys();
    // Copied before the forced resize, because the old size is needed again after the screens have
    // run.
    const int width = screen_width, height = screen_height;
    const bool forced = frontend_at_640 != 0;
    if (forced) window_resize_to(640, 480);
    // Both snapshots must be taken before frontend_enter, as the screens can change the
    // configuration they are compared with.
    const SoundSettings sound_before = sound_settings();
    const ControlSettings control_before = control_settings();

    virtual_screen_active = 1;
    // Remembers whether the scene was begun here. A scene that was already open belongs to the
    // caller and is not ended below.
    bool scene_opened = false;
    if (gfx_device) {
        gfx_device->BeginRenderToTexture(virtual_back_buffer);
        gfx_device->Clear(7);
        if (!gfx_device->IsInScene()) {
            gfx_device->BeginScene();
            scene_opened = true;
        }
        gfx_device->ShowCursor(1);
    }
    frontend_enter(active_screen);
    if (gfx_device) {
        if (scene_opened) gfx_device->EndScene();
        gfx_device->EndRenderToTexture();
    }
    virtual_screen_active = 0;

    keyboard_open();
    if (!(sound_settings() == sound_before)) {
        sound_shutdown();
        sound_init();
    }
    if (!(control_settings() == control_before)) control_apply_options();
    // The old size comes back first, then the configured one if it differs. Flying at 1024x768
    // with a forced 640x480 front end where 800x600 was chosen, the window goes to 640x480,
    // 1024x768 and then 800x600.
    if (forced) window_resize_to(width, height);
    int wanted_width = 0, wanted_height = 0;
    configured_size(wanted_width, wanted_height);
    if (wanted_width != screen_width || wanted_height != screen_height) window_resize_to(wanted_width, wanted_height);
    // Keeps the click that closed the last screen from being taken as a press in the game.
    wait_buttons_released();
    apply_navitron_course();
}

} // namespace

void frontend_screens_reset()
{
    // Clearing the whole table first also removes entries a test put at ids that have no screen.
    // The play ids and SCREEN_FLIGHT stay empty because the dispatcher handles them itself.
    for (ScreenFunction& f : frontend_screens) f = nullptr;
    frontend_screens[7] = config_screen;
    frontend_screens[8] = navitron_screen;
    frontend_screens[9] = tradcom_screen;
    frontend_screens[10] = miscon_screen;
    frontend_screens[11] = roster_screen;
    frontend_screens[17] = commlink_screen;
    frontend_screens[18] = logistix_screen;
    frontend_screens[19] = tactical_screen;
    frontend_screens[25] = save_game_screen;
    frontend_screens[26] = career_restore;
    frontend_screens[27] = career_new;
    frontend_screens[kScreenQuitConfirm] = quit_confirm;
}

namespace {
// The table is filled before main runs.
const bool screens_ready = (frontend_screens_reset(), true);
} // namespace

// Works in three stages: it notes a new entry id, runs what the id asks for, and then settles
// profile changes, the return to flight and the result. The result is 1 for an id it doesn't
// handle, 2 for a confirmed quit and otherwise session_result.
int frontend_from_game()
{
    player_store_location();
    // Entering again with the same id skips this block, so the sound is not muted a second time.
    if (active_screen != last_entry_screen) {
        debug_printf("Initializing frontend with %d\n", active_screen);
        const bool play = active_screen == 1 || active_screen == 2 || active_screen == 5 || active_screen == 6;
        // The empty test matters: without it a Commlink visit with no report would mute too. The
        // code has to be read here, before the dispatcher calls current_location_name, which uses
        // it up.
        const bool report = active_screen == 17 && !commlink_report_code.empty() && commlink_report_code[0] != 'M';
        if (play || report) sound_mute_channels();
        last_entry_screen = active_screen;
        front_end_visited = 1;
    }
    switch (active_screen) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 17:
    case 18:
    case 19:
    case 25:
    case 26:
    case 27:
        run_front_end();
        break;
    case 7:
        // From the game, id 7 opens the options directly; inside the dispatcher the same id runs
        // config_screen from the table.
        options_screen(1);
        break;
    case SCREEN_FLIGHT:
        apply_navitron_course();
        break;
    case kScreenUnknown:
        active_screen = 11;
        options_screen(1);
        break;
    default:
        active_screen = kScreenUnknown;
        break;
    }

    // Read only after the screens have run, since they and prepare_play may have changed it.
    const int exit_option = game_config.GetInt("ExitOption");
    if (exit_option & kExitOptionProfileChanged) {
        // The bit is cleared and written before the save, so one profile change is handled once:
        // 0x2001 becomes 1 and the launch bit stays.
        game_config.SetInt("ExitOption", exit_option & ~kExitOptionProfileChanged);
        debug_printf("PLAYER CHANGED TO %d\n", game_config.GetInt("PlayerProfile"));
        game_config.Write();
        save_game();
        current_save_slot = -1;
    }
    applied_view_mode = -1;

    // front_end_visited makes this run once per visit, not on every call that finds the game in
    // flight.
    if (active_screen == SCREEN_FLIGHT && front_end_visited) {
        free_bitmap_texture_cache();
        debug_printf("Exit_option is %d\n", game_config.GetInt("ExitOption"));
        debug_printf("Active Screen is %d\n", active_screen);
        debug_printf("Return Screen is %d\n", return_screen);
        front_end_visited = 0;
        screen_flash_ms = 0;
        clear_frame();
        if (view_mode == kViewModeTactical) tacops_view_restore();
        // The next visit then counts as new even when it uses the same screen id as the last one.
        last_entry_screen = SCREEN_FLIGHT;
        probes_sync();
        // Covers the 49 records 0 to 48; only those whose in_use is exactly 1 get their weapon
        // slots rebuilt.
        for (int slot = 0; slot <= 48; ++slot)
            if (fleet_records[slot].in_use == 1) build_craft_weapon_slots(&fleet_records[slot]);
    }

    if (active_screen == kScreenUnknown) {
        // Puts back the id the call came with. Entered with 3, last_entry_screen is 3 and
        // active_screen becomes 99; the caller gets 3 back in active_screen and 1 as the result.
        active_screen = last_entry_screen;
        return 1;
    }
    // The dispatcher leaves 98 here after a yes. The screen the player entered from is restored,
    // and 2 is returned in place of the session_result of 1.
    if (active_screen == kScreenQuitConfirm) {
        active_screen = last_entry_screen;
        return 2;
    }
    return session_result;
}

int frontend_enter(int screen)
{
    hover_highlight(nullptr);
    // Checked only on entry; an 18 that a screen returns inside the dispatcher runs as it is.
    if (screen == 18 && (player_state() == 4 || asset_class_none())) screen = 17;
    frontend_dispatch(screen);
    return 0;
}

// Each turn acts on one id and takes the next from the screen's return value. Calls may nest:
// shell_use_count lets the inner ones share the shell that the outermost loaded.
int frontend_dispatch(int screen)
{
    select_own_craft();
    if (shell_use_count == 0) frontend_load_shell();
    ++shell_use_count;
    // Holds return_screen after a new-career screen that didn't set session_result to 2. If a
    // later screen yields a nonzero id without a case, such as 3, the default branch continues
    // with the held screen, or ends when it is 0.
    int pending_return = 0;
    int next = screen;
    int acted = screen;
    do {
        frontend_sound_play(frontend_screen_sound);
        // next is 0 here only on the first turn, when the caller passed 0; screen_run then
        // supplies the id.
        const int id = next != 0 ? next : screen_run();
        next = 0;
        select_own_craft();
        if (frontend_observer.dispatch) frontend_observer.dispatch(id);
        acted = id;
        switch (id) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
            // Play takes two turns. For id 1, prepare_play sets active_screen to 1, then the turn
            // for SCREEN_FLIGHT does nothing and ends the loop, so return_screen becomes 1 and
            // active_screen 20.
            prepare_play(id);
            next = SCREEN_FLIGHT;
            break;
        case 7:
            active_screen = std::int16_t(id);
            next = run_screen(id);
            break;
        case 8:
            active_screen = std::int16_t(id);
            current_location_name();
            navitron_visited = 1;
            next = run_screen(id);
            break;
        case 9:
        case 10:
        case 17:
        case 18:
        case 19:
            active_screen = std::int16_t(id);
            current_location_name();
            next = run_screen(id);
            break;
        case 11:
            active_screen = std::int16_t(id);
            current_location_name();
            // Without a gamer the roster has nobody to show, so the new-career screen runs in its
            // place while active_screen stays 11.
            if (gamer) {
                next = run_screen(11);
            } else {
                next = run_screen(27);
                if (session_result != 2) pending_return = return_screen;
            }
            break;
        case SCREEN_FLIGHT:
            break;
        case 25:
            run_screen(id);
            session_result = 2;
            break;
        case 26:
            next = run_screen(id);
            // A career screen that returns its own id 26 ends the loop with session_result 2;
            // other ids are followed as usual.
            if (next == 26) {
                session_result = 2;
                next = 0;
            }
            break;
        case 27:
            next = run_screen(id);
            if (session_result != 2) pending_return = return_screen;
            break;
        case kScreenQuitConfirm:
            // Yes ends the loop through session_result. No goes back to active_screen, which this
            // case leaves unchanged and which therefore still names the screen that was open
            // before.
            if (run_screen(id) != 0)
                session_result = 1;
            else
                next = active_screen;
            break;
        default:
            next = pending_return;
            pending_return = 0;
            break;
        }
        export_profile();
    } while (next != 0 && session_result == 0);
    if (--shell_use_count == 0) frontend_free_shell();
    // Must come before the next line, which overwrites active_screen with the last id acted on.
    return_screen = active_screen;
    active_screen = std::int16_t(acted);
    scenario_choice_pending = 0;
    return acted;
}

namespace {

// The quit question's pass: the pop-up lock lifts once the pointer has left the corner.
bool question_corner_left = true;
// The frame hook that was in place before the question; question_pass calls it so that its work
// goes on meanwhile.
void (*question_next_hook)() = nullptr;
void question_pass()
{
    // Once the pointer has left the corner it is not tested again, so coming back to the corner
    // doesn't restore the lock.
    if (!question_corner_left) {
        int x = 0, y = 0;
        cursor_position(x, y);
        question_corner_left = !in_popup_corner(x, y);
        if (question_corner_left) set_screen_switch_lock(0);
    }
    if (question_next_hook) question_next_hook();
}

} // namespace

bool quit_confirm_screen()
{
    ScreenImage box, yes, no;
    image_load("exit.bmp", box);
    image_load("srb01.bmp", yes);
    image_load("srb11.bmp", no);
    // Starts at 1: the zones of layer 0 are kept for the screen underneath.
    for (int layer = 1; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    // Centres the box on the 640x480 screen: a box of 400 by 200 starts at left 120, top 140.
    const int left = (640 - box.width) / 2, top = (480 - box.height) / 2;
    image_blit(box, top, left, false);
    zone_add_image_button(yes, top + 100, left + 50, 1, 1, nullptr);
    zone_add_image_button(no, top + 100, left + 270, 1, -1, nullptr);
    // The question lifts the pop-up lock while it runs. A pointer that rests on EXIT as it opens (the click
    // on the EXIT of a Miscon whose scenario is still to be chosen asks it) opens no list of screens over it
    // at once: one click, one pop-up. The corner opens the list once the pointer has left it.
    const std::uint8_t lock = set_screen_switch_lock(0);
    int x = 0, y = 0;
    cursor_position(x, y);
    question_corner_left = !in_popup_corner(x, y);
    if (!question_corner_left) set_screen_switch_lock(1);
    // The old hook must be stored before question_pass is installed, or it would be lost and
    // question_pass would end up calling itself.
    question_next_hook = frame_hook;
    frame_hook = question_pass;
    const int answer = screen_run();
    frame_hook = question_next_hook;
    // Puts back the value from before the question, whatever question_pass has set since.
    set_screen_switch_lock(lock);
    zones_clear(1, false);
    image_free(box);
    image_free(yes);
    image_free(no);
    return answer == 1;
}

void apply_navitron_course()
{
    // Returning here or on an empty nav point leaves navitron_visited set, so the course stays
    // pending for a later call.
    if (!navitron_visited || !player_object || !gamer) return;
    const char* point = gamer->hsd_nav_point_text();
    if (!point || !*point) return;
    navitron_visited = 0;
    // The old orders are cleared before the plot; done afterwards, these writes would wipe
    // whatever the new course had put in the same fields.
    WorldObject* none = object_set_target(player_object, nullptr);
    player_object->goal = none;
    player_object->route_step = none;
    player_object->tractor_anchor = none;
    route_plot_course(player_object->region, point);
}

// Picks up a course still pending because there was no player craft when the front end closed.
void post_restart_step()
{
    apply_navitron_course();
}

void shell_arrows_load(bool load)
{
    char name[32];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) {
            // Freed in both modes, so loading over arrows already present doesn't leak them.
            image_free(shell_arrows[i][j]);
            if (!load) continue;
            std::snprintf(name, sizeof name, "ar%d%d.bmp", i, j);
            image_load(name, shell_arrows[i][j]);
        }
}

void frontend_load_shell()
{
    shell_arrows_load(true);
    char name[32];
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "imenu%d.bmp", i);
        image_load(name, shell_popups[i]);
    }
    image_load("menu-tl.bmp", shell_corners[0][0]);
    image_load("menu-tr.bmp", shell_corners[0][1]);
    image_load("menu-bl.bmp", shell_corners[1][0]);
    image_load("menu-br.bmp", shell_corners[1][1]);
    frontend_font_load(shell_font);
    // Replaces the current hook outright instead of chaining it. The quit question later chains to
    // whatever hook is installed when it opens.
    frame_hook = tooltip_expire;
    image_load("thebox.bmp", shell_box);
    frontend_slide_sound = frontend_sound_load("fe09.wav");
    frontend_click_sound = frontend_sound_load("fe03.wav");
    frontend_popup_sound = frontend_sound_load("fe04.wav");
    frontend_select_sound = frontend_sound_load("fe01.wav");
    frontend_screen_sound = frontend_sound_load("fe06.wav");
    frontend_spare_sound = frontend_sound_load("fe05.wav");
    if (frontend_observer.shell) frontend_observer.shell(true);
    frontend_sound_play(frontend_click_sound);
    set_location_kind(dock_location_kind());
}

void frontend_free_shell()
{
    frontend_font_free(shell_font);
    for (ScreenImage& image : shell_popups) image_free(image);
    shell_arrows_load(false);
    zones_clear(0, true);
    if (gfx_device) gfx_device->Clear(1);
    for (auto& pair : shell_corners)
        for (ScreenImage& image : pair) image_free(image);
    image_free(shell_box);
    // Not loaded by frontend_load_shell, but released with the shell.
    image_free(screen_background_image);
    frontend_sound_free(frontend_slide_sound);
    frontend_sound_free(frontend_click_sound);
    frontend_sound_free(frontend_popup_sound);
    frontend_sound_free(frontend_select_sound);
    frontend_sound_free(frontend_screen_sound);
    frontend_sound_free(frontend_spare_sound);
    if (frontend_observer.shell) frontend_observer.shell(false);
}

// Call it only outside a dispatch. It frees nothing, and a running dispatch would count from 0
// down to -1 and so never free its shell.
void frontend_reset()
{
    scenario_choice_pending = 0;
    last_entry_screen = -1;
    front_end_visited = 0;
    shell_use_count = 0;
    navitron_visited = 0;
    current_save_slot = -1;
    frontend_observer = FrontendObserver();
    frontend_screens_reset();
}

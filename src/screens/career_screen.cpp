/*
 * Runs the screen on which a player profile is restored, deleted or given a new career.
 * career_screen loops: it draws the profile rows, waits in run_profile_list for a button value and
 * acts on it, and a delete or an abandoned form returns to a fresh drawing. Drawing the list saves
 * and destroys the running commander, so each way out has to make one again: restore_profile,
 * start_new_career or leave_career_screen. The global gamer, the PlayerProfile setting and
 * selected_profile carry the state between these steps, and career_finish compares the profile
 * with entry_profile before that is renewed at the end.
 */
#include "screens/career_screen.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/working_dir.h"
#include "crew/gamer.h"
#include "data/nav_chart.h"
#include "gfx/gfx_device.h"
#include "platform/paths.h"
#include "screens/career_state.h"
#include "screens/character_form.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/save_slots.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"

#include <cstdio>
#include <new>
#include <string>
#include <strings.h>

int selected_profile = -1;
std::uint8_t career_form_open = 0;
std::uint16_t profile_changed = 0;
std::int16_t entry_profile = 0;

namespace {

constexpr int kExitOptionProfileChanged = 0x2000;
// Both answers lie away from 0, because confirm_prompt also accepts 0 from the screen loop and
// treats it as a no.
constexpr int kConfirmYes = 101;
constexpr int kConfirmNo = -101;
constexpr int kRestore = 1;
constexpr int kNewCareer = 2;
constexpr int kDelete = 3;
constexpr int kRosterScreen = 11;
constexpr int kMisconScreen = 10;

void set_profile(int profile)
{
    game_config.SetInt("PlayerProfile", profile);
    game_config.Write();
}

void destroy_commander()
{
    delete gamer;
    gamer = nullptr;
}

Gamer* create_commander()
{
    delete gamer;
    gamer = new (std::nothrow) Gamer;
    return gamer;
}

// The navigation location of that name, -1 when there is none.
int base_index(const char* name)
{
    // An absent or empty name gives -1 without a search, and restore_profile then leaves the base
    // market alone.
    if (!name || !*name) return -1;
    for (int i = 0; i < nav_location_count(); ++i)
        if (const NavLocation* l = location_vector_at(i); l && l->name == name) return i;
    return -1;
}

// The profile list: every row drawn from the profile's saved game, no commander record left.
void draw_profile_list()
{
    screen_restore_rect(0, 0, 480, 640);
    // The selections are dropped with the old drawing, so a later restore or delete can only act
    // on a row picked since this one.
    selected_slot = -1;
    selected_profile = -1;
    for (int layer = 1; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    slot_screen_buttons();
    // The commander is saved before he is destroyed; from here until the screen is left, gamer is
    // null unless a career is started or restored.
    if (gamer) {
        gamer->save_current_slot();
        destroy_commander();
    }
    for (int profile = 0; profile < kProfileCount; ++profile) {
        // Each row gets a temporary record that lives only for its drawing. A profile whose file
        // does not load is still drawn, with profile_row_loaded at 0.
        Gamer* record = new (std::nothrow) Gamer;
        if (!record) continue;
        profile_row_current = profile;
        profile_row_loaded = record->load_game_file(profile) == 0 ? 1 : 0;
        profile_row_draw(*record);
        delete record;
    }
    if (slot_screen_mode == 2) {
        path_remove(save_path("player.sav"));
        path_remove(save_path("player.log"));
    }
}

// The run loop until a value that needs no confirmation, or a confirmed restore or delete.
int run_profile_list()
{
    for (;;) {
        const int value = screen_run();
        if (value != kRestore && value != kDelete) return value;
        if (confirm_prompt(value)) return value;
    }
}

void start_new_career(int mode)
{
    if (gamer) {
        // The old career is saved under current_profile() before set_profile names the new one; in
        // the other order it could land in the wrong profile.
        if (current_profile() != kNoProfile) gamer->save_game_file(current_profile());
        destroy_commander();
    }
    if (mode == 1) delete_profile_files(selected_profile);
    set_profile(selected_profile);
    if (!create_commander()) return;
    gamer->load_game_file(selected_profile);
    begin_new_career();
    // The commander made on the form is the player's own from here on: his profile is written at once,
    // with no saved world yet, so a game left before its first save (Alt+Q) still continues this career,
    // from its scenario's start.
    gamer->save_current_slot();
}

void restore_profile()
{
    if (gamer) {
        if (current_profile() != kNoProfile) gamer->save_game_file(current_profile());
        destroy_commander();
    }
    set_profile(selected_profile);
    if (!create_commander()) return;
    // The profile's saved game is read once; a profile without one starts as a new game of it, and a
    // selected slot then replaces the career.
    if (gamer->load_game_file(selected_profile) != 0) {
        // A failed load falls back to a new game, and its market is selected from the dock's name
        // only when that name is a known location.
        gamer->new_game(selected_profile);
        const int base = base_index(gamer->dock_location);
        if (base >= 0) gamer->select_base_market(base);
    }
    if (selected_slot >= 0) {
        std::string reason;
        restore_slot(selected_slot, reason);
    }
    char text[48];
    std::snprintf(text, sizeof text, "Restore Profile... %d", current_profile());
    gamer->write_captains_log("System", text);
    // career_finish sets the roster as the active screen, so the flight screen must be set after
    // it to take effect.
    career_finish(1);
    active_screen = SCREEN_FLIGHT;
    return_screen = SCREEN_FLIGHT;
}

void leave_career_screen()
{
    // The list has destroyed the commander, so leaving without a choice loads the last game again.
    // When that fails, no half-made record stays and the configured profile becomes kNoProfile.
    if (create_commander() && gamer->load_last_game() != 0) {
        destroy_commander();
        set_profile(kNoProfile);
    }
    session_result = 2;
}

} // namespace

bool confirm_prompt(int)
{
    prompt_open = 1;
    ScreenImage prompt, yes, no;
    image_load("prompt.bmp", prompt);
    image_load("srb01.bmp", yes);
    image_load("srb11.bmp", no);
    // The prompt's buttons live on layer 5; layers from there up are emptied before and after, so
    // no zone of the prompt outlives it.
    for (int layer = 5; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    const int top = (480 - prompt.height) / 2, left = (640 - prompt.width) / 2;
    ScreenImage under;
    // The screen under the prompt is grabbed before the prompt is drawn and put back once an
    // answer is in.
    image_grab_screen(under, top, left, prompt.height, prompt.width);
    image_blit(prompt, top, left, false);
    zone_add_image_button(no, top + prompt.height / 2, left + prompt.width / 4 - yes.width / 2, 5, kConfirmNo, nullptr);
    zone_add_image_button(yes, top + prompt.height / 2, left + 3 * prompt.width / 4 - no.width / 2, 5, kConfirmYes,
                          nullptr);
    int answer = 0;
    do {
        answer = screen_run();
    } while (answer != kConfirmNo && answer != kConfirmYes && answer != 0);
    image_blit(under, top, left, false);
    image_free(under);
    for (int layer = 5; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    image_free(prompt);
    image_free(yes);
    image_free(no);
    prompt_open = 0;
    return answer == kConfirmYes;
}

std::int64_t career_starting_money(int caste, std::int32_t salary)
{
    switch (caste) {
    case 3:  // EXPLORER
    case 11: // PARAMEDIC
    case 15: // COMMERCIAL
        return 75000;
    case 5: // SCIENTIST
        return 150000;
    case 7: // RAIDER
        return 25000;
    case 8:  // ASSASSIN
    case 10: // MERCENARY
        return 50000;
    case 9:  // DIPLOMAT
    case 13: // TRADER
        return 100000;
    default:
        return salary;
    }
}

int career_finish(int restored)
{
    const bool changed = current_profile() != entry_profile || profile_changed != 0;
    game_config.SetInt("ExitOption", changed ? kExitOptionProfileChanged : 0);
    game_config.Write();
    if (gamer) {
        // The money is set before the rank and salary are updated, so castes without a fixed sum
        // start with the salary as it stood before that update. A restore keeps its saved
        // finances.
        if (!restored) gamer->finances = career_starting_money(gamer->caste, gamer->salary);
        gamer->update_rank_and_salary();
    }
    active_screen = kRosterScreen;
    return 1;
}

void begin_new_career()
{
    // The choices go into the record first, because the log entry reads the asset class and the
    // launch base from it.
    apply_new_career();
    char text[64];
    if (strcasecmp(gamer->asset_class, "none") != 0)
        std::snprintf(text, sizeof text, "START NEW CAREER WITH %s", gamer->asset_class);
    else
        std::snprintf(text, sizeof text, "START NEW CAREER WITH NO ASSET");
    gamer->write_captains_log(gamer->primary_launch_base, text);
    career_finish(0);
}

int delete_profile_files(int profile)
{
    if (profile < 0 || profile >= kProfileCount) return -1;
    char name[32];
    std::snprintf(name, sizeof name, "player%d.sgd", profile);
    path_remove(save_path(name));
    for (int slot = 0; slot < kSlotCount; ++slot) path_remove(save_slot_path(profile, slot));
    return -1;
}

int career_screen(int mode)
{
    entry_profile = std::int16_t(game_config.GetPlayerProfile());
    profile_changed = 0;
    SoundBuffer* sound = frontend_sound_load("fe10.wav");
    frontend_sound_play(sound);
    if (gfx_device) gfx_device->Clear(1);
    if (mode == 1) {
        screen_background(background_file_name, "srs3.bmp");
        slot_screen_mode = 2;
        // The running career goes into its profile before its world and log are cleared.
        if (gamer) {
            gamer->save_current_slot();
            destroy_commander();
        }
        path_remove(save_path("player.sav"));
        path_remove(save_path("player.log"));
    } else {
        screen_background(background_file_name, "srs0.bmp");
        slot_screen_mode = 0;
    }
    const std::uint8_t lock = set_screen_switch_lock(1);
    slot_screen_images_load(false);
    int font = -1;
    frontend_font_load(font);

    for (;;) {
        draw_profile_list();
        const int value = run_profile_list();
        if (value == kDelete) {
            if (selected_profile >= 0) {
                if (selected_profile == current_profile()) {
                    destroy_commander();
                    set_profile(kNoProfile);
                }
                delete_profile_files(selected_profile);
            }
            continue;
        }
        if (value == kNewCareer) {
            // A new career needs a selected row whose state is above 1; otherwise the list is just
            // drawn again.
            if (selected_profile < 0 || profile_row_state[selected_profile] <= 1) continue;
            career_form_open = 1;
            slot_screen_buttons();
            // Every new career's form starts from the form's own first choices (a Terran, ...), not
            // from whatever an earlier form left, nor from nothing chosen at all.
            career_form_defaults();
            const int form = character_form();
            career_form_open = 0;
            if (form < 0) continue;
            start_new_career(mode);
            break;
        }
        if (value == kRestore && selected_profile >= 0) {
            restore_profile();
            break;
        }
        // Reached by any other value and by a restore with no row selected.
        leave_career_screen();
        break;
    }

    // Renewed only now, since career_finish needed the profile held on entry to set ExitOption.
    entry_profile = std::int16_t(game_config.GetPlayerProfile());
    profile_changed = 0;
    frontend_sound_free(sound);
    slot_screen_images_free();
    frontend_font_free(font);
    for (int layer = 1; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    set_screen_switch_lock(lock);
    return mode == 1 ? kMisconScreen : active_screen;
}

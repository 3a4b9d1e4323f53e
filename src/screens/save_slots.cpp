/*
 * Lists the save slots of a profile, draws them beside the profile column, and writes or restores
 * a whole career through one of them. A click on a profile row rebuilds the slot column for that
 * profile and then the action buttons; a click on a slot row either just selects it or opens the
 * name dialog and saves, depending on slot_screen_mode. The mode and the pictures must therefore
 * be set before anything is drawn. Profile rows live in zone layer 2, slot rows in layer 3, and
 * action buttons and the dialog's controls in layer 4, so each group can be cleared without the
 * ones below it.
 */
#include "screens/save_slots.h"

#include "core/error_log.h"
#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "core/game_config.h"
#include "core/text_utils.h"
#include "core/working_dir.h"
#include "crew/commander_save.h"
#include "crew/gamer.h"
#include "gfx/gfx_device.h"
#include "platform/file_write.h"
#include "platform/paths.h"
#include "screens/career_state.h"
#include "screens/frontend_dispatch.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"
#include "screens/computer_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

// Doubles as a marker: slot names and commander names are compared with this text to tell an empty
// entry from a used one.
const char* const slot_available_name = "AVAILABLE";
char slot_names[kSlotCount][32] = {};
std::uint8_t slot_selectable[kSlotCount] = {};
int profile_row_state[kProfileCount] = {};
std::string profile_row_text[kProfileCount];
int profile_row_current = 0;
std::uint8_t profile_row_loaded = 0;
int selected_slot = -1;
int slot_screen_mode = 0;
std::uint8_t prompt_open = 0;
SlotScreenImages slot_images;

namespace {

constexpr int kRowTop = 80;
constexpr int kRowStep = 30;
constexpr int kProfileColumn = 25;
constexpr int kSlotColumn = 330;
constexpr int kButtonRow = 430;
constexpr std::uint32_t kRowTextColour = 0xFFAAAAAAu;
constexpr std::uint32_t kDeadTextColour = 0xFF000000u;
// Lies outside the row numbers 0..9 and the button values 1..3, so leaving cannot be mistaken for
// another choice.
constexpr int kLeaveValue = -1;

// Row 0 starts at 80 and row 9 at 80 + 30 * 9 = 350.
int row_top(int row)
{
    return kRowTop + kRowStep * row;
}

void row_zone_redraw(const HotZone& zone);

// A row's text centred over the row button.
void row_text(int row, int column, const char* text)
{
    text_centre_yx(row_top(row) + 7, column + slot_images.row.width / 2, text);
}

// Draws the picture only; without a zone there is nothing to click.
void button_dead(int kind, int x)
{
    image_blit(slot_images.buttons[kind][0], kButtonRow, x, true);
}

void button_live(int kind, int x, int value)
{
    zone_add_image_button(slot_images.buttons[kind][1], kButtonRow, x, 4, value, nullptr);
}

} // namespace

// Frees the old pictures first, so it may be called again without a matching free. The highlighted
// row is made from the plain one, which must be loaded before it. Button files are named by kind
// and state: the live restore button, kind 3 and state 1, is "srb31.bmp". The dialog picture is
// needed only where slots are saved by name.
void slot_screen_images_load(bool dialog)
{
    slot_screen_images_free();
    image_load("blnkbut.bmp", slot_images.row);
    image_create(slot_images.row_lit, &slot_images.row, 0, 0);
    image_brighten(slot_images.row_lit);
    image_brighten(slot_images.row_lit);
    char name[16];
    for (int kind = 0; kind < 4; ++kind)
        for (int state = 0; state < 2; ++state) {
            std::snprintf(name, sizeof name, "srb%d%d.bmp", kind, state);
            image_load(name, slot_images.buttons[kind][state]);
        }
    if (dialog) image_load("ros-sa.bmp", slot_images.dialog);
}

void slot_screen_images_free()
{
    image_free(slot_images.row);
    image_free(slot_images.row_lit);
    for (auto& kind : slot_images.buttons)
        for (ScreenImage& image : kind) image_free(image);
    image_free(slot_images.dialog);
}

int current_profile()
{
    const int profile = game_config.GetPlayerProfile();
    return profile >= 0 && profile < kProfileCount ? profile : kNoProfile;
}

// Profile 3, slot 7 gives "player3.sg7". Nothing is checked here; the callers in this file test
// the ranges first.
std::string save_slot_path(int profile, int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "player%d.sg%d", profile, slot);
    return save_path(name);
}

std::string slot_name_trimmed(const char* name)
{
    // The buffer is zeroed and longer than the 25 characters copied, so the result is terminated
    // even when the name is cut. A null name gives an empty string.
    char buffer[32] = {};
    if (name) std::memcpy(buffer, name, std::min<std::size_t>(std::strlen(name), kSlotNameLength));
    trim_right(buffer, kSlotNameLength);
    return buffer;
}

void save_slot_names_read(int all_selectable, int profile)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // The defaults come first: each early exit below, for a profile out of range or a file
        // that cannot be read, leaves the slot "AVAILABLE" and selectable only by the flag.
        std::snprintf(slot_names[slot], sizeof slot_names[slot], "%s", slot_available_name);
        slot_selectable[slot] = all_selectable != 0;
        if (profile < 0 || profile >= kProfileCount) continue;
        std::string data;
        if (!read_file(save_slot_path(profile, slot), data)) continue;
        std::string label;
        if (commander_file_label(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), label))
            std::snprintf(slot_names[slot], sizeof slot_names[slot], "%s", label.c_str());
        // With all_selectable 0, a file whose label is refused still carries the name "AVAILABLE"
        // here and so stays unselectable.
        slot_selectable[slot] = all_selectable != 0 || (std::strcmp(slot_names[slot], "<BLANK>") != 0 &&
                                                        std::strcmp(slot_names[slot], slot_available_name) != 0);
    }
}

void save_slot_list(int all_selectable, int profile)
{
    // Clearing from layer 3 upwards also removes the action buttons, so callers add those again
    // after this call. Layer 2 is left alone because this runs from a click on a profile row,
    // whose zone is in that layer.
    for (int layer = 3; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    save_slot_names_read(all_selectable, profile);
    // Wipes the old column, y 80 to 450 and x 330 to 631, since new names would otherwise be
    // written over the old ones.
    screen_restore_rect(kRowTop, kSlotColumn, 301, 370);
    frontend_font_select(nullptr);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        text_colour(kRowTextColour);
        if (slot_selectable[slot] && slot_screen_mode != 2) {
            HotZone* zone = zone_add_image_button(slot_images.row, row_top(slot), kSlotColumn, 3, slot, slot_row_clicked);
            if (zone) {
                zone->flags |= ZONE_ENDS_LOOP;
                zone->redraw = row_zone_redraw;
            }
        } else {
            text_colour(kDeadTextColour);
        }
        // Written after the button so that the button's picture does not cover the name.
        row_text(slot, kSlotColumn, slot_names[slot]);
    }
}

bool save_slot(int slot, const char* name)
{
    const int profile = current_profile();
    if (!gamer || profile == kNoProfile || slot < 0 || slot >= kSlotCount) {
        append_debug_log("Error saving profile");
        return false;
    }
    computer_resume_screen = return_screen;
    // The log line goes into the slot; when the slot cannot be written the log goes back as it was.
    std::string old_log;
    // The old length is what makes the undo possible: if the log had 1200 bytes and the new line
    // makes it 1240, a failed write cuts it back to 1200.
    const bool had_log = read_file(captains_log_path(), old_log);
    char text[48];
    std::snprintf(text, sizeof text, "Full Save Profile... %d", profile);
    gamer->write_captains_log("System", text);
    std::string cause;
    // The name is trimmed here, so callers may pass it as typed.
    if (!commander_file_write(*gamer, save_slot_path(profile, slot), slot_name_trimmed(name), cause)) {
        std::error_code ec;
        if (had_log)
            std::filesystem::resize_file(path_resolve(captains_log_path()), old_log.size(), ec);
        else
            path_remove(captains_log_path());
        append_debug_log("Error saving profile");
        return false;
    }
    // Set only after the file is written; a failed save leaves the previous slot current.
    current_save_slot = slot;
    return true;
}

// Loads into the existing gamer object, so one must already be there. Both failures fill in the
// reason, but only a refused file is logged. The change flag and the current slot are touched on
// success alone.
bool restore_slot(int slot, std::string& reason)
{
    const int profile = current_profile();
    if (!gamer || profile == kNoProfile || slot < 0 || slot >= kSlotCount) {
        reason = "no such slot";
        return false;
    }
    if (!commander_file_load(*gamer, save_slot_path(profile, slot), true, reason)) {
        append_debug_log("Save slot " + save_slot_path(profile, slot) + " refused: " + reason);
        return false;
    }
    profile_changed = 1;
    current_save_slot = slot;
    return true;
}

namespace {

// A row button drawn plain or highlighted, with its text over it.
void row_draw(int row, bool highlighted, bool slot_column)
{
    // The row indexes the text arrays unchecked; both callers test it first.
    const int column = slot_column ? kSlotColumn : kProfileColumn;
    image_blit(highlighted ? slot_images.row_lit : slot_images.row, row_top(row), column, true);
    frontend_font_select(nullptr);
    text_colour(kRowTextColour);
    row_text(row, column, slot_column ? slot_names[row] : profile_row_text[row].c_str());
}

// A row's button drawn again once the hover box leaves it: the row keeps its name and, when it is the
// selected one, its highlight (the bare image would wipe both).
void row_zone_redraw(const HotZone& zone)
{
    // The zone carries no column of its own, so its left edge tells which one it is in: 330 is the
    // slot column, anything else the profile column.
    const bool slot_column = zone.left == kSlotColumn;
    const int row = zone.value;
    if (row < 0 || row >= kSlotCount) return;
    row_draw(row, row == (slot_column ? selected_slot : selected_profile), slot_column);
}

} // namespace

void slot_row_highlight(int row, bool highlighted, bool slot_column)
{
    // Callers pass selected_slot or selected_profile without asking whether anything is selected,
    // and rely on -1 and 99 being ignored here. One bound serves both columns because kSlotCount
    // and kProfileCount are both 10; if they ever differ, each column needs its own.
    if (row < 0 || row >= kSlotCount) return;
    row_draw(row, highlighted, slot_column);
    screen_flip();
}


// Rebuilds layer 4 from the mode and the selection, so it must be called after either changes.
// Restoring answers 1, saving 2, deleting 3 and leaving -1. Saving needs both a profile and a
// slot, deleting only a profile.
void slot_screen_buttons()
{
    zones_clear(4, false);
    const bool selected = selected_profile >= 0;
    if (slot_screen_mode == 0) {
        if (selected) {
            button_live(3, 130, 1);
            button_live(2, 60, 3);
        } else {
            button_dead(3, 130);
            button_dead(2, 60);
        }
    } else if (career_form_open) {
        // While the career form is open all three buttons are dead, and the early return keeps the
        // leave button from being made live below.
        button_dead(0, 130);
        button_dead(1, 200);
        button_dead(2, 60);
        return;
    } else if (selected) {
        if (selected_slot >= 0)
            button_live(0, 130, 2);
        else
            button_dead(0, 130);
        button_live(2, 60, 3);
    } else {
        button_dead(0, 130);
        button_dead(2, 60);
    }
    button_live(1, 200, kLeaveValue);
}

// Sits in layer 3 with the slot rows, not in layer 4, so the name dialog puts it out of reach
// together with them. save_slot_list clears that layer, so this comes after it.
void slot_screen_cancel_button()
{
    zone_add_image_button(slot_images.buttons[1][1], kButtonRow, 200, 3, kLeaveValue, nullptr);
}

// In restore mode a click only moves the highlight and refreshes the buttons. In save mode it runs
// the name dialog to its end inside the click and returns 1 if the player confirmed, else 0. In
// new-career mode it does nothing.
std::int32_t slot_row_clicked(HotZone* zone)
{
    if (prompt_open || !zone) return 0;
    const int slot = zone->value;
    if (slot < 0 || slot >= kSlotCount) return 0;
    if (slot_screen_mode == 0) {
        slot_row_highlight(selected_slot, false, true);
        selected_slot = slot;
        slot_row_highlight(slot, true, true);
        slot_screen_buttons();
        return 0;
    }
    if (slot_screen_mode != 1) return 0;

    const ScreenImage& dialog = slot_images.dialog;
    // Centres the dialog on the 640 by 480 screen: a picture 200 wide and 100 high would land at
    // top 190, left 220.
    const int top = 240 - dialog.height / 2, left = 320 - dialog.width / 2;
    ScreenImage under;
    image_grab_screen(under, top, left, dialog.height, dialog.width);
    image_blit(dialog, top, left, false);
    slot_row_highlight(selected_slot, false, true);
    selected_slot = slot;
    slot_row_highlight(slot, true, true);
    // The slot rows cannot be reached while the dialog is open.
    HotZone* rows = zone_layers[3];
    // The list is set aside, not cleared, because the rows are needed again afterwards and the
    // clicked zone itself belongs to it.
    zone_layers[3] = nullptr;
    text_colour(kRowTextColour);
    frontend_font_select(nullptr);
    for (int layer = 4; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    // The field holds 25 characters: a longer stored name is cut to fit it.
    char name[32] = {};
    // An empty slot starts with a blank field, so the player need not delete "AVAILABLE" first.
    if (std::strcmp(slot_names[slot], slot_available_name) != 0)
        std::memcpy(name, slot_names[slot], std::min<std::size_t>(std::strlen(slot_names[slot]), kSlotNameLength));
    // One X for each character allowed; it must be changed along with kSlotNameLength.
    static const char mask[] = "XXXXXXXXXXXXXXXXXXXXXXXXX";
    zone_add_text_field(top + 50, left + 89, mask, name, 4, 0, nullptr);
    zone_add_image_button(slot_images.buttons[0][1], top + 77, left + 89, 4, 1, nullptr);
    zone_add_image_button(slot_images.buttons[1][1], top + 77, left + 165, 4, -1, nullptr);
    // A nested loop: it returns when the player picks one of the dialog's two buttons, and name
    // must stay alive until then because the field edits it.
    const int answer = screen_run();
    image_blit(under, top, left, false);
    image_free(under);
    int result = 0;
    if (answer == 1) {
        // A name of nothing but blanks would leave an unreadable row, so a fixed one is used.
        save_slot(slot, slot_name_trimmed(name).empty() ? "SAVED GAME" : name);
        result = 1;
    }
    // Layer 3 is emptied before the saved list goes back; clearing it afterwards would destroy the
    // slot rows.
    zones_clear(3, false);
    zone_layers[3] = rows;
    for (int layer = 4; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    slot_screen_cancel_button();
    return result;
}

// The caller sets profile_row_current and profile_row_loaded first; the record alone does not tell
// which row it is or whether it came from a file.
void profile_row_draw(Gamer& record)
{
    const int row = profile_row_current;
    if (row < 0 || row >= kProfileCount) return;
    const int y = row_top(row);
    frontend_font_select(nullptr);
    text_colour(kRowTextColour);
    const bool available = std::strcmp(record.name, slot_available_name) == 0;
    // Outside new-career mode an empty or unloaded profile gets a picture without a zone. The save
    // screen uses this on purpose to show the running commander's name as a plain label.
    if ((available || !profile_row_loaded) && slot_screen_mode != 2) {
        image_blit(slot_images.row, y, kProfileColumn, true);
        profile_row_state[row] = 0;
        profile_row_text[row] = slot_screen_mode == 1 ? record.name : "";
        if (slot_screen_mode == 1) row_text(row, kProfileColumn, record.name);
        return;
    }
    // Only a loaded career, or new-career mode, gets this far, so state 3 marks a row that can
    // take a new commander.
    profile_row_state[row] = !profile_row_loaded || available ? 3 : 1;
    if (profile_row_loaded) {
        char text[96];
        std::snprintf(text, sizeof text, "%s [ %s ]", record.name, minutes_to_date_time_text(record.clock));
        profile_row_text[row] = text;
    } else {
        profile_row_text[row] = slot_available_name;
    }
    HotZone* zone = zone_add_image_button(slot_images.row, y, kProfileColumn, 2, row, profile_row_clicked);
    if (zone) {
        zone->flags |= ZONE_ENDS_LOOP;
        zone->redraw = row_zone_redraw;
    }
    row_text(row, kProfileColumn, profile_row_text[row].c_str());
}

std::int32_t profile_row_clicked(HotZone* zone)
{
    if (prompt_open || !zone) return 0;
    const int row = zone->value;
    if (row < 0 || row >= kProfileCount) return 0;
    // Both highlights are removed while the variables still hold the old rows. The slot choice is
    // then dropped because it belonged to the previous profile.
    slot_row_highlight(selected_slot, false, true);
    slot_row_highlight(selected_profile, false, false);
    selected_slot = -1;
    selected_profile = row;
    slot_row_highlight(row, true, false);
    save_slot_list(0, row);
    slot_screen_buttons();
    // Only an empty profile in new-career mode answers 2; other clicks just change the selection.
    return profile_row_state[row] == 3 && slot_screen_mode == 2 ? 2 : 0;
}

int save_game_screen()
{
    SoundBuffer* sound = frontend_sound_load("fe10.wav");
    frontend_sound_play(sound);
    if (gfx_device) gfx_device->Clear(1);
    screen_background(background_file_name, "srs1.bmp");
    // The whole screen from the two pictures, as the career screen draws its list (the title's first
    // quad does not reach the headless device's picture otherwise).
    screen_restore_rect(0, 0, 480, 640);
    // The previous lock value is kept and put back at the end, so a caller that already held the
    // lock does not lose it.
    const std::uint8_t lock = set_screen_switch_lock(1);
    slot_screen_images_load(true);
    int font = -1;
    frontend_font_load(font);
    for (int layer = 1; layer < kZoneLayers; ++layer) zones_clear(layer, false);

    selected_slot = -1;
    // Must come before the columns are drawn, since the drawing functions read it.
    slot_screen_mode = 1;
    selected_profile = current_profile();
    // All rows are selectable because an empty slot is a valid place to save.
    save_slot_list(1, current_profile());
    slot_screen_cancel_button();
    for (std::string& text : profile_row_text) text.clear();
    if (gamer && selected_profile != kNoProfile) {
        profile_row_current = selected_profile;
        profile_row_loaded = 0;
        profile_row_draw(*gamer);
        // Comes after profile_row_draw, which stores the text that the highlighted button is drawn
        // with.
        slot_row_highlight(selected_profile, true, false);
    }
    // The answer is not needed: saving has already happened inside slot_row_clicked.
    screen_run();

    frontend_font_free(font);
    slot_screen_images_free();
    frontend_sound_free(sound);
    for (int layer = 1; layer < kZoneLayers; ++layer) zones_clear(layer, false);
    set_screen_switch_lock(lock);
    active_screen = SCREEN_FLIGHT;
    session_result = 2;
    return 0;
}

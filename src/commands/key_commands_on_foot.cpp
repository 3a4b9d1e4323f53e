// The key commands of the player on foot.
#include "commands/key_commands.h"

#include "commands/controls.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "commands/ship_commands.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "data/connect.h"
#include "crew/gamer.h"
#include "data/language_texts.h"
#include "dynamics/damage.h"
#include "dynamics/dynamic_object.h"
#include "flight/docking.h"
#include "flight/player_eject.h"
#include "flight/supply_platforms.h"
#include "hud/camera.h"
#include "hud/contact_selection.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "hud/weather.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "platform/clock.h"
#include "screens/options_screen.h"
#include "screens/profiles.h"
#include "world/fleet_records.h"
#include "world/saved_game.h"

#include <algorithm>

// Runs one frame of key input for the player on foot. Queued key codes come first: each may be
// taken by key_intercept, translated by TacopsKey, handled as a digit, or looked up in key_table,
// whose result decides whether another code is read this frame. Then continuous_controls looks at
// the keys held down and at the gear commands polled from game_config. The two halves meet in
// digit_hold, which a digit command sets and the held-key half clears, and in command_delays, the
// cool-downs that space out repeated commands. The player object is fetched again between steps
// because a command may replace it.
int on_foot_key_pause_ms = 0;
int on_foot_wheel = 0;

namespace {

// Slots of command_delays the person's commands use.
enum Slot { WEAPON_MODE = 0, CROUCH = 1, PRONE = 2, JUMP = 3, RUN_WALK = 4, MEDKIT = 5, TOOLKIT = 6, WEAPON = 7,
            GRENADE = 8 };

constexpr int STANCE_STAND = 0, STANCE_CROUCH = 1, STANCE_PRONE = 2, STANCE_JUMP = 3;
constexpr int ITEM_TDU = 32;

// What a key code does to the frame's reading: read goes on to the next waiting code, while stop
// and lost both end the loop for this frame. lost differs only in the log line, which marks a code
// the table has no row for.
enum class Row { read, stop, lost };

// A record without a region counts as not being on a surface, so the radar limits for space apply
// to it.
bool on_surface(const ShipRecord* p)
{
    return p->region && p->region->planet_surface != 0;
}

// The DIE device is on and shows its HUD page.
bool die_hud(const ShipRecord* p)
{
    return p->die_active && p->vision_mode == 1;
}

// Without a character the result is -1, which is no item index; callers can pass it on to
// grenade_item without a check of their own.
int item_in_hand(const ShipRecord* p)
{
    return p->fp_character ? fp_current_weapon(p->fp_character) : -1;
}

bool grenade_item(int item)
{
    return item >= FP_FIRST_GRENADE && item <= FP_LAST_GRENADE;
}

// A person without a character counts as standing, so a crouch or prone toggle asks for the low
// stance first.
int stance_of(const ShipRecord* p)
{
    return p->fp_character ? p->fp_character->Stance() : STANCE_STAND;
}

void notice(const char* text, int ms, int kind)
{
    ship_command_outputs.crew_message(0, text, nullptr, ms, 15, kind);
}

void ask(const char* text, int kind)
{
    const char* voices[] = {"BEEP12.WAV", nullptr};
    ship_command_outputs.crew_message(0, text, voices, 0, 271, kind);
}

void beep(const char* wav, ShipRecord* p)
{
    ship_command_outputs.sound_play(wav, nullptr, p, 0.0f, 1.0f, 0.0f);
}

// A command with a delay slot: false while the slot still runs, else the slot starts.
bool take_slot(int slot, float seconds = 1.0f)
{
    if (command_delays[slot] > 0.0f) return false;
    command_delays[slot] = seconds;
    return true;
}

// , and . with the DIE HUD: the previous or next contact, or the display page's entry.
void step_key(ShipRecord* p, int step)
{
    const int page = p->display_page;
    if (p->selection_class == 2 && page != 1) {
        // Each display page keeps its own entry, so the page number is the array index; a page
        // outside 0..7 has no slot and the key does nothing. No limit is put on the entry itself
        // here.
        if (page >= 0 && page < 8) p->display_subpage[page] = static_cast<std::int8_t>(p->display_subpage[page] + step);
        return;
    }
    select_contact(step < 0 ? 1 : 2);
}

// Alt+Y in cheat mode: one point of damage on the camera target, the target, or the player himself.
void cheat_hit(ShipRecord* p)
{
    if (camera_target) {
        damage_world_object(camera_target, 1, p, "ALT-Y", 1, 0);
    } else if (p->hud_target) {
        damage_world_object(p->hud_target, 1, p, "ALT-Y", 1, 0);
    } else {
        // The player's invulnerability is lifted for this single hit and then put back as it was,
        // so the test damage goes in even when the protection is on.
        const std::uint8_t saved = player_invulnerable;
        player_invulnerable = 0;
        damage_object(p, 1, p, "ALT-Y", 1, 0);
        player_invulnerable = saved;
    }
}

// With the DIE HUD up the key picks a contact; otherwise the kind of object that
// select_object_ahead reports decides between boarding, a supply station and a DJP. Any other
// result leaves the key without effect.
void use_key(ShipRecord* p)
{
    if (die_hud(p)) {
        select_contact_ahead();
        return;
    }
    switch (select_object_ahead()) {
    case 1: board_craft_on_foot(); break;
    case 2: ask_use_supply_station(); break;
    case 3: ask_use_djp(); break;
    default: break;
    }
}

// The switch works on codes already translated by TacopsKey. A row that breaks lets the caller
// read the next code in the same frame; a row that returns Row::stop leaves the remaining codes
// for a later frame. Rows that depend on hud or cheat_mode still count as read when the condition
// fails, so an ineffective key does not hold up those behind it.
Row key_table(ShipRecord* p, int code)
{
    const bool hud = die_hud(p);
    switch (code) {
    case 1: entry_mode = 11; break;
    case 15: priority_list_key(p); return Row::stop;
    case 20:
        if (hud) display_page_key();
        break;
    case 22:
    case 23:
        if (show_statistics) camera_offset_add(0.0f, 0.0f, code == 22 ? 0.01f : -0.01f);
        break;
    case 24:
    case 38:
        if (show_statistics) camera_offset_add(code == 24 ? 0.01f : -0.01f, 0.0f, 0.0f);
        break;
    case 36:
    case 37:
        if (show_statistics) camera_offset_add(0.0f, code == 36 ? -0.01f : 0.01f, 0.0f);
        break;
    case 25:
        if (p->hud_target) {
            recent_object_push(2, p->hud_target);
            notice("TARGET ADDED TO PRIORITY LIST", 500, 4);
            beep("BEEP03.WAV", p);
        }
        return Row::stop;
    case 26:
        // The step runs from 10 up to 19 on a planet surface and up to 26 elsewhere. At 19 on a
        // surface the key does nothing, while in space it goes on to 20. Code 444 jumps straight
        // to the same upper limit, so the two must be changed together.
        if (hud && p->radar_range_step < (on_surface(p) ? 19 : 26)) ++p->radar_range_step;
        break;
    case 27:
        if (hud && p->radar_range_step > 10) --p->radar_range_step;
        break;
    case 45:
        if (hud) clear_target();
        break;
    case 47:
        if (hud) display_page_focus_key(p);
        break;
    case 49:
    case 50:
        if (!hud) break;
        // The first press only brings the information panel forward; once selection_class is 1,
        // further presses advance its page.
        p->active_panel = 1;
        if (p->selection_class == 1)
            ++p->info_page;
        else
            p->selection_class = 1;
        break;
    case 51:
    case 52:
        if (hud) step_key(p, code == 51 ? -1 : 1);
        break;
    case 53: use_key(p); break;
    // These codes have rows without an action so that they count as read. Falling through to
    // default would log them as lost and end the reading of keys for this frame.
    case 57:
    case 66: break;
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    // The six codes map to views 1..6: code 59 gives 59 - 58 = 1 and code 64 gives 6.
    case 64: select_view(code - 58); break;
    case 67: set_chase_view(0, 8, 2.0f); break;
    case 68: set_chase_view(5, 8, 2.0f); break;
    case 69:
        if (!num_lock_key_down()) notice(message_text("MAINLOOP_PAUSED"), 0, 2);
        break;
    case 76: free_look_camera = FreeLookCamera{}; break;
    case 87: launched_chase_step(p); break;
    case 101:
        if (!cheat_mode || !p->looked_at) break;
        p->hud_target = p->looked_at;
        RequestDocking();
        return Row::stop;
    case 135: label_detail = (label_detail + 1) % 8; break;
    case 151:
    case 152:
        if (hud) page_list_step(p, code == 151 ? -1 : 1);
        break;
    case 216:
        if (view_sub_mode != CHASE_SPECTATOR) ask(message_text("MAINLOOP_QUIT?"), cheat_mode ? 1 : 18);
        break;
    case 217:
    case 218:
    case 331:
    case 431:
    case 469:
    case 534:
    // Known codes without an action on foot, kept out of default for the same reason as 57 and 66
    // above.
    case 631: break;
    case 221:
        if (cheat_mode) cheat_hit(p);
        break;
    case 224:
        return_screen = SCREEN_FLIGHT;
        options_screen(0);
        // The frame clock is set again after the options screen returns, so that the time spent
        // there is not measured as part of a frame.
        last_frame_time = static_cast<int>(platform_clock_ms());
        break;
    case 231: TacopsTaclinkLocal(); break;
    case 232:
        if (p->anomaly_link)
            beep("BEEP01.WAV", p);
        else
            RequestDocking();
        return Row::stop;
    case 234:
        if (gamer && gamer->status == 2) break;
        active_screen = 25;
        return Row::stop;
    case 236: control_centre_reset(); break;
    case 245: self_destruct_target(); break;
    case 246: goto_screen(17, nullptr, SCREEN_FLIGHT); return Row::stop;
    case 416:
        // Saving with this key needs cheat mode and is refused while the gamer's status is 2; the
        // key is then read without any message.
        if (cheat_mode && (!gamer || gamer->status != 2)) {
            save_game();
            save_profile(0);
        }
        break;
    case 418:
        if (player_eject(0)) ask("ARE YOU SURE YOU WANT TO DIE Y/N ?", 8);
        break;
    case 425:
        // A target that as_dynamic cannot convert is passed over silently. Otherwise the
        // designation lasts 300000 ms, which is five minutes, and is recorded both on the target
        // and on the player.
        if (DynamicObject* t = p->hud_target ? as_dynamic(p->hud_target) : nullptr) {
            t->designation_ms = 300000;
            p->designated_target = t;
            notice("TARGET DESIGNATED", 500, 4);
            beep("USE_TDU.WAV", p);
        }
        return Row::stop;
    case 434: screenshot_wanted = 1; break;
    case 435: p->hud_option_cycle = static_cast<std::uint8_t>((p->hud_option_cycle + 1) % 8); break;
    case 437:
        // The index stays in 0..6 and wraps both ways: 0 steps back to 6 here, and 6 steps forward
        // to (6 + 1) % 7 = 0 in the next row.
        if (cheat_mode) weather_condition_index = weather_condition_index <= 0 ? 6 : weather_condition_index - 1;
        break;
    case 438:
        if (cheat_mode) weather_condition_index = (weather_condition_index + 1) % 7;
        break;
    case 444:
        if (hud) p->radar_range_step = on_surface(p) ? 19 : 26;
        break;
    case 447: show_statistics = show_statistics ? 0 : 1; break;
    default: return Row::lost;
    }
    return Row::read;
}

// Pressing one of these codes alone must not close the personnel screen or an open menu, since it
// may be the start of a key combination.
bool modifier_code(int code)
{
    return code == 56 || code == 29 || code == 42 || code == 54 || code == 120 || code == 125;
}

// The items of the three weapon keys, in the order they are stepped through.
const int weapon_group_1[] = {0, 1, 2, 3, 4};
const int weapon_group_2[] = {5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 23};
const int weapon_group_3[] = {12, 13, 14, 18, 19, 20, 21, 22};

// Looks for the next carried item after the one in hand, then starts again from the front of the
// group. With 14 in hand and 12 and 20 carried, group 3 gives 20, and the next call wraps to 12.
// An item from another group leads to the first carried one of this group. If nothing of the group
// is carried, nothing changes; if only the item in hand is, it is asked for again.
template <std::size_t N> void draw_next_of_group(ShipRecord* p, const int (&group)[N])
{
    FpCharacter* c = p->fp_character;
    if (!c) return;
    const int in_hand = fp_current_weapon(c);
    const int* at = std::find(group, group + N, in_hand);
    if (at != group + N)
        for (const int* i = at + 1; i != group + N; ++i)
            if (fp_has_item(c, *i)) {
                person_set_animation(p, *i, -1);
                return;
            }
    for (const int item : group)
        if (fp_has_item(c, item)) {
            person_set_animation(p, item, -1);
            return;
        }
}

bool afloat(const ShipRecord* p)
{
    return object_is_afloat(p);
}

// What one binding command did to the frame.
enum class Binding { done, grenade_readied, end_call };

// Takes one of the grenade commands through its stages: the first call puts the item in hand and
// starts a one-second delay, and later calls, once the weapon is drawn, start the fuse and report
// grenade_readied. The throw itself does not happen here; continuous_controls makes it in the
// first completed pass where no grenade command reports readiness.
Binding grenade_key(ShipRecord* p, int item)
{
    if (p->die_active) {
        set_dying_flag(p, 0);
        return Binding::done;
    }
    // Ending the whole call, rather than just this command, also skips the throw at the end of
    // continuous_controls while a weapon change is still running.
    if (command_delays[WEAPON] > 0.0f || command_delays[GRENADE] > 0.0f) return Binding::end_call;
    if (object_is_floating_or_sinking(p) || afloat(p)) return Binding::done;
    FpCharacter* c = p->fp_character;
    if (!c) return Binding::done;
    if (fp_current_weapon(c) != item) {
        command_delays[GRENADE] = 1.0f;
        person_set_animation(p, item, -1);
        return Binding::done;
    }
    if (!c->weapon_drawn) return Binding::done;
    p->grenade_item = item;
    // The fuse is set only from 0, so holding the key over many frames does not restart the 5000
    // ms.
    if (p->grenade_fuse_ms == 0) p->grenade_fuse_ms = 5000;
    return Binding::grenade_readied;
}

// One binding command of the person's gear.
Binding binding_command(ShipRecord* p, int id)
{
    const auto slot = [](int s, float seconds = 1.0f) { return take_slot(s, seconds); };
    switch (id) {
    case 32:
        // With a grenade in hand this command does nothing, since grenades are released through
        // their own commands and the fuse. The held key 28 in continuous_controls follows the same
        // rule.
        if (!grenade_item(item_in_hand(p))) throw_grenade(p, 0);
        break;
    case 45:
        if (!slot(CROUCH)) return Binding::end_call;
        if (!afloat(p)) set_stance(p, stance_of(p) == STANCE_CROUCH ? STANCE_STAND : STANCE_CROUCH);
        break;
    case 46:
        if (!slot(JUMP)) return Binding::end_call;
        if (!afloat(p)) set_stance(p, STANCE_JUMP);
        break;
    case 47:
        if (!slot(PRONE)) return Binding::end_call;
        if (!afloat(p)) set_stance(p, stance_of(p) == STANCE_PRONE ? STANCE_STAND : STANCE_PRONE);
        break;
    case 49:
        if (!slot(RUN_WALK)) return Binding::end_call;
        p->run_toggle = p->run_toggle ? 0 : 1;
        break;
    // The player's own gestures save his stance and the person he looks at: a drawn weapon refuses
    // them, and stay and follow reach the addressed person.
    case 52: person_gesture(p, 3, 1); break;
    case 53: person_gesture(p, 6, 1); break;
    case 54: person_gesture(p, 12, 1); break;
    case 55: person_gesture(p, 9, 1); break;
    case 70:
        // While die_active is set, the weapon commands only call set_dying_flag with 0; they
        // neither touch the weapon nor start its delay. Drawing is left to a later call.
        if (p->die_active) {
            set_dying_flag(p, 0);
            break;
        }
        if (!slot(WEAPON)) return Binding::end_call;
        person_set_animation(p, -1, -1);
        break;
    case 71:
    case 72:
    case 73:
        if (p->die_active) {
            set_dying_flag(p, 0);
            break;
        }
        if (!slot(WEAPON)) return Binding::end_call;
        if (id == 71)
            draw_next_of_group(p, weapon_group_1);
        else if (id == 72)
            draw_next_of_group(p, weapon_group_2);
        else
            draw_next_of_group(p, weapon_group_3);
        break;
    case 74:
        if (!p->die_active) {
            set_dying_flag(p, 1);
            break;
        }
        if (!slot(WEAPON, 0.5f)) return Binding::end_call;
        // Once the device is on, the mode goes round 1, 2, 3 and back to 1; 0 is never chosen
        // here. The half-second delay keeps a held key from racing through the modes.
        p->vision_mode = p->vision_mode >= 3 ? 1 : static_cast<std::uint8_t>(p->vision_mode + 1);
        beep("DIE_ON.WAV", p);
        break;
    case 75: return grenade_key(p, 28);
    case 76: return grenade_key(p, 27);
    case 77: return grenade_key(p, 24);
    case 78: return grenade_key(p, 25);
    case 79: return grenade_key(p, 26);
    case 80:
        // While the DIE HUD page shows, the medical kit and tool kit commands are ignored without
        // starting their delays or ending the call.
        if (die_hud(p)) break;
        if (!slot(MEDKIT)) return Binding::end_call;
        self_care_step(p);
        break;
    case 81:
        if (die_hud(p)) break;
        if (!slot(TOOLKIT)) return Binding::end_call;
        armor_repair_step(p);
        break;
    case 82: restart_person_animation(p); break;
    case 91:
        if (p->die_active) {
            set_dying_flag(p, 0);
            break;
        }
        if (!slot(WEAPON)) return Binding::end_call;
        if (!afloat(p)) {
            set_dying_flag(p, 0);
            person_set_animation(p, ITEM_TDU, 0);
        }
        break;
    case 93:
        if (!slot(WEAPON_MODE)) return Binding::end_call;
        if (p->fp_character) fp_cycle_weapon_mode(p->fp_character);
        break;
    default: break;
    }
    return Binding::done;
}

bool digit_held()
{
    for (int scan = 2; scan <= 10; ++scan)
        if (key_down(scan)) return true;
    return false;
}

// The held keys and the gear's bindings.
void continuous_controls(ShipRecord* p)
{
    if (window_focus_lost || view_mode == VIEW_FLEET_COMMAND || root_menu) return;
    if (key_down(28) && !grenade_item(item_in_hand(p))) throw_grenade(p, 0);
    if (view_mode == VIEW_ON_FOOT && p->on_ground) {
        // The stance is taken once, so the prone and crouch keys both judge by the stance before
        // this frame's changes. Standing with both down sets prone and then crouch, leaving the
        // person crouched.
        const int stance = stance_of(p);
        if (key_down(74)) {
            // These keys share their delay slots with the stance bindings, so one press seen both
            // ways acts once. A held key toggles again each time its second has run out.
            if (!take_slot(PRONE)) return;
            set_stance(p, stance == STANCE_PRONE ? STANCE_STAND : STANCE_PRONE);
        }
        if (key_down(78)) {
            if (!take_slot(CROUCH)) return;
            set_stance(p, stance == STANCE_CROUCH ? STANCE_STAND : STANCE_CROUCH);
        }
        if (key_down(55)) {
            if (!take_slot(JUMP)) return;
            set_stance(p, STANCE_JUMP);
        }
    }
    if (digit_hold) {
        digit_hold = 0;
        if (digit_held()) {
            digit_hold = 1;
            // A digit already used as a command may also be bound to gear. While it is held, the
            // polled commands are read to the end and thrown away, so that one press does not do
            // both.
            for (int id = game_config.PollCommand(); id != 0; id = game_config.NextCommand()) {
            }
            return;
        }
    }
    on_foot_wheel = (mouse_buttons & 6) ? 0 : game_config.MouseWheel();
    bool readied = false;
    for (int id = game_config.PollCommand(); id != 0; id = game_config.NextCommand()) {
        const Binding b = binding_command(p, id);
        if (b == Binding::end_call) return;
        if (b == Binding::grenade_readied) readied = true;
    }
    // Letting go of the grenade key is what throws. Frame one with the key starts the fuse at 5000
    // and sets readied; further held frames set readied again; the first pass without it finds the
    // fuse above 0 and throws with whatever is left.
    if (!readied && p->grenade_fuse_ms > 0) throw_grenade(p, 1);
}

} // namespace

// Works through the waiting codes until the queue is empty or a command ends the reading, then
// runs the held controls. Those still run after a stop, a lost code or an intercepted key, but not
// during the medical kit's action, during the pause after it, or once the player is no longer on
// foot.
void key_commands_on_foot()
{
    ShipRecord* p = player_object;
    if (!p) return;
    if ((root_menu && entry_mode == 1) || p->self_care_ms != 0) {
        // The per-object update runs the action each frame; only while a menu holds the world still
        // does it advance from here, so that it never runs twice in one frame.
        if (open_menu_count != 0) use_medical_kit(p, frame_ms);
        // Set afresh on each frame of the action, so the countdown begins only when the action is
        // over. With 20 ms frames the hundredth frame after it brings the pause to 0 and reads
        // keys again.
        if (p->self_care_ms != 0) on_foot_key_pause_ms = 2000;
        return;
    }
    on_foot_key_pause_ms = std::max(on_foot_key_pause_ms - frame_ms, 0);
    if (on_foot_key_pause_ms > 0) return;

    for (;;) {
        int code = next_key();
        if (code != 0 && !modifier_code(code)) {
            personnel_screen_open = 0;
            // A key closes the open menus only in entry mode 0; 434 is spared so that a screenshot
            // can show the menu.
            if (entry_mode == 0 && code != 434 && root_menu) menu_close_all();
        }
        if (!(mouse_buttons & 3)) menu_click_consumed = 0;
        // Called with 0 as well, so the interceptor gets its turn on a frame without keys. When it
        // takes the code, reading ends and any later codes stay waiting.
        if (key_intercept(code)) {
            if (code != 0) debug_printf("key %d\n", code);
            break;
        }
        // The untranslated code is kept for the log. TacopsKey may turn a code into 0, which then
        // ends the loop just as an empty queue does.
        const int read = code;
        if (command_view_region) code = TacopsKey(code);
        if (code >= 2 && code <= 11) {
            // Codes 2..11 become index 0..9. Only a digit that was taken sets digit_hold; one that
            // was refused leaves the gear bindings free to act.
            if (digit_key_command(code - 2)) digit_hold = 1;
            debug_printf("key %d\n", read);
            continue;
        }
        if (code == 0) {
            if (read != 0) debug_printf("key %d\n", read);
            break;
        }
        const Row row = key_table(p, code);
        debug_printf(row == Row::lost ? "key %d lost\n" : "key %d\n", read);
        if (row != Row::read) break;
        // The command may have removed or replaced the player, or put him aboard a craft, so the
        // old pointer must not be used for the next code. Returning here also keeps the on-foot
        // controls from acting on a craft.
        p = player_object;
        if (!p || !p->on_foot) return;
    }
    p = player_object;
    if (p) continuous_controls(p);
}

// The orders menu of the player's target and the answers to the yes/no questions.
#include "commands/keyboard.h"

#include "audio/sound.h"
#include "commands/key_commands.h"
#include "commands/menus.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "flight/cargo_transfer.h"
#include "flight/craft_movement.h"
#include "flight/docking.h"
#include "flight/orders.h"
#include "flight/person_ai.h"
#include "flight/player_eject.h"
#include "flight/region_transit.h"
#include "flight/supply_platforms.h"
#include "flight/view_sequences.h"
#include "gfx/gfx_device.h"
#include "hud/contact_selection.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "onfoot/person_actions.h"
#include "platform/clock.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

// Serves the keyboard while an orders menu or a yes/no question is up. entry_mode_key takes a key
// code, 0 for no key, and goes by entry_mode: 11 opens a menu for the player's HUD target and
// moves on to 12 (orders), 13 (a notice that the target takes none) or 0 (no target). In other
// modes a nonzero question_kind sends the key to the question. The question's text lives in a
// message of the commlink queues, found by its prompt, so the look-up has to come before
// question_kind is cleared.
int pause_passes = 0;
std::uint8_t digit_hold = 0;

namespace {

constexpr int KEY_YES = 21; // Y
constexpr int KEY_NO = 49;  // N
constexpr int KEY_USE = 53; // '/'
constexpr int KEY_ESC = 1;
// A bit of the craft's status_byte: set when a jump has to come before the planetfall, cleared
// when planetfall begins at once.
constexpr std::uint8_t RECORD_PLANETFALL_ON_ARRIVAL = 0x40;
// Distance from craft to feature up to which, the limit included, planetfall begins without a
// jump.
constexpr double PLANETFALL_REACH = 10000000.0;

// Null without a player craft, without a HUD target, or when as_dynamic yields none. A result that
// is not null therefore also proves that player_object is set.
DynamicObject* dynamic_target()
{
    ShipRecord* p = player_object;
    return p && p->hud_target ? as_dynamic(p->hud_target) : nullptr;
}

// The format must hold exactly one %s. A missing object or an empty name prints as N/A, so F2 can
// read "Defend/Escort N/A". The name is an argument and not the format, so a percent sign in it
// does no harm; text beyond 255 characters is cut off.
std::string with_name(const char* format, const WorldObject* object)
{
    const char* name = object ? object_name(object) : nullptr;
    char text[256];
    std::snprintf(text, sizeof text, format, name && *name ? name : "N/A");
    return text;
}

// The menus of this file are roots of their own, centred on the screen.
Menu* new_root_menu(const std::string& title)
{
    menu_close_all();
    Menu* m = menu_new(1);
    // Object names come from the data: they are taken as they are, never as menu markers.
    m->AddItem(MENU_TITLE, title, 0, 1);
    m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
    return m;
}

// Call this after the last AddItem, since the layout works on the items present. Centre comes last
// and decides the final place, whatever mouse position the layout was given.
void show_root_menu(Menu* m)
{
    m->LayoutColumns(mouse_x, mouse_y, screen_height - 1);
    m->Centre(0, 0);
    menu_note_open(m);
}

// F10 docks the target with the designated object when both are fleet craft or neither is.
bool dock_available(const WorldObject* target, const WorldObject* designated)
{
    if (!target || !designated) return false;
    // Compares two yes/no results, not the slots: slots 3 and 20 agree, -1 and -1 agree, while 3
    // and -1 differ and rule docking out.
    return (object_fleet_slot(target) >= 0) == (object_fleet_slot(designated) >= 0);
}

// Each way out sets entry_mode to something other than 11, so the menu is built once and not again
// on the next call.
void open_orders_menu()
{
    ShipRecord* p = player_object;
    WorldObject* target = p ? p->hud_target : nullptr;
    if (!target) {
        entry_mode = 0;
        return;
    }
    if (!as_dynamic(target) || !object_is_commandable(target)) {
        Menu* m = new_root_menu(with_name("Cannot issue orders to %s", target));
        int n = 0;
        m->AddItem(MENU_ITEM, "ESC: \tCancel", ++n, 1);
        m->AddItem(MENU_ITEM, "< >\tCycle targets", ++n, 1);
        show_root_menu(m);
        entry_mode = 13;
        return;
    }
    WorldObject* designated = p->designated_target;
    const bool dock = dock_available(target, designated);
    Menu* m = new_root_menu(with_name("Orders to %s", target));
    int n = 0;
    m->AddItem(MENU_ITEM, "ESC: \tCancel", ++n, 1);
    m->AddItem(MENU_ITEM, " F1 \tDefend/Escort Me", ++n, 1);
    m->AddItem(MENU_ITEM, with_name(" F2 \tDefend/Escort %s", designated), ++n, 1);
    m->AddItem(MENU_ITEM, with_name(" F3 \tEngage/Attack %s", designated), ++n, 1);
    m->AddItem(MENU_ITEM, " F4 \tS.A.D.", ++n, 1);
    m->AddItem(MENU_ITEM, " F5 \tS.E.A.D.", ++n, 1);
    m->AddItem(MENU_ITEM, " F6 \tC.A.P.", ++n, 1);
    m->AddItem(MENU_ITEM, " F7 \tHALT", ++n, 1);
    m->AddItem(MENU_ITEM, " F8 \tRTB", ++n, 1);
    m->AddItem(MENU_ITEM, with_name(" F9 \tRepair %s", designated), ++n, 1);
    // Without a possible dock the item stays in its place, reads N/A and changes colour. This is
    // display only; the F10 key makes the same test again.
    MenuItem* f10 = m->AddItem(MENU_ITEM, with_name(" F10\tDock with %s", dock ? designated : nullptr), ++n, 1);
    if (!dock) f10->colour = 64;
    m->AddItem(MENU_ITEM, " F11\tProceed to Supply Station", ++n, 1);
    m->AddItem(MENU_ITEM, " F12\tResume Waypoints", ++n, 1);
    m->AddItem(MENU_ITEM, "< >\tCycle targets", ++n, 1);
    show_root_menu(m);
    entry_mode = 12;
}

// Builds nothing itself. Mode 11 makes the next entry_mode_key call open the menu that fits the
// new HUD target, which may be the orders, the notice or none.
void reopen_for_next_contact(int code)
{
    select_contact(code == 51 ? 1 : 2);
    menu_close_all();
    entry_mode = 11;
}

void orders_menu_key(int code)
{
    // No key leaves the menu up; without this test 0 would reach the default case and close it.
    if (code == 0) return;
    ShipRecord* p = player_object;
    DynamicObject* t = dynamic_target();
    // A target that died meanwhile takes no more orders; the keys only close the menu.
    if (t && !t->IsActive()) t = nullptr;
    WorldObject* designated = p ? p->designated_target : nullptr;
    switch (code) {
    case 51:
    case 52: reopen_for_next_contact(code); return;
    case 59:
        if (t) {
            // Escorting the player starts afresh: the earlier escorted object and action are
            // cleared before the order, which F2 leaves to order_escort alone. p cannot be null
            // here because t is set.
            t->escorted = nullptr;
            t->action = 0;
            object_set_target(t, p);
            order_escort(t, p);
        }
        break;
    case 60:
        if (t) order_escort(t, designated);
        break;
    case 61:
        if (t) order_strike(t, designated);
        break;
    case 62:
        // The second argument is the region index, as the fleet craft menus pass it; here no
        // region is named and -1 goes in for S.A.D., S.E.A.D. and C.A.P. alike.
        if (t) order_sad(t, -1, -1);
        break;
    case 63:
        if (t) order_sead(t, -1, -1);
        break;
    case 64:
        if (t) order_cap(t, -1, -1);
        break;
    case 65:
        if (t) order_halt(t);
        break;
    case 66:
        if (t) order_return_to_base(t);
        break;
    case 67: break;
    case 68:
        // Tested again because the designated target may have changed since the menu was built.
        if (t && dock_available(t, designated)) order_dock(t, designated, 0, 0);
        break;
    case 87:
        if (t) ai_choose_post_slot(t);
        break;
    case 88:
        if (t) resume_waypoints(t);
        break;
    // Any other key, not just Esc, closes the menu without an order.
    default:
        menu_close_all();
        entry_mode = 0;
        return;
    }
    if (root_menu) menu_close_all();
    entry_mode = 0;
    // Reached after the function keys, also when there was no live target to order; the cancelling
    // keys return before it.
    digit_hold = 1;
}

// Unlike the orders menu, the notice ignores keys it does not know and stays open.
void notice_key(int code)
{
    if (code == 1) {
        menu_close_all();
        entry_mode = 0;
    } else if (code == 51 || code == 52) {
        reopen_for_next_contact(code);
    }
}

// The message that carries the question being shown: the current message of a queue with its kind.
CrewMessage* question_message()
{
    for (MessageQueue& queue : commlink_queues)
        if (queue.current && queue.current->prompt == question_kind) return queue.current;
    return nullptr;
}

// The answer's withdrawal: the question is over and its message leaves at the next step.
void withdraw_answered()
{
    // Must run while question_kind still names the question. Answers are taken only at display_ms
    // 0, and the decrement moves the message off that value.
    if (CrewMessage* m = question_message()) --m->display_ms;
    question_kind = 0;
}

void log_answer(int kind, bool yes)
{
    debug_printf("question %d answered %s\n", kind, yes ? "yes" : "no");
}

void restore_view()
{
    // The on-foot view is kept, since view 1 would replace it.
    if (view_mode != VIEW_ON_FOOT) select_view(1);
}

// The wait of the paused game: each pass presents the picture this frame has drawn (the world and the
// HUD, with the pause message over them) once more, so the window stays served, the frame count goes on
// and the view stays as it was. A key code, or the request to close the window, ends it.
void pause_wait()
{
    sound_mute_channels();
    music_mute();
    // Keys typed before the pause would otherwise end it at once.
    flush_keys();
    const char* text = nullptr;
    if (CrewMessage* m = question_message()) text = m->text;
    // Drawn once into the scene still open, before the loop, so the held picture already contains
    // the text.
    if (gfx_device && text && *text) draw_text(text, screen_width / 2, screen_height / 2, 9, 1, 15, true);
    picture_held = true;
    for (;;) {
        if (!frame_flip) break; // nobody could press a key
        // The open scene has to end before the flip, and a new one begins after it. Every way out
        // of the loop leaves a scene open for the caller: the first break comes before EndScene,
        // the others after BeginScene.
        if (gfx_device) gfx_device->EndScene();
        pump_messages();
        frame_flip();
        if (gfx_device) gfx_device->BeginScene();
        if (next_key() != 0) break;
        if (window_close_requested()) break;
        platform_sleep_ms(10);
    }
    picture_held = false;
    music_unmute();
    // The paused time is not a frame's time.
    last_frame_time = static_cast<int>(platform_clock_ms());
}

// The yes to question 12. Within reach the planetfall begins now; farther off a jump is started
// and the record marked for planetfall on arrival. Under tow, or when the target is no base
// feature, nothing happens.
void planetfall_answer(ShipRecord* p)
{
    if (!p || is_under_tow(p)) return;
    WorldObject* feature = p->hud_target;
    if (!feature || !object_is_base_feature(feature)) return;
    if (feature->position.Minus(p->position).Length() <= PLANETFALL_REACH) {
        p->status_byte &= static_cast<std::uint8_t>(~RECORD_PLANETFALL_ON_ARRIVAL);
        set_planet_data_of_object(p, object_region_feature(feature));
        begin_planetfall(feature->position);
        return;
    }
    // Noted before hyperspace_key, which may change jump_anomaly. The mark is set only if this
    // very call started a jump: not when one was already under way, nor when none came about.
    const bool jumping = p->jump_anomaly != nullptr;
    hyperspace_key();
    if (jumping || !p->jump_anomaly) return;
    set_planet_data_of_object(p, object_region_feature(feature));
    p->status_byte |= RECORD_PLANETFALL_ON_ARRIVAL;
}

void question_key(int code)
{
    ShipRecord* p = player_object;
    const int kind = question_kind;
    // These kinds depend on the HUD target. Once it is gone or inactive, the question ends
    // unanswered, even on a pass without a key.
    if (p && (kind == 6 || kind == 7 || kind == 10 || kind == 14) && (!p->hud_target || !p->hud_target->IsActive())) {
        question_withdraw();
        debug_printf("question %d withdrawn\n", kind);
        return;
    }
    CrewMessage* m = question_message();
    if (!m) {
        // The message went away without its question: the keys must not stay taken.
        question_kind = 0;
        return;
    }
    // Keys count only once the message is in phase 0 with no display time left; earlier ones are
    // dropped.
    if (m->phase != 0 || m->display_ms != 0) return;
    // A count left over from a pause question would make the next pause start a pass early.
    if (kind != 2) pause_passes = 0;
    // Codes that differ by a multiple of 100 count as one key: 121 gives 21, the Y.
    const int key = code % 100;
    const bool yes = key == KEY_YES;
    const bool no = key == KEY_NO;
    switch (kind) {
    case 1:
    case 18:
        if (yes) {
            log_answer(kind, true);
            session_result = kind == 1 ? 2 : 3;
        } else if (no) {
            log_answer(kind, false);
            withdraw_answered();
        }
        break;
    case 2:
        // The first pass raises the count to 1 and leaves; the second makes it 2 and waits.
        if (++pause_passes < 2) break;
        pause_wait();
        debug_printf("question 2 withdrawn\n");
        withdraw_answered();
        pause_passes = 0;
        break;
    case 3:
        if (yes) {
            log_answer(kind, true);
            // Withdrawn before the action, because clearing question_kind afterwards would wipe
            // out any question the action had raised. The other answers keep this order too.
            withdraw_answered();
            tow_transit();
        } else if (no) {
            log_answer(kind, false);
            if (gamer) {
                // Each no doubles the wait. The product is formed as int and capped: 20000 gives
                // 40000, stored as 32767, where a bare cast to 16 bits would give -25536.
                const int doubled = gamer->tow_wait * 2;
                gamer->tow_wait = static_cast<std::int16_t>(
                    doubled > std::numeric_limits<std::int16_t>::max() ? std::numeric_limits<std::int16_t>::max() : doubled);
            }
            withdraw_answered();
        }
        break;
    case 4:
        // Any key ends this question, but its message is left to run its course.
        if (code != 0) question_kind = 0;
        break;
    case 6:
    case 14:
        if (yes || no) {
            log_answer(kind, yes);
            withdraw_answered();
            if (kind == 6)
                answer_delivery(yes);
            else
                answer_capture(yes);
        }
        break;
    case 7:
    case 8:
    case 10:
        if (!yes && !no) break;
        log_answer(kind, yes);
        withdraw_answered();
        // No is logged and withdrawn as well; only yes with a player craft goes on to the action.
        if (!yes || !p) break;
        if (kind == 7) {
            load_cargo_craft(p, p->target ? as_dynamic(p->target) : nullptr, 445, 461);
            p->display_page = 1;
        } else if (kind == 8) {
            player_eject(1);
        } else {
            recover_craft();
        }
        break;
    case 9:
        if (!yes && !no) break;
        log_answer(kind, yes);
        withdraw_answered();
        if (yes && p && !p->on_foot) leave_craft(p->region, 0);
        break;
    case 11:
        if (code == 0) break;
        debug_printf("question 11 withdrawn\n");
        // The text is read from the message before the message is withdrawn.
        goto_screen(17, m->text, SCREEN_FLIGHT);
        withdraw_answered();
        break;
    case 12:
        if (!yes && !no) break;
        log_answer(kind, yes);
        withdraw_answered();
        if (yes)
            planetfall_answer(p);
        else
            hyperspace_key();
        // No still jumps; it only leaves out the planetfall.
        break;
    case 13:
        // Away from a planet surface the question has lost its point and any key ends it; on one,
        // only Y or N does.
        if (!(p && p->region && p->region->planet_surface)) {
            if (code == 0) break;
            debug_printf("question 13 withdrawn\n");
            withdraw_answered();
        } else if (yes || no) {
            log_answer(kind, yes);
            withdraw_answered();
            if (yes) answer_return_to_space(1);
        }
        break;
    case 16:
    case 17:
        if (yes || no || key == KEY_USE) {
            if (key == KEY_USE)
                debug_printf("question %d withdrawn\n", kind);
            else
                log_answer(kind, yes);
            withdraw_answered();
            // The '/' key ends the question like a no, since yes is false for it; only the log
            // line differs.
            if (!yes) break;
            restore_view();
            if (kind == 16)
                use_supply_station();
            else
                open_region_menu();
        } else if (kind == 16 && code != 0) {
            // With kind 16 any other key just brings the view back; the question stays open.
            restore_view();
        }
        break;
    default:
        // A question of a kind without an action (5, 15, or one a script names) still ends on an answer
        // or on Esc, so it never keeps the keys.
        if (yes || no || key == KEY_ESC) {
            debug_printf("question %d withdrawn\n", kind);
            withdraw_answered();
        }
        break;
    }
}

} // namespace

// An open menu goes before a question, which gets no keys until entry_mode leaves 11 to 13. The
// result is 0 whatever the key did.
int entry_mode_key(int code)
{
    switch (entry_mode) {
    case 11: open_orders_menu(); break;
    case 12: orders_menu_key(code); break;
    case 13: notice_key(code); break;
    default:
        if (question_kind != 0) question_key(code);
        break;
    }
    return 0;
}

// Ends a question without an answer. Prompt 0 keeps question_message from matching this message to
// a later question, and the player's HUD target is dropped as well.
void question_withdraw()
{
    if (CrewMessage* m = question_message()) {
        m->display_ms = 0;
        m->phase = -127;
        m->prompt = 0;
    }
    question_kind = 0;
    if (player_object) player_object->hud_target = nullptr;
}

#include "screens/screen_loop.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "crew/gamer.h"
#include "crew/profile_export.h"
#include "crew/strategic_step.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_popups.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>

int photo_number = 0;
void (*screen_shot_observer)(const char*) = nullptr;
void (*frame_hook)() = nullptr;
void (*minute_hook)() = nullptr;
int ui_cursor_x = 0, ui_cursor_y = 0, ui_buttons = 0;
std::uint8_t screen_switch_lock = 0;
ScreenLoopObserver screen_loop_observer;

const std::int32_t screen_permission_table[6][11] = {
    {20, 18, 19, 8, 11, 10, 17, 7, -1, 0, 0},
    {20, 18, 19, 9, 8, 10, 17, 7, -1, 0, 0},
    {20, 18, 8, 10, 17, 7, -1, 0, 0, 0, 0},
    {20, 18, 9, 8, 10, 17, 7, -1, 0, 0, 0},
    {20, 8, 10, 17, 7, -1, 0, 0, 0, 0, 0},
    {20, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

// The tick's running state.
struct TickState {
    bool started = false;
    std::uint32_t recorded = 0;
    std::uint32_t counter = 0;
    int previous = 0;
    int offset = 0;
};
TickState tick_state;

// The click's auto-repeat: the rectangle pressed last, the actions so far and the tick of the next.
struct RepeatState {
    int top = -1, left = -1, bottom = -1, right = -1;
    int count = 0;
    int next_tick = 0;
};
RepeatState repeat;

// The hover box's record: rectangle and value (-1: no box).
struct HoverRecord {
    int top = 0, left = 0, bottom = 0, right = 0;
    int value = -1;
};
HoverRecord hover_record;

struct Tooltip {
    ScreenImage saved;
    int y = 0, x = 0;
    int shown_tick = -1; // -1: none shown
};
Tooltip tooltip;

bool same_zone(const HotZone& a, const HotZone& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.value == b.value &&
           a.callback == b.callback && a.image == b.image && a.tag == b.tag && a.flags == b.flags &&
           a.redraw == b.redraw;
}

// The switch-key command that acted and whose control is still held; 0 for none.
int acted_command = 0;

bool is_frontend_command(int command)
{
    return (command >= 1 && command <= 8) || command == 10 || command == 11 || command == 14 || command == 15;
}

// The front-end command of a control held now, by its screen: 0 for none.
int held_frontend_command()
{
    for (int command = game_config.PollCommand(); command; command = game_config.NextCommand())
        if (is_frontend_command(command)) return command;
    return 0;
}

// The front-end command of the next key pressed since the last pass, with the modifiers it was queued
// with, other than `acted` (the command that acted and whose key is still held: its auto-repeat); 0 for
// none. A key pressed and let go between two passes is no longer held when a pass reads the controls,
// but its press is in the key queue. The screens are the queue's only reader while they run: the entries
// up to that command are taken out of it (the others are no switch key), and those after it stay for the
// next pass. Left there, a name typed on the career form and a dozen switch keys would fill the queue,
// and every later press would be dropped.
int queued_frontend_command(int acted)
{
    for (int entry = key_queue.pop(); entry != 0; entry = key_queue.pop()) {
        const int scan = (entry >> 8) & 0xff;
        int modifiers = 0;
        if (entry & queued_shift_bit) modifiers |= MODIFIER_SHIFT;
        if (entry & queued_alt_bit) modifiers |= MODIFIER_ALT;
        if (entry & queued_ctrl_bit) modifiers |= MODIFIER_CTRL;
        const int command = game_config.key_table[scan * 8 + modifiers];
        if (is_frontend_command(command) && command != acted) return command;
    }
    return 0;
}

int screen_of_command(int command)
{
    static const int screens[] = {0, 18, 19, 8, 9, 10, 11, 17, 7};
    if (command >= 1 && command <= 8) return screens[command];
    if (command == 11) return 98;
    if (command == 15) return 20;
    return 0;
}

void strategic_clock(std::uint32_t pass_start)
{
    strategic_timer_ms -= int(std::uint32_t(time_ms()) - pass_start);
    if (strategic_timer_ms >= 0) return;
    strategic_timer_ms += 12000;
    if (!gamer) return;
    if (screen_loop_observer.strategic) screen_loop_observer.strategic();
    if (minute_hook) minute_hook();
    strategic_step();
    if (active_screen == 18 || active_screen == 9 || active_screen == 19) {
        frontend_font_select(nullptr);
        screen_status_line(450, 470);
    }
}

// A zone's image drawn again over its hover box.
void redraw_zone_image(const HotZone& zone)
{
    if (zone.redraw)
        zone.redraw(zone);
    else if (zone.image)
        image_blit(*zone.image, zone.top, zone.left, true);
}

// The part of a pass from the switch keys on; 0 (nothing), or the loop's result in `result`.
bool pass_body(int flags, int& result)
{
    int x = 0, y = 0;
    cursor_position(x, y);
    int buttons = mouse_buttons;
    if ((flags & SCREEN_LOOP_POPUP) && in_popup_corner(x, y)) {
        const int chosen = screen_switch_popup();
        if (chosen > 0 && chosen != active_screen) {
            result = chosen;
            return true;
        }
        cursor_position(x, y);
        buttons = mouse_buttons;
    }
    ui_cursor_y = y;
    ui_cursor_x = x;
    ui_buttons = buttons;

    // A switch key acts once a press: held on into the screen it opened (the quit confirmation, say), it
    // does nothing more until it is let go.
    const int held = gamer && first_pressed_vkey() != 0 ? held_frontend_command() : 0;
    if (held != acted_command) acted_command = 0;
    // Without a commander the switch keys do nothing; the keys pressed meanwhile (a name typed on the
    // career form) are read and dropped all the same, so none acts once the career is made.
    int queued = queued_frontend_command(acted_command);
    if (!gamer) queued = 0;
    if (queued != 0 || (held != 0 && acted_command == 0)) {
        const int command = queued != 0 ? queued : held;
        acted_command = command;
        int target = screen_of_command(command);
        if (command == 10) {
            screen_shot();
            // Wait for the key to go up; every turn is a frame.
            while (held_frontend_command() == 10 && !window_close_requested()) {
                screen_flip();
                platform_sleep_ms(1);
            }
        } else if (command == 14) {
            export_profile();
        } else if (command == 15) {
            export_profile();
        }
        if (target != 0 && target != active_screen && !screen_permitted(permission_row(false), target)) target = 0;
        if (target != 0 && target != active_screen) {
            result = target;
            return true;
        }
    }

    if (active_text_field && text_field_input(active_text_field) != 0) {
        HotZone* completed = active_text_field;
        if (completed->field) text_field_caret(*completed->field, false);
        HotZone* next = text_field_next();
        active_text_field = next;
        if (next && next->field) text_field_caret(*next->field, true);
        if (!next) {
            if (!completed->callback) {
                result = completed->value;
                return true;
            }
            HotZone copy = *completed;
            const int r = copy.callback(&copy);
            if (r != 0 && (copy.flags & ZONE_ENDS_LOOP)) {
                result = r;
                return true;
            }
        }
    }

    HotZone* zone = zone_find(y, x, zone_layers, kZoneLayers, 0);
    if (!zone) zone_find(y, x, zone_layers, kZoneLayers, 1);

    if (zone && zone->image && !same_zone(*zone, hovered_zone)) {
        HotZone shown = *zone;
        shown.value = 0;
        hover_highlight(&shown);
        if (hovered_zone.value != -1) redraw_zone_image(hovered_zone);
        hovered_zone = *zone;
        if (screen_loop_observer.hover) screen_loop_observer.hover(zone->value);
    } else if (!(zone && zone->image) && hovered_zone.value != -1) {
        HotZone none = hovered_zone;
        none.value = -1;
        hover_highlight(&none);
        redraw_zone_image(hovered_zone);
        hovered_zone = HotZone();
        hovered_zone.value = -1;
        if (screen_loop_observer.hover) screen_loop_observer.hover(-1);
    }

    if (buttons == 0 && zone && (zone->flags & ZONE_HOVER_ACTION) && zone->callback) {
        HotZone copy = *zone;
        copy.pressed = 1;
        zone->callback(&copy);
    }

    if (buttons != 0 && zone) {
        if (zone->flags & ZONE_TEXT_FIELD) {
            if (active_text_field != zone) {
                if (active_text_field && active_text_field->field) text_field_caret(*active_text_field->field, false);
                active_text_field = zone;
                if (zone->field) text_field_caret(*zone->field, true);
            }
            return false;
        }
        if (zone->top != repeat.top || zone->left != repeat.left || zone->bottom != repeat.bottom ||
            zone->right != repeat.right) {
            repeat.top = zone->top;
            repeat.left = zone->left;
            repeat.bottom = zone->bottom;
            repeat.right = zone->right;
            repeat.count = 0;
            repeat.next_tick = ui_tick() + 2;
        }
        if (repeat.count == 0) frontend_sound_play(frontend_click_sound);
        if (repeat.count == 0 || repeat.next_tick < ui_tick()) {
            ++repeat.count;
            if (screen_loop_observer.action) screen_loop_observer.action(zone->value, repeat.count);
            if (repeat.count < 55) {
                const int c = repeat.count;
                const int gap = c <= 4 ? 5 : c <= 9 ? 4 : c <= 19 ? 3 : c <= 29 ? 2 : c <= 39 ? 1 : 0;
                repeat.next_tick = ui_tick() + gap;
            }
            if (!zone->callback) {
                result = zone->value;
                return true;
            }
            HotZone copy = *zone;
            copy.pressed = 1;
            const int r = copy.callback(&copy);
            if (r != 0 && (copy.flags & ZONE_ENDS_LOOP)) {
                result = r;
                return true;
            }
        }
    } else {
        repeat.count = 0;
        repeat.next_tick = ui_tick() + 2;
    }
    return false;
}

} // namespace

int screen_loop(int flags)
{
    for (;;) {
        if (window_close_requested()) return 0;
        const std::uint32_t pass_start = std::uint32_t(time_ms());
        if (frame_hook) frame_hook();
        int result = 0;
        const bool ended = pass_body(flags, result);
        if (ended) return result;
        screen_flip();
        platform_sleep_ms(20);
        strategic_clock(pass_start);
        if (window_close_requested()) return 0;
        if (flags & SCREEN_LOOP_ONE_PASS) return -1;
    }
}

int screen_run()
{
    return screen_loop(SCREEN_LOOP_POPUP);
}

int ui_tick()
{
    TickState& t = tick_state;
    const std::uint32_t now = platform_clock_ms();
    if (!t.started) {
        t.started = true;
        t.recorded = now;
    } else if (now - t.recorded >= 4) {
        t.counter += (now - t.recorded) / 4;
        t.recorded = now;
    }
    const int tick = int(t.counter / 8);
    // The counter's wrap is hidden behind a fixed offset.
    if (tick < t.previous) t.offset += 1573041;
    t.previous = tick;
    return tick + t.offset;
}

void ui_tick_reset()
{
    tick_state = TickState();
}

void screen_shot()
{
    if (gfx_device) gfx_device->FlushText();
    for (; photo_number < 999; ++photo_number) {
        char name[64];
        std::snprintf(name, sizeof name, ".\\SHOTS\\PHOTO%03d.png", photo_number);
        std::error_code ec;
        if (std::filesystem::exists(path_resolve(name), ec)) continue;
        if (gfx_device && gfx_device->SaveScreenshot(name) && screen_shot_observer) screen_shot_observer(name);
        return;
    }
}

void tooltip_show(int y, int x, const char* text)
{
    tooltip_hide(true, true);
    if (!text) return;
    const int width = text_width(text);
    image_grab_screen(tooltip.saved, y, x, 14, width);
    tooltip.saved.width = width;
    tooltip.saved.height = 14;
    print_left(text, x, y);
    tooltip.y = y;
    tooltip.x = x;
    tooltip.shown_tick = ui_tick();
}

void tooltip_hide(bool forced, bool restore)
{
    if (tooltip.shown_tick < 0) return;
    if (!forced && ui_tick() - tooltip.shown_tick < 90) return;
    if (restore) image_blit(tooltip.saved, tooltip.y, tooltip.x, false);
    image_free(tooltip.saved);
    tooltip.shown_tick = -1;
}

void tooltip_expire()
{
    if (tooltip.shown_tick >= 0 && ui_tick() - tooltip.shown_tick > 90) tooltip_hide(true, true);
}

int permission_row(bool popup)
{
    if (!gamer) return 0;
    const bool instant = gamer->instant_action_kind != 0;
    if (gamer->assignment == GAME_MODE_INSTANT_ACTION && (popup ? !instant : instant)) return 5;
    const bool docked = gamer->dock_location[0] != 0;
    int row = 0;
    switch (player_state()) {
    case 0:
        row = docked ? 1 : 0;
        break;
    case 1:
        row = docked ? 2 : 4;
        break;
    case 2:
        row = docked ? 3 : 2;
        break;
    case 3:
        row = popup && docked ? 3 : 2;
        break;
    default:
        row = 4;
        break;
    }
    char asset_class[sizeof gamer->asset_class + 1] = {};
    std::snprintf(asset_class, sizeof asset_class, "%.*s", int(sizeof gamer->asset_class), gamer->asset_class);
    if (strcasecmp(asset_class, "None") == 0) row = 4;
    return row;
}

bool screen_permitted(int row, int screen)
{
    if (row < 0 || row > 5) return false;
    for (std::int32_t cell : screen_permission_table[row]) {
        if (cell == -1) return false;
        if (cell == screen) return true;
    }
    return false;
}

bool in_popup_corner(int x, int y)
{
    return x >= 572 && x <= 620 && y >= 20 && y <= 50;
}

std::uint8_t set_screen_switch_lock(std::uint8_t value)
{
    const std::uint8_t old = screen_switch_lock;
    screen_switch_lock = value;
    return old;
}

void hover_box_draw(const HotZone& zone, bool on)
{
    const int width = zone.right - zone.left + 1, height = zone.bottom - zone.top + 1;
    if (zone.left < 0 || zone.left > 639 || zone.top < 0 || zone.top > 479 || width < 0 || width > 639 || height < 0 ||
        height > 479)
        return;
    if (screen_loop_observer.hover_box) screen_loop_observer.hover_box(zone.top, zone.left, zone.bottom, zone.right, on);
    if (on) {
        if (gfx_device) {
            gfx_device->FlushText();
            // The box adds light to what is under it.
            if (RenderDevice* device = gfx_device->render()) device->SetRenderState(kRsAlphaBlendEnable, 1);
            fill_bevel_box(zone.left + 1, zone.top + 1, zone.right, zone.bottom, 0, 0x7F7F3F00u);
        }
        return;
    }
    screen_restore_rect(zone.top - 1, zone.left - 1, zone.bottom - zone.top + 2, zone.right - zone.left + 2);
}

int hover_highlight(const HotZone* zone)
{
    if (!zone) {
        hover_record.value = -1;
        return 0;
    }
    HoverRecord& r = hover_record;
    if (zone->value == r.value && zone->top == r.top && zone->left == r.left && zone->bottom == r.bottom &&
        zone->right == r.right)
        return zone->value;
    if (r.value != -1) {
        HotZone old;
        old.top = r.top;
        old.left = r.left;
        old.bottom = r.bottom;
        old.right = r.right;
        hover_box_draw(old, false);
    }
    r.top = zone->top;
    r.left = zone->left;
    r.bottom = zone->bottom;
    r.right = zone->right;
    r.value = zone->value;
    if (r.value != -1) hover_box_draw(*zone, true);
    return zone->value;
}

void screen_loop_reset()
{
    tick_state = TickState();
    repeat = RepeatState();
    hover_record = HoverRecord();
    image_free(tooltip.saved);
    tooltip = Tooltip();
    hovered_zone = HotZone();
    hovered_zone.value = -1;
    clicked_zone = HotZone();
    frame_hook = nullptr;
    minute_hook = nullptr;
    screen_loop_observer = ScreenLoopObserver();
    photo_number = 0;
    ui_cursor_x = ui_cursor_y = ui_buttons = 0;
    screen_switch_lock = 0;
}

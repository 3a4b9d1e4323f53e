/*
 * Draws front-end text through the graphics device and reads keys and mouse for the screens. The
 * print functions leave alignment to the device, while the aligned ones shift x by the measured
 * width first; both end in fe_draw_text with the current colour. Without a device, text measures 0
 * and nothing is drawn. Modifiers are read from the platform by scan code, clicks are found by
 * comparing button states between calls, and a single masked entry lives here from begin to free.
 */
#include "screens/frontend_text.h"

#include "core/display_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "core/text_utils.h"
#include "crew/gamer.h"
#include "gfx/gfx_device.h"
#include "platform/keyboard_map.h"
#include "platform/window.h"
#include "screens/frontend_sounds.h"
#include "screens/hot_zones.h"
#include "screens/screen_loop.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

std::uint32_t current_text_colour = 0xffffffffu;
std::uint32_t text_background_colour = 0;
void (*frontend_text_observer)(int, int, const char*, std::uint32_t) = nullptr;

void fe_draw_text(const char* text, int x, int y, std::uint32_t colour, int horizontal, int vertical)
{
    if (!text || !*text) return;
    if (frontend_text_observer) {
        const int width = text_width(text), height = text_height(text);
        // The device aligns the text itself, so the start is worked out here only for the
        // observer. At x 320 with a width of 100, right alignment reports 220 and centred 270.
        const int at_x = horizontal == 1 ? x - width : horizontal == 2 ? x - width / 2 : x;
        const int at_y = vertical == 1 ? y - height : vertical == 2 ? y - height / 2 : y;
        frontend_text_observer(at_x, at_y, text, colour);
    }
    // A box without alpha blends to nothing: it is not drawn at all.
    const std::uint32_t box = (text_background_colour >> 24) == 0 ? 0xff000000u : text_background_colour;
    if (gfx_device) gfx_device->DrawText(text, x, y, colour, horizontal, vertical, nullptr, box);
}

void print_left(const char* text, int x, int y)
{
    fe_draw_text(text, x, y, current_text_colour, 0, 0);
}
void print_right(const char* text, int x, int y)
{
    fe_draw_text(text, x, y, current_text_colour, 1, 0);
}
void print_centre(const char* text, int x, int y)
{
    fe_draw_text(text, x, y, current_text_colour, 2, 0);
}

int text_width(const char* text)
{
    return gfx_device && text ? gfx_device->GetTextWidth(text, -1) : 0;
}

std::string text_cut_to_width(const char* text, int room)
{
    return text_cut_with_stop(text, room, [](const std::string& s) { return text_width(s.c_str()); });
}

int text_height(const char* text)
{
    return gfx_device && text ? gfx_device->GetTextHeight(text, -1) : 0;
}

int text_align_x(int x, int alignment, const char* text)
{
    if (alignment == 1) return x - text_width(text);
    if (alignment == 2) return x - text_width(text) / 2;
    return x;
}

void text_aligned(int y, int x, int alignment, const char* text)
{
    // The alignment is already in x, so 0 is passed on; passing it again would shift the text
    // twice.
    fe_draw_text(text, text_align_x(x, alignment, text), y, current_text_colour, 0, 0);
}
void text_right_yx(int y, int x, const char* text)
{
    text_aligned(y, x, 1, text);
}
void text_centre_yx(int y, int x, const char* text)
{
    text_aligned(y, x, 2, text);
}
void text_left_yx(int y, int x, const char* text)
{
    text_aligned(y, x, 0, text);
}
void text_right(const char* text, int y, int x)
{
    text_aligned(y, x, 1, text);
}
void text_centre(const char* text, int y, int x)
{
    text_aligned(y, x, 2, text);
}
void text_left(const char* text, int y, int x)
{
    text_aligned(y, x, 0, text);
}
void text_colour(std::uint32_t argb)
{
    current_text_colour = argb;
}
void text_background(std::uint32_t argb)
{
    text_background_colour = argb;
}

bool frontend_font_load(int& handle)
{
    const char* name = game_config.GetString("JXFEFontName");
    handle = gfx_device ? gfx_device->CreateFont(name && *name ? name : "Tahoma Bold", game_config.GetInt("JXFEFontSize"),
                                                 game_config.GetInt("JXFEFontFlags"))
                        : -1;
    if (handle < 0) handle = -1;
    return handle >= 0;
}

void frontend_font_free(int& handle)
{
    if (handle >= 0 && gfx_device) gfx_device->DeleteFont(handle);
    // Reset even without a device, so a stale handle can't be selected or deleted later.
    handle = -1;
}

void frontend_font_select(const int* handle)
{
    const int id = handle ? *handle : shell_font;
    if (gfx_device) gfx_device->SelectFont(id < 0 ? 1 : id);
}

namespace {

bool scan_held(int a, int b)
{
    return platform_key_is_down(a) || platform_key_is_down(b);
}

// The mouse state of the last mouse_click: the button state reported and the state seen.
int click_reported = 0;

} // namespace

int first_pressed_vkey()
{
    int lowest = 0;
    // Scan codes don't follow virtual-key order, so the walk goes to the end. With Q (81) and A
    // (65) held, Q is met first, but 65 is returned.
    for (int scan = 1; scan < 256; ++scan) {
        if (!platform_key_is_down(scan)) continue;
        const int vk = scan_to_vk(scan);
        if (vk <= 0 || vk > 255 || vk == 1 || vk == 2 || (vk >= 16 && vk <= 18) || (vk >= 160 && vk <= 165)) continue;
        if (lowest == 0 || vk < lowest) lowest = vk;
    }
    return lowest;
}

int next_typed_char()
{
    return char_queue_get();
}

// A waiting character wins. While a button is down mouse_click alone answers, even with 0, so
// modifiers show only with no button held; Alt and Ctrl together give 0x600.
int key_with_modifiers()
{
    if (int c = next_typed_char()) return std::toupper(c & 0xff);
    if (mouse_buttons != 0) return mouse_click();
    return (alt_held() ? 2 : 0) << 8 | (shift_held() ? 1 : 0) << 8 | (ctrl_held() ? 4 : 0) << 8;
}

int mouse_click()
{
    int x = 0, y = 0;
    // The position isn't used; the call pumps the messages, so that mouse_buttons is current.
    cursor_position(x, y);
    const int state = mouse_buttons & 3;
    // A press returns 13 once, then 0 while held; the release resets click_reported for the next
    // press. Both buttons together also reset it and return 0.
    if (state != click_reported) {
        click_reported = 0;
        if (state == 1 || state == 2) {
            click_reported = state;
            return state == 1 ? 13 : 32;
        }
    }
    return 0;
}

bool shift_held()
{
    return scan_held(42, 54);
}
bool alt_held()
{
    // The right-hand key is the left one's scan code plus 128: 56 and 184 here, 29 and 157 for
    // Ctrl.
    return scan_held(56, 184);
}
bool ctrl_held()
{
    return scan_held(29, 157);
}

namespace {

// The field points into mask and buffer, so the three are kept together and neither may be
// reallocated while the entry is in use.
struct MaskedEntry {
    TextField field;
    std::string mask;
    std::unique_ptr<char[]> buffer;
};
std::unique_ptr<MaskedEntry> masked;

} // namespace

void masked_text_entry_begin(const char* mask, int x, int y)
{
    masked = std::make_unique<MaskedEntry>();
    masked->mask = mask ? mask : "";
    // One character per mask position plus the terminator; make_unique zeroes it, so the text
    // starts empty.
    masked->buffer = std::make_unique<char[]>(masked->mask.size() + 1);
    masked->field.mask = masked->mask.c_str();
    masked->field.buffer = masked->buffer.get();
    masked->field.x = x;
    masked->field.y = y;
    masked->field.colour = current_text_colour;
    // The background is kept before the caret is drawn over it.
    text_field_keep_background(masked->field);
    text_field_caret(masked->field, true);
}

int masked_text_entry(int key)
{
    return masked ? text_field_key(masked->field, key) : 0;
}

const char* masked_text_entry_text()
{
    // The pointer is valid only until the entry is freed or another one begins.
    return masked ? masked->buffer.get() : "";
}

void masked_text_entry_free()
{
    masked.reset();
}

bool caste_has_ranks()
{
    if (!gamer) return false;
    const int caste = gamer->caste;
    return caste == 0 || caste == 1 || caste == 2 || caste == 6;
}

void cursor_position(int& x, int& y)
{
    pump_messages();
    // An inactive window reports 0, 0 instead of an old position.
    if (!platform_main_window_active()) {
        x = y = 0;
        return;
    }
    x = mouse_x - screen_offset_x;
    y = mouse_y - screen_offset_y;
}

#include "platform/input_translate.h"

#include "platform/keyboard_map.h"

namespace {

// Decodes one UTF-8 sequence; returns the code point (0xFFFD for a broken sequence) and advances p.
unsigned next_code_point(const unsigned char*& p)
{
    unsigned c = *p++;
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    unsigned cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((*p & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

} // namespace

void InputTranslator::emit(unsigned message, WindowParam wparam, WindowLParam lparam)
{
    WindowMessage m;
    m.window = window_;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    out_.push_back(m);
}

bool InputTranslator::key_is_down(int scan_code) const
{
    if (scan_code <= 0 || scan_code > 0xFF) return false;
    if (down_[scan_code]) return true;
    // The extended twin answers only where it is the same key to the game: the arrows for the keypad,
    // keypad Enter, the right Ctrl and Alt. PrintScreen is not keypad '*', keypad '/' is not '/', Pause is
    // not Num Lock, though each queues its twin's code.
    const int twin = scan_code | 0x80;
    return scan_code < 0x80 && down_[twin] && scan_to_vk(twin) == scan_to_vk(scan_code);
}

void InputTranslator::key_state(std::uint8_t (&state)[256]) const
{
    for (int i = 0; i < 256; ++i) state[i] = down_[i] ? 0x80 : 0;
}

bool InputTranslator::take_keypad_press(int scan_code)
{
    if (scan_code < 71 || scan_code > 83) return false;
    bool pressed = keypad_pressed_[scan_code];
    keypad_pressed_[scan_code] = false;
    return pressed;
}

void InputTranslator::key(int usage, bool down, bool repeat, bool numlock)
{
    KeyCodes k = key_codes_from_usage(usage, numlock);
    if (!k.scan || !k.vk) return;
    bool was_down = down_[k.scan];
    if (!down && !was_down) return; // a release whose press went to another window
    down_[k.scan] = down;
    // A tap between two reads still counts once: the digit keys of the keypad remember their press.
    if (down && ((k.vk >= VK_NUMPAD0 && k.vk <= VK_NUMPAD9) || k.vk == VK_DECIMAL)) keypad_pressed_[k.scan] = true;

    bool alt = key_is_down(0x38);
    bool ctrl = key_is_down(0x1D);
    (void)repeat;
    // With Alt held (and Ctrl not), and for F10 and Alt itself, keys arrive as system keys.
    bool sys = !ctrl && (alt || k.vk == VK_F10 || k.vk == VK_MENU);
    if (!down && k.vk == VK_MENU) sys = !ctrl;

    WindowLParam lparam = 1 | (WindowLParam(k.scan & 0x7F) << 16);
    if (k.scan & 0x80) lparam |= WindowLParam(1) << 24;
    if (alt) lparam |= WindowLParam(1) << 29;
    if (was_down) lparam |= WindowLParam(1) << 30;
    if (!down) lparam |= WindowLParam(1) << 31;
    emit(down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP), WindowParam(k.vk), lparam);

    if (!down) return;
    // Keys whose characters the text events do not carry: the control characters.
    int c = 0;
    switch (k.vk) {
    case VK_RETURN:
        c = 0x0D;
        break;
    case VK_BACK:
        c = 0x08;
        break;
    case VK_TAB:
        c = 0x09;
        break;
    case VK_ESCAPE:
        c = 0x1B;
        break;
    default:
        if (ctrl && !alt && k.vk >= 'A' && k.vk <= 'Z') c = k.vk - 'A' + 1;
        break;
    }
    if (c) emit(sys ? WM_SYSCHAR : WM_CHAR, WindowParam(c), lparam);
}

void InputTranslator::text(const char* utf8)
{
    if (!utf8) return;
    bool sys = key_is_down(0x38) && !key_is_down(0x1D);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned cp = next_code_point(p);
        if (cp == 0 || cp > 0xFF) continue; // outside Latin-1: the game cannot show it
        emit(sys ? WM_SYSCHAR : WM_CHAR, WindowParam(cp), 1);
    }
}

unsigned InputTranslator::mouse_flags() const
{
    unsigned f = unsigned(mouse_buttons_);
    if (key_is_down(0x2A) || key_is_down(0x36)) f |= MK_SHIFT;
    if (key_is_down(0x1D)) f |= MK_CONTROL;
    return f;
}

static WindowLParam mouse_lparam(int x, int y)
{
    return WindowLParam((unsigned(x) & 0xFFFF) | ((unsigned(y) & 0xFFFF) << 16));
}

void InputTranslator::mouse_move(int x, int y)
{
    emit(WM_MOUSEMOVE, mouse_flags(), mouse_lparam(x, y));
}

void InputTranslator::mouse_button(int button, bool down, int x, int y)
{
    unsigned bit;
    unsigned msg_down, msg_up;
    switch (button) {
    case 1:
        bit = MK_LBUTTON, msg_down = WM_LBUTTONDOWN, msg_up = WM_LBUTTONUP;
        break;
    case 2:
        bit = MK_MBUTTON, msg_down = WM_MBUTTONDOWN, msg_up = WM_MBUTTONUP;
        break;
    case 3:
        bit = MK_RBUTTON, msg_down = WM_RBUTTONDOWN, msg_up = WM_RBUTTONUP;
        break;
    default:
        return;
    }
    if (down)
        mouse_buttons_ |= int(bit);
    else
        mouse_buttons_ &= ~int(bit);
    emit(down ? msg_down : msg_up, mouse_flags(), mouse_lparam(x, y));
}

void InputTranslator::mouse_enter()
{
    emit(WM_SETCURSOR, 0, HTCLIENT);
}

void InputTranslator::mouse_leave()
{
    emit(WM_NCMOUSEMOVE, 0, 0);
}

void InputTranslator::focus(bool gained)
{
    if (!gained) release_all_keys();
    emit(gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void InputTranslator::minimised()
{
    emit(WM_SIZE, SIZE_MINIMIZED, 0);
}

void InputTranslator::resized(int width, int height)
{
    emit(WM_SIZE, SIZE_RESTORED, mouse_lparam(width, height));
}

void InputTranslator::close()
{
    emit(WM_CLOSE, 0, 0);
}

void InputTranslator::release_all_keys()
{
    for (bool& d : down_) d = false;
    for (bool& p : keypad_pressed_) p = false;
    mouse_buttons_ = 0;
}

// The key ring and the key codes of the keyboard.
#include "commands/keyboard.h"

#include "core/input_queues.h"
#include "platform/keyboard_state.h"
#include "platform/window.h"

KeyRing key_ring;
int entry_mode = 0;

namespace {

constexpr int ring_size = 10;

// The scan codes of the modifier keys; each also answers for its right-hand or extended twin.
constexpr int scan_ctrl = 29;
constexpr int scan_left_shift = 42;
constexpr int scan_right_shift = 54;
constexpr int scan_alt = 56;

// The keys that share their scan code with the cursor block: keypad 7..9, 4..6, 1..3, 0 and the point.
bool keypad_scan(int scan)
{
    return scan >= 71 && scan <= 83 && scan != 74 && scan != 78;
}

} // namespace

void keyboard_open()
{
    key_ring = KeyRing();
    flush_keys();
}

int next_key()
{
    if (key_ring.count > 0) {
        --key_ring.count;
        int code = key_ring.codes[key_ring.read];
        key_ring.read = (key_ring.read + 1) % ring_size;
        return code;
    }
    int entry = key_queue_get();
    if (entry == 0) return 0;
    int code = (entry >> 8) & 0xff;
    // The modifiers held now, and those held when the key was queued: a slow frame reads a Ctrl+F that
    // was pressed and let go since the last one, and it is still Ctrl+F.
    if (key_is_down(scan_ctrl) || (entry & queued_ctrl_bit)) code += 400;
    if (key_is_down(scan_left_shift) || key_is_down(scan_right_shift) || (entry & queued_shift_bit)) code += 100;
    if (key_is_down(scan_alt) || (entry & queued_alt_bit)) code += 200;
    return code;
}

int push_key(int code)
{
    if (key_ring.count >= ring_size) return 0;
    key_ring.codes[key_ring.write] = code;
    key_ring.write = (key_ring.write + 1) % ring_size;
    ++key_ring.count;
    return 1;
}

void flush_keys()
{
    while (next_key() != 0) {
    }
}

bool key_down(int scan_code)
{
    if (entry_mode != 0 && scan_code != scan_ctrl && scan_code != scan_left_shift && scan_code != scan_alt)
        return false;
    if (!platform_main_window_active()) return false;
    bool held = key_is_down(scan_code) != 0;
    if (!platform_num_lock_on() || !keypad_scan(scan_code)) return held;
    // Reading a keypad key forgets its tap even while it is held, so a key held over many frames does not
    // read as held once more after it went up.
    bool tapped = platform_keypad_pressed_since_last_query(scan_code);
    return held || tapped;
}

bool num_lock_key_down()
{
    std::uint8_t state[256];
    platform_keyboard_state(state);
    return key_down(69) && state[69] != 0;
}

bool key_intercept(int code)
{
    if (entry_mode == 0 && question_kind == 0) return false;
    entry_mode_key(code);
    return true;
}


// The key ring and the key codes of the keyboard.
#include "commands/keyboard.h"

#include "core/input_queues.h"

KeyRing key_ring;

namespace {

constexpr int ring_size = 10;

// The scan codes of the modifier keys; each also answers for its right-hand or extended twin.
constexpr int scan_ctrl = 29;
constexpr int scan_left_shift = 42;
constexpr int scan_right_shift = 54;
constexpr int scan_alt = 56;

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
    if (key_is_down(scan_ctrl)) code += 400;
    if (key_is_down(scan_left_shift) || key_is_down(scan_right_shift)) code += 100;
    if (key_is_down(scan_alt)) code += 200;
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

/*
 * Translates keys between three numberings: USB HID usages, set-1 scan codes and virtual keys, and
 * turns virtual keys into characters. One constant table serves the lookups by usage and by scan
 * code, both of which walk it from the top and take the first matching row; the character mapping
 * is a separate switch. InputTranslator::key converts incoming usages here, and its key_is_down
 * compares the virtual keys of two scan codes to decide whether they are the same key. Nothing is
 * stored between calls, so they may come in any order, and zero is the answer for an unknown key
 * throughout.
 */
#include "platform/keyboard_map.h"

#include "platform/window.h"

namespace {

// Usages are unique across the rows, but scan codes are not: usages 49 and 50 share 0x2B. Rows
// that share a scan code must also share vk, or the reverse lookup would depend on their order.
struct UsageEntry {
    int usage;
    int scan;
    int vk;
    int vk_numlock; // the keypad's meaning with NumLock on; 0 when the same as vk
};

// USB HID usages of the keyboard page with their set-1 codes (extended 0x80 | code) and virtual keys.
constexpr UsageEntry usage_table[] = {
    {4, 0x1E, 'A', 0},
    {5, 0x30, 'B', 0},
    {6, 0x2E, 'C', 0},
    {7, 0x20, 'D', 0},
    {8, 0x12, 'E', 0},
    {9, 0x21, 'F', 0},
    {10, 0x22, 'G', 0},
    {11, 0x23, 'H', 0},
    {12, 0x17, 'I', 0},
    {13, 0x24, 'J', 0},
    {14, 0x25, 'K', 0},
    {15, 0x26, 'L', 0},
    {16, 0x32, 'M', 0},
    {17, 0x31, 'N', 0},
    {18, 0x18, 'O', 0},
    {19, 0x19, 'P', 0},
    {20, 0x10, 'Q', 0},
    {21, 0x13, 'R', 0},
    {22, 0x1F, 'S', 0},
    {23, 0x14, 'T', 0},
    {24, 0x16, 'U', 0},
    {25, 0x2F, 'V', 0},
    {26, 0x11, 'W', 0},
    {27, 0x2D, 'X', 0},
    {28, 0x15, 'Y', 0},
    {29, 0x2C, 'Z', 0},
    {30, 0x02, '1', 0},
    {31, 0x03, '2', 0},
    {32, 0x04, '3', 0},
    {33, 0x05, '4', 0},
    {34, 0x06, '5', 0},
    {35, 0x07, '6', 0},
    {36, 0x08, '7', 0},
    {37, 0x09, '8', 0},
    {38, 0x0A, '9', 0},
    {39, 0x0B, '0', 0},
    {40, 0x1C, VK_RETURN, 0},
    {41, 0x01, VK_ESCAPE, 0},
    {42, 0x0E, VK_BACK, 0},
    {43, 0x0F, VK_TAB, 0},
    {44, 0x39, VK_SPACE, 0},
    {45, 0x0C, VK_OEM_MINUS, 0},
    {46, 0x0D, VK_OEM_PLUS, 0},
    {47, 0x1A, VK_OEM_4, 0},
    {48, 0x1B, VK_OEM_6, 0},
    {49, 0x2B, VK_OEM_5, 0},
    {50, 0x2B, VK_OEM_5, 0},
    {51, 0x27, VK_OEM_1, 0},
    {52, 0x28, VK_OEM_7, 0},
    {53, 0x29, VK_OEM_3, 0},
    {54, 0x33, VK_OEM_COMMA, 0},
    {55, 0x34, VK_OEM_PERIOD, 0},
    {56, 0x35, VK_OEM_2, 0},
    {57, 0x3A, VK_CAPITAL, 0},
    {58, 0x3B, VK_F1, 0},
    {59, 0x3C, VK_F1 + 1, 0},
    {60, 0x3D, VK_F1 + 2, 0},
    {61, 0x3E, VK_F1 + 3, 0},
    {62, 0x3F, VK_F1 + 4, 0},
    {63, 0x40, VK_F1 + 5, 0},
    {64, 0x41, VK_F1 + 6, 0},
    {65, 0x42, VK_F1 + 7, 0},
    {66, 0x43, VK_F1 + 8, 0},
    {67, 0x44, VK_F1 + 9, 0},
    {68, 0x57, VK_F1 + 10, 0},
    {69, 0x58, VK_F1 + 11, 0},
    {70, 0xB7, VK_SNAPSHOT, 0},
    {71, 0x46, VK_SCROLL, 0},
    {72, 0xC5, VK_PAUSE, 0},
    {73, 0xD2, VK_INSERT, 0},
    {74, 0xC7, VK_HOME, 0},
    {75, 0xC9, VK_PRIOR, 0},
    {76, 0xD3, VK_DELETE, 0},
    {77, 0xCF, VK_END, 0},
    {78, 0xD1, VK_NEXT, 0},
    {79, 0xCD, VK_RIGHT, 0},
    {80, 0xCB, VK_LEFT, 0},
    {81, 0xD0, VK_DOWN, 0},
    {82, 0xC8, VK_UP, 0},
    {83, 0x45, VK_NUMLOCK, 0},
    {84, 0xB5, VK_DIVIDE, 0},
    {85, 0x37, VK_MULTIPLY, 0},
    {86, 0x4A, VK_SUBTRACT, 0},
    {87, 0x4E, VK_ADD, 0},
    {88, 0x9C, VK_RETURN, 0},
    {89, 0x4F, VK_END, VK_NUMPAD0 + 1},
    {90, 0x50, VK_DOWN, VK_NUMPAD0 + 2},
    {91, 0x51, VK_NEXT, VK_NUMPAD0 + 3},
    {92, 0x4B, VK_LEFT, VK_NUMPAD0 + 4},
    {93, 0x4C, 0x0C /* clear */, VK_NUMPAD0 + 5},
    {94, 0x4D, VK_RIGHT, VK_NUMPAD0 + 6},
    {95, 0x47, VK_HOME, VK_NUMPAD0 + 7},
    {96, 0x48, VK_UP, VK_NUMPAD0 + 8},
    {97, 0x49, VK_PRIOR, VK_NUMPAD0 + 9},
    {98, 0x52, VK_INSERT, VK_NUMPAD0},
    {99, 0x53, VK_DELETE, VK_DECIMAL},
    {100, 0x56, VK_OEM_102, 0},
    {101, 0xDD, VK_APPS, 0},
    {224, 0x1D, VK_CONTROL, 0},
    {225, 0x2A, VK_SHIFT, 0},
    {226, 0x38, VK_MENU, 0},
    {227, 0xDB, VK_LWIN, 0},
    {228, 0x9D, VK_CONTROL, 0},
    {229, 0x36, VK_SHIFT, 0},
    {230, 0xB8, VK_MENU, 0},
    {231, 0xDC, VK_RWIN, 0},
};

} // namespace

// Usage 96 gives scan 0x48 with VK_UP while numlock is false and VK_NUMPAD0 + 8 while it is true;
// the scan code is the same either way. An unlisted usage gives zero for both codes, which
// InputTranslator::key drops.
KeyCodes key_codes_from_usage(int usage, bool numlock)
{
    for (const auto& e : usage_table) {
        if (e.usage != usage) continue;
        KeyCodes k;
        k.scan = e.scan;
        // A zero vk_numlock means Num Lock makes no difference, so such a key keeps vk in both
        // states.
        k.vk = numlock && e.vk_numlock ? e.vk_numlock : e.vk;
        return k;
    }
    return {};
}

int vk_to_char(int vk)
{
    // Letter and digit virtual keys have the same values as their ASCII characters, so they pass
    // through unchanged.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    // Relies on the ten keypad codes being consecutive: VK_NUMPAD0 + 7 becomes '7'. With Num Lock
    // off the same key arrives as VK_HOME and falls through to 0.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return 0x09;
    case VK_RETURN:
        return 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    case VK_SPACE:
        return ' ';
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return ';';
    case VK_OEM_PLUS:
        return '=';
    case VK_OEM_COMMA:
        return ',';
    case VK_OEM_MINUS:
        return '-';
    case VK_OEM_PERIOD:
        return '.';
    case VK_OEM_2:
        return '/';
    case VK_OEM_3:
        return '`';
    case VK_OEM_4:
        return '[';
    case VK_OEM_5:
        return '\\';
    case VK_OEM_6:
        return ']';
    case VK_OEM_7:
        return '\'';
    // Gives the same character as VK_OEM_5, so a character cannot be mapped back to a single key.
    case VK_OEM_102:
        return '\\';
    default:
        return 0;
    }
}

// Keypad 8 (0x48) and the up arrow (0xC8) both give VK_UP, which is how key_is_down accepts one
// for the other. 0x37 gives VK_MULTIPLY but 0xB7 gives VK_SNAPSHOT, so those stay separate keys;
// changing a vk in the table can alter that pairing.
int scan_to_vk(int scan)
{
    if (scan <= 0 || scan > 0xFF) return 0;
    // The plain key of a code: keypad keys answer with their navigation meaning.
    for (const auto& e : usage_table)
        if (e.scan == scan) return e.vk;
    return 0;
}

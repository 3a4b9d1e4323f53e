/*
 * Feeds key, text, mouse and focus events to an InputTranslator and checks the window messages it
 * appends to the queue it was given. The translator remembers held keys and buttons between calls,
 * so the order of calls inside a test matters, while each test starts with a fresh translator and
 * queue. Keys go in as USB usages and come out as scan codes and virtual keys; state queries add
 * 0x80 to the scan code of an extended key. The stateless lookup functions are checked directly.
 */
#include "platform/input_translate.h"

#include "platform/keyboard_map.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// USB HID usages of the keys used below.
enum {
    U_A = 4,
    U_C = 6,
    U_X = 27,
    U_RETURN = 40,
    U_F4 = 61,
    U_F10 = 67,
    U_UP = 82,
    U_KP7 = 95,
    U_KP8 = 96,
    U_LCTRL = 224,
    U_LSHIFT = 225,
    U_LALT = 226,
    U_RALT = 230
};

// Bits 16 to 23 of lparam leave out the extended flag, so the up arrow reads as 0x48 here although
// its state is kept under 0xC8.
int scan_of(const WindowMessage& m)
{
    return int((m.lparam >> 16) & 0xff);
}
// Bit 24 tells the arrow from keypad 8 when the scan codes are equal.
bool extended(const WindowMessage& m)
{
    return (m.lparam >> 24) & 1;
}

} // namespace

TEST(InputTranslate, KeysCarrySetOneScanCodesAndVirtualKeys)
{
    std::deque<WindowMessage> out;
    InputTranslator t(out);
    // After the usage come pressed, auto-repeat and the Num Lock state.
    t.key(U_A, true, false, true);
    t.key(U_A, true, true, true);
    t.key(U_A, false, false, true);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].message, unsigned(WM_KEYDOWN));
    EXPECT_EQ(out[0].wparam, WindowParam('A'));
    EXPECT_EQ(scan_of(out[0]), 0x1E);
    // Bit 30 holds the previous state of the key, so it is clear on a first press.
    EXPECT_FALSE((out[0].lparam >> 30) & 1);
    EXPECT_TRUE((out[1].lparam >> 30) & 1); // auto-repeat: the key was already down
    EXPECT_EQ(out[2].message, unsigned(WM_KEYUP));
    // Bit 31 is the transition bit, set when the key is going up.
    EXPECT_TRUE((out[2].lparam >> 31) & 1);

    // The arrow shares its scan code with keypad 8 and is flagged extended.
    out.clear();
    t.key(U_UP, true, false, true);
    EXPECT_EQ(out[0].wparam, WindowParam(VK_UP));
    EXPECT_EQ(scan_of(out[0]), 0x48);
    EXPECT_TRUE(extended(out[0]));
    EXPECT_TRUE(t.key_is_down(0xC8));
    // A code without the high bit answers for either twin, while 0xC8 means the extended key
    // alone. That is why keypad 8 below satisfies 0x48 but not 0xC8.
    EXPECT_TRUE(t.key_is_down(0x48));
    t.key(U_UP, false, false, true);
    t.key(U_KP8, true, false, true);
    EXPECT_TRUE(t.key_is_down(0x48));
    EXPECT_FALSE(t.key_is_down(0xC8));
    // A code above 255 is no key. Cut to its low byte it would be 0x48, which is down at this
    // point.
    EXPECT_FALSE(t.key_is_down(0x148));
}

TEST(InputTranslate, KeypadFollowsNumLock)
{
    EXPECT_EQ(key_codes_from_usage(U_KP7, true).vk, VK_NUMPAD0 + 7);
    EXPECT_EQ(key_codes_from_usage(U_KP7, false).vk, VK_HOME);
    EXPECT_EQ(key_codes_from_usage(U_KP7, false).scan, 0x47);
    EXPECT_EQ(key_codes_from_usage(U_RALT, false).scan, 0xB8);
    EXPECT_EQ(key_codes_from_usage(999, false).vk, 0);
    EXPECT_EQ(vk_to_char('Q'), 'Q');
    EXPECT_EQ(vk_to_char(VK_OEM_2), '/');
    EXPECT_EQ(vk_to_char(VK_F1), 0);
    // A bare scan code carries no Num Lock state, and the keypad key resolves to its cursor
    // meaning.
    EXPECT_EQ(scan_to_vk(0x48), VK_UP);
    EXPECT_EQ(scan_to_vk(0x1E), 'A');
}

TEST(InputTranslate, AltMakesSystemKeysAndF10IsOne)
{
    std::deque<WindowMessage> out;
    InputTranslator t(out);
    t.key(U_F10, true, false, false);
    EXPECT_EQ(out.back().message, unsigned(WM_SYSKEYDOWN));
    t.key(U_LALT, true, false, false);
    EXPECT_EQ(out.back().message, unsigned(WM_SYSKEYDOWN));
    EXPECT_EQ(out.back().wparam, WindowParam(VK_MENU));
    t.key(U_X, true, false, false);
    EXPECT_EQ(out.back().message, unsigned(WM_SYSKEYDOWN));
    // Bit 29 is the context code, set while Alt is held.
    EXPECT_TRUE((out.back().lparam >> 29) & 1);
    t.text("x");
    EXPECT_EQ(out.back().message, unsigned(WM_SYSCHAR));
    t.key(U_LALT, false, false, false);
    EXPECT_EQ(out.back().message, unsigned(WM_SYSKEYUP));
    // With Ctrl held Alt combinations are ordinary keys.
    t.key(U_LCTRL, true, false, false);
    t.key(U_LALT, true, false, false);
    t.key(U_F4, true, false, false);
    EXPECT_EQ(out.back().message, unsigned(WM_KEYDOWN));
}

TEST(InputTranslate, CharactersAsLatin1)
{
    std::deque<WindowMessage> out;
    InputTranslator t(out);
    // C3 A9 decodes to 0xE9 and fits in one byte; E2 82 AC is 0x20AC and is dropped, as is the
    // lone lead byte at the end. Two messages remain.
    t.text("a\xC3\xA9\xE2\x82\xAC\xC3"); // 'a', e acute, the euro sign (not Latin-1), a cut sequence
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].wparam, WindowParam('a'));
    EXPECT_EQ(out[1].wparam, WindowParam(0xE9));
    out.clear();
    t.text(nullptr);
    EXPECT_TRUE(out.empty());
    // Control characters come with their keys.
    t.key(U_RETURN, true, false, true);
    // The key-down comes first and its character second.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].message, unsigned(WM_CHAR));
    EXPECT_EQ(out[1].wparam, WindowParam(13));
    t.key(U_LCTRL, true, false, true);
    t.key(U_C, true, false, true);
    // Ctrl turns a letter into its place in the alphabet: 'C' is 0x43, and 0x43 & 0x1f = 3.
    EXPECT_EQ(out.back().wparam, WindowParam(3));
}

TEST(InputTranslate, MouseFocusAndClose)
{
    std::deque<WindowMessage> out;
    InputTranslator t(out);
    t.key(U_LSHIFT, true, false, true);
    t.mouse_button(1, true, 12, 34);
    EXPECT_EQ(out.back().message, unsigned(WM_LBUTTONDOWN));
    EXPECT_EQ(out.back().wparam, WindowParam(MK_LBUTTON | MK_SHIFT));
    // x goes in the low word and y in the high word; the shift binds tighter than the or.
    EXPECT_EQ(out.back().lparam, WindowLParam(12 | 34 << 16));
    t.mouse_button(3, true, 1, 2);
    // The flags describe everything held now, so the left button from the earlier press is still
    // included.
    EXPECT_EQ(out.back().wparam, WindowParam(MK_LBUTTON | MK_RBUTTON | MK_SHIFT));
    t.mouse_leave();
    EXPECT_EQ(out.back().message, unsigned(WM_NCMOUSEMOVE));
    // Losing the focus lets go of every held key and button.
    t.focus(false);
    EXPECT_EQ(out.back().message, unsigned(WM_KILLFOCUS));
    EXPECT_FALSE(t.key_is_down(0x2A));
    // A move carries the current button and Shift flags, so a zero wparam proves that all three
    // were forgotten.
    t.mouse_move(1, 1);
    EXPECT_EQ(out.back().wparam, WindowParam(0));
    t.minimised();
    EXPECT_EQ(out.back().wparam, WindowParam(SIZE_MINIMIZED));
    t.close();
    EXPECT_EQ(out.back().message, unsigned(WM_CLOSE));
    // A release whose press went elsewhere is not reported.
    size_t n = out.size();
    // A was never pressed on this translator, so its release adds no message.
    t.key(U_A, false, false, true);
    EXPECT_EQ(out.size(), n);
}

TEST(InputTranslate, KeyboardStateByScanCode)
{
    std::deque<WindowMessage> out;
    InputTranslator t(out);
    t.key(U_UP, true, false, true);
    t.key(U_RALT, true, false, true);
    t.key(U_KP8, true, false, false);
    t.key(U_KP8, false, false, false);
    std::uint8_t state[256];
    // The array is not initialised, so key_state has to write all 256 entries for the loop below
    // to hold.
    t.key_state(state);
    // The arrow and the right Alt are extended keys; keypad 8 (its twin) went up again.
    for (int s = 0; s < 256; ++s) EXPECT_EQ(state[s], s == 0xC8 || s == 0xB8 ? 0x80 : 0) << s;
    t.focus(false);
    t.key_state(state);
    EXPECT_EQ(state[0xC8], 0);
}

TEST(InputTranslate, KeypadDigitsRememberTheirPressUntilAsked)
{
    std::deque<WindowMessage> out;
    InputTranslator t(out);
    t.key(U_KP8, true, false, true);
    t.key(U_KP8, false, false, true);
    // The press outlives the release, and taking it clears it, so the second call finds nothing.
    EXPECT_TRUE(t.take_keypad_press(0x48));
    EXPECT_FALSE(t.take_keypad_press(0x48));
    // Without Num Lock the key is a cursor key, and the arrow never was a digit.
    t.key(U_KP8, true, false, false);
    t.key(U_UP, true, false, true);
    EXPECT_FALSE(t.take_keypad_press(0x48));
    EXPECT_FALSE(t.take_keypad_press(0xC8));
    // The focus going elsewhere forgets a press.
    t.key(U_KP7, true, false, true);
    // Keypad 7 is still waiting to be taken when the focus goes.
    t.focus(false);
    EXPECT_FALSE(t.take_keypad_press(0x47));
}

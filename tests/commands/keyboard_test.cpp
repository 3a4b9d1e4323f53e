#include "commands/keyboard.h"

#include "core/display_state.h"
#include "core/input_queues.h"
#include "game/window_proc.h"
#include "platform/keyboard_state.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class KeyRingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        key_queue.clear();
        keyboard_open();
    }
    void TearDown() override
    {
        key_queue.clear();
        keyboard_open();
    }
    // A keystroke as the window procedure queues it: the scan code in bits 8..15, the character below.
    static void type(int scan, int character) { key_queue.push(scan << 8 | character); }

    static std::vector<int> drain()
    {
        std::vector<int> out;
        while (int code = next_key()) out.push_back(code);
        return out;
    }
};

TEST_F(KeyRingTest, TenCodesWaitAndTheEleventhIsLost)
{
    for (int code = 1; code <= 10; ++code) EXPECT_EQ(push_key(code * 100 + 31), 1);
    EXPECT_EQ(push_key(999), 0);
    EXPECT_EQ(key_ring.count, 10);
    std::vector<int> expected;
    for (int code = 1; code <= 10; ++code) expected.push_back(code * 100 + 31);
    EXPECT_EQ(drain(), expected);

    // The positions wrap: a ring that was full takes ten more in order.
    for (int code = 1; code <= 10; ++code) push_key(code);
    EXPECT_EQ(drain(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(KeyRingTest, PushedCodesComeBeforeTheKeyboardAndStayAsPushed)
{
    type(23, 'i'); // I, waiting before anything is pushed
    type(16, 'q');
    push_key(231); // Alt+S, kept as it is
    EXPECT_EQ(drain(), (std::vector<int>{231, 23, 16}));
}

TEST_F(KeyRingTest, FlushAndOpenEmptyBothSources)
{
    push_key(59);
    type(1, 27);
    flush_keys();
    EXPECT_EQ(next_key(), 0);
    EXPECT_EQ(key_ring.count, 0);

    push_key(60);
    push_key(61);
    type(2, '1');
    keyboard_open();
    EXPECT_EQ(key_ring.read, 0);
    EXPECT_EQ(key_ring.write, 0);
    EXPECT_EQ(next_key(), 0);
    flush_keys(); // nothing waiting: returns at once
}

// USB HID usages of the keys the window system reports.
enum {
    U_A = 4,
    U_C = 6,
    U_D = 7,
    U_F = 9,
    U_S = 22,
    U_ENTER = 40,
    U_SLASH = 56,
    U_PRINT_SCREEN = 70,
    U_PAUSE = 72,
    U_KP_SLASH = 84,
    U_KP_STAR = 85,
    U_KP_ENTER = 88,
    U_UP = 82,
    U_KP8 = 96,
    U_KP_PLUS = 87,
    U_LCTRL = 224,
    U_LSHIFT = 225,
    U_LALT = 226,
    U_RCTRL = 228,
    U_RSHIFT = 229,
    U_RALT = 230
};

// Held keys as the window system reports them; every key goes up again afterwards.
class HeldKeysTest : public KeyRingTest {
  protected:
    void TearDown() override
    {
        for (int usage : held) platform_test_key(usage, false);
        platform_test_set_num_lock(false);
        entry_mode = 0;
        question_kind = 0;
        if (main_window) platform_window_destroy(main_window);
        main_window = nullptr;
        drain_messages();
        KeyRingTest::TearDown();
    }
    void press(int usage)
    {
        platform_test_key(usage, true);
        held.push_back(usage);
    }
    static void tap(int usage)
    {
        platform_test_key(usage, true);
        platform_test_key(usage, false);
    }
    // The messages of the test keys go nowhere.
    static void drain_messages()
    {
        WindowMessage m;
        while (platform_peek_message(m)) {
        }
    }

    std::vector<int> held;
};

TEST_F(HeldKeysTest, KeyCodesTakeTheModifiersHeldWhenRead)
{
    struct Case {
        std::vector<int> modifiers;
        int scan;
        int expected;
    } cases[] = {
        {{U_LSHIFT}, 31, 131},        // Shift+S
        {{U_RSHIFT}, 31, 131},        // either Shift
        {{U_LCTRL, U_LALT}, 46, 646}, // Ctrl+Alt+C
        {{U_LCTRL}, 29, 429},         // Ctrl alone: its own scan code with Ctrl held
        {{}, 31, 31},                 // S
    };
    for (const Case& c : cases) {
        type(c.scan, 0);
        for (int usage : c.modifiers) press(usage);
        EXPECT_EQ(next_key(), c.expected) << c.scan;
        for (int usage : c.modifiers) platform_test_key(usage, false);
        held.clear();
    }

    // A pushed code stays as pushed.
    press(U_LCTRL);
    push_key(231);
    EXPECT_EQ(next_key(), 231);
}

// The keys as a player presses them, each message handed to the game's window procedure as the pump
// does, and read by the next frame after all of them: a slow frame.
TEST_F(HeldKeysTest, AModifierLetGoBeforeTheFrameReadsTheKeyStillCounts)
{
    const auto deliver = [](int usage, bool down) {
        platform_test_key(usage, down);
        WindowMessage m;
        while (platform_peek_message(m)) window_proc(nullptr, m.message, m.wparam, m.lparam);
    };
    struct Case {
        std::vector<std::pair<int, bool>> presses;
        std::vector<int> codes;
    } cases[] = {
        // Ctrl+F (Ctrl queues its own code first), with either Ctrl.
        {{{U_LCTRL, true}, {U_F, true}, {U_F, false}, {U_LCTRL, false}}, {429, 433}},
        {{{U_RCTRL, true}, {U_F, true}, {U_F, false}, {U_RCTRL, false}}, {429, 433}},
        {{{U_LALT, true}, {U_D, true}, {U_D, false}, {U_LALT, false}}, {232}},     // Alt+D
        {{{U_LSHIFT, true}, {U_S, true}, {U_S, false}, {U_LSHIFT, false}}, {131}}, // Shift+S
        {{{U_F, true}, {U_F, false}}, {33}},                                       // F alone
        // Shift let go under Alt: the next key is not Shift's.
        {{{U_LSHIFT, true}, {U_LALT, true}, {U_LSHIFT, false}, {U_LALT, false}, {U_S, true}, {U_S, false}}, {31}},
    };
    for (const Case& c : cases) {
        key_queue.clear();
        shift_down = alt_down = 0;
        for (const auto& [usage, down] : c.presses) deliver(usage, down);
        EXPECT_EQ(drain(), c.codes) << c.codes.back();
    }
    // A modifier that goes down after the key, before the frame reads it, still counts.
    deliver(U_F, true);
    deliver(U_F, false);
    press(U_LCTRL);
    EXPECT_EQ(next_key(), 433);
    drain_messages();
    shift_down = alt_down = 0;
}

// Keys that queue one code: a held-key read of that code answers for both only where they are one key to
// the game. The code queued stays the shared one.
TEST_F(HeldKeysTest, KeysThatShareAQueuedCodeAreHeldOnlyAsTheKeyItself)
{
    struct Case {
        int usage;
        int code; // the scan code its key message carries, read as held
        bool held;
    } cases[] = {
        {U_PRINT_SCREEN, 55, false}, // PrintScreen is not keypad '*' (the jump on foot)
        {U_KP_STAR, 55, true},
        {U_KP_SLASH, 53, false}, // keypad '/' is not '/'
        {U_SLASH, 53, true},
        {U_PAUSE, 69, false}, // Pause is not Num Lock
        {U_UP, 72, true},     // the arrows steer as the keypad does
        {U_KP8, 72, true},
        {U_KP_ENTER, 28, true}, // either Enter
        {U_ENTER, 28, true},
        {U_RCTRL, 29, true}, // either Ctrl and Alt
        {U_RALT, 56, true},
    };
    for (const Case& c : cases) {
        drain_messages();
        platform_test_key(c.usage, true);
        WindowMessage m;
        ASSERT_TRUE(platform_peek_message(m)) << c.usage;
        EXPECT_EQ(int((m.lparam >> 16) & 0xff), c.code) << c.usage;
        EXPECT_EQ(key_down(c.code), c.held) << c.usage;
        platform_test_key(c.usage, false);
        EXPECT_FALSE(key_down(c.code)) << c.usage;
    }
    drain_messages();
}

TEST_F(HeldKeysTest, TheOrdersMenuHidesAllButTheModifiers)
{
    for (int usage : {U_A, U_LCTRL, U_LSHIFT, U_LALT, U_RSHIFT}) press(usage);
    struct Case {
        int scan;
        bool in_entry_mode;
    } cases[] = {{30, false}, {29, true}, {42, true}, {56, true}, {54, false}};
    for (const Case& c : cases) {
        entry_mode = 0;
        EXPECT_TRUE(key_down(c.scan)) << c.scan;
        entry_mode = 11;
        EXPECT_EQ(key_down(c.scan), c.in_entry_mode) << c.scan;
    }
    EXPECT_FALSE(key_down(31)); // not held at all
}

TEST_F(HeldKeysTest, NoKeyIsHeldWithoutTheFocus)
{
    ASSERT_TRUE(platform_video_init());
    main_window = platform_window_create("keys", DISPLAY_WINDOWED, 0, 0, 64, 64, platform_default_window_proc);
    ASSERT_NE(main_window, nullptr);
    platform_window_show(main_window);
    press(U_A);
    press(U_LCTRL);
    EXPECT_TRUE(key_down(30));

    platform_test_focus(false);
    // Keys that go down while another window has the focus are not the game's either.
    press(U_A);
    press(U_LCTRL);
    EXPECT_FALSE(key_down(30));
    EXPECT_FALSE(key_down(29));

    platform_test_focus(true);
    EXPECT_TRUE(key_down(30));
}

TEST_F(HeldKeysTest, NumLockMakesAKeypadTapCountOnce)
{
    platform_test_set_num_lock(true);
    ASSERT_TRUE(platform_num_lock_on());
    tap(U_KP8);
    EXPECT_TRUE(key_down(72));
    EXPECT_FALSE(key_down(72));

    // Held, it reads as held every time, and not once more after it went up.
    press(U_KP8);
    EXPECT_TRUE(key_down(72));
    EXPECT_TRUE(key_down(72));
    platform_test_key(U_KP8, false);
    held.clear();
    EXPECT_FALSE(key_down(72));

    // The arrow shares the code; the keypad's plus is no digit key.
    press(U_UP);
    EXPECT_TRUE(key_down(72));
    tap(U_KP_PLUS);
    EXPECT_FALSE(key_down(78));

    // Num Lock off: a tap is gone once the key is up.
    platform_test_key(U_UP, false);
    held.clear();
    platform_test_set_num_lock(false);
    tap(U_KP8);
    EXPECT_FALSE(key_down(72));
    platform_test_set_num_lock(true);
    EXPECT_FALSE(key_down(72));
}

TEST_F(HeldKeysTest, TheOrdersMenuAndQuestionsInterceptEveryCode)
{
    EXPECT_FALSE(key_intercept(30));
    // Esc's mode with nobody to order: the code is taken and the mode ends.
    entry_mode = 11;
    EXPECT_TRUE(key_intercept(0));
    EXPECT_EQ(entry_mode, 0);
    // A question kind whose message is gone: the code is taken and the keys are free again.
    question_kind = 3;
    EXPECT_TRUE(key_intercept(21));
    EXPECT_EQ(question_kind, 0);
    EXPECT_FALSE(key_intercept(21));
}

} // namespace

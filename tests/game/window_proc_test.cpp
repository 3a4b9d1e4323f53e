#include "game/window_proc.h"

#include "core/start_switches.h"
#include "platform/input_translate.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Builds the lparam of a key message: scan code in bits 16-23, extended flag in bit 24.
WindowLParam key_lparam(int scan, bool extended = false)
{
    return 1 | (WindowLParam(scan) << 16) | (extended ? WindowLParam(1) << 24 : 0);
}

void send(unsigned message, WindowParam wparam, WindowLParam lparam = 0)
{
    window_proc(nullptr, message, wparam, lparam);
}

void key(int vk, int scan, bool sys = false)
{
    send(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, WindowParam(vk), key_lparam(scan));
}
void key_up(int vk, int scan, bool sys = false)
{
    send(sys ? WM_SYSKEYUP : WM_KEYUP, WindowParam(vk), key_lparam(scan));
}
void chr(int c)
{
    send(WM_CHAR, WindowParam(c));
}

std::vector<int> drain(InputQueue& q)
{
    std::vector<int> out;
    while (q.get != q.put) out.push_back(q.pop());
    return out;
}

class WindowProcTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        key_queue.clear();
        char_queue.clear();
        shift_down = alt_down = 0;
        suppress_char = 1;
        mouse_x = mouse_y = mouse_buttons = mouse_buttons_previous = 0;
        display_mode = 2;
        clear_window_close_request();
    }
};

} // namespace

TEST_F(WindowProcTest, ShiftAloneQueuesNothingAndSetsTheShiftBit)
{
    key(VK_SHIFT, 42);
    EXPECT_TRUE(drain(key_queue).empty());
    EXPECT_EQ(shift_down, 1);
    key('A', 0x1E);
    chr('A');
    key_up(VK_SHIFT, 42);
    key('A', 0x1E);
    chr('a');
    EXPECT_EQ(drain(key_queue), (std::vector<int>{0x10000 | 0x1E00 | 'A', 0x1E00 | 'a'}));
    EXPECT_EQ(drain(char_queue), (std::vector<int>{'A', 'a'}));
    // Right Shift works the same.
    key(VK_SHIFT, 54);
    EXPECT_EQ(shift_down, 1);
    EXPECT_TRUE(drain(key_queue).empty());
}

TEST_F(WindowProcTest, FunctionAndCursorKeysGiveCharacterPairs)
{
    // Each key is followed by the character message the system would send; after a pair it is dropped.
    struct Case {
        int vk, scan;
        std::vector<int> chars;
    } cases[] = {
        {VK_F1, 59, {0, 59}}, {VK_F1 + 8, 67, {0, 67}}, {VK_F1 + 10, 87, {0, 87}}, {VK_F12, 88, {0, 88}},
        {VK_UP, 72, {0, 72}}, {VK_DELETE, 83, {0, 83}}, {VK_HOME, 71, {0, 71}},    {VK_SUBTRACT, 74, {'-'}},
        {VK_ADD, 78, {'-'}},  {VK_NUMLOCK, 69, {'-'}},  {VK_ESCAPE, 1, {'-'}},     {'Q', 16, {'-'}},
    };
    for (const auto& c : cases) {
        key(c.vk, c.scan);
        chr('-');
        EXPECT_EQ(drain(char_queue), c.chars) << c.scan;
        EXPECT_EQ(drain(key_queue).size(), 1u) << c.scan;
    }
}

TEST_F(WindowProcTest, F10AndAltCombinations)
{
    // F10 arrives as a system key.
    key(VK_F10, 68, true);
    EXPECT_EQ(drain(char_queue), (std::vector<int>{0, 68}));
    EXPECT_EQ(drain(key_queue), (std::vector<int>{0x4400}));

    key(VK_MENU, 56, true);
    EXPECT_EQ(alt_down, 8);
    EXPECT_TRUE(drain(key_queue).empty());
    key(VK_F1, 59, true);
    key(VK_F1 + 10, 87, true);
    key('X', 0x2D, true);
    EXPECT_EQ(drain(key_queue), (std::vector<int>{0x20000 | 59 << 8, 0x20000 | 87 << 8, 0x20000 | 0x2D00 | 'x'}));
    EXPECT_EQ(drain(char_queue), (std::vector<int>{0, 104, 0, 132, 0, 0x2D}));
    // F10 with Alt held carries the Alt bit.
    key(VK_F10, 68, true);
    EXPECT_EQ(drain(key_queue), (std::vector<int>{0x20000 | 0x4400}));
    drain(char_queue);
    key_up(VK_MENU, 56, true);
    EXPECT_EQ(alt_down, 0);
    // Without Alt a system key queues nothing.
    key('X', 0x2D, true);
    EXPECT_TRUE(drain(key_queue).empty());
    EXPECT_TRUE(drain(char_queue).empty());
}

TEST_F(WindowProcTest, KeypadWithAndWithoutNumLock)
{
    // NumLock on: the keypad key is VK_NUMPAD7 and gives the digit.
    key(VK_NUMPAD0 + 7, 71);
    chr('7');
    EXPECT_EQ(drain(char_queue), (std::vector<int>{'7'}));
    EXPECT_EQ(drain(key_queue), (std::vector<int>{71 << 8 | '7'}));
    // NumLock off: the same key is Home and gives the pair.
    key(VK_HOME, 71);
    chr('7');
    EXPECT_EQ(drain(char_queue), (std::vector<int>{0, 71}));
    EXPECT_EQ(drain(key_queue), (std::vector<int>{71 << 8}));
}

TEST_F(WindowProcTest, FullQueueDropsTheNewEntry)
{
    for (int i = 0; i < 16; ++i) key('A', 0x1E + (i & 1));
    std::vector<int> keys = drain(key_queue);
    ASSERT_EQ(keys.size(), 15u); // one slot stays free to tell full from empty
    EXPECT_EQ(keys.front(), 0x1E00 | 'a');
    EXPECT_EQ(keys.back(), 0x1E00 | 'a');
    // The ring keeps working after it was full.
    key('B', 0x30);
    EXPECT_EQ(drain(key_queue), (std::vector<int>{0x3000 | 'b'}));
}

TEST_F(WindowProcTest, MouseStateAndFocus)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 100 | 200 << 16);
    EXPECT_EQ(mouse_x, 100);
    EXPECT_EQ(mouse_y, 200);
    EXPECT_EQ(mouse_buttons, 1);
    send(WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 5 | 6 << 16);
    EXPECT_EQ(mouse_buttons_previous, 1);
    EXPECT_EQ(mouse_buttons, 7);
    // Over the frame with a button held the position stays; with none it becomes (-1, -1).
    send(WM_NCMOUSEMOVE, 0);
    EXPECT_EQ(mouse_x, 5);
    send(WM_LBUTTONUP, 0, 7 | 8 << 16);
    send(WM_NCMOUSEMOVE, 0);
    EXPECT_EQ(mouse_x, -1);
    EXPECT_EQ(mouse_y, -1);

    send(WM_KILLFOCUS, 0);
    EXPECT_EQ(window_focus_lost, 1);
    send(WM_SETFOCUS, 0);
    EXPECT_EQ(window_focus_lost, 0);
    display_mode = 0;
    send(WM_KILLFOCUS, 0);
    EXPECT_EQ(window_focus_lost, 0);
}

TEST_F(WindowProcTest, SystemCommandsAndHitTestByMode)
{
    display_mode = 0;
    EXPECT_EQ(window_proc(nullptr, WM_SYSCOMMAND, SC_MOVE, 0), 1);
    EXPECT_EQ(window_proc(nullptr, WM_NCHITTEST, 0, 0), HTCLIENT);
    display_mode = 2;
    EXPECT_EQ(window_proc(nullptr, WM_SYSCOMMAND, SC_MOVE, 0), 0);
    EXPECT_EQ(window_proc(nullptr, WM_NCHITTEST, 0, 0), 0);
}

TEST_F(WindowProcTest, CloseIsAQuitRequest)
{
    EXPECT_FALSE(window_close_requested());
    send(WM_CLOSE, 0);
    EXPECT_TRUE(window_close_requested());
}

TEST_F(WindowProcTest, CharactersAreLatin1Bytes)
{
    key(VK_OEM_1, 0x27);
    chr(0xE9); // e acute
    EXPECT_EQ(drain(char_queue), (std::vector<int>{0xE9}));
    chr(0x100 | 'q'); // only the low byte counts
    EXPECT_EQ(drain(char_queue), (std::vector<int>{'q'}));
    chr(0);
    EXPECT_TRUE(drain(char_queue).empty());
}

// The whole way from the window system's key events through the message stream into the queues.
TEST_F(WindowProcTest, TranslatedKeysReachTheQueues)
{
    std::deque<WindowMessage> stream;
    InputTranslator t(stream);
    t.key(225, true, false, true); // left Shift
    t.key(4, true, false, true);   // A
    t.text("A");
    t.key(225, false, false, true);
    t.key(95, true, false, true); // keypad 7, NumLock on
    t.text("7");
    t.key(95, true, false, false); // keypad 7, NumLock off
    t.key(60, true, false, true);  // F3
    for (const auto& m : stream) window_proc(nullptr, m.message, m.wparam, m.lparam);
    EXPECT_EQ(drain(key_queue), (std::vector<int>{0x10000 | 0x1E00 | 'A', 0x4700 | '7', 0x4700, 0x3D00}));
    EXPECT_EQ(drain(char_queue), (std::vector<int>{'A', '7', 0, 71, 0, 61}));
}

// Shift or Alt whose key-up never comes as a plain key-up: let go while another window has the keyboard
// (the focus goes; the window system sends no key-up for it), or Shift let go while Alt is held (a system
// key-up). The keys pressed afterwards carry neither, in the queue nor in the state.
TEST_F(WindowProcTest, ModifiersLetGoOutsideAPlainKeyUpDoNotStick)
{
    struct Case {
        const char* what;
        void (*play)(InputTranslator&);
    } cases[] = {
        {"Shift held as the focus goes",
         [](InputTranslator& t) {
             t.key(225, true, false, true); // left Shift
             t.focus(false);
             t.focus(true);
         }},
        {"Alt held as the focus goes",
         [](InputTranslator& t) {
             t.key(226, true, false, true); // left Alt
             t.focus(false);
             t.focus(true);
         }},
        {"Shift and Alt held as the focus goes",
         [](InputTranslator& t) {
             t.key(225, true, false, true);
             t.key(226, true, false, true);
             t.focus(false);
             t.focus(true);
         }},
        {"Shift let go while Alt is held",
         [](InputTranslator& t) {
             t.key(225, true, false, true);
             t.key(226, true, false, true);
             t.key(225, false, false, true);
             t.key(226, false, false, true);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        std::deque<WindowMessage> stream;
        InputTranslator t(stream);
        c.play(t);
        t.key(4, true, false, true); // A
        t.text("a");
        t.key(4, false, false, true);
        for (const auto& m : stream) window_proc(nullptr, m.message, m.wparam, m.lparam);
        EXPECT_EQ(shift_down, 0) << c.what;
        EXPECT_EQ(alt_down, 0) << c.what;
        EXPECT_EQ(drain(key_queue), (std::vector<int>{0x1E00 | 'a'})) << c.what;
        EXPECT_EQ(drain(char_queue), (std::vector<int>{'a'})) << c.what;
    }
}

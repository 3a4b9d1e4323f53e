#include "commands/keyboard.h"

#include "core/input_queues.h"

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

} // namespace

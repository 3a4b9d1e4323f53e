// The message queue around the end of a window and of the window system.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned kOwnMessage = 0x0400;

// Like the game's procedure: the end of the window posts the quit.
WindowResult quitting_proc(PlatformWindow*, unsigned message, WindowParam, WindowLParam)
{
    if (message == WM_DESTROY) platform_post_quit(0);
    return 0;
}

// The posted messages still waiting (events of the window system are passed over).
std::vector<unsigned> waiting()
{
    std::vector<unsigned> out;
    WindowMessage m;
    while (platform_peek_message(m))
        if (m.message == WM_QUIT || m.message >= kOwnMessage) out.push_back(m.message);
    return out;
}

TEST(WindowMessages, MessagesGoWithTheirWindowAndTheQuitWithTheWindowSystem)
{
    ASSERT_TRUE(platform_video_init());
    PlatformWindow* window = platform_window_create("queue", DISPLAY_WINDOWED, 0, 0, 64, 64, quitting_proc);
    ASSERT_NE(window, nullptr);
    platform_post_message({window, kOwnMessage, 0, 0});
    platform_post_message({nullptr, kOwnMessage + 1, 0, 0});
    platform_window_destroy(window);
    // The window's own message went with it; the quit its end posted waits with the other.
    EXPECT_EQ(waiting(), (std::vector<unsigned>{kOwnMessage + 1, WM_QUIT}));

    // A quit left when the window system ends does not reach the next start of it.
    window = platform_window_create("queue", DISPLAY_WINDOWED, 0, 0, 64, 64, quitting_proc);
    ASSERT_NE(window, nullptr);
    platform_post_message({nullptr, kOwnMessage + 2, 0, 0});
    platform_video_quit();
    ASSERT_TRUE(platform_video_init());
    EXPECT_TRUE(waiting().empty());
    platform_video_quit();
}

} // namespace

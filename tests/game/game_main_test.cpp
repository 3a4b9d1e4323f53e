#include "game/game_main.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"

#include "core/fatal_error.h"
#include "game/process_start.h"
#include "core/resource_set.h"
#include "core/start_switches.h"
#include "game/test_hooks.h"
#include "game/window_proc.h"
#include "data/language_texts.h"
#include "crew/gamer.h"
#include "gfx/gfx_device.h"
#include "hud/contact_list.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/window.h"
#include "support/built_game.h"
#include "support/temp_dir.h"
#include "tools/common/tool_commands.h"
#include "tools/content/write_language.h"
#include "data/resource_access.h"
#include "world/fleet_records.h"
#include "world/saved_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

TEST(FatalError, SecondMessageReplacesTheFirst)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    fatal_error("first failure");
    fatal_error("second failure");
    std::string text;
    ASSERT_TRUE(read_file("jxFatalError.log", text));
    EXPECT_EQ(text, "Game terminated due to FATAL error:\nsecond failure\n");
}

TEST(FatalError, OutOfMemoryEndsWithStatus10)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    ScopedCwd cwd(dir.path());
    EXPECT_EXIT(out_of_memory("dyn_gen.cpp", 42), ::testing::ExitedWithCode(10),
                "Memory allocation failed at dyn_gen.cpp, line 42");
    // Without a source file the process ends all the same instead of going on torn down.
    EXPECT_EXIT(out_of_memory(nullptr, 7), ::testing::ExitedWithCode(10), "");
}

// The fuzz targets' trap: a fatal error or allocation failure ends the caller by an exception and leaves
// no trace of the game's fatal path; without the trap the path is the game's again.
TEST(FatalError, TrapThrowsInsteadOfReportingOrExiting)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    set_fatal_error_trap(true);
    struct Untrap {
        ~Untrap() { set_fatal_error_trap(false); }
    } untrap;
    try {
        fatal_error("damaged file");
        ADD_FAILURE() << "fatal_error returned";
    } catch (const FatalErrorTrapped& e) {
        EXPECT_EQ(e.text, "damaged file");
    }
    try {
        out_of_memory("Group", 40);
        ADD_FAILURE() << "out_of_memory returned";
    } catch (const FatalErrorTrapped& e) {
        EXPECT_EQ(e.text, "Memory allocation failed at Group, line 40");
    }
    EXPECT_FALSE(std::filesystem::exists("jxFatalError.log"));
    set_fatal_error_trap(false);
    fatal_error("damaged file");
    EXPECT_TRUE(std::filesystem::exists("jxFatalError.log"));
}

TEST(Shutdown, SecondCallReleasesNothing)
{
    shutdown_done = 0;
    resources_opened = 1;
    gamer = new Gamer;
    EXPECT_EQ(shutdown(), 0);
    EXPECT_EQ(gamer, nullptr);
    EXPECT_EQ(shutdown_done, 1);

    Gamer* kept = new Gamer;
    gamer = kept;
    EXPECT_EQ(shutdown(), 0);
    EXPECT_EQ(gamer, kept);
    delete kept;
    gamer = nullptr;
}

TEST(StartUp, LanguageOutsideTheSetsFallsBackToTheAArchives)
{
    // Falling back selects English: a game directory with its language file.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("ENGLISH.LNG", language_file_stamped("# no texts\n"));
    message_tree_reset();
    struct Case {
        int index;
        int index_after;
        const char* first;
        const char* last;
    } cases[] = {
        {7, 0, "RESLIB1A.RES", "RESLIB5A.RES"}, {-1, 0, "RESLIB1A.RES", "RESLIB5A.RES"},
        {0, 0, "RESLIB1A.RES", "RESLIB5A.RES"}, {3, 3, "RESLIB1D.RES", "RESLIB5D.RES"},
        {4, 4, "RESLIB1E.RES", "RESLIB5E.RES"},
    };
    for (const auto& c : cases) {
        reset_switches();
        parse_command_line({"-L" + std::to_string(c.index)});
        const char* names[5] = {};
        resource_set_names(names);
        EXPECT_EQ(language_index, c.index_after) << c.index;
        EXPECT_STREQ(names[0], c.first);
        EXPECT_STREQ(names[1], "RESLIB2.RES");
        EXPECT_STREQ(names[2], "RESLIB3.RES");
        EXPECT_STREQ(names[3], "RESLIB4.RES");
        EXPECT_STREQ(names[4], c.last);
    }
    message_tree_free();
}

TEST(StartUp, ResolutionText)
{
    struct Case {
        const char* text;
        int width, height;
    } cases[] = {
        {"800x600", 800, 600},    {"1024x768", 1024, 768}, {"1280", 1280, 480},
        {"1280X1024", 1280, 480}, {"abc", 640, 480},       {"0x0", 640, 480},
        {"-5x-7", 640, 480},      {"x900", 640, 900},      {nullptr, 640, 480},
    };
    for (const auto& c : cases) {
        int w = 640, h = 480;
        parse_resolution(c.text, w, h);
        EXPECT_EQ(w, c.width) << (c.text ? c.text : "null");
        EXPECT_EQ(h, c.height) << (c.text ? c.text : "null");
    }
}

TEST(StartUp, CloseAtTheStartMenuQuitsInOrder)
{
    TempDir dir;
    // The demo game directory, whose resource sets the start-up opens.
    ASSERT_TRUE(lay_out_demo_game(dir.path()));
    dir.write("save/player.sav", "old game");
    dir.write("save/player.log", "old log");
    ScopedCwd cwd(dir.path());
    ASSERT_TRUE(resource_setup_read());
    reset_switches();
    shutdown_done = 0;
    request_window_close();
    EXPECT_EQ(game_main(), 0);
    EXPECT_EQ(shutdown_done, 1);
    EXPECT_EQ(gamer, nullptr);
    EXPECT_EQ(contact_list, nullptr);
    // The terrain engine was started and stopped; it read its files from this game's sets.
    EXPECT_EQ(terrain_engine, &terrain_engine_object());
    EXPECT_EQ(pte_started, 0);
    EXPECT_EQ(terrain_engine->planet_defs.size(), 0u);
    terrain_engine = nullptr;
    terrain_engine_object().terrain_resource_set = 0;
    // The previous run's saved game and captain's log are gone.
    EXPECT_FALSE(std::filesystem::exists(dir / "save/player.sav"));
    EXPECT_FALSE(std::filesystem::exists(dir / "save/player.log"));
    // What the end of the process would take: the device the start-up made (and, with it, the last
    // hold on the resource sets its first instance opened).
    delete gfx_device;
    gfx_device = nullptr;
    clear_window_close_request();
    resource_definitions.clear();
}

TEST(StartUp, MissingResourceSetIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // RESLIB1A.RES is defined but RESLIB2.RES, the second set opened, is not.
    resource_setup_parse("[RESOURCE]\narchive=RESLIB1A.RES\ndirectory=data\\\n", dir.path().string());
    dir.write("ENGLISH.LNG", language_file_stamped("# no texts: the message shows the key\n"));
    reset_switches();
    shutdown_done = 0;
    // The fatal message also goes to standard error.
    EXPECT_EXIT(game_main(), ::testing::ExitedWithCode(1), "JXFLIGHT_MFS_ERR1 RESLIB2.RES");
    resource_definitions.clear();
}

TEST(Window, BackBufferResizeKeepsTheMinimum)
{
    display_mode = 0;
    main_window = nullptr;
    window_ready = 1;
    screen_width = 800;
    screen_height = 600;
    WindowResize(320, 200);
    EXPECT_EQ(back_buffer_width, 640);
    EXPECT_EQ(back_buffer_height, 480);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_centre_x, 320);
    EXPECT_EQ(screen_half_height, 240);
    EXPECT_EQ(window_ready, 1);
    // Not while the game is not running.
    window_ready = 0;
    WindowResize(1024, 768);
    EXPECT_EQ(back_buffer_width, 640);
}

TEST(Window, FlipsAreAtLeastTwoMillisecondsApart)
{
    ASSERT_TRUE(platform_video_init());
    display_mode = 2;
    ASSERT_NE(platform_window_create("flip", 2, 0, 0, 640, 480, window_proc), nullptr);
    platform_window_show(main_window);
    gfx_device = new GfxDevice(0);
    platform_clock_set_manual(1000);
    flips_done = flips_skipped = 0;
    last_flip_time = 0;

    flip_frame();
    platform_clock_advance(1);
    flip_frame();
    EXPECT_EQ(flips_done, 1);
    EXPECT_EQ(flips_skipped, 1);
    platform_clock_advance(1);
    flip_frame();
    EXPECT_EQ(flips_done, 2);
    EXPECT_EQ(flips_skipped, 1);
    // Across the 32-bit wrap of the clock.
    platform_clock_set_manual(0xFFFFFFFFu);
    last_flip_time = 0xFFFFFFFEu;
    flip_frame();
    EXPECT_EQ(flips_skipped, 2);
    platform_clock_advance(1);
    flip_frame();
    EXPECT_EQ(flips_done, 3);

    platform_clock_set_real();
    delete gfx_device;
    gfx_device = nullptr;
    platform_video_quit();
    EXPECT_EQ(main_window, nullptr) << "the end of the window clears the main window";
}

TEST(Window, TimeCountsFromTheFirstCall)
{
    platform_clock_set_manual(0xFFFFFF00u);
    int first = time_ms();
    platform_clock_advance(0x300); // wraps the 32-bit clock
    EXPECT_EQ(time_ms() - first, 0x300);
    platform_clock_set_real();
}

TEST(TestHooks, FrameLimitAndManualClock)
{
    clear_window_close_request();
    setenv("ORVAX_TEST_FRAMES", "3", 1);
    setenv("ORVAX_TEST_FRAME_MS", "10", 1);
    test_hooks_init();
    EXPECT_TRUE(platform_clock_is_manual());
    std::uint32_t start = platform_clock_ms();
    flip_frame();
    flip_frame();
    EXPECT_EQ(platform_clock_ms() - start, 20u);
    EXPECT_FALSE(window_close_requested());
    flip_frame();
    EXPECT_TRUE(window_close_requested());
    EXPECT_EQ(test_hooks_frames(), 3);

    // Malformed values are ignored: no limit, real time.
    clear_window_close_request();
    platform_clock_set_real();
    setenv("ORVAX_TEST_FRAMES", "3x", 1);
    setenv("ORVAX_TEST_FRAME_MS", "-5", 1);
    test_hooks_init();
    EXPECT_FALSE(platform_clock_is_manual());
    for (int i = 0; i < 5; ++i) flip_frame();
    EXPECT_FALSE(window_close_requested());
    unsetenv("ORVAX_TEST_FRAMES");
    unsetenv("ORVAX_TEST_FRAME_MS");
}

// orvax-tool music and cutscene: the playlist and the timeline of a music folder on a loopback device;
// a video played headless, where it is placed and what ends it.
#include "audio/cutscene.h"
#include "audio/mpeg/layer12_tables.h"
#include "core/input_queues.h"
#include "platform/window.h"
#include "support/temp_dir.h"
#include "tools/common/tool_commands.h"
#include "tools/content/write_avi.h"
#include "tools/content/write_mpeg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Calls the tool in this process and returns what it printed on standard output; the exit status
// goes to the status parameter. Error text is dropped, so the failure cases of the cutscene test
// capture the streams themselves.
std::string run(int (*tool)(const ToolArgs&), const ToolArgs& args, int& status)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    status = tool(args);
    // The text is not wanted, but this call ends the capture; googletest allows only one capture
    // of a stream at a time.
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

void write(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Makes an AVI of identical single-colour frames at 10 a second. The sound, when asked for, is
// 11025 samples of 2 bytes, 22050 bytes, and lasts as long as 5 frames.
std::vector<std::uint8_t> video(int w, int h, int frames, bool with_video, bool with_audio)
{
    AviWriteOptions o;
    o.width = w;
    o.height = h;
    o.bits = 16;
    o.rate = 10;
    o.video = with_video;
    if (with_audio) o.audio.assign(22050 * 2 / 2, 0x40); // half a second, mono 16-bit
    return write_avi(o, std::vector<std::vector<std::uint32_t>>(std::size_t(frames), std::vector<std::uint32_t>(
                                                                                         std::size_t(w * h), 0xff00ff00u)));
}

TEST(MusicCommand, PrintsTheOrderAndTheTimelineOfTheTracks)
{
    TempDir dir;
    BuildLayer12Tables();
    MpegWriteOptions o;
    o.seconds = 1.0;
    write(dir / "main_theme.mp3", write_mpeg(o));
    o.id3v1_title = "Two";
    write(dir / "two.mp3", write_mpeg(o));
    int status = 0;
    // A track's end and the next start are seen at pumps of 20 ms: 44 chunks end near 4123 ms, so
    // the end is reported at 4140 and two.mp3 starts at 4160. The two commands at 5000 run in the
    // order given. The restarted track is audible at 5000 + 3002 = 8002, and the 9 seconds run out
    // before it could end.
    const std::string out = run(tool_music,
                                {"--folder", dir.path().string(), "--seed", "5", "--seconds", "9", "--pump-ms", "20",
                                 "--at", "5000", "mute", "--at", "5000", "previous"},
                                status);
    EXPECT_EQ(status, 0);
    // Three seconds of silence, the track (39 frames and the closing block of the filter bank's tail, 40
    // blocks decoded, heard to the end of their last chunk: 44 chunks of 93.7 ms), then the next track,
    // and back to the first with its silence again.
    EXPECT_EQ(out, "playlist 2 main_theme.mp3 two.mp3\n"
                   "t=0 start main_theme.mp3 44100 2\n"
                   "t=3002 audible\n"
                   "t=4140 end main_theme.mp3\n"
                   "t=4160 start two.mp3 44100 2\n"
                   "t=5000 mute\n"
                   "t=5000 previous\n"
                   "t=5000 start main_theme.mp3 44100 2\n"
                   "t=8002 audible\n"
                   "underruns 0\n");
    // A folder that does not exist gives an empty playlist, not an error.
    EXPECT_EQ(run(tool_music, {"--folder", (dir / "none").string(), "--seconds", "1"}, status),
              "playlist 0\nunderruns 0\n");
    EXPECT_EQ(run(tool_music, {"--at", "5", "jump"}, status), "");
    EXPECT_EQ(status, 2);
}

TEST(CutsceneCommand, PlacesShowsAndReportsFailures)
{
    TempDir dir;
    write(dir / "small.avi", video(320, 240, 5, true, true));
    write(dir / "wide.avi", video(320, 120, 3, true, false));
    write(dir / "sound.avi", video(8, 8, 1, false, true));
    const std::string path = dir.path().string() + "/";
    // The expected placement is x, y, width, height in a 640x480 window. Windowed, the 320x240
    // picture keeps its size and is centred: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120. Full
    // screen, the 320x120 picture grows by the smaller of 640 / 320 and 480 / 120, so it is
    // 640x240 with 120 rows free above it. A failure prints its code as a signed number:
    // 0x80040216 is -2147220970.
    struct Case {
        ToolArgs args;
        std::string out;
    } cases[] = {
        {{path + "small.avi", "--windowed"},
         "video 320x240 5 frames 10 fps audio 22050 1\nplaced 160 120 320 240\nshown 5\nresult 0\n"},
        // Full screen: scaled to the window, its aspect kept.
        {{path + "small.avi"}, "video 320x240 5 frames 10 fps audio 22050 1\nplaced 0 0 640 480\nshown 5\nresult 0\n"},
        {{path + "wide.avi", "--window", "640x480"},
         "video 320x120 3 frames 10 fps audio none\nplaced 0 120 640 240\nshown 3\nresult 0\n"},
        {{path + "missing.avi"}, "shown 0\nresult -2147220970\n"},
        {{path + "sound.avi"}, "shown 0\nresult -2147467262\n"},
    };
    for (const Case& c : cases) {
        int status = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        status = tool_cutscene(c.args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.args[0];
        // The expected status follows from the expected text: 0 where it holds "result 0",
        // otherwise 1.
        EXPECT_EQ(status, c.out.find("result 0") == std::string::npos ? 1 : 0);
        // The failures' own texts, with the path.
        if (c.args[0].find("missing") != std::string::npos) {
            EXPECT_NE(err.find("PlayCutscene Error Failed(0x80040216) in RenderFile(" + path + "missing.avi)!"),
                      std::string::npos) << err;
        }
        if (c.args[0].find("sound") != std::string::npos) {
            EXPECT_NE(err.find("to set message drain for " + path + "sound.avi.\r\n\r\nThis sample is designed to play "
                               "videos, but the file selected has no video component."),
                      std::string::npos) << err;
        }
    }
    // The report is global and describes the latest playback: here the refused sound.avi, which
    // queued nothing, and after the next run small.avi, whose whole sound track of 22050 bytes was
    // queued.
    EXPECT_EQ(cutscene_report.audio_bytes_queued, 0u);
    int status = 0;
    run(tool_cutscene, {path + "small.avi"}, status);
    EXPECT_EQ(cutscene_report.audio_bytes_queued, 22050u);
    EXPECT_TRUE(cutscene_report.in_order);
}

TEST(CutsceneCommand, ClosingTheWindowEndsTheVideo)
{
    TempDir dir;
    write(dir / "long.avi", video(32, 32, 50, true, false));
    ASSERT_TRUE(platform_video_init());
    // The window procedure answers WM_CLOSE itself and only records the request; the default
    // procedure does not see it, and the test destroys the window at its end.
    PlatformWindow* window = platform_window_create(
        "cutscene", DISPLAY_WINDOWED, 0, 0, 64, 64, [](PlatformWindow* w, unsigned m, WindowParam p, WindowLParam l) {
            if (m == WM_CLOSE) request_window_close();
            return m == WM_CLOSE ? WindowResult(0) : platform_default_window_proc(w, m, p, l);
        });
    ASSERT_TRUE(window);
    WindowMessage close{};
    close.window = window;
    close.message = WM_CLOSE;
    // Posted before playback starts, so the close is already waiting and the video ends with no
    // frame shown, although it has 5 seconds to run.
    platform_post_message(close);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayCutscene((dir / "long.avi").string().c_str(), window, nullptr, 0), CUTSCENE_ABORTED);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cutscene_report.shown, 0u);
    // The request outlives the call, so it is cleared here to keep it from ending a video played
    // later in this process.
    clear_window_close_request();
    platform_window_destroy(window);
    platform_video_quit();
}

} // namespace

// dump-video and dump-sequence: the moving textures of a game directory, on a recording device (no
// display needed).
#include "tools/common/tool_commands.h"

#include "audio/cutscene.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "core/resource_set.h"
#include "gfx/animated_textures.h"
#include "gfx/gfx_device.h"
#include "platform/audio/audio_device.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "platform/render/render_pixels.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_numbers.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Has the form render_device_factory expects. The window and the error text are ignored, which
// lets ToolDevice create its device with a null window.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// A graphics device on the recording device for the length of a command.
class ToolDevice {
  public:
    // The factory is replaced before Create, which would otherwise use the platform's own. The
    // global pointer is set before Create too, so code that reaches the device through gfx_device
    // finds it from then on.
    ToolDevice()
    {
        render_device_factory = make_recording;
        device_ = std::make_unique<GfxDevice>(0);
        gfx_device = device_.get();
        device_->SetDisplaySettings(1, 64, 64, 32, 2, 0);
        // Both parts are needed: Create can report success only by returning 1, and the commands
        // go on to use the render device behind it.
        ok_ = device_->Create(nullptr) == 1 && device_->render();
    }
    // Undoes the constructor in reverse, and does so after a failed Create too. Objects that hold
    // textures must be declared after the ToolDevice, so that C++ destroys them first, while the
    // device is still there.
    ~ToolDevice()
    {
        device_->Shutdown();
        device_.reset();
        gfx_device = nullptr;
        render_device_factory = platform_create_render_device;
    }
    bool ok() const { return ok_; }
    GfxDevice& device() { return *device_; }

  private:
    std::unique_ptr<GfxDevice> device_;
    bool ok_ = false;
};

// The texture's top level as B, G, R, A rows, in the order they are stored.
bool write_texture_png(GfxDevice& g, int id, const std::string& path)
{
    int format = 0, pitch = 0;
    // The lock also tells the format and the pitch, and both are needed to read the texels. On a
    // null result nothing is locked, so the return skips the unlock.
    const auto* texels = static_cast<const std::uint8_t*>(g.LockTexture(id, &format, &pitch));
    if (!texels) return false;
    const int w = g.GetTextureWidth(id), h = g.GetTextureHeight(id);
    const int bpp = pixel_format_bytes_per_pixel(format);
    std::vector<std::uint8_t> bgra(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows lie pitch bytes apart, which may be more than the width needs. With 4 bytes a
            // pixel, width 60 and pitch 256, pixel x=2, y=1 is read at byte 264 and written at
            // byte 248 of the packed picture.
            const std::uint32_t argb = render_unpack_pixel(format, texels + std::ptrdiff_t(y) * pitch + x * bpp);
            // The lowest byte goes first: 0x80FF4020 is stored as 20, 40, FF, 80, which is blue,
            // green, red, alpha.
            for (int c = 0; c < 4; ++c) bgra[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)] =
                std::uint8_t(argb >> (8 * c));
        }
    g.UnlockTexture(id);
    return write_png_file(path, bgra, w, h);
}

// Shared by both dump commands; the command's name serves the message alone. The game's settings
// are put in use only after the setup file has been read.
bool open_game_directory(const char* command)
{
    if (resource_setup_read()) {
        tool_use_game_settings();
        return true;
    }
    std::fprintf(stderr, "orvax-tool %s: cannot read qxsetup.ini (run in a game directory)\n", command);
    return false;
}

} // namespace

// Returns 2 for bad arguments, 1 when the directory, the video or the picture fails, and 0
// otherwise. The arguments are checked in full before any file is opened.
int tool_dump_video(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool dump-video NAME [--frame N OUT.png] [--format CODE]\n";
    std::string name, out;
    // -1 means not given. The accepted ranges start at 0 for the frame and at 1 for the format, so
    // no typed value can be mistaken for it.
    std::int64_t frame = -1, format = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool ok = true;
        // Two words must follow, the number and the picture's path. "--frame 5" as the last words
        // therefore fails here, is no bare name either, and ends in the usage text.
        if (args[i] == "--frame" && i + 2 < args.size()) {
            ok = tool_parse_int64(args[++i], "frame", 0, 0x7fffffff, frame);
            out = args[++i];
        } else if (args[i] == "--format" && i + 1 < args.size()) {
            ok = tool_parse_int64(args[++i], "format", 1, 255, format);
        } else if (args[i].rfind("--", 0) != 0 && name.empty()) {
            name = args[i];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (name.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!open_game_directory("dump-video")) return 1;
    int status = 0;
    {
        // The order of these two matters: the video is destroyed before the device it may have
        // used. The block ends before resource_close_all, so both are gone when the resources
        // close.
        ToolDevice tool;
        AviTexture video;
        // Without a device the video is not opened at all, and the line reads "open -1".
        const int result = tool.ok() ? video.Open(name.c_str()) : -1;
        std::printf("open %d\n", result);
        if (result == 0) {
            // Replaces the format after Open has succeeded and before the texture is made, so the
            // printed line and CreateTexture both use the asked one.
            if (format > 0) video.texture_format = int(format);
            std::printf("width %d height %d frames %u bits %d format %d\n", video.width, video.height,
                        video.frame_count(), video.info.bit_count, video.texture_format);
            const AviAudioInfo audio = video.audio();
            if (audio.rate) std::printf("audio %d %d %d\n", audio.rate, audio.channels, audio.bits);
            else std::printf("audio none\n");
            if (frame >= 0) {
                const int id = tool.device().CreateTexture(video.width, video.height, nullptr, video.texture_format,
                                                           kTexOneLevel);
                const int copied = video.CopyFrame(id, int(frame), true);
                // Prints the format from the device's texture record rather than the one asked
                // for, with -1 when no texture could be made.
                std::printf("texture format %d copy %d\n", id >= 0 ? tool.device().GetTextureRecord(id)->format : -1,
                            copied);
                // A missing texture and an unwritable picture share this message and status 1. The
                // texture is released below in the second case as well.
                if (id < 0 || !write_texture_png(tool.device(), id, out)) {
                    std::fprintf(stderr, "orvax-tool dump-video: cannot write %s\n", out.c_str());
                    status = 1;
                }
                if (id >= 0) tool.device().ReleaseTexture(id);
            }
        } else {
            status = 1;
        }
    }
    resource_close_all();
    return status;
}

// Takes a name, a frame count and a list of questions. Each question prints the index of the
// loaded frame that answers it, so the mapping can be read without looking at pictures.
int tool_dump_sequence(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool dump-sequence NAME COUNT [I:LOOP ...]\n";
    if (args.size() < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::int64_t count = 0;
    if (!tool_parse_int64(args[1], "count", 0, 1000, count)) return 2;
    std::vector<std::pair<int, bool>> asks;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // Splits at the first colon: "-3:1" asks for frame -3 with looping on. Negative and very
        // large frames are let through on purpose of the range, up to a million either way.
        const std::size_t colon = args[i].find(':');
        std::int64_t at = 0, loop = 0;
        if (colon == std::string::npos || !tool_parse_int64(args[i].substr(0, colon), "frame", -1000000, 1000000, at) ||
            !tool_parse_int64(args[i].substr(colon + 1), "loop", 0, 1, loop)) {
            std::fputs(usage, stderr);
            return 2;
        }
        asks.emplace_back(int(at), loop != 0);
    }
    if (!open_game_directory("dump-sequence")) return 1;
    int status = 0;
    {
        ToolDevice tool;
        TextureSequence sequence;
        // A missing device counts as a failed load with result -1. The questions are still
        // answered after a failure, and status 1 is set at the end.
        const int result = tool.ok() ? sequence.Load(args[0].c_str(), int(count)) : -1;
        std::printf("load %d extension %s frames %d\n", result,
                    sequence.extension().empty() ? "none" : sequence.extension().c_str(), sequence.frame_count());
        for (const auto& [at, loop] : asks) {
            const int id = sequence.Frame(at, loop);
            int index = -1;
            // Frame gives a texture id, not an index, so the id is compared with that of each
            // loaded frame asked without looping. If two frames share an id, the later index is
            // printed; an id below 0 matches nothing and leaves -1.
            for (int k = 0; k < sequence.frame_count(); ++k)
                if (sequence.Frame(k, false) == id && id >= 0) index = k;
            std::printf("frame %d loop %d -> %d\n", at, loop ? 1 : 0, index);
        }
        // The textures are given back while the ToolDevice of this block still exists.
        sequence.Release();
        if (result != 0) status = 1;
    }
    resource_close_all();
    return status;
}

namespace {

// A close message becomes a request through request_window_close and does not reach the default
// procedure. All other messages do.
WindowResult cutscene_window_proc(PlatformWindow* window, unsigned message, WindowParam wparam, WindowLParam lparam)
{
    if (message == WM_CLOSE) {
        request_window_close();
        return 0;
    }
    return platform_default_window_proc(window, message, wparam, lparam);
}

} // namespace

// Plays through the same PlayCutscene call for a named video and for a file. Bad arguments return
// 2; a failed window, device or playback returns 1.
int tool_cutscene(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool cutscene NAME|PATH [--window WxH] [--windowed]\n"
                        "  plays a video of gfx/avi (or a file) on an offscreen window with the test clock; prints\n"
                        "  'video WxH N frames RATE fps audio HZ CHANNELS|none', 'placed LEFT TOP WIDTH HEIGHT',\n"
                        "  'shown N' and 'result R'\n";
    std::string name;
    int width = 640, height = 480;
    bool windowed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--window" && i + 1 < args.size()) {
            // Both numbers must be read and lie in 16 to 4096. The test runs left to right, so a
            // text that fails to parse is refused before its sizes are looked at.
            if (std::sscanf(args[++i].c_str(), "%dx%d", &width, &height) != 2 || width < 16 || height < 16 ||
                width > 4096 || height > 4096) {
                std::fputs(usage, stderr);
                return 2;
            }
        } else if (args[i] == "--windowed") {
            windowed = true;
        } else if (args[i].rfind("--", 0) != 0 && name.empty()) {
            name = args[i];
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (name.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    // A bare name is a video of the game directory.
    const std::string path = name.find_first_of("/\\.") == std::string::npos ? "gfx/avi/" + name + ".avi" : name;
    // A driver chosen by the caller is kept. The variable has to be set before
    // platform_video_init, which is where the video system starts.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platform_video_init()) return 1;
    PlatformWindow* window = platform_window_create("orvax-tool cutscene", DISPLAY_WINDOWED, 0, 0, width, height,
                                                    cutscene_window_proc);
    if (!window) {
        platform_video_quit();
        return 1;
    }
    // These globals describe the window just made and are set before the device is created and the
    // video is played.
    main_window = window;
    screen_width = width;
    screen_height = height;
    // Sound goes to the loopback kind of device and the clock starts by hand at 0, so playback
    // does not follow real time.
    audio_open(AudioDeviceKind::loopback, false);
    platform_clock_set_manual(0);
    render_device_factory = make_recording;
    int result = 0;
    {
        auto device = std::make_unique<GfxDevice>(0);
        gfx_device = device.get();
        device->SetDisplaySettings(1, width, height, 32, 2, 0);
        if (device->Create(window) != 1 || !device->render()) {
            std::fprintf(stderr, "orvax-tool cutscene: no graphics device\n");
            result = 1;
        } else {
            // The last argument is the reverse of --windowed: 1 unless the option was given.
            const int r = PlayCutscene(path.c_str(), window, nullptr, windowed ? 0 : 1);
            const CutsceneReport& c = cutscene_report;
            // Without a frame rate in the report, the "video" and "placed" lines are left out;
            // "shown" and "result" are printed in both cases.
            if (c.frames_per_second > 0.0) {
                std::printf("video %dx%d %u frames %g fps audio ", c.video_width, c.video_height, c.frames,
                            c.frames_per_second);
                if (c.audio_rate) std::printf("%d %d\n", c.audio_rate, c.audio_channels);
                else std::printf("none\n");
                std::printf("placed %d %d %d %d\n", c.left, c.top, c.width, c.height);
            }
            std::printf("shown %u\nresult %d\n", c.shown, r);
            // PlayCutscene's own number is printed above; the exit status reduces it to 0 for
            // success and 1 for anything else.
            result = r == 0 ? 0 : 1;
        }
        device->Shutdown();
        device.reset();
        gfx_device = nullptr;
    }
    // Takes down what was set up before the block, after the device is gone. The window outlives
    // the device that was created on it, and the video system is closed last.
    render_device_factory = platform_create_render_device;
    platform_clock_set_real();
    audio_close();
    main_window = nullptr;
    platform_window_destroy(window);
    platform_video_quit();
    return result;
}

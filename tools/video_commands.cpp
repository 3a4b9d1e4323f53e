// dump-video and dump-sequence: the moving textures of a game directory, on a recording device (no
// display needed).
#include "tools/tool_commands.h"

#include "core/resource_set.h"
#include "gfx/animated_textures.h"
#include "gfx/gfx_device.h"
#include "platform/image/pixel_format.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "platform/render/render_pixels.h"
#include "tools/render_model.h"
#include "tools/tool_numbers.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Two commands open a moving texture from the game's resources and print what was found: one reads
// a video and can save a single frame as a PNG, the other loads a numbered sequence and shows
// which frame a request resolves to. Both check their arguments before touching the game
// directory, then work inside an inner block that holds a ToolDevice. The block's end destroys the
// textures and the device before the resource files are closed. ToolDevice sets the global device
// and render factory on construction and resets both on destruction, so two of them must not
// overlap.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// A graphics device on the recording device for the length of a command.
class ToolDevice {
  public:
    ToolDevice()
    {
        render_device_factory = make_recording;
        device_ = std::make_unique<GfxDevice>(0);
        gfx_device = device_.get();
        device_->SetDisplaySettings(1, 64, 64, 32, 2, 0);
        // Create can succeed without a renderer, so both are tested. A failure is kept in ok_
        // instead of thrown, and the callers must ask ok() before they use the device.
        ok_ = device_->Create(nullptr) == 1 && device_->render();
    }
    ~ToolDevice()
    {
        // Runs after a failed Create too, since the constructor completes either way. The global
        // pointer is cleared once the device is gone, and the platform's factory is restored for
        // whatever creates a device next.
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
    const auto* texels = static_cast<const std::uint8_t*>(g.LockTexture(id, &format, &pitch));
    if (!texels) return false;
    const int w = g.GetTextureWidth(id), h = g.GetTextureHeight(id);
    const int bpp = pixel_format_bytes_per_pixel(format);
    std::vector<std::uint8_t> bgra(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are found by the pitch the lock returned, not by width times pixel size,
            // because a locked row may be padded.
            const std::uint32_t argb = render_unpack_pixel(format, texels + std::ptrdiff_t(y) * pitch + x * bpp);
            // Byte c of the 32-bit colour goes to position c, which puts blue first: 0xFF102030 is
            // stored as 30 20 10 FF.
            for (int c = 0; c < 4; ++c) bgra[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)] =
                std::uint8_t(argb >> (8 * c));
        }
    g.UnlockTexture(id);
    return write_png_file(path, bgra, w, h);
}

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

int tool_dump_video(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool dump-video NAME [--frame N OUT.png] [--format CODE]\n";
    std::string name, out;
    std::int64_t frame = -1, format = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool ok = true;
        // The option needs both a number and a file name after it. With fewer words left it
        // matches no branch, ends in the last one and brings up the usage text.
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
        ToolDevice tool;
        AviTexture video;
        // Without a device the video is not opened and the result is -1, which is printed and then
        // handled like a failed open.
        const int result = tool.ok() ? video.Open(name.c_str()) : -1;
        std::printf("open %d\n", result);
        if (result == 0) {
            // A requested format replaces the video's before the texture is created, so the
            // texture and the copied frame agree on it.
            if (format > 0) video.texture_format = int(format);
            std::printf("width %d height %d frames %u bits %d format %d\n", video.width, video.height,
                        video.frame_count(), video.info.bit_count, video.texture_format);
            if (frame >= 0) {
                const int id = tool.device().CreateTexture(video.width, video.height, nullptr, video.texture_format,
                                                           kTexOneLevel);
                const int copied = video.CopyFrame(id, int(frame), true);
                std::printf("texture format %d copy %d\n", id >= 0 ? tool.device().GetTextureRecord(id)->format : -1,
                            copied);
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
        const std::size_t colon = args[i].find(':');
        std::int64_t at = 0, loop = 0;
        // Each request is split at its first colon: 3:1 asks for frame 3 with looping. Negative
        // and very large frame numbers are accepted, so that the handling of out-of-range frames
        // can be seen.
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
        const int result = tool.ok() ? sequence.Load(args[0].c_str(), int(count)) : -1;
        std::printf("load %d extension %s frames %d\n", result,
                    sequence.extension().empty() ? "none" : sequence.extension().c_str(), sequence.frame_count());
        for (const auto& [at, loop] : asks) {
            const int id = sequence.Frame(at, loop);
            int index = -1;
            // Frame returns a texture id, so the index is recovered by comparing it with the id of
            // each loaded frame. If frames share an id the highest index is reported; a negative
            // id gives -1.
            for (int k = 0; k < sequence.frame_count(); ++k)
                if (sequence.Frame(k, false) == id && id >= 0) index = k;
            std::printf("frame %d loop %d -> %d\n", at, loop ? 1 : 0, index);
        }
        // The sequence's textures belong to the device, so they are released while the tool's
        // device still exists.
        sequence.Release();
        if (result != 0) status = 1;
    }
    resource_close_all();
    return status;
}

/*
 * Plays one AVI video to its end or until the window is closed, blocking the caller while it pumps
 * messages itself. PlayCutscene borrows the game's graphics and audio devices or opens temporary
 * ones, then hands over to play, which reads the file, queues the sound and draws frames by the
 * clock. The clock alone decides which frame is due, so a slow machine skips frames instead of
 * falling behind the sound. What happened is gathered in the global cutscene_report, which every
 * call starts afresh.
 */
#include "audio/cutscene.h"

#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/error_log.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "gfx/animated_textures.h"
#include "gfx/gfx_device.h"
#include "audio/sound_system.h"
#include "platform/audio/audio_device.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/video/avi_reader.h"
#include "platform/window.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Filled in while the video runs and valid until the next call; the result is written last, after
// the devices are closed.
CutsceneReport cutscene_report;

namespace {

constexpr const char* kCaption = "PlayCutscene Error";

// Shows a failure in a message box and writes it to the error log.
void report_failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice, first to measure and then to write, so a long path is not cut off. The first pass
// uses up its argument list, hence the copy. Line ends are stripped only for the log; the message
// box gets the text as formatted.
void report_failure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    platform_message_box(kCaption, text.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    append_debug_log(text);
}

// 16-bit samples of the audio stream (8-bit samples widened).
std::vector<std::uint8_t> audio_as_16_bits(const std::vector<std::uint8_t>& pcm, int bits)
{
    // Any depth other than 16 is read as unsigned 8-bit samples with silence at 128.
    if (bits == 16) return pcm;
    std::vector<std::uint8_t> out(pcm.size() * 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Moves the middle to zero and scales up: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512. The low byte is stored first.
        const std::uint16_t v = std::uint16_t(std::int16_t((int(pcm[i]) - 128) * 256));
        out[2 * i] = std::uint8_t(v);
        out[2 * i + 1] = std::uint8_t(v >> 8);
    }
    return out;
}

// The placement of a video: scaled to the window with its aspect kept, or centred at its own size.
void place(int client_w, int client_h, int video_w, int video_h, bool full_screen, CutsceneReport& r)
{
    if (full_screen && client_w > 0 && client_h > 0) {
        // Compares the two aspects by cross-multiplying, in 64 bits so that the products cannot
        // overflow. A 640x360 video in a 1024x768 window gives 368640 <= 491520, so the width
        // fills the window, the height becomes 576 and the top edge lies at 96.
        if (std::int64_t(client_w) * video_h <= std::int64_t(client_h) * video_w) {
            r.width = client_w;
            r.height = int(std::int64_t(video_h) * client_w / video_w);
        } else {
            r.height = client_h;
            r.width = int(std::int64_t(video_w) * client_h / video_h);
        }
    } else {
        r.width = video_w;
        r.height = video_h;
    }
    // A video larger than the window at its own size gets negative edges: 800 wide in 640 gives a
    // left edge of -80.
    r.left = (client_w - r.width) / 2;
    r.top = (client_h - r.height) / 2;
}

int texture_format_of(int bits)
{
    return bits == 16 ? kFormatR5G6B5 : bits == 24 ? kFormatR8G8B8 : kFormatA8R8G8B8;
}

// Draws one frame: the video texture, stretched into the placed texture when the sizes differ.
void show_frame(AviTexture& video, std::uint32_t n, int texture, int placed, const CutsceneReport& r)
{
    // A frame of its own, outside the game's frame count: the test hooks see none of it.
    if (!gfx_device || texture < 0) return;
    // A frame that cannot be copied is left out and nothing is flipped; playback goes on with the
    // next one.
    if (video.CopyFrame(texture, int(n), false) != 0) return;
    int source = texture;
    if (placed >= 0) {
        gfx_device->StretchTexture(placed, texture);
        source = placed;
    }
    gfx_device->BeginScene();
    gfx_device->Clear(1);
    gfx_device->BlitTextureToBackBuffer(source, r.left, r.top, 0, 0, r.width, r.height, 0);
    gfx_device->EndScene();
    gfx_device->Flip(-1, 0, 0);
}

int play(const std::string& path, PlatformWindow* window, bool full_screen)
{
    CutsceneReport& r = cutscene_report;
    AviOpenResult opened = AviOpenResult::NoStream;
    // The resolved name is used for opening, while the messages show the path as the caller gave
    // it, since the resolved one can be empty.
    const std::string found = path_resolve_existing(path).string();
    std::unique_ptr<AviReader> reader = AviReader::OpenFile(found.empty() ? nullptr : found.c_str(), opened);
    if (!reader) {
        if (opened == AviOpenResult::NoVideo) {
            report_failure("Failed(0x%08lx) to set message drain for %s.\r\n\r\nThis sample is designed to play "
                           "videos, but the file selected has no video component.",
                           static_cast<unsigned long>(std::uint32_t(CUTSCENE_NO_VIDEO)), path.c_str());
            return CUTSCENE_NO_VIDEO;
        }
        report_failure("Failed(0x%08lx) in RenderFile(%s)!\r\n",
                       static_cast<unsigned long>(std::uint32_t(CUTSCENE_CANNOT_RENDER)), path.c_str());
        return CUTSCENE_CANNOT_RENDER;
    }
    AviTexture video;
    const AviStreamInfo info = reader->info();
    // The file is opened a second time: the reader supplies the stream data and sound, the
    // AviTexture the pictures. Rate and scale are divisors in the timing below, so zero in either
    // is refused here.
    if (video.OpenFile(found.c_str()) != 0 || info.rate == 0 || info.scale == 0) {
        report_failure("Failed(0x%08lx) in RenderFile(%s)!\r\n",
                       static_cast<unsigned long>(std::uint32_t(CUTSCENE_CANNOT_RENDER)), path.c_str());
        return CUTSCENE_CANNOT_RENDER;
    }
    r.video_width = info.width;
    r.video_height = info.height;
    r.frames = reader->frame_count();
    r.frames_per_second = double(info.rate) / double(info.scale);

    // The screen size stands in when there is no window to ask.
    int client_w = screen_width, client_h = screen_height;
    if (window) platform_window_client_size(window, client_w, client_h);
    place(client_w, client_h, info.width, info.height, full_screen, r);

    // The audio is queued whole before the first frame, so both start together.
    std::unique_ptr<AudioStream> voice;
    std::uint64_t audio_ms = 0;
    if (reader->audio().rate) {
        const AviAudioInfo a = reader->audio();
        r.audio_rate = a.rate;
        r.audio_channels = a.channels;
        const std::vector<std::uint8_t> pcm = audio_as_16_bits(reader->ReadAudio(), a.bits);
        // Two bytes a sample, because the sound is 16-bit by now: 88200 bytes of stereo at 22050
        // Hz last 1000 ms. The length counts even if no voice can be created, so a silent run
        // takes as long.
        audio_ms = std::uint64_t(pcm.size()) * 1000 / (std::uint64_t(a.rate) * std::uint64_t(a.channels) * 2);
        voice = AudioStream::Create(a.channels, a.rate);
        const std::size_t step = std::size_t(a.rate / 4) * std::size_t(a.channels) * 2; // a quarter second
        for (std::size_t at = 0; voice && at < pcm.size(); at += step) {
            const std::size_t n = std::min(step, pcm.size() - at);
            // A refused piece ends the queueing but not the video, which plays on with the sound
            // queued so far.
            if (!voice->Queue(pcm.data() + at, n)) break;
            r.audio_bytes_queued += std::uint32_t(n);
        }
    }

    int texture = -1, placed = -1;
    if (gfx_device) {
        texture = gfx_device->CreateTexture(info.width, info.height, nullptr, texture_format_of(info.bit_count),
                                            kTexOneLevel);
        // The second texture exists only when the placed size differs; otherwise placed stays -1
        // and show_frame draws the video texture directly.
        if (r.width != info.width || r.height != info.height)
            placed = gfx_device->CreateTexture(r.width, r.height, nullptr, texture_format_of(info.bit_count),
                                               kTexOneLevel);
    }

    const std::uint64_t video_ms = std::uint64_t(r.frames) * info.scale * 1000 / info.rate;
    // The longer stream sets the end, so the last picture stays up while remaining sound plays
    // out.
    const std::uint64_t length_ms = std::max(video_ms, audio_ms);
    const bool manual = platform_clock_is_manual();
    const std::uint32_t start = platform_clock_ms();
    if (voice) voice->Play();
    std::int32_t result = 0;
    std::int64_t last = -1;
    for (;;) {
        pump_messages();
        // Closing the window is the user's abort; no key ends a video.
        if (window_close_requested()) {
            result = CUTSCENE_ABORTED;
            break;
        }
        // The unsigned 32-bit difference stays right when the clock wraps during the video.
        const std::uint64_t now = std::uint32_t(platform_clock_ms() - start);
        if (now >= length_ms) break;
        // The frame follows from the elapsed time: at rate 15 and scale 1, 200 ms gives frame 3.
        const std::int64_t due = std::int64_t(now * info.rate / (std::uint64_t(info.scale) * 1000));
        if (due != last && due < std::int64_t(r.frames)) {
            // A jump means that at least one frame was skipped. Starting last at -1 lets frame 0
            // count as in order.
            if (due != last + 1) r.in_order = false;
            show_frame(video, std::uint32_t(due), texture, placed, r);
            ++r.shown;
            last = due;
        }
        // The next frame's time, or the end.
        const std::uint64_t next = std::min<std::uint64_t>(
            length_ms, (std::uint64_t(last + 1) * info.scale * 1000 + info.rate - 1) / info.rate);
        // The next time is rounded up so that the frame is really due on waking: at 15 frames a
        // second, 67 ms gives frame 1 but 66 ms still gives 0. Once the pictures have run out
        // before the sound, that time lies in the past and the wait falls to 1 ms.
        const std::uint64_t wait = next > now ? next - now : 1;
        // A manual clock is moved forward by the loop itself, without sleeping. A real sleep is
        // capped at 100 ms so that messages and a closed window are noticed soon.
        if (manual) platform_clock_advance(std::uint32_t(wait));
        else std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint64_t>(wait, 100)));
    }
    // An abort and a normal end both come through here, so the sound stops and the textures go
    // back to the device before the caller may shut it down.
    if (voice) voice->Stop();
    if (gfx_device) {
        if (placed >= 0) gfx_device->ReleaseTexture(placed);
        if (texture >= 0) gfx_device->ReleaseTexture(texture);
    }
    return result;
}

} // namespace

// Returns 0 at the end of the video, or one of the CUTSCENE codes for a failure or a closed
// window. The third parameter is not used.
int PlayCutscene(const char* path, PlatformWindow* window, void*, int full_screen)
{
    cutscene_report = CutsceneReport{};
    // The path is kept whole, at any length.
    const std::string file = path ? path : "";
    // At start-up the logos come before the game's devices: the player makes its own for the length of
    // the video.
    GfxDevice* own_device = nullptr;
    // Without a window no device is made, and the video then runs its full length with sound but
    // no picture.
    if (!gfx_device && window) {
        own_device = new (std::nothrow) GfxDevice(0);
        if (own_device) {
            int w = 0, h = 0;
            platform_window_client_size(window, w, h);
            own_device->SetDisplaySettings(1, w, h, 32, 2, 0);
            gfx_device = own_device;
            // On failure the global is cleared along with the local pointer, so that play and
            // later code do not meet a deleted device.
            if (own_device->Create(window) != 1 || !own_device->render()) {
                delete own_device;
                own_device = gfx_device = nullptr;
            }
        }
    }
    // True only if the audio was opened here, so that audio the game already had is left open
    // afterwards.
    const bool own_audio = !audio_present() && audio_open(sound_device_kind, false);
    const std::int32_t result = play(file, window, full_screen != 0);
    if (own_audio) audio_close();
    // Comes after play has released its textures, and leaves the global null as it was on entry.
    if (own_device) {
        own_device->Shutdown();
        delete own_device;
        gfx_device = nullptr;
    }
    cutscene_report.result = result;
    debug_printf("PlayCutscene %s: %u frames shown, result %d\n", file.c_str(), cutscene_report.shown, int(result));
    return result;
}

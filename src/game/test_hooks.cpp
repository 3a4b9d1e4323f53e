#include "game/test_hooks.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "effects/effect_list.h"
#include "effects/special_fx_manager.h"
#include "effects/particle_effects.h"

#include "commands/keyboard.h"
#include "commands/object_queries.h"
#include "commands/tacops.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "game/game_update.h"
#include "game/scripted_input.h"
#include "core/display_state.h"
#include "game/window_proc.h"
#include "gfx/gfx_device.h"
#include "gfx/full_screen_passes.h"
#include "hud/surface_pass.h"
#include "platform/render/gl_render_device.h"
#include "platform/render/render_device_factory.h"
#include "crew/commander_save.h"
#include "crew/gamer.h"
#include "platform/clock.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wave_file.h"
#include "platform/file_write.h"
#include "platform/keyboard_map.h"
#include "platform/keyboard_state.h"
#include "platform/paths.h"
#include "core/working_dir.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "world/region_lists.h"
#include "world/fleet_records.h"
#include "world/saved_game.h"
#include "world/world_dump.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace {

// ORVAX_TEST_PUT: at the end of frame `put_frame` the object of script id `put_id` is put at rest at
// the player's position + `put_offset` along the player's forward, second and up axes.
long put_frame = 0; // 0: none
long put_id = 0;
double put_offset[3] = {};
long frame_limit = 0;      // 0: no limit
long screenshot_frame = 0; // 0: none
// ORVAX_TEST_RENDER=shot: the GL device rasterises only the frames just before the screenshot.
bool late_raster = false;
constexpr long kRasterisedFramesBeforeScreenshot = 8;
long frames = 0;
unsigned fixed_frame_ms = 0; // 0: real time
std::string frame_stats_path; // ORVAX_TEST_FRAME_STATS: empty when not asked for
// ORVAX_TEST_FRAME_STATS: the wall-clock milliseconds of each counted frame, from the end of the one
// before it (the first from the hooks' start), and when the last one ended.
std::vector<double> frame_wall_ms;
std::chrono::steady_clock::time_point last_frame_end;
// The milliseconds of processor time the calling thread has had: on a busy machine the wall clock also
// counts the time other processes had the processor.
double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
std::vector<double> frame_cpu_ms;
double last_frame_cpu = 0.0;
// ORVAX_TEST_FRAME_STATS: the steps of the frame by name, in the order first met, with the wall-clock
// and processor milliseconds each counted frame spent in them, and when the last step ended.
struct FrameStepTimes {
    const char* name;
    std::vector<float> ms, cpu_ms;
};
std::vector<FrameStepTimes> frame_steps;
std::chrono::steady_clock::time_point last_step_end;
double last_step_cpu = 0.0;

// Adds the time since the last step's end to step `name` of the frame under way.
void add_frame_step(const char* name, std::chrono::steady_clock::time_point now, double cpu)
{
    const float ms = std::chrono::duration<float, std::milli>(now - last_step_end).count();
    const float cpu_ms = float(cpu - last_step_cpu);
    last_step_end = now;
    last_step_cpu = cpu;
    auto step = std::find_if(frame_steps.begin(), frame_steps.end(), [name](const FrameStepTimes& s) {
        return s.name == name || std::strcmp(s.name, name) == 0;
    });
    if (step == frame_steps.end()) step = frame_steps.insert(frame_steps.end(), FrameStepTimes{name, {}, {}});
    step->ms.resize(frame_wall_ms.size() + 1, 0.0f);
    step->cpu_ms.resize(frame_wall_ms.size() + 1, 0.0f);
    step->ms.back() += ms;
    step->cpu_ms.back() += cpu_ms;
}

// " NAME M1,M2,..." of one list of milliseconds.
std::string ms_list_text(const char* name, const auto& list)
{
    std::string text = std::string(" ") + name + " ";
    char number[32];
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::snprintf(number, sizeof number, i ? ",%.1f" : "%.1f", double(list[i]));
        text += number;
    }
    return text;
}
// ORVAX_TEST_TACOPS=FRAME:REGION: at the end of that frame the tactical screen opens on the region.
long tacops_frame = 0; // 0: none
std::string tacops_region_name;
// ORVAX_TEST_WORLD_DUMP_AT=FRAME:FILE[;FRAME:FILE...]: at the end of each frame the world dump is written
// to its FILE.
struct WorldDumpAt {
    long frame = 0;       // 0: none
    long after_start = 0; // +N:FILE: N frames after the scenario start (0: not so)
    std::string path;
};
std::vector<WorldDumpAt> world_dumps_at;
// ORVAX_TEST_DUMP_REQUEST=FILE: at the end of a frame in which FILE exists, the world dump goes to the
// path FILE names, and FILE goes.
std::string dump_request_path;
// ORVAX_TEST_SAVE_AT=FRAME:FILE: at the end of that frame the saved game is written to FILE.
long save_frame = 0; // 0: none
std::string save_at_path;
// ORVAX_TEST_UNTIMED_LOAD: the passes after a scenario start take one frame's time from the first on.
bool untimed_load = false;
// ORVAX_TEST_KEYS: the scripted keys, mouse and typed text, one entry a frame.
ScriptedInput scripted;

// A person using the keys or the mouse has the window in the foreground (a headless window never gets
// it).
void scripted_key(int usage, bool down)
{
    if (down) platform_test_focus(true);
    platform_test_key(usage, down);
}

void scripted_mouse(int x, int y, int buttons)
{
    platform_test_focus(true);
    // The front end's 640x480 screen sits at its offset in the window; elsewhere the spots scale as the
    // start menu's do.
    if (virtual_screen_active) {
        x += screen_offset_x;
        y += screen_offset_y;
    } else {
        x = x * screen_width / 640;
        y = y * screen_height / 480;
    }
    platform_test_mouse(x, y, buttons);
}

void scripted_character(int ch, bool control)
{
    // A control character comes from its key, through the window's translation.
    if (!control) platform_test_text(ch);
}
// ORVAX_TEST_MOUSE: from the end of frame `frame` on, the mouse stands at (x, y) with these buttons.
struct MouseStep {
    long frame = 0;
    int x = 0, y = 0, buttons = 0;
};
std::vector<MouseStep> mouse_steps;
const MouseStep* mouse_now = nullptr; // the step in force, null before the first

// ORVAX_TEST_AUDIO_CAPTURE and ORVAX_TEST_SOUND_LOG: what the loopback device rendered, frame by frame,
// and the channels' events.
bool audio_capture = false;
std::vector<std::int16_t> captured;
long captured_remainder = 0; // thousandths of a sample frame carried to the next frame
constexpr std::size_t kCaptureLimit = std::size_t(audio_loopback_rate) * 2 * 600; // ten minutes
bool sound_log_on = false;
std::string sound_log;
long sound_frames = 0;

void log_sound_event(int channel, SoundEvent event, const char* name)
{
    char line[96];
    if (event == SoundEvent::dropped) {
        std::snprintf(line, sizeof line, "%ld - dropped %s\n", sound_frames, name);
    } else {
        const char* what = event == SoundEvent::start ? "start" : event == SoundEvent::end ? "end" : "stop";
        std::snprintf(line, sizeof line, "%ld %d %s %s\n", sound_frames, channel, what, name);
    }
    sound_log += line;
}

void capture_frame()
{
    if (!audio_capture || !audio_is_loopback() || frame_ms <= 0) return;
    const long total = long(frame_ms) * audio_loopback_rate + captured_remainder;
    const long count = total / 1000;
    captured_remainder = total % 1000;
    if (count <= 0 || captured.size() + std::size_t(count) * 2 > kCaptureLimit) return;
    const std::size_t at = captured.size();
    captured.resize(at + std::size_t(count) * 2);
    audio_render(captured.data() + at, int(count));
}

// A whole positive number from the environment, 0 when unset; a malformed value is reported and ignored.
long env_count(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    long value = 0;
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    if (r.ec != std::errc() || r.ptr != end || value <= 0) {
        std::fprintf(stderr, "%s=%s is not a positive whole number; ignored\n", name, text);
        return 0;
    }
    return value;
}

// The scripted input list of the environment; empty when unset. A malformed list is reported and
// ignored as a whole.
std::vector<ScriptedEntry> env_keys(const char* name)
{
    const char* text = std::getenv(name);
    std::vector<ScriptedEntry> out;
    std::string error;
    if (text && *text && !parse_scripted_input(text, out, error))
        std::fprintf(stderr, "%s=%s: %s (key codes 0..999, S*N, M/L/R<x>:<y>, H<x>:<y>*<n>, T<text>, X<n>, W<n>); "
                             "ignored\n", name, text, error.c_str());
    return out;
}

// "F:X,Y,B;F:X,Y,B;...": frames 1.. in rising order, X and Y 0..65535 pixels of the render target, B the
// button bits 0..7 (1 left, 2 right, 4 middle). A malformed list is reported and ignored as a whole.
std::vector<MouseStep> env_mouse(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return {};
    std::vector<MouseStep> out;
    std::string_view rest(text);
    for (;;) {
        const std::size_t semi = rest.find(';');
        std::string_view item = rest.substr(0, semi);
        const std::size_t colon = item.find(':');
        MouseStep step;
        step.frame = colon == std::string_view::npos ? -1 : parse_whole_number(item.substr(0, colon), 0, 100000000);
        std::vector<long> v;
        if (colon != std::string_view::npos) {
            std::string_view numbers = item.substr(colon + 1);
            for (;;) {
                const std::size_t comma = numbers.find(',');
                v.push_back(parse_whole_number(numbers.substr(0, comma), 0, 65535));
                if (comma == std::string_view::npos) break;
                numbers.remove_prefix(comma + 1);
            }
        }
        const bool ok = step.frame > 0 && v.size() == 3 && v[0] >= 0 && v[1] >= 0 && v[2] >= 0 && v[2] <= 7 &&
                        (out.empty() || out.back().frame < step.frame);
        if (!ok) {
            std::fprintf(stderr,
                         "%s=%s is not a list of F:X,Y,B (frames rising from 1, buttons 0..7) separated by "
                         "semicolons; ignored\n",
                         name, text);
            return {};
        }
        step.x = int(v[0]);
        step.y = int(v[1]);
        step.buttons = int(v[2]);
        out.push_back(step);
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return out;
}

// The world dump into `path`; false when it cannot be written.
void read_put()
{
    put_frame = 0;
    const char* text = std::getenv("ORVAX_TEST_PUT");
    if (!text || !*text) return;
    long frame = 0, id = 0;
    double f = 0, r = 0, u = 0;
    char end = 0;
    if (std::sscanf(text, "%ld:%ld:%lf,%lf,%lf%c", &frame, &id, &f, &r, &u, &end) != 5 || frame <= 0 || id <= 0) {
        std::fprintf(stderr, "ORVAX_TEST_PUT=%s is not FRAME:ID:F,R,U\n", text);
        return;
    }
    put_frame = frame;
    put_id = id;
    put_offset[0] = f;
    put_offset[1] = r;
    put_offset[2] = u;
}

void put_object()
{
    ShipRecord* p = player_object;
    if (!p) return;
    for (Region* region = active_regions; region; region = region->next_active)
        for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
            if (object_id(o) != put_id) continue;
            Vector3d at = p->position;
            for (int k = 0; k < 3; ++k) at = at.Plus(matrix_column(p->orientation.rotation, k).Times(put_offset[k]));
            set_object_position(o, at);
            o->velocity = Vector3d();
            o->speed = 0.0f;
            return;
        }
    std::fprintf(stderr, "ORVAX_TEST_PUT: no object %ld\n", put_id);
}

bool write_world_dump(const char* path)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (!out) return false;
    world_dump(out);
    std::fclose(out);
    const bool written = write_file_atomic(path, std::string_view(text, size));
    std::free(text);
    return written;
}

// The saved game of the world as a career would hold it, for an instant action too (which the game itself
// never saves).
bool write_saved_game(const char* path)
{
    std::vector<std::uint8_t> image;
    const std::int32_t kind = gamer ? gamer->instant_action_kind : 0;
    if (gamer) gamer->instant_action_kind = 0;
    const bool built = save_build_image(image) != 0;
    if (gamer) gamer->instant_action_kind = kind;
    return built && write_file_atomic(path, std::span<const std::uint8_t>(image));
}

// The commander file of a career as its save-game screen writes it: the record, which first finishes its
// minute cycle, then the world's saved game; an instant action (which has no commander file) gets the
// saved game of its world alone.
bool write_commander_save(const char* path)
{
    if (!gamer || gamer->instant_action_kind) return write_saved_game(path);
    std::string cause;
    if (commander_file_write(*gamer, path, "AUTOSAVE", cause)) return true;
    std::fprintf(stderr, "%s: %s\n", path, cause.c_str());
    return false;
}

// Waits until the GL device has drawn everything it was given (other devices draw as they are called).
void wait_for_device()
{
    if (auto* device = dynamic_cast<GlRenderDevice*>(gfx_device ? gfx_device->render() : nullptr)) device->Finish();
}

// ORVAX_TEST_RENDER=shot: the frame under way is one of the few before the screenshot, drawn whole for what
// a frame takes over from the one before it, or the front end is drawing one of its screens, which keep
// their picture in their texture from frame to frame.
bool rasterise_now()
{
    return !screenshot_frame || frames + 1 + kRasterisedFramesBeforeScreenshot > screenshot_frame ||
           (gfx_device && gfx_device->rendering_to_texture);
}

// ORVAX_TEST_FRAME_STATS: what the device drew up to the frame limit.
void write_frame_stats()
{
    const auto* device = dynamic_cast<const RenderDeviceCore*>(gfx_device ? gfx_device->render() : nullptr);
    const FullScreenPassTimes& passes = full_screen_pass_times;
    auto* gl_device = dynamic_cast<GlRenderDevice*>(gfx_device ? gfx_device->render() : nullptr);
    const unsigned long long covered = gl_device ? gl_device->CoveredPixels() : 0;
    const unsigned long long anisotropic = gl_device ? gl_device->AnisotropicPixels() : 0;
    const unsigned long long shaded = gl_device ? gl_device->ShadedPixels() : 0;
    char line[280];
    std::snprintf(line, sizeof line,
                  "frames %ld draws %llu full_screen_passes %ld full_screen_ms %.3f covered_pixels %llu "
                  "anisotropic_pixels %llu shaded_pixels %llu frame_ms ",
                  frames, static_cast<unsigned long long>(device ? device->DrawCount() : 0), passes.passes,
                  passes.seconds * 1000.0, covered, anisotropic, shaded);
    std::string text = line;
    for (std::size_t i = 0; i < frame_wall_ms.size(); ++i) {
        std::snprintf(line, sizeof line, i ? ",%.1f" : "%.1f", frame_wall_ms[i]);
        text += line;
    }
    text += ms_list_text("frame_cpu_ms", frame_cpu_ms);
    text += " steps";
    for (FrameStepTimes& step : frame_steps) {
        step.ms.resize(frame_wall_ms.size(), 0.0f);
        text += ms_list_text(step.name, step.ms);
    }
    text += " steps_cpu";
    for (FrameStepTimes& step : frame_steps) {
        step.cpu_ms.resize(frame_wall_ms.size(), 0.0f);
        text += ms_list_text(step.name, step.cpu_ms);
    }
    std::snprintf(line, sizeof line, " refused_draws %llu",
                  static_cast<unsigned long long>(device ? device->RefusedDrawCount() : 0));
    text += line;
    if (device && device->RefusedDrawCount() > 0) text += " first " + device->FirstRefusedDraw();
    text += "\n";
    if (!write_file_atomic(frame_stats_path, std::string_view(text)))
        std::fprintf(stderr, "ORVAX_TEST_FRAME_STATS=%s cannot be written\n", frame_stats_path.c_str());
}

// The surface pass's steps by name and argument, in the order first seen, with their counts.
std::vector<std::pair<std::string, long>> surface_steps;

void count_surface_step(const char* name, int argument)
{
    std::string key = name;
    if (argument != SURFACE_PASS_NO_ARGUMENT) key += " " + std::to_string(argument);
    for (auto& [seen, count] : surface_steps)
        if (seen == key) {
            ++count;
            return;
        }
    surface_steps.emplace_back(std::move(key), 1);
}

// One value of the form FRAME:TEXT (FRAME above 0, TEXT not empty) of the setting NAME; false, and a
// line on standard error, when it is not so. With `after_start`, FRAME may be +N instead: N frames after
// the scenario start, which goes to *after_start.
bool parse_frame_text(const char* name, const char* value, const char* what, long& frame, std::string& text,
                      long* after_start)
{
    const bool from_start = after_start && *value == '+';
    char* colon = nullptr;
    const long n = std::strtol(value + (from_start ? 1 : 0), &colon, 10);
    if (n <= 0 || !colon || *colon != ':' || !colon[1]) {
        std::fprintf(stderr, "%s=%s is not FRAME:%s\n", name, value, what);
        return false;
    }
    (from_start ? *after_start : frame) = n;
    text = colon + 1;
    return true;
}

// A setting of the form FRAME:TEXT; frame 0 when it is not set or not so.
void read_frame_text(const char* name, const char* what, long& frame, std::string& text, long* after_start = nullptr)
{
    frame = 0;
    if (after_start) *after_start = 0;
    const char* value = std::getenv(name);
    if (value && *value) parse_frame_text(name, value, what, frame, text, after_start);
}

// The entries of ORVAX_TEST_WORLD_DUMP_AT, separated by ';', each of the form FRAME:FILE or +N:FILE.
void read_world_dumps_at()
{
    world_dumps_at.clear();
    const char* value = std::getenv("ORVAX_TEST_WORLD_DUMP_AT");
    if (!value || !*value) return;
    const std::string list = value;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t end = std::min(list.find(';', from), list.size());
        const std::string entry = list.substr(from, end - from);
        from = end + 1;
        WorldDumpAt d;
        if (parse_frame_text("ORVAX_TEST_WORLD_DUMP_AT", entry.c_str(), "FILE", d.frame, d.path, &d.after_start))
            world_dumps_at.push_back(d);
    }
}

} // namespace

void test_hooks_init()
{
    frames = 0;
    read_put();
    read_frame_text("ORVAX_TEST_TACOPS", "REGION", tacops_frame, tacops_region_name);
    read_world_dumps_at();
    read_frame_text("ORVAX_TEST_SAVE_AT", "FILE", save_frame, save_at_path);
    const char* request = std::getenv("ORVAX_TEST_DUMP_REQUEST");
    dump_request_path = request ? request : "";
    const char* untimed = std::getenv("ORVAX_TEST_UNTIMED_LOAD");
    untimed_load = untimed && *untimed && std::strcmp(untimed, "0") != 0;
    frame_limit = env_count("ORVAX_TEST_FRAMES");
    screenshot_frame = env_count("ORVAX_TEST_SCREENSHOT");
    long ms = env_count("ORVAX_TEST_FRAME_MS");
    fixed_frame_ms = ms > 0 && ms <= 60000 ? unsigned(ms) : 0;
    if (ms > 60000) std::fprintf(stderr, "ORVAX_TEST_FRAME_MS=%ld is above 60000; ignored\n", ms);
    if (fixed_frame_ms) platform_clock_set_manual(0);
    ScriptedInputSink sink;
    sink.code = [](int code) { push_key(code); };
    sink.key = scripted_key;
    sink.mouse = scripted_mouse;
    sink.character = scripted_character;
    scripted.Start(env_keys("ORVAX_TEST_KEYS"), sink);
    mouse_steps = env_mouse("ORVAX_TEST_MOUSE");
    mouse_now = nullptr;
    const char* device = std::getenv("ORVAX_TEST_RENDER");
    late_raster = device && std::strcmp(device, "shot") == 0;
    if (device && std::strcmp(device, "recording") == 0)
        render_device_factory = platform_create_recording_render_device;
    else if (device && *device && std::strcmp(device, "gl") != 0 && !late_raster)
        std::fprintf(stderr, "ORVAX_TEST_RENDER=%s names no render device (gl, shot or recording); ignored\n", device);
    const char* stats = std::getenv("ORVAX_TEST_FRAME_STATS");
    frame_stats_path = stats ? stats : "";
    full_screen_pass_times = FullScreenPassTimes();
    if (!frame_stats_path.empty()) full_screen_pass_times.wait = wait_for_device;
    frame_wall_ms.clear();
    frame_steps.clear();
    frame_cpu_ms.clear();
    last_step_end = last_frame_end = std::chrono::steady_clock::now();
    last_step_cpu = last_frame_cpu = thread_cpu_ms();
    const char* capture = std::getenv("ORVAX_TEST_AUDIO_CAPTURE");
    audio_capture = capture && *capture;
    if (audio_capture) sound_device_kind = AudioDeviceKind::loopback;
    captured.clear();
    captured_remainder = 0;
    const char* log = std::getenv("ORVAX_TEST_SOUND_LOG");
    sound_log_on = log && *log;
    sound_log.clear();
    sound_frames = 0;
    if (sound_log_on) sound_event_observer = log_sound_event;
    surface_steps.clear();
    const char* surface = std::getenv("ORVAX_TEST_SURFACE_PASSES");
    if (surface && *surface) surface_pass_observer = count_surface_step;
}

// ORVAX_TEST_DUMP_REQUEST: a request that is there is answered at the end of this frame.
void answer_dump_request()
{
    std::FILE* in = std::fopen(dump_request_path.c_str(), "rb");
    if (!in) return;
    char target[4096] = {};
    const std::size_t length = std::fread(target, 1, sizeof target - 1, in);
    std::fclose(in);
    std::string path(target, length);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    std::remove(dump_request_path.c_str());
    if (path.empty() || !write_world_dump(path.c_str()))
        std::fprintf(stderr, "ORVAX_TEST_DUMP_REQUEST: the dump to '%s' cannot be written\n", path.c_str());
}

void test_hooks_frame_done()
{
    ++sound_frames;
    capture_frame();
    if (!dump_request_path.empty()) answer_dump_request();
    if (!frame_limit && !fixed_frame_ms && !screenshot_frame && scripted.Done() && mouse_steps.empty()) return;
    ++frames;
    if (!frame_stats_path.empty()) {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = thread_cpu_ms();
        add_frame_step("rest", now, cpu);
        frame_wall_ms.push_back(std::chrono::duration<double, std::milli>(now - last_frame_end).count());
        frame_cpu_ms.push_back(cpu - last_frame_cpu);
        last_frame_cpu = cpu;
        last_frame_end = now;
    }
    // The frame statistics count the pixels the draws cover from the end of the first frame on.
    if (auto* gl_device = dynamic_cast<GlRenderDevice*>(gfx_device ? gfx_device->render() : nullptr)) {
        if (!frame_stats_path.empty()) gl_device->CountCoveredPixels(true);
        if (late_raster) gl_device->RasteriseWhen(rasterise_now);
    }
    for (const MouseStep& step : mouse_steps)
        if (step.frame <= frames) mouse_now = &step;
    if (mouse_now) {
        mouse_x = mouse_now->x;
        mouse_y = mouse_now->y;
        mouse_buttons = mouse_now->buttons;
    }
    if (fixed_frame_ms) platform_clock_advance(fixed_frame_ms);
    if (screenshot_frame && frames == screenshot_frame) screenshot_request();
    if (put_frame && frames == put_frame) put_object();
    if (tacops_frame && frames == tacops_frame && !TacopsOpenRegionByName(tacops_region_name.c_str()))
        std::fprintf(stderr, "ORVAX_TEST_TACOPS: no region %s\n", tacops_region_name.c_str());
    for (const WorldDumpAt& d : world_dumps_at)
        if (d.frame && frames == d.frame && !write_world_dump(d.path.c_str()))
            std::fprintf(stderr, "ORVAX_TEST_WORLD_DUMP_AT: %s cannot be written\n", d.path.c_str());
    if (save_frame && frames == save_frame && !write_commander_save(save_at_path.c_str()))
        std::fprintf(stderr, "ORVAX_TEST_SAVE_AT: %s cannot be written\n", save_at_path.c_str());
    scripted.Step();
    if (frame_limit && frames >= frame_limit) {
        if (!frame_stats_path.empty() && frames == frame_limit) write_frame_stats();
        request_window_close();
    }
}

void test_hooks_frame_step(const char* name)
{
    if (!frame_stats_path.empty()) add_frame_step(name, std::chrono::steady_clock::now(), thread_cpu_ms());
}

long test_hooks_frames()
{
    return frames;
}

std::string fleet_dump_text()
{
    std::string text;
    for (const ShipRecord& r : fleet_records) {
        if (r.state == SLOT_FREE) continue;
        char line[256];
        std::snprintf(line, sizeof line,
                      "slot %d state %d armour %d/%d shield %d/%d power %d %d cloak_fuel %d exposure %d reactor_fuel %d "
                      "shield_energy %d\n",
                      int(&r - fleet_records), r.state, r.armor, r.armor_max, r.shield, r.shield_max, r.power_a,
                      r.power_b, r.cloak_fuel, r.cloak_exposure_ms, r.fuel, r.shield_energy);
        text += line;
    }
    return text;
}

void test_hooks_game_started()
{
    const char* path = std::getenv("ORVAX_TEST_START_DUMP");
    if (path && *path && !write_world_dump(path))
        std::fprintf(stderr, "ORVAX_TEST_START_DUMP=%s cannot be written\n", path);
    // A dump asked for N frames after the start is due N frames from here.
    for (WorldDumpAt& d : world_dumps_at)
        if (d.after_start) d.frame = frames + d.after_start;
    // The loading of the start took no game time: the passes from here on, the first included, move the
    // world by one frame's time each, as the passes before a save did.
    if (untimed_load && fixed_frame_ms) {
        frame_ms = int(fixed_frame_ms);
        last_frame_time = time_ms() - int(fixed_frame_ms);
    }
}

void test_hooks_game_starting()
{
    static bool restored = false;
    const char* from = std::getenv("ORVAX_TEST_RESTORE");
    if (restored || !from || !*from) return;
    restored = true;
    std::string bytes;
    if (!read_file(from, bytes)) {
        std::fprintf(stderr, "ORVAX_TEST_RESTORE=%s cannot be read\n", from);
        return;
    }
    // A commander file is loaded as C at the start menu loads one: its record over the commander's, its
    // log and its world in place of the running game's.
    std::string label;
    if (gamer && commander_file_label(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), label)) {
        std::string reason;
        if (!commander_file_load(*gamer, from, false, reason))
            std::fprintf(stderr, "ORVAX_TEST_RESTORE=%s refused: %s\n", from, reason.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(path_resolve(save_path("")), ec);
    if (!write_file_atomic(save_path("player.sav"), bytes))
        std::fprintf(stderr, "ORVAX_TEST_RESTORE=%s cannot be put in place of the saved game\n", from);
}

std::string effects_dump_text()
{
    long long made = 0;
    long long live[kEffectKindCount] = {};
    for (const ParticleEffect* e : effect_list.Effects())
        ++live[e->kind >= 0 && e->kind < kEffectKindCount ? e->kind : 0];
    for (long long n : effect_counts.made) made += n;
    std::string text = "effects live " + std::to_string(effect_list.Count()) + " made " + std::to_string(made) + "\n";
    for (int k = 0; k < kEffectKindCount; ++k)
        if (effect_counts.made[k] > 0)
            text += std::string("  ") + effect_kind_names[k] + " made " + std::to_string(effect_counts.made[k]) +
                    " live " + std::to_string(live[k]) + "\n";
    for (const auto& [section, n] : effect_counts.sections_read)
        text += "  section " + section + " read " + std::to_string(n) + "\n";
    if (const SpecialFxManager* fx = SpecialFxManager::Instance()) {
        text += "emitters live " + std::to_string(fx->live_emitters.size()) + " made " +
                std::to_string(fx->made_total) + " retired " + std::to_string(fx->retired_total) + "\n";
        for (const auto& [kind, n] : fx->made_by_kind) text += "  " + kind + " made " + std::to_string(n) + "\n";
    }
    return text;
}

void test_hooks_write_audio_capture()
{
    const char* capture = std::getenv("ORVAX_TEST_AUDIO_CAPTURE");
    if (audio_capture && capture && *capture &&
        !write_file_atomic(capture, std::span<const std::uint8_t>(
                                        wave_file_bytes(2, audio_loopback_rate, captured))))
        std::fprintf(stderr, "ORVAX_TEST_AUDIO_CAPTURE=%s cannot be written\n", capture);
}

void test_hooks_game_done()
{
    test_hooks_write_audio_capture();
    const char* log = std::getenv("ORVAX_TEST_SOUND_LOG");
    if (sound_log_on && log && *log && !write_file_atomic(log, sound_log))
        std::fprintf(stderr, "ORVAX_TEST_SOUND_LOG=%s cannot be written\n", log);
    const char* effects_path = std::getenv("ORVAX_TEST_EFFECTS_DUMP");
    if (effects_path && *effects_path && !write_file_atomic(effects_path, effects_dump_text()))
        std::fprintf(stderr, "ORVAX_TEST_EFFECTS_DUMP=%s cannot be written\n", effects_path);

    const char* surface_path = std::getenv("ORVAX_TEST_SURFACE_PASSES");
    if (surface_path && *surface_path) {
        std::string text;
        for (const auto& [step, count] : surface_steps) text += step + " " + std::to_string(count) + "\n";
        if (!write_file_atomic(surface_path, text))
            std::fprintf(stderr, "ORVAX_TEST_SURFACE_PASSES=%s cannot be written\n", surface_path);
    }

    const char* fleet_path = std::getenv("ORVAX_TEST_FLEET_DUMP");
    if (fleet_path && *fleet_path && !write_file_atomic(fleet_path, fleet_dump_text()))
        std::fprintf(stderr, "ORVAX_TEST_FLEET_DUMP=%s cannot be written\n", fleet_path);

    const char* path = std::getenv("ORVAX_TEST_WORLD_DUMP");
    if (path && *path && !write_world_dump(path))
        std::fprintf(stderr, "ORVAX_TEST_WORLD_DUMP=%s cannot be written\n", path);

    const char* save = std::getenv("ORVAX_TEST_SAVE");
    if (!save || !*save) return;
    if (!write_saved_game(save))
        std::fprintf(stderr, "ORVAX_TEST_SAVE=%s cannot be written\n", save);
}

// The demo scenario's frame at 1024x768 against the start menu's frame, drawn by the game itself on the
// GL device (llvmpipe without a GPU), and the time from the process start to the first scenario frame.
// Each figure is the difference of two whole runs of the game that differ only in their frame count,
// so the start-up and the shutdown cancel out. Run headless:
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVAX_TESTS=OFF -DORVAX_BENCH=ON
//   cmake --build build/bench && SDL_VIDEODRIVER=offscreen build/bench/bench/bench_frame
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The loading screens of the scenario start take eight frames after the I of the start menu.
constexpr int load_frames = 10;
constexpr int short_run = 40;
constexpr int long_run = 240;

std::string game_dir;

void run_or_die(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_frame: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Seconds of a whole run of the game over `frames` frames of 20 ms, with the keys given.
double game_seconds(int frames, const char* keys)
{
    std::string command = "cd '" + game_dir + "' && SDL_AUDIODRIVER=dummy ORVAX_TEST_FRAME_MS=20 ORVAX_TEST_FRAMES=" +
                          std::to_string(frames);
    if (keys) command += std::string(" ORVAX_TEST_KEYS=") + keys;
    command += std::string(" '") + ORVAX_GAME_PATH + "' -w1 -n > /dev/null 2>&1";
    const auto t0 = Clock::now();
    run_or_die(command);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Milliseconds a frame: the time of the frames a long run has beyond a short one.
double frame_ms(int first_frame, const char* keys)
{
    const double a = game_seconds(first_frame + short_run, keys);
    const double b = game_seconds(first_frame + long_run, keys);
    return (b - a) * 1000.0 / (long_run - short_run);
}

} // namespace

int main()
{
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // llvmpipe draws on the calling thread alone: the ratios then hold on a machine shared with other work.
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "0", 1);
    std::string tmpl = (fs::temp_directory_path() / "orvax-frame-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    game_dir = tmpl;
    run_or_die(std::string("'") + ORVAX_TOOL_PATH + "' build-content '" + game_dir + "' > /dev/null");
    // The first run writes the settings with every default; then the resolution is set.
    game_seconds(2, nullptr);
    run_or_die("cd '" + game_dir + "' && '" + ORVAX_TOOL_PATH + "' ini-set qxconfig.ini config Resolution 1024x768");

    const double menu = frame_ms(2, nullptr);
    const double scenario = frame_ms(load_frames, "23");
    const double start = game_seconds(load_frames + 1, "23");
    std::printf("frame at 1024x768 (ms): start menu %.2f, demo scenario %.2f, ratio %.2f\n", menu, scenario,
                menu > 0.0 ? scenario / menu : 0.0);
    std::printf("process start to the first scenario frame, with the shutdown: %.0f ms\n", start * 1000.0);
    fs::remove_all(game_dir);
    return 0;
}

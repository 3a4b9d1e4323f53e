// The demo scenario's frame at 1024x768 against the start menu's frame, the frame with the display
// panel's target page on Tarsis Dock against the same flight without it, the planet surface's frame in
// the craft against the demo scenario's and the frames on foot on the field and in the forest at night
// against the craft's, drawn by the game itself on the GL device (llvmpipe without a GPU), and
// the time from the process start to the first menu frame and to the first scenario frame, and the
// game's peak memory (resident set) at the menu and in the demo scenario; then render-terrain's cost at
// window radius 10 against 25.
// Each figure is the difference of two whole runs of the game that differ only in their frame count,
// so the start-up and the shutdown cancel out. Then the draws a frame, the full-screen passes a frame and
// their time on the device, from the game's frame statistics (runs of their own, as the passes are waited
// for there). Last, the worst frame against the median frame on the roads where a player met the game
// standing still: the instant action's fight, the first F9 after a career's launch, the missile camera,
// F11 with nothing launched and the launch camera from the dock, at 800x600, offscreen and (with
// ORVAX_BENCH_DISPLAY set to an X display) in a window; `bench_frame worst` runs these alone. Run headless:
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVAX_TESTS=OFF -DORVAX_BENCH=ON
//   cmake --build build/bench && SDL_VIDEODRIVER=offscreen build/bench/bench/bench_frame
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The loading screens of the scenario start take eight frames after the C of the start menu, which
// continues the demo career.
constexpr int load_frames = 10;
constexpr int short_run = 40;
constexpr int long_run = 240;
// On the planet's surface the commander steps out with Alt+E once the restored start has settled; his
// first frames on foot are left out of the timing.
constexpr int step_out_wait = 20;
constexpr int step_out_frames = 10;


std::string game_dir;

void run_or_die(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_frame: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Seconds of a whole run of the game over `frames` frames of 20 ms, with the keys given; with `stats`
// the game writes what it drew into that file.
// With `restore` set the game restores that saved game at its first start (ORVAX_TEST_RESTORE).
std::string restore;

// The peak resident set of the last game run, in kB.
long last_max_rss_kb = 0;

// Runs a shell command whose last word execs the game, and takes the game's peak resident set.
void run_game_or_die(const std::string& command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_frame: failed: %s\n", command.c_str());
        std::exit(1);
    }
    last_max_rss_kb = usage.ru_maxrss;
}

// With `dump` set the game writes its world dump there at the end (ORVAX_TEST_WORLD_DUMP).
std::string dump;

double game_seconds(int frames, const char* keys, const std::string& stats = std::string())
{
    std::string command = "cd '" + game_dir + "' && SDL_AUDIODRIVER=dummy ORVAX_TEST_FRAME_MS=20 ORVAX_TEST_FRAMES=" +
                          std::to_string(frames);
    if (!restore.empty()) command += " ORVAX_TEST_RESTORE='" + restore + "'";
    if (!stats.empty()) command += " ORVAX_TEST_FRAME_STATS='" + stats + "'";
    if (!dump.empty()) command += " ORVAX_TEST_WORLD_DUMP='" + dump + "'";
    if (keys) command += std::string(" ORVAX_TEST_KEYS=") + keys;
    command += std::string(" exec '") + ORVAX_GAME_PATH + "' -w1 -n > /dev/null 2>&1";
    const auto t0 = Clock::now();
    run_game_or_die(command);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Milliseconds a frame: the time of the frames a long run has beyond a short one.
double frame_ms(int first_frame, const char* keys)
{
    const double a = game_seconds(first_frame + short_run, keys);
    const double b = game_seconds(first_frame + long_run, keys);
    return (b - a) * 1000.0 / (long_run - short_run);
}

// What a run drew up to its frame limit.
struct DrawStats {
    double draws = 0.0, passes = 0.0, pass_ms = 0.0, covered = 0.0, shaded = 0.0;
};

DrawStats draw_stats(int frames, const char* keys)
{
    const std::string path = game_dir + "/frame-stats.txt";
    game_seconds(frames, keys, path);
    DrawStats s;
    long counted = 0;
    unsigned long long draws = 0;
    long passes = 0;
    unsigned long long covered = 0, anisotropic = 0, shaded = 0;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f || std::fscanf(f,
                          "frames %ld draws %llu full_screen_passes %ld full_screen_ms %lf covered_pixels %llu "
                          "anisotropic_pixels %llu shaded_pixels %llu",
                          &counted, &draws, &passes, &s.pass_ms, &covered, &anisotropic, &shaded) != 7) {
        std::fprintf(stderr, "bench_frame: the game wrote no frame statistics\n");
        std::exit(1);
    }
    std::fclose(f);
    s.draws = static_cast<double>(draws);
    s.passes = static_cast<double>(passes);
    s.covered = static_cast<double>(covered);
    s.shaded = static_cast<double>(shaded);
    return s;
}

// Draws, full-screen quads and their milliseconds a frame: those a long run has beyond a short one. The
// quads are waited for in these runs, so they are not the runs that time the frame.
DrawStats frame_draws(int first_frame, const char* keys)
{
    const DrawStats a = draw_stats(first_frame + short_run, keys);
    const DrawStats b = draw_stats(first_frame + long_run, keys);
    const double n = long_run - short_run;
    return {(b.draws - a.draws) / n, (b.passes - a.passes) / n, (b.pass_ms - a.pass_ms) / n,
            (b.covered - a.covered) / n, (b.shaded - a.shaded) / n};
}

// The worst-frame roads. Each is one whole run of the game at 800x600 with frames of `frame_ms` game
// time; the frame statistics give each frame's wall-clock milliseconds, of which the frames from `first`
// to the end are the road's.
struct WorstRoad {
    const char* name;
    std::string keys;
    int first, frames;
    int frame_ms = 50;
    // The road is the one meant when the world dump at the end of frame `check_frame` holds `expect`.
    int check_frame = 0;
    const char* expect = nullptr;
};

// The wall-clock milliseconds of each frame of a run, from its frame statistics.
std::string file_text(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "r");
    std::string text;
    for (int c = f ? std::fgetc(f) : EOF; c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    if (f) std::fclose(f);
    return text;
}

// The comma-separated numbers from `p` on, up to a blank or the end; `p` is left after them.
std::vector<double> number_list(const char*& p)
{
    std::vector<double> list;
    while (*p && *p != ' ' && *p != '\n') {
        char* end = nullptr;
        list.push_back(std::strtod(p, &end));
        if (end == p) break;
        p = *end == ',' ? end + 1 : end;
    }
    return list;
}

// A run's frame times and the time each frame spent in each step of the game's frame, by step.
using StepTimes = std::vector<std::pair<std::string, std::vector<double>>>;
struct RunTimes {
    std::vector<double> frames, frames_cpu;
    StepTimes steps, steps_cpu;
};

// The lists " NAME M1,... NAME M1,..." that follow `section` (" steps", " steps_cpu") in the frame
// statistics, up to the next section.
StepTimes step_lists(const std::string& text, const char* section)
{
    StepTimes steps;
    const std::size_t at = text.find(std::string(section) + " ");
    if (at == std::string::npos) return steps;
    const char* p = text.c_str() + at + std::strlen(section);
    while (*p == ' ') {
        const char* name = ++p;
        while (*p && *p != ' ' && *p != '\n') ++p;
        std::string step(name, p);
        if (*p != ' ' || step.empty() || step == "steps_cpu" || step == "refused_draws") break;
        ++p;
        steps.emplace_back(step, number_list(p));
    }
    return steps;
}

RunTimes run_frame_times(const std::string& dir, const WorstRoad& road, const std::string& environment)
{
    const std::string path = dir + "/worst-stats.txt", dump_path = dir + "/worst-dump.txt";
    fs::remove(path);
    fs::remove(dump_path);
    std::string command = "cd '" + dir +
                          "' && SDL_AUDIODRIVER=dummy ORVAX_TEST_FRAME_MS=" + std::to_string(road.frame_ms) +
                          " ORVAX_TEST_FRAMES=" + std::to_string(road.frames) + " ORVAX_TEST_FRAME_STATS='" + path +
                          "' ORVAX_TEST_KEYS='" + road.keys + "' ";
    if (road.expect)
        command += "ORVAX_TEST_WORLD_DUMP_AT='" + std::to_string(road.check_frame) + ":" + dump_path + "' ";
    command += environment + " exec '" + ORVAX_GAME_PATH + "' -w1 -n > /dev/null 2>&1";
    run_game_or_die(command);
    if (road.expect && file_text(dump_path).find(road.expect) == std::string::npos) {
        std::fprintf(stderr, "bench_frame: %s: the world dump at frame %d lacks \"%s\"\n", road.name, road.check_frame,
                     road.expect);
        std::exit(1);
    }
    RunTimes times;
    const std::string text = file_text(path);
    std::size_t at = text.find(" frame_ms ");
    if (at == std::string::npos) {
        std::fprintf(stderr, "bench_frame: the game wrote no frame times (%s)\n", road.name);
        std::exit(1);
    }
    const char* p = text.c_str() + at + 10;
    times.frames = number_list(p);
    at = text.find(" frame_cpu_ms ");
    if (at != std::string::npos) {
        p = text.c_str() + at + 14;
        times.frames_cpu = number_list(p);
    }
    times.steps = step_lists(text, " steps");
    times.steps_cpu = step_lists(text, " steps_cpu");
    return times;
}

// The median and the worst of a road's frames, and at which frame the worst came.
struct WorstFigures {
    double median = 0.0, worst = 0.0;
    int worst_frame = 0;
};

// The frame after the check's world dump carries the dump's writing, and is left out.
WorstFigures road_figures(const std::vector<double>& times, int first, int dumped)
{
    WorstFigures w;
    if (static_cast<int>(times.size()) < first) return w;
    std::vector<double> road;
    for (int frame = first; frame <= static_cast<int>(times.size()); ++frame) {
        if (dumped && frame == dumped + 1) continue;
        const double ms = times[std::size_t(frame - 1)];
        road.push_back(ms);
        if (ms > w.worst) {
            w.worst = ms;
            w.worst_frame = frame;
        }
    }
    std::sort(road.begin(), road.end());
    w.median = road.empty() ? 0.0 : road[road.size() / 2];
    return w;
}

// The steps of the game's frame in the road's worst frame, the costliest first, each beside its median
// and its own worst over the road (with that worst's frame).
void print_worst_steps(const StepTimes& steps, int first, int dumped, const WorstFigures& w)
{
    struct Row {
        std::string name;
        double at_worst, median, worst;
        int worst_frame;
    };
    std::vector<Row> rows;
    for (const auto& [name, ms] : steps) {
        if (w.worst_frame < 1 || static_cast<int>(ms.size()) < w.worst_frame) continue;
        const WorstFigures s = road_figures(ms, first, dumped);
        if (s.worst <= 0.0) continue; // a step the road never spent time in
        rows.push_back({name, ms[std::size_t(w.worst_frame - 1)], s.median, s.worst, s.worst_frame});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.at_worst > b.at_worst; });
    std::printf("  steps of frame %d (ms; median, own worst at frame):", w.worst_frame);
    for (std::size_t i = 0; i < rows.size() && i < 5; ++i)
        std::printf("%s %s %.1f (%.1f, %.1f at %d)", i ? "," : "", rows[i].name.c_str(), rows[i].at_worst,
                    rows[i].median, rows[i].worst, rows[i].worst_frame);
    std::printf("\n");
}

// Seconds of the whole F9 run of the done-when figure (the demo career, C, 150 frames of the launch,
// F9, 260 frames of 50 ms at 800x600, two llvmpipe threads) with the texture filtering given.
double f9_run_seconds(const std::string& dir, const char* filtering)
{
    run_or_die("cd '" + dir + "' && '" + ORVAX_TOOL_PATH + "' ini-set qxconfig.ini config TextureFiltering '" +
               filtering + "'");
    const auto t0 = Clock::now();
    run_game_or_die("cd '" + dir +
                    "' && SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 ORVAX_TEST_FRAME_MS=50 "
                    "ORVAX_TEST_FRAMES=420 ORVAX_TEST_KEYS='46,W150,67' exec '" +
                    std::string(ORVAX_GAME_PATH) + "' -w1 -n > /dev/null 2>&1");
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Targets: the worst frame of each road at most 4 times its median, and no frame over a second.
// With `only` given, the roads whose name holds it, each `runs` times, and not the F9 filtering run.
int worst_frame_roads(const char* only = nullptr, int runs = 1)
{
    const std::string dir = game_dir + "-worst";
    run_or_die("rm -rf '" + dir + "' && cp -a '" + game_dir + "' '" + dir + "'");
    run_or_die("cd '" + dir + "' && '" + ORVAX_TOOL_PATH + "' ini-set qxconfig.ini config Resolution 800x600");
    // The instant action: I at the start menu, a click on the IA01 row and on ACCEPT (at the screens' own
    // 640x480 coordinates), the launch camera, then three minutes
    // of the fight: K takes the nearest attacker, Backspace arms the guns, and volleys of Enter alternate
    // with turns on the arrow keys.
    std::string fight;
    for (int i = 0; i < 74; ++i) fight += "37,W3,28,W4,28,W4,28,W4,203*6,W6,28,W4,28,W4,200*5,W5,";
    // The missile: V eight times (the radar filter page), 7 (missiles on the radar), '/' (the drifting
    // hulk ahead), Backspace (the Analog), Ctrl+F, and Space once the designation has locked; then F7.
    std::string filter_page;
    for (int i = 0; i < 8; ++i) filter_page += "47,0,";
    // The missile's road runs at 20 ms a frame, as the designation's sweep was timed for it: the
    // launch camera's 5.5 s are done by frame 290, the missile leaves at frame 447 and F7 follows it.
    const WorstRoad roads[] = {
        {"IA01 fight, three game minutes", "23,W10,L100:85,W10,L90:440,W140,14,W3," + fight + "0", 170, 3770, 50, 400,
         "model ICMK2.3D"},
        {"first F9 after the launch", "46,W150,67", 162, 420, 50, 200, " view 31 2\n"},
        {"missile camera (F7) after a launch near Tarsis Dock",
         "46,W290," + filter_page + "8,0,53,0,14,0,433,W120,57,W3,65", 452, 700, 20, 460,
         "camera \"TER/EAR Analog missile\"\n"},
        {"F11 with nothing launched", "46,W150,87", 162, 420, 50, 200, " view 0 2\n"},
        {"launch camera from the dock", "46", 16, 120, 50, 60, " view 31 3\n"},
    };
    const char* display = std::getenv("ORVAX_BENCH_DISPLAY");
    struct Where {
        const char* name;
        std::string environment;
    };
    std::vector<Where> places = {{"offscreen", "SDL_VIDEODRIVER=offscreen"}};
    if (display && *display)
        places.push_back({"in a window", std::string("SDL_VIDEODRIVER=x11 DISPLAY='") + display + "'"});
    else
        std::printf("worst frame: no ORVAX_BENCH_DISPLAY, so no runs in a window\n");
    bool all_hold = true;
    for (const WorstRoad& road : roads)
        for (const Where& where : places)
            for (int run = 0; run < runs; ++run) {
                if (only && !std::strstr(road.name, only)) continue;
                const RunTimes times = run_frame_times(dir, road, where.environment);
                const WorstFigures w = road_figures(times.frames, road.first, road.expect ? road.check_frame : 0);
                const bool ratio = w.worst <= 4.0 * w.median, second = w.worst <= 1000.0;
                all_hold = all_hold && ratio && second;
                std::printf("worst frame, 800x600, %s, %s: median %.1f ms, worst %.1f ms (frame %d), ratio %.2f "
                            "(target 4: %s; under a second: %s)\n",
                            road.name, where.name, w.median, w.worst, w.worst_frame,
                            w.median > 0.0 ? w.worst / w.median : 0.0, ratio ? "holds" : "MISSED",
                            second ? "holds" : "MISSED");
                const int dumped = road.expect ? road.check_frame : 0;
                print_worst_steps(times.steps, road.first, dumped, w);
                // The same in processor time, which leaves out the time other processes had the processor.
                const WorstFigures c = road_figures(times.frames_cpu, road.first, dumped);
                std::printf("  processor time: median %.1f ms, worst %.1f ms (frame %d), ratio %.2f\n", c.median,
                            c.worst, c.worst_frame, c.median > 0.0 ? c.worst / c.median : 0.0);
                print_worst_steps(times.steps_cpu, road.first, dumped, c);
                std::fflush(stdout);
            }
    if (only) {
        fs::remove_all(dir);
        return all_hold ? 0 : 1;
    }
    // The F9 run with the default texture filtering against TRILINEAR (target at most 1.25 times).
    const double aniso = f9_run_seconds(dir, "ANISO NORMAL"), trilinear = f9_run_seconds(dir, "TRILINEAR");
    std::printf("F9 run, 800x600, two llvmpipe threads, whole run (s): ANISO NORMAL %.2f, TRILINEAR %.2f, ratio "
                "%.2f (target 1.25: %s)\n",
                aniso, trilinear, trilinear > 0.0 ? aniso / trilinear : 0.0,
                aniso <= 1.25 * trilinear ? "holds" : "MISSED");
    fs::remove_all(dir);
    return all_hold ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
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
    // The demo career saved as profile 0: C at the start menu starts the demo scenario.
    run_or_die("cd '" + game_dir + "' && '" + ORVAX_TOOL_PATH + "' commander-script '" + ORVAX_DEMO_CAREER +
               "' > /dev/null");

    // The surface runs start from a copy of the game made now: a run ended during the scenario start's loading
    // leaves its launch in the settings, and a start restored after it is not where its saved game put it.
    const std::string surface_dir = game_dir + "-surface";
    run_or_die("cp -a '" + game_dir + "' '" + surface_dir + "'");
    // bench_frame worst [ROAD [RUNS]]: the worst-frame roads alone, or those whose name holds ROAD, RUNS
    // times each.
    if (argc > 1 && std::string(argv[1]) == "worst") {
        const int status =
            worst_frame_roads(argc > 2 ? argv[2] : nullptr, argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
        fs::remove_all(game_dir);
        fs::remove_all(surface_dir);
        return status;
    }

    const double menu = frame_ms(2, nullptr);
    const long menu_rss = last_max_rss_kb;
    const double scenario = frame_ms(load_frames, "46");
    const long scenario_rss = last_max_rss_kb;
    const double menu_start = game_seconds(1, nullptr);
    const double start = game_seconds(load_frames + 1, "46");
    std::printf("frame at 1024x768 (ms): start menu %.2f, demo scenario %.2f, ratio %.2f\n", menu, scenario,
                menu > 0.0 ? scenario / menu : 0.0);
    std::printf("process start to the first menu frame, with the shutdown: %.0f ms\n", menu_start * 1000.0);
    std::printf("process start to the first scenario frame, with the shutdown: %.0f ms\n", start * 1000.0);
    std::printf("peak resident set (MB): start menu %.1f, demo scenario %.1f\n", menu_rss / 1024.0,
                scenario_rss / 1024.0);
    const DrawStats menu_draws = frame_draws(2, nullptr);
    const DrawStats scenario_draws = frame_draws(load_frames, "46");
    for (const auto& [name, s] : {std::pair{"start menu", menu_draws}, std::pair{"demo scenario", scenario_draws}})
        std::printf("%s, a frame: %.1f draws, %.2f full-screen passes taking %.2f ms (%.2f ms each)\n", name, s.draws,
                    s.passes, s.pass_ms, s.passes > 0.0 ? s.pass_ms / s.passes : 0.0);

    // The display panel's target page on Tarsis Dock close up: `.` three times (the station), I, Ctrl+F and
    // Ctrl+A once the launch camera is done, timed while the autopilot turns the ship toward the station,
    // against the same flight on the panel's first page (the same keys without I).
    // Target: the frame with the target page at most 1.25 times the craft's own.
    {
        const int route_first = 310;
        const double with_page = frame_ms(route_first, "46,W290,52,0,52,0,52,0,23,0,433,0,430");
        const double without_page = frame_ms(route_first, "46,W290,52,0,52,0,52,0,0,0,433,0,430");
        std::printf("frame at 1024x768 (ms): target page on Tarsis Dock %.2f, the same flight without it %.2f, ratio "
                    "%.2f (target 1.25: %s)\n",
                    with_page, without_page, without_page > 0.0 ? with_page / without_page : 0.0,
                    with_page <= 1.25 * without_page ? "holds" : "MISSED");
    }

    // The surface: the start on the demo planet's landing field, restored, in the craft and then on foot
    // (Alt+E once the restore is done), and on foot in the forest, against the demo scenario's frame in
    // space.
    // Targets: the craft at most 3 times the space frame, on foot at most 1.5 times the craft.
    const std::string first_dir = game_dir;
    game_dir = surface_dir;
    const auto surface_start = [](const std::string& name, const std::string& options) {
        run_or_die("cd '" + game_dir + "' && '" + ORVAX_TOOL_PATH + "' scenario cmdr_R0000 --region TarsisPrime " +
                   options + " --save > /dev/null 2>&1 && mv save/player.sav " + name);
        return game_dir + "/" + name;
    };
    const std::string field = surface_start("surface.sav", "");
    // The forest: the craft put at rest over the meadow west of the field, among the trees, at 21:00 local
    // time (the night's sky and light).
    const std::string forest = surface_start("forest.sav", "--day-offset 828 --set position=-513400,1741300,3300");
    const std::string on_foot_keys = "46,W" + std::to_string(step_out_wait) + ",218";
    const int on_foot_first = load_frames + step_out_wait + step_out_frames;
    struct SurfaceRun {
        const char* name;
        const std::string& start;
        std::string keys;
        int first;
        double x, y; // where the craft starts: the commander steps out within 500 units of it
        double ms = 0.0;
        DrawStats stats;
    };
    SurfaceRun surface_runs[] = {
        {"in the craft on the field", field, "46", load_frames, -512200.0, 1741330.0, 0.0, {}},
        {"on foot on the field", field, on_foot_keys, on_foot_first, -512200.0, 1741330.0, 0.0, {}},
        {"on foot in the forest", forest, on_foot_keys, on_foot_first, -513400.0, 1741300.0, 0.0, {}}};
    // The commander is out by the first timed frame, where his start put him, or the figures are not his.
    for (const SurfaceRun& r : surface_runs) {
        if (r.keys == "46") continue;
        restore = r.start;
        dump = game_dir + "/on-foot.txt";
        fs::remove(dump);
        game_seconds(r.first, r.keys.c_str());
        dump.clear();
        std::FILE* world = std::fopen((game_dir + "/on-foot.txt").c_str(), "r");
        std::string text;
        for (int c = world ? std::fgetc(world) : EOF; c != EOF; c = std::fgetc(world)) text += static_cast<char>(c);
        if (world) std::fclose(world);
        const std::size_t at = text.find("\n  on_foot ");
        double x = 0.0, y = 0.0;
        const std::size_t pos = at == std::string::npos ? at : text.find(" pos ", at);
        if (pos == std::string::npos || std::sscanf(text.c_str() + pos, " pos %lf %lf", &x, &y) != 2) {
            std::fprintf(stderr, "bench_frame: the commander is not on foot after Alt+E (%s)\n", r.name);
            return 1;
        }
        if (std::hypot(x - r.x, y - r.y) > 500.0) {
            std::fprintf(stderr, "bench_frame: %s, the commander stands at %.0f,%.0f, not at %.0f,%.0f\n", r.name, x,
                         y, r.x, r.y);
            return 1;
        }
    }
    for (SurfaceRun& r : surface_runs) {
        restore = r.start;
        r.ms = frame_ms(r.first, r.keys.c_str());
        r.stats = frame_draws(r.first, r.keys.c_str());
    }
    restore.clear();
    const double surface = surface_runs[0].ms;
    const double screen = 1024.0 * 768.0;
    for (const SurfaceRun& r : surface_runs)
        std::printf("planet surface %s, a frame: %.2f ms, %.1f draws covering %.2f screens, shading %.2f\n", r.name,
                    r.ms, r.stats.draws, r.stats.covered / screen, r.stats.shaded / screen);
    std::printf("frame at 1024x768 (ms): planet surface in the craft %.2f, demo scenario in space %.2f, ratio %.2f "
                "(target 3: %s)\n",
                surface, scenario, scenario > 0.0 ? surface / scenario : 0.0,
                surface <= 3.0 * scenario ? "holds" : "MISSED");
    for (const SurfaceRun* foot : {&surface_runs[1], &surface_runs[2]})
        std::printf("frame at 1024x768 (ms): %s %.2f, in the craft %.2f, ratio %.2f (target 1.5: %s)\n", foot->name,
                    foot->ms, surface, surface > 0.0 ? foot->ms / surface : 0.0,
                    foot->ms <= 1.5 * surface ? "holds" : "MISSED");
    std::printf("frame at 1024x768 (ms): planet surface %.2f, start menu %.2f, ratio %.2f\n", surface, menu,
                menu > 0.0 ? surface / menu : 0.0);
    // A terrain frame's growth with the view distance: render-terrain at 1024x768 with window radius 10
    // and 25 (each the quicker of two whole runs), beside the growth of the patch count.
    const auto render_terrain_seconds = [](int radius) {
        double best = 0.0;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Clock::now();
            run_or_die("cd '" + game_dir + "' && '" + ORVAX_TOOL_PATH +
                       "' render-terrain tarsisprime terrain.png --screen 1024x768 --radius " +
                       std::to_string(radius) + " > /dev/null 2>&1");
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            best = k == 0 ? s : std::min(best, s);
        }
        return best;
    };
    const double near = render_terrain_seconds(10), far = render_terrain_seconds(25);
    std::printf("render-terrain at 1024x768, whole runs (ms): radius 10 %.0f, radius 25 %.0f, ratio %.2f (patch count "
                "ratio %.2f)\n",
                near * 1000.0, far * 1000.0, near > 0.0 ? far / near : 0.0, (52.0 / 22.0) * (52.0 / 22.0));
    game_dir = first_dir;
    worst_frame_roads();
    fs::remove_all(surface_dir);
    fs::remove_all(first_dir);
    return 0;
}

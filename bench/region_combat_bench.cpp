// The per-region update of one region with 100, 300 and 1000 armed computer craft of two hostile sides
// in combat, run through the simulation harness (the flight code's per-object update, the collision
// pass and the sweep, as the game's frame runs them). The sides start within gun range, each craft under
// orders to strike one of the other side, so they fight: the rounds fired, the missiles launched, the
// hits and the destructions are printed beside the times. Prints the milliseconds a frame of the whole
// region update (the harness's own bookkeeping left out), of the per-object updates and of the collision
// pass (each the quickest of a few runs), the pairs the collision pass examined, the lines of fire alone
// (every gun of every craft traced once against the region of the first timed frame: how many, and the
// microseconds a line), and the growth from 100 to 1000 craft. One core, Release:
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVAX_TESTS=OFF -DORVAX_BENCH=ON
//   cmake --build build/bench && taskset -c 7 build/bench/bench/bench_region_combat [--walk] [--full-sweeps] [--rounds N] [--craft N] [--script N]
#include "data/object_definitions.h"
#include "dynamics/collisions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/region_update.h"
#include "dynamics/weapon_mounts.h"
#include "flight/object_update.h"
#include "tools/flight/sim_harness.h"
#include "world/region_lists.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int warm_frames = 50;
constexpr int timed_frames = 200;

// Two gunship sides of the same race, one loyal and one insurgent (hostile to each other), with guns and
// missiles; the first object of the process carries the tags every object of the class takes. They fly
// as craft, not as aircraft (flag 0x8 clear): an aircraft fires its guns only while its nose lies within
// the angle its target fills (at 2 km about a third of a degree for a craft of radius 8), which these
// head-on passes almost never give, so with aircraft the two sides would hardly fire a round.
const char* const data_blocks = R"(definitions
[file]
depleted_definition = NULL.3D
[definition]
model = NULL.3D
kind = 0
[definition]
model = DART.3D
name = Dart fighter
kind = 22
flags = 0xa0
shield = 800
armor = 1200
arrival_distance = 150
acceleration = 0.8
thrust = 2400
top_speed = 1400
launch_speed = 300
yaw_rate = 60
roll_rate = 180
pitch_rate = 90
weapon_range = 3000
gun_reload_ms = 150
tube_reload_ms = 2000
engage_range_low = 2500
engage_range_high = 3000
[definition]
model = BOLT.3D
name = Bolt round
kind = 0
flags = 0x4000
damage = 40
top_speed = 3000
[definition]
model = SEEKER.3D
name = Seeker missile
name_flags = 0x1200
kind = 3
flags = 0x4000
thrust = 4000
top_speed = 4000
launch_speed = 500
acceleration = 2
yaw_rate = 120
pitch_rate = 120
lifetime_ms = 20000
damage = 400
lock_time = 3
engage_range_low = 300
engage_range_high = 6000
end
classes
[class]
name = BOLT
id = 1
definition = BOLT.3D
[class]
name = SEEKER
id = 2
definition = SEEKER.3D
[class]
name = DART
id = 3
definition = DART.3D
var = 1 list(class BOLT, class BOLT)
var = 3 list(struct(short 4, class SEEKER))
end
)";

// The script: n craft in two blocks 2 km apart (inside the guns' 3 km), each side on a grid facing the
// other, each craft ordered to strike its opposite number.
std::string combat_script(int n)
{
    std::string s = data_blocks;
    s += "region Arena\nframe_ms 20\nframes " + std::to_string(warm_frames + timed_frames) + "\nseed 7\n";
    const int side = n / 2;
    const int row = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(side))));
    for (int i = 0; i < n; ++i) {
        const int team = i % 2;
        const int k = i / 2;
        const double x = team == 0 ? -1000.0 : 1000.0;
        const double y = (k % row - row / 2) * 120.0;
        const double z = (k / row - row / 2) * 120.0;
        const std::string name = "c" + std::to_string(i);
        s += "object " + name + " DART " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
             " facing " + (team == 0 ? "1 0 0" : "-1 0 0") + " radius 8";
        if (i == 0)
            s += " tag gun 1.5 0 2.5 1.5 0 5 tag gun -1.5 0 2.5 -1.5 0 5 tag tube 0 -0.7 1 0 -0.7 4";
        s += "\nset " + name + " race 1\nset " + name + " caste " + (team == 0 ? "0" : "7") + "\n";
    }
    for (int i = 0; i + 1 < n; i += 2) {
        s += "order c" + std::to_string(i) + " strike c" + std::to_string(i + 1) + "\n";
        s += "order c" + std::to_string(i + 1) + " strike c" + std::to_string(i) + "\n";
    }
    s += "print every 1000000\n";
    return s;
}

// The per-object updates' and the collision pass's time over the frames after the warm-up, and the pairs
// the pass examined then.
const SimRun* timed_run = nullptr;
bool time_objects = false;
double object_seconds = 0.0;
double collision_seconds = 0.0;
long long pairs_examined = 0;
void (*real_update)(DynamicObject*, int) = nullptr;
void (*real_collisions)(Region*) = nullptr;

// What the fight did over the whole run, from the objects themselves: the rounds that struck (a round
// that strikes is spent in the collision pass), the missiles that ended in the collision pass, and the
// craft destroyed. Counted in the second run, whose frame figure is not the one printed.
bool counting = false;
bool in_collision_pass = false;
int hits = 0;
int destructions = 0;
ObjectEndObserver harness_observer = nullptr;
std::vector<MovingObject*> live_rounds;

bool is_weapon(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition && (d->definition->flags & 0x4000u);
}

void counting_observer(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods, const char* reason)
{
    if (counting && as_dynamic(object)) {
        if (is_weapon(object)) {
            if (in_collision_pass) ++hits;
        } else if (how == ObjectEnd::killed) {
            ++destructions;
        }
    }
    if (harness_observer) harness_observer(how, object, culprit, pods, reason);
}

bool timing()
{
    return timed_run && timed_run->frame > warm_frames;
}

void timed_update(DynamicObject* o, int ms)
{
    // The harness's own look-up of the objects a script holds (none here) stays out of the figures, and the
    // counting observer goes in front of the harness's once the run has installed that.
    tactical_step_hook = nullptr;
    if (object_end_observer != counting_observer) {
        harness_observer = object_end_observer;
        object_end_observer = counting_observer;
    }
    if (!time_objects || !timing()) {
        real_update(o, ms);
        return;
    }
    const auto t0 = Clock::now();
    real_update(o, ms);
    object_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

// The lines of fire alone: at the first timed frame, before its collision pass, every gun of every craft
// of the region traces its line, in runs of a few lines repeated several times; the sum of each run's
// quickest time is kept, so that another process taking the core now and then weighs on it little. A line
// leaves nothing in the world but the sweeps' contact state and their caches, and the run whose figures
// are printed is another.
int lines_at_frame = 0;
double lines_ms = 0.0;
int lines_traced = 0;

void time_lines_of_fire(Region* region)
{
    std::vector<std::pair<DynamicObject*, int>> guns;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (o->definition && !is_weapon(o))
            for (int j = 0; j < o->definition->gun_count; ++j) guns.emplace_back(o, j);
    constexpr std::size_t run_length = 16;
    double total = 0.0;
    int met = 0;
    for (std::size_t first = 0; first < guns.size(); first += run_length) {
        const std::size_t last = std::min(guns.size(), first + run_length);
        double best = 1e30;
        for (int repeat = 0; repeat < 9; ++repeat) {
            const auto t0 = Clock::now();
            for (std::size_t g = first; g < last; ++g) met += gun_line_of_fire(guns[g].first, guns[g].second) ? 1 : 0;
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        total += best;
    }
    lines_ms = total * 1000.0;
    lines_traced = static_cast<int>(guns.size());
    if (met < 0) std::abort(); // keeps the calls
}

void timed_collisions(Region* region)
{
    if (lines_at_frame && timed_run && timed_run->frame == lines_at_frame) {
        lines_at_frame = 0;
        time_lines_of_fire(region);
    }
    if (counting) {
        live_rounds.clear();
        for (WorldObject* s = region->shots; s; s = s->next)
            if (static_cast<MovingObject*>(s)->lifetime_ms >= 0) live_rounds.push_back(static_cast<MovingObject*>(s));
        in_collision_pass = true;
        real_collisions(region);
        in_collision_pass = false;
        for (const MovingObject* s : live_rounds)
            if (s->lifetime_ms == -1) ++hits;
        return;
    }
    if (!timing()) {
        real_collisions(region);
        return;
    }
    const auto t0 = Clock::now();
    real_collisions(region);
    collision_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

void count_pair(DynamicObject*, DynamicObject*)
{
    if (timing()) ++pairs_examined;
}

struct Figures {
    double frame_ms = 0.0;     // the whole per-region update
    double objects_ms = 0.0;   // the per-object updates
    double collision_ms = 0.0; // the collision pass
    double pairs = 0.0;        // pairs of objects the collision pass examined a frame
    double lines_ms = 0.0;     // every craft's lines of fire once, at the first timed frame
    int lines = 0;
    std::size_t rounds = 0, missiles = 0;
    int hits = 0, destructions = 0;
};

// One run of the script of n craft. The first run times the region update and the collision pass alone;
// the second, which repeats it frame for frame, times each per-object update and counts the pairs.
void run(int n, bool second, Figures& f)
{
    SimRun run;
    std::string error;
    if (!run.Parse(combat_script(n), error) || !run.LoadInlineData(error)) {
        std::fprintf(stderr, "bench_region_combat: %s\n", error.c_str());
        std::exit(1);
    }
    run.timed_from_frame = warm_frames + 1;
    std::FILE* sink = std::fopen("/dev/null", "w");
    real_update = object_update_step;
    object_update_step = timed_update;
    real_collisions = collision_pass_step;
    collision_pass_step = timed_collisions;
    time_objects = second;
    counting = second;
    hits = 0;
    destructions = 0;
    if (second) collision_pair_observer = count_pair;
    timed_run = &run;
    object_seconds = 0.0;
    collision_seconds = 0.0;
    pairs_examined = 0;
    const bool ok = run.Run(sink, error);
    timed_run = nullptr;
    counting = false;
    collision_pair_observer = nullptr;
    object_update_step = real_update;
    collision_pass_step = real_collisions;
    std::fclose(sink);
    if (!ok) {
        std::fprintf(stderr, "bench_region_combat: %s\n", error.c_str());
        std::exit(1);
    }
    if (second) {
        f.objects_ms = object_seconds * 1000.0 / timed_frames;
        f.pairs = static_cast<double>(pairs_examined) / timed_frames;
        f.hits = hits;
        f.destructions = destructions;
        return;
    }
    f.frame_ms = run.region_update_seconds * 1000.0 / timed_frames;
    f.collision_ms = collision_seconds * 1000.0 / timed_frames;
    // What the fight made, over the whole run.
    f.rounds = run.shots.size();
    f.missiles = run.objects.size() - static_cast<std::size_t>(n);
}

// The timed run is repeated and the quickest kept, so that other work on a shared machine weighs on the
// figures as little as it can; only the times are taken from the repeats.
int rounds = 3;
int only = 0; // the one number of craft to run, or 0 for all

Figures measure(int n)
{
    Figures f;
    run(n, false, f);
    run(n, true, f);
    for (int r = 1; r < rounds; ++r) {
        Figures again;
        run(n, false, again);
        f.frame_ms = std::min(f.frame_ms, again.frame_ms);
        f.collision_ms = std::min(f.collision_ms, again.collision_ms);
    }
    Figures lines;
    lines_at_frame = warm_frames + 1;
    run(n, false, lines);
    lines_at_frame = 0;
    f.lines_ms = lines_ms;
    f.lines = lines_traced;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // --walk: the collision pass's searches walk every object, as before the grid (for comparison);
    // --full-sweeps: every sweep tests the faces, also of models its line passes far from (for comparison);
    // --craft N: only the run of N craft (under a profiler);
    // --rounds N: the timed runs of each size (the quickest is printed);
    // --script N: prints the script of N craft (for orvax-tool sim) and ends.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--walk")
            collision_grid_enabled = false;
        else if (arg == "--full-sweeps")
            sweep_reach_enabled = false;
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--craft" && i + 1 < argc)
            only = std::max(2, std::atoi(argv[++i]));
        else if (arg == "--script" && i + 1 < argc) {
            std::fputs(combat_script(std::max(2, std::atoi(argv[++i]))).c_str(), stdout);
            return 0;
        }
    }
    std::printf("per-region update, %d frames of 20 ms after %d of warm-up, ms per frame (best of %d runs)%s%s\n",
                timed_frames, warm_frames, rounds, collision_grid_enabled ? "" : ", searches without the grid",
                sweep_reach_enabled ? "" : ", full sweeps");
    std::printf("%6s %8s %9s %11s %8s %13s | %7s %9s %7s %9s\n", "craft", "frame", "objects", "collisions", "pairs",
                "lines (us)", "rounds", "launched", "hits", "destroyed");
    double first = 0.0, last = 0.0;
    for (int n : {100, 300, 1000}) {
        if (only) n = only;
        const Figures f = measure(n);
        std::printf("%6d %8.3f %9.3f %11.3f %8.0f %6d %6.2f | %7zu %9zu %7d %9d\n", n, f.frame_ms, f.objects_ms,
                    f.collision_ms, f.pairs, f.lines, f.lines > 0 ? f.lines_ms * 1000.0 / f.lines : 0.0, f.rounds,
                    f.missiles, f.hits, f.destructions);
        if (n == 100) first = f.frame_ms;
        last = f.frame_ms;
        if (only) return 0;
    }
    std::printf("growth 100 -> 1000 craft: %.1f times (targets: 1000 within 2 ms, growth within 12 times)\n",
                first > 0.0 ? last / first : 0.0);
    return 0;
}

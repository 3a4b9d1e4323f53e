// The per-region update of one region with 100, 300 and 1000 armed computer craft of two hostile sides
// in combat, run through the simulation harness (the flight code's per-object update, the collision
// pass and the sweep, as the game's frame runs them). Prints the milliseconds a frame of the whole
// update, of the per-object updates and of the collision pass (each timed through its hook in the
// region update), and the growth from 100 to 1000 craft. One core, Release:
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVAX_TESTS=OFF -DORVAX_BENCH=ON
//   cmake --build build/bench && taskset -c 0 build/bench/bench/bench_region_combat
#include "dynamics/dynamic_object.h"
#include "dynamics/region_update.h"
#include "tools/sim_harness.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int warm_frames = 50;
constexpr int timed_frames = 200;

// Two fighter sides of the same race, one loyal and one insurgent (hostile to each other), with guns and
// missiles; the first object of the process carries the tags every object of the class takes.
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
flags = 0xa8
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

bool tags_given = false;

// The script: n craft in two blocks 6 km apart, each side on a grid facing the other.
std::string combat_script(int n)
{
    std::string s = data_blocks;
    s += "region Arena\nframe_ms 20\nframes " + std::to_string(warm_frames + timed_frames) + "\nseed 7\n";
    const int side = n / 2;
    const int row = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(side))));
    for (int i = 0; i < n; ++i) {
        const int team = i % 2;
        const int k = i / 2;
        const double x = team == 0 ? -3000.0 : 3000.0;
        const double y = (k % row - row / 2) * 120.0;
        const double z = (k / row - row / 2) * 120.0;
        const std::string name = "c" + std::to_string(i);
        s += "object " + name + " DART " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
             " facing " + (team == 0 ? "1 0 0" : "-1 0 0") + " radius 8";
        // The class's model keeps its tags for the later runs of the process.
        if (i == 0 && !tags_given)
            s += " tag gun 1.5 0 2.5 1.5 0 5 tag gun -1.5 0 2.5 -1.5 0 5 tag tube 0 -0.7 1 0 -0.7 4";
        s += "\nset " + name + " race 1\nset " + name + " caste " + (team == 0 ? "0" : "7") + "\n";
    }
    s += "print every 1000000\n";
    tags_given = true;
    return s;
}

// The per-object updates' and the collision pass's time over the frames after the warm-up.
const SimRun* timed_run = nullptr;
double object_seconds = 0.0;
double collision_seconds = 0.0;
void (*real_update)(DynamicObject*, int) = nullptr;
void (*real_collisions)(Region*) = nullptr;

void timed_update(DynamicObject* o, int ms)
{
    if (!timed_run || timed_run->frame <= warm_frames) {
        real_update(o, ms);
        return;
    }
    const auto t0 = Clock::now();
    real_update(o, ms);
    object_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

void timed_collisions(Region* region)
{
    if (!timed_run || timed_run->frame <= warm_frames) {
        real_collisions(region);
        return;
    }
    const auto t0 = Clock::now();
    real_collisions(region);
    collision_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

// Seconds of a whole run of the script of n craft over `frames` frames; the per-object and collision
// times of the frames after the warm-up in `objects` and `collisions`.
double run_seconds(int n, int frames, double& objects, double& collisions)
{
    SimRun run;
    std::string error;
    if (!run.Parse(combat_script(n), error) || !run.LoadInlineData(error)) {
        std::fprintf(stderr, "bench_region_combat: %s\n", error.c_str());
        std::exit(1);
    }
    run.forced_frames = frames;
    std::FILE* sink = std::fopen("/dev/null", "w");
    real_update = object_update_step;
    object_update_step = timed_update;
    real_collisions = collision_pass_step;
    collision_pass_step = timed_collisions;
    timed_run = &run;
    object_seconds = 0.0;
    collision_seconds = 0.0;
    const auto t0 = Clock::now();
    const bool ok = run.Run(sink, error);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    timed_run = nullptr;
    object_update_step = real_update;
    collision_pass_step = real_collisions;
    std::fclose(sink);
    if (!ok) {
        std::fprintf(stderr, "bench_region_combat: %s\n", error.c_str());
        std::exit(1);
    }
    objects = object_seconds;
    collisions = collision_seconds;
    return seconds;
}

struct Figures {
    double frame_ms = 0.0;     // the whole per-region update
    double objects_ms = 0.0;   // the per-object updates
    double collision_ms = 0.0; // the collision pass
};

// A frame's figures: the run's time past the warm-up (the same run cut after the warm-up gives the
// set-up's and the warm-up's share) and the hooks' times.
Figures measure(int n)
{
    double objects = 0.0, collisions = 0.0, unused = 0.0;
    const double warm = run_seconds(n, warm_frames, unused, unused);
    const double whole = run_seconds(n, warm_frames + timed_frames, objects, collisions);
    Figures f;
    f.frame_ms = (whole - warm) * 1000.0 / timed_frames;
    f.objects_ms = objects * 1000.0 / timed_frames;
    f.collision_ms = collisions * 1000.0 / timed_frames;
    return f;
}

} // namespace

int main()
{
    std::printf("per-region update, %d frames of 20 ms after %d of warm-up, ms per frame\n", timed_frames,
                warm_frames);
    std::printf("%6s %10s %12s %12s\n", "craft", "frame", "objects", "collisions");
    double first = 0.0, last = 0.0;
    for (int n : {100, 300, 1000}) {
        const Figures f = measure(n);
        std::printf("%6d %10.3f %12.3f %12.3f\n", n, f.frame_ms, f.objects_ms, f.collision_ms);
        if (n == 100) first = f.frame_ms;
        last = f.frame_ms;
    }
    std::printf("growth 100 -> 1000 craft: %.1f times (targets: 100 within 2 ms, 1000 within 16 ms)\n",
                first > 0.0 ? last / first : 0.0);
    return 0;
}

// hyperjump: the jump distance, the end points and the anomaly of one object's jump toward its goal.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "core/game_random.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/speed_control.h"
#include "world/world_random.h"

#include <cstdio>

namespace {

// Works out one object's jump toward a goal placed along the x axis and prints the jump distance,
// the entry and exit points and whether the distance allows the anomaly. The object and the goal
// exist only for this call and share one region. The random state is cleared and seeded before the
// points are computed, so the seed governs the draw. A duration line is added when its three
// options are all given.
int usage(std::FILE* out = stderr)
{
    std::fprintf(out, "usage: orvax-tool hyperjump OBJECT_RADIUS GOAL_RADIUS DISTANCE [--seed S] "
                      "[--jump-time J --engines E --tow T]\n");
    return out == stderr ? 2 : 0;
}

} // namespace

int tool_hyperjump(const ToolArgs& args)
{
    if (args.size() == 1 && args[0] == "--help") return usage(stdout);
    if (args.size() < 3) return usage();
    // The value -1 marks an option as not given. It cannot come from the command line, because the
    // accepted ranges start at 0.
    std::int64_t radius = 0, goal_radius = 0, distance = 0, seed = 0, jump_time = -1, engines = -1, tow = -1;
    if (!tool_parse_int64(args[0], "OBJECT_RADIUS", 0, 100000000, radius) ||
        !tool_parse_int64(args[1], "GOAL_RADIUS", 0, 2000000000, goal_radius) ||
        !tool_parse_int64(args[2], "DISTANCE", 0, 4000000000LL, distance))
        return 2;
    // Options are read as name and value pairs. With "--seed" as a fourth and last argument, i + 1
    // is 4 and equals the size, so the usage text is printed.
    for (std::size_t i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage();
        const std::string& option = args[i];
        bool ok = false;
        if (option == "--seed")
            ok = tool_parse_int64(args[i + 1], "S", 0, UINT32_MAX, seed);
        else if (option == "--jump-time")
            ok = tool_parse_int64(args[i + 1], "J", 0, INT32_MAX, jump_time);
        else if (option == "--engines")
            ok = tool_parse_int64(args[i + 1], "E", 0, 100, engines);
        else if (option == "--tow")
            ok = tool_parse_int64(args[i + 1], "T", 0, 100, tow);
        else
            return usage();
        if (!ok) return 2;
    }
    // Each comparison adds 0 or 1. Only 0 and 3 pass: giving --engines and --tow without
    // --jump-time makes 2 and is refused.
    const int duration_options = (jump_time >= 0) + (engines >= 0) + (tow >= 0);
    if (duration_options != 0 && duration_options != 3) {
        std::fprintf(stderr, "orvax-tool hyperjump: --jump-time, --engines and --tow go together\n");
        return 2;
    }

    Region region;
    DynamicObject object, goal;
    for (DynamicObject* o : {&object, &goal}) {
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->region = &region;
    }
    object.radius = static_cast<float>(radius);
    goal.radius = static_cast<float>(goal_radius);
    goal.position = Vector3d(static_cast<double>(distance), 0.0, 0.0);
    // The goal must be linked and placed before the jump points are asked for, since the object is
    // the only argument passed.
    object.target = &goal;

    // The unit-vector table is drawn from the generator on first use, as at a scenario start.
    world_random_forget();
    // Seeding comes after the forget and before the first draw; a table kept from an earlier seed
    // would otherwise affect the points.
    game_srand(static_cast<std::uint32_t>(seed));
    const JumpPoints points = anomaly_jump_points(&object);
    std::printf("jump_distance %.0f\n", hyperjump_distance(object.radius, goal.radius));
    std::printf("entry %.3f %.3f %.3f\n", points.entry.x, points.entry.y, points.entry.z);
    std::printf("exit %.3f %.3f %.3f\n", points.exit.x, points.exit.y, points.exit.z);
    std::printf("possible %d\n", anomaly_distance_allows(&object, points) ? 1 : 0);
    if (duration_options == 3)
        std::printf("duration %d\n", hyperjump_duration_ms(static_cast<int>(jump_time), static_cast<int>(engines),
                                                           static_cast<int>(tow)));
    return 0;
}

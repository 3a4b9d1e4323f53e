// strike-camera: the camera of the orbit-to-surface strike, frame by frame, on its own.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "dynamics/strike.h"
#include "hud/view_state.h"

#include <charconv>
#include <cmath>
#include <cstdio>

// Steps the strike camera a chosen number of times with a fixed frame time and prints its state,
// distance and angles for each frame. The camera lives in globals, which are all set before the
// first step so that the run starts from known values.
int tool_strike_camera(const ToolArgs& args)
{
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: orvax-tool strike-camera STATE FRAMES FRAME_MS MAX_DISTANCE\n");
        return 2;
    }
    std::int64_t state, frames, ms;
    if (!tool_parse_int64(args[0], "STATE", INT32_MIN, INT32_MAX, state) ||
        !tool_parse_int64(args[1], "FRAMES", 0, 1000000, frames) ||
        !tool_parse_int64(args[2], "FRAME_MS", 1, 60000, ms))
        return 2;
    float most = 0.0f;
    const char* first = args[3].data();
    const char* last = first + args[3].size();
    auto [end, ec] = std::from_chars(first, last, most);
    // Requiring end to equal last refuses trailing text such as "12m".
    if (ec != std::errc() || end != last || !std::isfinite(most)) {
        std::fprintf(stderr, "orvax-tool strike-camera: MAX_DISTANCE is not a number: %s\n", args[3].c_str());
        return 2;
    }
    strike_camera_state = static_cast<std::int32_t>(state);
    chase_distance = 45.72f;
    strike_camera_max_distance = most;
    chase_angles.pitch = 0;
    chase_angles.yaw = 0;
    // Frame 0 shows the starting values before any step, so FRAMES of 3 prints four lines and
    // takes three steps.
    for (std::int64_t f = 0; f <= frames; ++f) {
        if (f > 0) strike_camera_step(static_cast<int>(ms));
        std::printf("frame %lld state %d distance %.2f pitch %d yaw %d\n", static_cast<long long>(f),
                    strike_camera_state, chase_distance, chase_angles.pitch, chase_angles.yaw);
    }
    return 0;
}

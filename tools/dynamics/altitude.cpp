// altitude: the altitude read-out of an object at a height over the terrain.
#include "tools/common/tool_commands.h"

#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/surface_operations.h"
#include "terrain/terrain_height.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Sets up one object over flat test terrain and prints the altitude text that format_altitude
// makes for it, followed by the returned value with one decimal. HEIGHT comes first on the command
// line and the options may follow in any order. The terrain goes through the global test_ground,
// which must be set before the call and is put back to its default afterwards.
bool parse_number(const std::string& text, const char* what, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, because strtod would leave end on the terminator as it
    // does after a full number. For "12m" end stops at the 'm', so the text is refused.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e12) {
        std::fprintf(stderr, "orvax-tool altitude: %s must be a number: %s\n", what, text.c_str());
        return false;
    }
    out = v;
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: orvax-tool altitude HEIGHT [--floor F] [--terrain T] [--suffix] [--msl] [--thousands]\n");
    return 2;
}

} // namespace

int tool_altitude(const ToolArgs& args)
{
    if (args.empty()) return usage();
    double height = 0.0, floor = 0.0, terrain = 0.0;
    int suffix = 0, msl = 0, thousands = 0;
    if (!parse_number(args[0], "HEIGHT", height)) return 2;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--suffix") {
            suffix = 1;
        } else if (a == "--msl") {
            msl = 1;
        } else if (a == "--thousands") {
            thousands = 1;
        } else if ((a == "--floor" || a == "--terrain") && i + 1 < args.size()) {
            // Both variables are doubles, so the conditional yields the chosen variable itself and
            // parse_number writes straight into it. An option that ends the line without a value
            // fails the test above and gets the usage text.
            if (!parse_number(args[i + 1], a == "--floor" ? "F" : "T", a == "--floor" ? floor : terrain)) return 2;
            ++i;
        } else {
            return usage();
        }
    }
    // An object of a plain vehicle kind whose floor offset is already known, over flat terrain.
    ObjectDefinition definition;
    definition.kind = 17;
    definition.ground_clearance = static_cast<float>(floor);
    DynamicObject object;
    object.definition = &definition;
    object.position.z = height;
    test_ground.shape = TestGround::flat;
    test_ground.height = static_cast<float>(terrain);
    std::string text;
    const float value = format_altitude(&object, &text, suffix, msl, thousands);
    test_ground = {};
    std::printf("%s\n%.1f\n", text.c_str(), static_cast<double>(value));
    return 0;
}

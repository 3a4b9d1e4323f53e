// emitter: one explosion emitter on a box node, run step by step through the special-effects manager.
#include "tools/common/tool_commands.h"

#include "tools/effects/emitter_runner.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_numbers.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char kEmitterUsage[] =
    "usage: orvax-tool emitter fireball|breakup-fireball|burst0|burst1|node|destruction|shockwave|tag [--large]\n"
    "         [--timed] [--capacity N] [--box X,Y,Z] [--frames N] [--frame-ms M] [--eye-distance D]\n"
    "         [--particles] [--png FILE]\n";

// The whole text must be a number, so "1.5x" and empty text are refused. `out` is written even on
// failure. "inf" and "nan" pass here and are stopped by the range tests of the callers.
bool parse_float(const std::string& text, float& out)
{
    char* stop = nullptr;
    out = std::strtof(text.c_str(), &stop);
    return !text.empty() && *stop == '\0';
}

bool parse_box(const std::string& text, Vector& out)
{
    float v[3];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = text.find(',', at);
        // A comma must follow the first two numbers and must not follow the third: "1,2" fails on
        // the second pass and "1,2,3,4" on the third.
        if ((i < 2) != (end != std::string::npos)) return false;
        if (!parse_float(text.substr(at, end == std::string::npos ? std::string::npos : end - at), v[i]) ||
            !(v[i] >= 0.0f && v[i] < 1e6f))
            return false;
        // On the last pass `end` is npos and this wraps to 0, but the loop is over and the value
        // is not used.
        at = end + 1;
    }
    out = Vector(v[0], v[1], v[2]);
    return true;
}

} // namespace

// Returns 2 with the usage for a bad command line, 1 when the run or the picture fails, and 0
// otherwise.
int tool_emitter(const ToolArgs& args)
{
    EmitterRunOptions o;
    std::string png;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last matches no branch and falls through to the
        // usage.
        const bool has_value = i + 1 < args.size();
        std::int64_t n = 0;
        bool ok = true;
        if (a == "--large") {
            o.large = true;
        } else if (a == "--timed") {
            o.timed = true;
        } else if (a == "--particles") {
            o.particles = true;
        } else if (a == "--capacity" && has_value) {
            // Four vertices a particle, indexed with 16 bits.
            ok = tool_parse_int64(args[++i], "capacity", 1, 16384, n);
            // 16384 particles make 65536 vertices, numbered 0 to 65535, which is the full range of
            // a 16-bit index.
            o.capacity = int(n);
        } else if (a == "--box" && has_value) {
            ok = parse_box(args[++i], o.box);
        } else if (a == "--frames" && has_value) {
            ok = tool_parse_int64(args[++i], "frames", 0, 1000000, n);
            o.frames = int(n);
        } else if (a == "--frame-ms" && has_value) {
            ok = tool_parse_int64(args[++i], "frame-ms", 1, 60000, n);
            o.frame_ms = int(n);
        } else if (a == "--eye-distance" && has_value) {
            ok = parse_float(args[++i], o.eye_distance) && o.eye_distance > 0.0f && o.eye_distance < 1e6f;
        } else if (a == "--png" && has_value) {
            png = args[++i];
            o.gl = true;
        } else if (a.rfind("--", 0) != 0 && o.kind.empty()) {
            // Only the first plain word is the kind; a second one finds it set and is refused.
            o.kind = a;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(kEmitterUsage, stderr);
            return 2;
        }
    }
    if (o.kind.empty()) {
        std::fputs(kEmitterUsage, stderr);
        return 2;
    }
    EmitterRunResult result;
    std::string error;
    const bool ran = emitter_run(o, result, error);
    // Printed before `ran` is looked at, so lines gathered before a failure still appear.
    for (const std::string& line : result.lines) std::printf("%s\n", line.c_str());
    if (!ran) {
        std::fprintf(stderr, "orvax-tool emitter: %s\n", error.c_str());
        return 1;
    }
    // A run that left no pixels is reported the same way as a file that could not be written.
    if (!png.empty() && (result.bgra.empty() || !write_png_file(png, result.bgra, result.width, result.height))) {
        std::fprintf(stderr, "orvax-tool emitter: cannot write %s\n", png.c_str());
        return 1;
    }
    return 0;
}

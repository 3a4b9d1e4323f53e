// render-model: a model file of the game directory drawn into a PNG picture, with the program and glow of
// each material and the glow queue counts.
#include "tools/common/tool_commands.h"

#include "core/game_config.h"
#include "core/resource_set.h"
#include "game/graphics_kernel.h"
#include "models/model_node.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_numbers.h"
#include "platform/clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Goes to stderr alone for a bad command line, and to stdout ahead of the long help when help is
// asked for.
const char kUsage[] =
    "usage: orvax-tool render-model NAME OUT.png [--size WxH] [--eye X,Y,Z --at X,Y,Z --up X,Y,Z] [--fov DEG]\n"
    "                               [--opaque 0|1] [--sky NAME] [--time MS] [--light X,Y,Z] [--quality 0|1|2]\n"
    "                               [--glow] [--sequence NAME --frame N [--blend T]] [--model-lighting 0|1]\n"
    "                               [--dissolve A] [--tick N] [--arc SEED] [--electricity SEED]\n"
    "                               [--effect MODE --at MS]\n";

const char kHelp[] =
    "Run in a game directory (headless: SDL_VIDEODRIVER=offscreen). Draws model NAME of the model sets as the\n"
    "game draws it and writes the picture (default 320x240) to OUT.png. The camera is in model units and\n"
    "axes (+z forward, +y up); without --eye and --at it frames the model from front-left-above. --opaque 0\n"
    "draws blended and alpha-tested; --sky NAME draws the sky cube NAME_BK.tga ... with NAME.dds behind the\n"
    "model as its environment map; --time sets the millisecond clock; --light is where the light travels.\n"
    "Prints each material drawn (node, material, program file, glow queued / at-once / none; on the shader\n"
    "model 1.1 set also the specular-add pass) and the glow queue counts. --quality sets the lighting quality\n"
    "(0 low, 1 medium, 2 high); --glow adds the full-screen glow of what the model queued and prints the pass\n"
    "that ran, the program of each blur, whether BlurIntensity was set and the stages of the glow target.\n"
    "--sequence poses the model at frame N of that sequence, T of the way to the next frame; --model-lighting 0\n"
    "draws as the navigation outline does (plain program, skinned meshes unlit); --dissolve draws a skinned\n"
    "model dissolving by A. For a skinned model it prints the program file and bone count, and with a\n"
    "dissolve the entropy constant and the alpha references of the renderer and of the mesh draw.\n"
    "--tick sets the animation tick and draws the pictures and lamps of the model's tags; --arc seeds the game's\n"
    "generator and switches the bolt arc on, --electricity seeds it and switches the discharges on (each\n"
    "discharge made is printed as an effect line). --effect starts timed effect MODE (1..6, 5 s) in a first\n"
    "frame and draws the picture MS milliseconds later (--at with one number is that time; with three it is the\n"
    "camera's target).\n";

// Three numbers separated by commas.
bool parse_vector(const std::string& text, Vector& out)
{
    // Collected here first, so `out` changes only when all three numbers are good.
    float v[3];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The last part takes the rest of the text, so in "1,2,3,4" it is "3,4"; strtof stops at
        // the comma and the text is refused.
        const std::size_t end = i < 2 ? text.find(',', at) : text.size();
        if (end == std::string::npos) return false;
        const std::string part = text.substr(at, end - at);
        char* stop = nullptr;
        v[i] = std::strtof(part.c_str(), &stop);
        // The number must fill its whole part. The empty check is needed because strtof stops at
        // the terminator of an empty string too, which would read "1,,3" as having a zero.
        // Infinities and NaN are refused as well.
        if (part.empty() || *stop != '\0' || !std::isfinite(v[i])) return false;
        at = end + 1;
    }
    out = Vector(v[0], v[1], v[2]);
    return true;
}

// Takes text such as 640x480, split at the first x. Both sides must lie in 1 to 4096, and the
// outputs are written only when both pass.
bool parse_size(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    std::int64_t w = 0, h = 0;
    if (!tool_parse_int64(text.substr(0, x), "width", 1, 4096, w) ||
        !tool_parse_int64(text.substr(x + 1), "height", 1, 4096, h))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

// Returns 0 on success, 1 when the game setup, model, sequence or output file fails, and 2 for a
// bad command line. Arguments are checked completely before the game directory is touched.
int tool_render_model(const ToolArgs& args)
{
    std::string name, out;
    RenderModelOptions options;
    bool eye = false, at = false;
    // Both start outside the range their options accept (1 to 6, and 0 upwards), so the checks
    // below can tell whether each was given.
    std::int64_t effect_mode = 0, effect_at = -1;
    // Help is recognised only as the sole argument; --help beside others falls through the loop
    // and is refused as an unknown option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but stands last matches none of its branches and ends in
        // the final else, which refuses it.
        const bool has_value = i + 1 < args.size();
        bool ok = true;
        if (a == "--size" && has_value) {
            ok = parse_size(args[++i], options.width, options.height);
        } else if (a == "--eye" && has_value) {
            ok = eye = parse_vector(args[++i], options.eye);
        } else if (a == "--at" && has_value && args[i + 1].find(',') == std::string::npos) {
            // A single number: the time of the effect's picture; three: the camera's target.
            ok = tool_parse_int64(args[++i], "at", 0, 3600000, effect_at);
        } else if (a == "--at" && has_value) {
            ok = at = parse_vector(args[++i], options.at);
        } else if (a == "--up" && has_value) {
            ok = parse_vector(args[++i], options.up);
        } else if (a == "--fov" && has_value) {
            std::int64_t fov = 0;
            // Below 180 degrees the half angle stays under 90, so the tangent used to frame the
            // model stays finite and positive.
            ok = tool_parse_int64(args[++i], "fov", 1, 179, fov);
            options.fov = float(fov);
        } else if (a == "--opaque" && has_value) {
            std::int64_t opaque = 0;
            ok = tool_parse_int64(args[++i], "opaque", 0, 1, opaque);
            options.opaque = std::uint8_t(opaque);
        } else if (a == "--sky" && has_value) {
            options.sky = args[++i];
        } else if (a == "--time" && has_value) {
            std::int64_t ms = 0;
            // The upper bound is the largest 32-bit value, so the cast below loses nothing.
            ok = tool_parse_int64(args[++i], "time", 0, 0xffffffffll, ms);
            options.time_ms = std::uint32_t(ms);
        } else if (a == "--quality" && has_value) {
            std::int64_t quality = 0;
            ok = tool_parse_int64(args[++i], "quality", 0, 2, quality);
            options.quality = int(quality);
        } else if (a == "--glow") {
            options.glow = true;
        } else if (a == "--sequence" && has_value) {
            options.sequence = args[++i];
        } else if (a == "--frame" && has_value) {
            std::int64_t frame = 0;
            ok = tool_parse_int64(args[++i], "frame", 0, 32767, frame);
            options.frame = int(frame);
        } else if ((a == "--blend" || a == "--dissolve") && has_value) {
            char* stop = nullptr;
            const float v = std::strtof(args[++i].c_str(), &stop);
            // A blend is a share of the way between two frames and ends at 1; a dissolve has no
            // upper limit here. Negative values are refused for both, and a negative dissolve is
            // what the options use for a normal draw.
            ok = *stop == '\0' && std::isfinite(v) && v >= 0.0f && (a == "--dissolve" || v <= 1.0f);
            (a == "--blend" ? options.blend : options.dissolve) = v;
        } else if (a == "--model-lighting" && has_value) {
            std::int64_t lighting = 1;
            ok = tool_parse_int64(args[++i], "model-lighting", 0, 1, lighting);
            options.model_lighting = int(lighting);
        } else if (a == "--tick" && has_value) {
            std::int64_t tick = 0;
            ok = tool_parse_int64(args[++i], "tick", 0, 0x7fffffffll, tick);
            options.tick = int(tick);
        } else if ((a == "--arc" || a == "--electricity") && has_value) {
            std::int64_t seed = 0;
            ok = tool_parse_int64(args[++i], "seed", 0, 0xffffffffll, seed);
            (a == "--arc" ? options.arc : options.electricity) = true;
            (a == "--arc" ? options.arc_seed : options.electricity_seed) = std::uint32_t(seed);
        } else if (a == "--effect" && has_value) {
            ok = tool_parse_int64(args[++i], "effect", 1, 6, effect_mode);
        } else if (a == "--light" && has_value) {
            ok = options.light_given = parse_vector(args[++i], options.light);
        } else if (a.rfind("--", 0) != 0 && name.empty()) {
            // The first word not starting with two dashes is the model, the second the output
            // file; a third is refused. A single dash does not mark an option here.
            name = a;
        } else if (a.rfind("--", 0) != 0 && out.empty()) {
            out = a;
        } else {
            ok = false;
        }
        // The first bad argument ends the run, so values already stored in `options` are never
        // used.
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (effect_mode > 0) {
        // The effect starts in a first frame; the picture is the frame `effect_at` ms later.
        options.prepare = [mode = int(effect_mode), started = false](ModelNode& model) mutable {
            // Frame calls this before every drawing; without the flag the second frame would start
            // the effect again instead of showing it `effect_at` ms on.
            if (started) return;
            started = true;
            model.SetTimedEffect(mode, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
        };
    }
    // Eye and target must come together or not at all, and so must an effect and its time:
    // "--effect 3" alone and "--at 500" alone both end here. --up may be given without a camera,
    // since the automatic framing uses it too.
    if (name.empty() || out.empty() || eye != at || (effect_mode > 0) != (effect_at >= 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    options.camera_given = eye;
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: cannot read qxsetup.ini (run in a game directory)\n");
        return 1;
    }
    // The two settings below are read from game_config, so the game's settings have to be taken
    // over first.
    tool_use_game_settings();
    options.texture_filtering = texture_filtering_mode(game_config.GetTextureFiltering());
    options.environment_mapping = game_config.GetEnvironmentMap();

    int status = 0;
    {
        // The inner scope destroys the renderer, and with it the model and device, before the
        // resource sets are closed.
        ModelRenderer renderer;
        std::string error;
        if (!renderer.Open(name.c_str(), options, error)) {
            std::fprintf(stderr, "orvax-tool render-model: %s\n", error.c_str());
            status = 1;
        } else if (!options.sequence.empty() && renderer.model()->FindSequence(options.sequence.c_str()) < 0) {
            // Posing passes over an unknown name without an error, so without this check the
            // picture would show the model unposed and the run would count as a success.
            std::fprintf(stderr, "orvax-tool render-model: %s has no sequence \"%s\"\n", name.c_str(),
                         options.sequence.c_str());
            status = 1;
        } else {
            // An effect needs two frames: the first starts it and its result is dropped, then the
            // clock moves on and the second is kept. With --time 1000 and --at 500 the picture is
            // drawn at 1500 ms.
            if (effect_mode > 0) {
                renderer.Frame();
                platform_clock_advance(std::uint32_t(effect_at));
            }
            const RenderModelFrame frame = renderer.Frame();
            for (const std::string& line : frame.materials) std::printf("%s\n", line.c_str());
            // The trace goes to stdout before the picture is written, so it is there even when the
            // writing fails.
            std::printf("queues occluders %zu glow-materials %zu glow-callbacks %zu beam-nodes %zu\n", frame.occluders,
                        frame.glow_materials, frame.glow_callbacks, frame.beam_nodes);
            for (const std::string& line : frame.glow) std::printf("%s\n", line.c_str());
            for (const std::string& line : frame.skinned) std::printf("%s\n", line.c_str());
            for (const std::string& line : frame.effects) std::printf("%s\n", line.c_str());
            // Also fails when the back buffer could not be read, because the frame then has no
            // pixels and a width of 0.
            if (!write_png_file(out, frame.bgra, frame.width, frame.height)) {
                std::fprintf(stderr, "orvax-tool render-model: cannot write %s\n", out.c_str());
                status = 1;
            }
        }
    }
    // Reached after a failed Open or an unknown sequence as well, as those only set `status` and
    // do not return.
    resource_close_all();
    return status;
}

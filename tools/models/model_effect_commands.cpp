// timed-effect, break-up, dump-instances and preload: the whole-model effects, the break-up of a model,
// the instance lists and the preloaded models of a game directory, on a recording device with the
// manual clock (no display needed).
#include "tools/common/tool_commands.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/resource_set.h"
#include "core/working_dir.h"
#include "dynamics/explosion_files.h"
#include "gfx/gfx_device.h"
#include "models/breakup.h"
#include "models/instance_list.h"
#include "models/model_node.h"
#include "models/model_preload.h"
#include "models/timed_effects.h"
#include "platform/clock.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "tools/common/tool_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Has the parameter list that render_device_factory expects; the window and the error string are
// not used, so a null window will do.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// The game directory's model sets and a graphics device on the recording device, for one command.
class EffectToolScope {
  public:
    // Sets up global state step by step and reports through ok(), since a constructor has no
    // result. If the setup file cannot be read it returns before changing the device, the factory
    // or the clock. Callers must test ok() before they load or draw.
    explicit EffectToolScope(const char* command)
    {
        if (!resource_setup_read()) {
            std::fprintf(stderr, "orvax-tool %s: cannot read qxsetup.ini (run in a game directory)\n", command);
            return;
        }
        tool_use_game_settings();
        // Has to be in place before the device is created, or the platform's own factory would be
        // used and a display might be needed.
        render_device_factory = make_recording;
        device_ = std::make_unique<GfxDevice>(0);
        gfx_device = device_.get();
        device_->SetDisplaySettings(1, 64, 64, 32, 2, 0);
        // Success needs both a result of 1 from Create and a render device behind it.
        ok_ = device_->Create(nullptr) == 1 && device_->render();
        if (!ok_) std::fprintf(stderr, "orvax-tool %s: no graphics device\n", command);
        archive_main = resource_open("RESLIB4.RES");
        archive_fallback = resource_open("RESLIB2.RES");
        // Time starts at the same value in each run and moves on when a command advances it, which
        // keeps printed times such as timed_start repeatable.
        platform_clock_set_manual(1000);
    }
    // Undoes the constructor, also after its early return, hence the test of device_. Commands
    // declare the scope before their model, so the model is destroyed first, while gfx_device
    // still points at a live device.
    ~EffectToolScope()
    {
        platform_clock_set_real();
        if (device_) {
            // The global pointer is cleared only after the shutdown, so code that reaches the
            // device through gfx_device while it closes still finds it.
            device_->Shutdown();
            device_.reset();
        }
        gfx_device = nullptr;
        render_device_factory = platform_create_render_device;
        resource_close_all();
    }
    bool ok() const { return ok_; }

  private:
    std::unique_ptr<GfxDevice> device_;
    // Starts as false so that the constructor's early return counts as failure.
    bool ok_ = false;
};

// The loader's result is judged by its mesh: a root without one is reported as not found and freed
// here. The caller owns the returned model and gets null on failure.
std::unique_ptr<ModelNode> load_model(const std::string& name, const char* command)
{
    std::unique_ptr<ModelNode> model(ModelNode::CreateFromFile(name.c_str(), nullptr, false));
    if (!model->GetMesh()) {
        std::fprintf(stderr, "orvax-tool %s: no model named \"%s\"\n", command, name.c_str());
        return nullptr;
    }
    return model;
}

// Both matrices are reset before each draw, so that successive frames differ only through the
// clock and the model's own state.
void draw_once(ModelNode& model)
{
    gfx_device->LoadIdentityMWM();
    gfx_device->LoadIdentityWVM();
    model.Draw(true, true, 0.0f, 1);
}

// The alpha of texel i of the tree's ramp; -1 when it cannot be read.
int ramp_alpha(ModelNode& model, int i)
{
    int format = 0, pitch = 0;
    const int id = model.GetAlphaRampTexture();
    auto* bits = static_cast<const std::uint8_t*>(gfx_device->LockTexture(id, &format, &pitch));
    // A failed lock returns before UnlockTexture, which may only follow a successful one.
    if (!bits) return -1;
    // Texels are four bytes each with alpha in the last, so texel 10 is read from byte 43. Only
    // the first row is addressed, which is why pitch plays no part.
    const int a = bits[i * 4 + 3];
    gfx_device->UnlockTexture(id);
    return a;
}

// The whole text must be a number within lo..hi. NaN fails both comparisons, and an empty text is
// tested separately because strtof stops on its terminator at once. out is written even on
// failure, so callers must check the result first.
bool parse_float(const std::string& text, float lo, float hi, float& out)
{
    char* stop = nullptr;
    out = std::strtof(text.c_str(), &stop);
    return !text.empty() && *stop == '\0' && out >= lo && out <= hi;
}

// Turns a null name into an empty string, because printf must not be given null for %s.
const char* name_of(const ModelNode* n)
{
    const char* s = n->GetMeshName();
    return s ? s : "";
}

// Visits a node before its children and skips null children. visit is passed by value and copied
// at each level, so a visitor that counts or collects must capture its variables by reference.
template <class Visit> void each_node(ModelNode* n, int depth, Visit visit)
{
    visit(n, depth);
    for (int i = 0; i < n->ChildCount(); ++i)
        if (ModelNode* c = n->GetChild(i)) each_node(c, depth + 1, visit);
}

} // namespace

// Runs one timed effect on a model under the manual clock and prints its state after each drawn
// frame. The output has COUNT + 1 lines, since step 0 shows the effect before time has moved.
int tool_timed_effect(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool timed-effect NAME MODE DURATION_MS STEP_MS COUNT [--reverse] [--ramp]\n";
    std::int64_t mode = 0, duration = 0, step = 0, count = 0;
    bool reverse = false, ramp = false, ok = args.size() >= 5;
    for (std::size_t i = 5; ok && i < args.size(); ++i) {
        if (args[i] == "--reverse")
            reverse = true;
        else if (args[i] == "--ramp")
            ramp = true;
        else
            ok = false;
    }
    // ok is tested first, so args[1] to args[4] are read only when at least five arguments exist.
    // The limit of 3600000 ms is one hour.
    ok = ok && tool_parse_int64(args[1], "mode", 0, 6, mode) &&
         tool_parse_int64(args[2], "duration", 0, 3600000, duration) &&
         tool_parse_int64(args[3], "step", 0, 3600000, step) && tool_parse_int64(args[4], "count", 0, 100000, count);
    if (!ok) {
        std::fputs(usage, stderr);
        return 2;
    }
    EffectToolScope scope("timed-effect");
    if (!scope.ok()) return 1;
    std::unique_ptr<ModelNode> model = load_model(args[0], "timed-effect");
    if (!model) return 1;
    ModelNode& m = *model;
    m.UpdateMatrices(0.0f);
    Vector lo = m.box_min, hi = m.box_max;
    m.ComputeBounds(lo, hi);
    m.SetTimedEffect(int(mode), 100.0f, 100, "particle_silver.tga", reverse ? 1 : 0, 0, 0);
    // The command line gives milliseconds and the model takes seconds: 2500 becomes 2.5.
    m.SetTimedEffectDuration(float(duration) * 0.001f);
    for (std::int64_t s = 0; s <= count; ++s) {
        // The clock moves before the draw and the state is printed after it, so each line belongs
        // to the time just drawn. With STEP_MS 100 and COUNT 10 the clock runs from 1000 to 2000.
        if (s > 0) platform_clock_advance(std::uint32_t(step));
        draw_once(m);
        std::printf("step %lld mode %d phase %d timed_start %d progress %.4f", (long long)s, m.timed_mode,
                    m.timed_phase, m.timed_start, double(m.GetTimedEffectProgress()));
        // The model's current mode decides, not the MODE argument. Modes 1 to 3 show the global
        // ramp level, modes from 4 up show the alpha of the ramp's first texel, and mode 0 shows
        // neither.
        if (m.timed_mode >= 1 && m.timed_mode <= 3)
            std::printf(" level %d", alpha_ramp_level);
        else if (m.timed_mode >= 4)
            std::printf(" alpha %d", ramp_alpha(m, 0));
        // spiral-running is worked out here and not stored in the model: in modes 4 and 5 it is 0
        // at phase 16 and 1 from phase 17.
        std::printf(" arc %d spiral-running %d dissolve %d texture %s\n", m.bolt_arc_on,
                    (m.timed_mode == 4 || m.timed_mode == 5) && m.timed_phase > 16 ? 1 : 0, m.dissolve_on,
                    m.timed_texture.c_str());
    }
    // Printed after the last step, so it shows the ramp as the final frame left it; a texel that
    // cannot be read appears as -1.
    if (ramp) {
        std::printf("ramp");
        for (int i = 0; i < 256; ++i) std::printf(" %d", ramp_alpha(m, i));
        std::printf("\n");
    }
    return 0;
}

// Breaks a model apart with a chosen random seed, listing first what each node was given and then
// how the pieces move step by step.
int tool_break_up(const ToolArgs& args)
{
    const char* usage =
        "usage: orvax-tool break-up NAME SEED STEP_MS COUNT [--gravity G] [--scale S] [--xpl SECTION]\n";
    std::int64_t seed = 0, step = 0, count = 0;
    float gravity = 0.0f, scale = 1.0f;
    std::string section;
    // The seed's upper limit is the largest 32-bit value, so the later cast to uint32 keeps it
    // unchanged.
    bool ok = args.size() >= 4 && tool_parse_int64(args[1], "seed", 0, 0xFFFFFFFFll, seed) &&
              tool_parse_int64(args[2], "step", 0, 3600000, step) &&
              tool_parse_int64(args[3], "count", 0, 100000, count);
    for (std::size_t i = 4; ok && i < args.size(); ++i) {
        // An option that needs a value but comes last fails its test and falls through to the
        // error branch, so args[++i] stays in range.
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--gravity" && has_value) {
            ok = parse_float(args[++i], 0.0f, 1000.0f, gravity);
        } else if (args[i] == "--scale" && has_value) {
            ok = parse_float(args[++i], 0.0f, 1000.0f, scale);
        } else if (args[i] == "--xpl" && has_value) {
            section = args[++i];
        } else {
            ok = false;
        }
    }
    if (!ok) {
        std::fputs(usage, stderr);
        return 2;
    }
    EffectToolScope scope("break-up");
    if (!scope.ok()) return 1;
    std::unique_ptr<ModelNode> model = load_model(args[0], "break-up");
    if (!model) return 1;
    ModelNode& root = *model;
    root.UpdateMatrices(0.0f);
    Vector lo = root.box_min, hi = root.box_max;
    root.ComputeBounds(lo, hi);
    root.SetScale(scale);
    // Gravity is a field of each node, so setting it on the root alone would leave the other nodes
    // as they were.
    each_node(&root, 0, [&](ModelNode* n, int) { n->breakup_gravity = gravity; });
    if (!section.empty()) {
        // A result of 0 means found. A missing section is reported but does not stop the command;
        // the break-up goes on without those points.
        const int found = root.ReadExplosionPoints(explosion_definition_stream(), section.c_str(), true);
        std::printf("explosion points %s: %s\n", section.c_str(), found == 0 ? "found" : "not found");
        explosion_settings_close();
    }
    // Seeded directly before StartBreakup, so random numbers drawn while loading or reading points
    // cannot shift the result for a given seed.
    game_srand(std::uint32_t(seed));
    root.StartBreakup();
    each_node(&root, 0, [](ModelNode* n, int depth) {
        int points = 0;
        // The comparison adds 1 for each tag in the node's own list that has this value; tags of
        // child nodes are counted on their own lines.
        for (const ModelNodeTag* t = n->tags; t; t = t->next) points += t->value == 0xFFFCFC54u;
        std::printf("%*snode \"%s\" threshold %d spin %.0f axis (%.4f, %.4f, %.4f) lead %d base %d points %d\n",
                    depth * 2, "", name_of(n), n->breakup_threshold, double(n->breakup_spin_rate),
                    double(n->breakup_spin_axis.x), double(n->breakup_spin_axis.y), double(n->breakup_spin_axis.z),
                    n->breakup_lead, n->breakup_base, points);
    });
    for (std::int64_t s = 1; s <= count; ++s) {
        root.AdvanceBreakup(float(step));
        std::printf("step %lld\n", (long long)s);
        each_node(&root, 0, [](ModelNode* n, int depth) {
            std::printf("%*s\"%s\" clock %d", depth * 2 + 2, "", name_of(n), n->breakup_clock);
            // A piece is separated once its parent's clock, not its own, has gone past its
            // threshold: with threshold 200 it is still attached at 200 and free at 201. The root
            // has no parent and so is not shown as separated.
            if (n->parent && n->breakup_threshold < n->parent->breakup_clock) {
                const Vector p = n->BreakupFlight().GetTranslation();
                std::printf(" separated at (%.3f, %.3f, %.3f) alpha %.4f", double(p.x), double(p.y), double(p.z),
                            double(n->alpha));
            }
            std::printf("\n");
        });
    }
    return 0;
}

// Lists either a named instance list through the game's loaders or, with --file, the blocks of a
// text on disk without loading their models.
int tool_dump_instances(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool dump-instances NAME|--file PATH [--display] [--scaled]\n";
    std::string name, file;
    bool display = false, scaled = false, ok = true;
    for (std::size_t i = 0; ok && i < args.size(); ++i) {
        if (args[i] == "--display")
            display = true;
        else if (args[i] == "--scaled")
            scaled = true;
        else if (args[i] == "--file" && i + 1 < args.size())
            file = args[++i];
        else if (args[i][0] != '-' && name.empty())
            name = args[i];
        else
            ok = false;
    }
    // Equal emptiness means that both or neither were given; exactly one of NAME and --file is
    // required.
    if (!ok || name.empty() == file.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    EffectToolScope scope("dump-instances");
    if (!scope.ok()) return 1;
    if (!file.empty()) {
        // A text on disk: its blocks, and which models the main set holds.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "orvax-tool dump-instances: cannot read %s\n", file.c_str());
            return 1;
        }
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream s(text);
        long n = 0;
        // A block takes at least one character, so a count above the text's length cannot be
        // genuine, and rejecting it avoids a huge loop. The sign is tested before the cast, which
        // would turn a negative count into a very large one.
        if (!(s >> n) || n < 0 || std::size_t(n) > text.size()) {
            std::printf("count 0 (not a list)\n");
            return 0;
        }
        std::printf("count %ld\n", n);
        for (long i = 0; i < n; ++i) {
            // A new record for each block keeps values of the previous one from showing up where a
            // block is cut short.
            InstanceRecord r;
            ReadInstanceBlock(s, r);
            const float f = scaled ? 1000.0f : 1.0f;
            std::printf("%ld \"%s\" sub \"%s\" angles (%.3f, %.3f, %.3f) position (%.3f, %.3f, %.3f) %s\n", i,
                        r.name.c_str(), r.sub_name.c_str(), double(r.angles.x * f), double(r.angles.y * f),
                        double(r.angles.z * f), double(r.position.x * f), double(r.position.y * f),
                        double(r.position.z * f),
                        resource_find(archive_main, r.name.c_str()) ? "in the main set" : "missing");
        }
        return 0;
    }
    int count = 0;
    const std::vector<std::string> names =
        display ? ReadInstanceDisplayNames(name.c_str()) : ReadInstanceNames(name.c_str(), &count);
    // Names and nodes come from separate calls and are matched by position, so a model that failed
    // to load keeps its place as a null entry. The loop below allows for a names list that is
    // shorter.
    std::vector<ModelNode*> nodes = scaled ? LoadInstanceListScaled(name.c_str()) : LoadInstanceList(name.c_str());
    std::printf("count %zu\n", nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ModelNode* n = nodes[i];
        std::printf("%zu \"%s\"", i, i < names.size() ? names[i].c_str() : "");
        if (n) {
            Vector at;
            n->GetTranslation(at);
            std::printf(" loaded \"%s\" angles (%.3f, %.3f, %.3f) position (%.3f, %.3f, %.3f)\n", name_of(n),
                        double(n->offset_angles.x), double(n->offset_angles.y), double(n->offset_angles.z),
                        double(at.x), double(at.y), double(at.z));
        } else {
            std::printf(" missing\n");
        }
        // The list hands over raw pointers, so each node is freed here after printing, while the
        // scope's device is still alive; deleting a null entry does nothing.
        delete n;
    }
    return 0;
}

namespace {
// Kept outside the function because frame_scope_open is a plain function pointer, and a lambda
// that captured a local counter could not be assigned to it.
int loading_frames = 0;
}

int tool_preload(const ToolArgs& args)
{
    const bool crew = args.size() == 1 && args[0] == "--crew";
    if (!args.empty() && !crew) {
        std::fputs("usage: orvax-tool preload [--crew]\n", stderr);
        return 2;
    }
    EffectToolScope scope("preload");
    if (!scope.ok()) return 1;
    save_working_dir();
    // The two hooks are borrowed for the preload only: opening a frame counts it, closing does
    // nothing. Both are put back before the results are printed.
    void (*saved_open)() = frame_scope_open;
    void (*saved_close)() = frame_scope_close;
    loading_frames = 0;
    frame_scope_open = [] { ++loading_frames; };
    frame_scope_close = [] {};
    if (crew)
        preload_crew_models();
    else
        preload_all_models();
    frame_scope_open = saved_open;
    frame_scope_close = saved_close;
    // Refers to the global list itself and not to a copy, so all printing has to come before the
    // free calls below.
    const std::vector<ModelNode*>& list = crew ? crew_models : preloaded_models;
    for (std::size_t i = 0; i < list.size(); ++i) {
        int nodes = 0;
        each_node(list[i], 0, [&](ModelNode*, int) { ++nodes; });
        std::printf("%zu \"%s\" %s nodes %d\n", i, list[i]->name.c_str(), list[i]->GetMesh() ? "loaded" : "empty",
                    nodes);
    }
    std::printf("roots %zu loading frames %d\n", list.size(), loading_frames);
    // Both lists are released whichever one was filled, and before the scope ends, so the models
    // go while the graphics device still exists.
    free_preloaded_models();
    free_crew_models();
    free_working_dir();
    return 0;
}

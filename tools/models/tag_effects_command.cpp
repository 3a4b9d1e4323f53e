// dump-tag-effects: what a model's tags show at given clock times, on a recording device with a manual
// millisecond clock (no display needed).
#include "tools/common/tool_commands.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "models/model_node.h"
#include "models/tag_effects.h"
#include "platform/clock.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "tools/common/tool_numbers.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads one model and, for each requested clock time, lets its tags act once and prints what each
// tag then shows. The command function reads the arguments, opens the archives, puts a recording
// device in the renderer's place and hands the root node to dump_node, which walks the tree depth
// first. In each node SpawnEffect has to run before the tags are read, because the printed state
// and the queued quads are its results. The clock, tick counter, device factory and device pointer
// are globals, set before the work and put back on every path after that point.
const char kUsage[] = "usage: orvax-tool dump-tag-effects NAME --at MS[,MS...] [--tick N]\n";

// Has the signature render_device_factory expects; a recording device is built from the present
// parameters alone, so the other two arguments go unused.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// Null marks a kind that has no name here, and dump_node leaves such tags out of the output.
const char* kind_name(int kind)
{
    switch (kind) {
    case TAG_ANIMATE:
        return "ANIMATE";
    case TAG_SINGLEFRAME:
        return "SINGLEFRAME";
    case TAG_CONTRAIL:
        return "CONTRAIL";
    case TAG_STROBE:
        return "STROBE";
    case TAG_FLARE:
        return "FLARE";
    case TAG_SPOTLIGHT:
        return "SPOTLIGHT";
    default:
        return nullptr;
    }
}

// A negative id is not looked up; it prints as "-", as does an id without a record.
std::string texture_name(GfxDevice& g, int id)
{
    const TextureRecord* r = id >= 0 ? g.GetTextureRecord(id) : nullptr;
    return r ? r->name : "-";
}

// The effect a tag made, with what it was made with.
std::string effect_text(const ParticleEffect& e)
{
    char line[256];
    std::snprintf(line, sizeof line, "effect kind %d texture %s", e.kind, e.texture_name.c_str());
    // The first piece is copied out before the buffer is reused for the light settings. Each piece
    // is cut at 255 characters instead of overrunning the buffer.
    std::string out = line;
    if (const auto* light = dynamic_cast<const LightEffect*>(&e)) {
        const LightSettings& s = light->settings;
        std::snprintf(line, sizeof line, " direction %.2f,%.2f,%.2f range %.2f cone %.3f colour %08x light %d",
                      double(s.light_direction.x), double(s.light_direction.y), double(s.light_direction.z),
                      double(s.light_range), double(s.cone_angle), s.light_colour, s.make_light ? 1 : 0);
        out += line;
    }
    out += " particles " + std::to_string(e.particles.size());
    return out;
}

// Runs the tag effects of the node and its subtree at the current clock and prints each tag's state.
void dump_node(GfxDevice& g, ModelNode& node)
{
    g.PushMWM();
    g.MultMWM(node.world_tm);
    // The queue still holds the quads of nodes visited earlier at this time. With 5 queued before
    // and 2 added by SpawnEffect, only entries 5 and 6 belong to this node.
    const std::size_t quads_before = g.queued_quads.size();
    node.SpawnEffect(true);
    std::vector<const QueuedQuad*> quads;
    for (std::size_t i = quads_before; i < g.queued_quads.size(); ++i) quads.push_back(&g.queued_quads[i]);
    // Popped before the children are visited, so a child's world_tm is multiplied onto the
    // identity loaded by the command and not onto its parent's matrix.
    g.PopMWM();

    int index = 0;
    std::size_t next_quad = 0;
    // The index also advances over tags that are skipped, so the printed number is the tag's
    // position in the list.
    for (const ModelNodeTag* t = node.tags; t; t = t->next, ++index) {
        const char* kind = kind_name(t->kind);
        if (!kind) continue;
        std::printf("  %s tag %d %s", node.GetMeshName() ? node.GetMeshName() : "-", index, kind);
        if (t->kind == TAG_STROBE || t->kind == TAG_FLARE)
            std::printf(" %s %s", t->text, t->anim_period == 0 || t->anim_frame ? "lit" : "dark");
        else if (t->kind == TAG_ANIMATE || t->kind == TAG_SINGLEFRAME)
            std::printf(" %s anim_frame %d", t->anim_name, t->anim_frame);
        if (t->kind != TAG_SPOTLIGHT && t->kind != TAG_CONTRAIL) std::printf(" source_state %d", t->source_state);
        // Quads come in tag order, one per tag that showed a picture this frame.
        const bool pictured = t->kind == TAG_ANIMATE || t->kind == TAG_SINGLEFRAME || t->kind == TAG_STROBE ||
                              t->kind == TAG_FLARE;
        const bool lamp = t->kind == TAG_STROBE || t->kind == TAG_FLARE;
        int expected = -2; // any texture (picture series and videos)
        if (lamp) expected = g.LoadTexture(t->text, 21, 0, 0, 0);
        else if (t->source_state == 0) expected = g.LoadTexture((std::string(t->anim_name) + ".tga").c_str(), 21, 1, 0, 0);
        // A lamp with period 0 is lit constantly, and one with a period is lit while anim_frame is
        // nonzero. For the picture kinds a negative source_state means nothing is shown.
        const bool shown = lamp ? t->anim_period == 0 || t->anim_frame : t->source_state >= 0;
        // A quad is used up only when it fits the tag. If the texture differs, next_quad stays put
        // and the same quad is offered to the next tag, so one tag without a quad does not shift
        // the pairing of the rest.
        if (pictured && shown && !t->emitter && next_quad < quads.size() &&
            (expected == -2 || quads[next_quad]->texture == expected)) {
            const QueuedQuad& q = *quads[next_quad++];
            std::printf(" texture %s uv %.2f,%.2f depth %d blend %d", texture_name(g, q.texture).c_str(),
                        double(q.uv[0]), double(q.uv[1]), q.depth_write ? 1 : 0, q.alpha_blend ? 1 : 0);
        }
        if (t->effect) std::printf(" %s", effect_text(*t->effect).c_str());
        if (t->emitter) std::printf(" emitter%s", t->emitter->IsAlive() ? "" : " finished");
        std::printf("\n");
    }
    for (int i = 0; i < node.ChildCount(); ++i)
        if (ModelNode* child = node.GetChild(i)) dump_node(g, *child);
}

// Appends to the list, so a repeated --at adds its times to the earlier ones. "0,250" gives 0 and
// 250, in the order written.
bool parse_times(const std::string& text, std::vector<std::uint32_t>& out)
{
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find(',', at);
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::int64_t ms = 0;
        if (!tool_parse_int64(part, "time", 0, 0x7fffffffll, ms)) return false;
        out.push_back(std::uint32_t(ms));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return !out.empty();
}

} // namespace

int tool_dump_tag_effects(const ToolArgs& args)
{
    std::string name;
    std::vector<std::uint32_t> times;
    // -1 means no --tick was given; the parser accepts only values from 0 up, so the two cannot be
    // confused.
    std::int64_t tick = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--at" && i + 1 < args.size()) {
            ok = parse_times(args[++i], times);
        } else if (args[i] == "--tick" && i + 1 < args.size()) {
            ok = tool_parse_int64(args[++i], "tick", 0, 0x7fffffffll, tick);
        } else if (args[i].rfind("--", 0) != 0 && name.empty()) {
            name = args[i];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (name.empty() || times.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: cannot read qxsetup.ini (run in a game directory)\n");
        return 1;
    }
    tool_use_game_settings();
    archive_main = resource_open("RESLIB4.RES");
    archive_fallback = resource_open("RESLIB2.RES");

    int status = 0;
    // Must be in place before the device is created below.
    render_device_factory = make_recording;
    {
        auto device = std::make_unique<GfxDevice>(0);
        gfx_device = device.get();
        device->SetDisplaySettings(1, 64, 64, 32, 2, 0);
        device->SetTextureSources(archive_main, archive_fallback);
        platform_clock_set_manual(times.front());
        const int saved_tick = tick_count;
        if (device->Create(nullptr) != 1) {
            std::fprintf(stderr, "orvax-tool dump-tag-effects: no graphics device\n");
            status = 1;
        } else if (std::unique_ptr<ModelNode> model{ModelNode::CreateFromFile(name.c_str(), nullptr, false)};
                   !model->GetMesh()) {
            std::fprintf(stderr, "orvax-tool dump-tag-effects: no model named \"%s\"\n", name.c_str());
            status = 1;
        } else {
            // The same model serves all the times, so state that its tags keep carries over from
            // one time to the next, and the order of the list matters.
            for (std::uint32_t ms : times) {
                platform_clock_set_manual(ms);
                // Without --tick the counter follows the clock at one tick per 100 ms, so 1250 ms
                // gives tick 12.
                tick_count = tick >= 0 ? int(tick) : int(ms / 100);
                std::printf("at %u tick %d\n", ms, tick_count);
                device->LoadIdentityMWM();
                device->LoadIdentityWVM();
                dump_node(*device, *model);
                device->ForgetQueuedQuads();
                device->viewports[device->current_viewport].effects.clear();
            }
        }
        // The model was declared in the if statement above and is already destroyed here, while
        // the device still exists.
        tick_count = saved_tick;
        free_tag_picture_tables();
        device->Shutdown();
        device.reset();
        gfx_device = nullptr;
    }
    render_device_factory = platform_create_render_device;
    platform_clock_set_real();
    resource_close_all();
    return status;
}

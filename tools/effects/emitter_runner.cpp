/*
 * Steps explosion emitters through the shared special-effects manager on a private device and a
 * manual clock, and turns what the first one shows into text lines. emitter_run points the global
 * device factory, device and clock at its own, puts the emitters on one box node, and then draws a
 * scene per step. The first emitter can retire inside the manager's update, so note_retired copies
 * its last figures into retired_step and the loop prints from that copy. Teardown runs after
 * failures too, with emitters going before their node and the node before the device.
 */
#include "tools/effects/emitter_runner.h"

#include "core/fatal_error.h"
#include "core/resource_set.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/model_effect_seams.h"
#include "effects/special_fx_manager.h"
#include "effects/trail_effects.h"
#include "gfx/gfx_device.h"
#include "gfx/viewport.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device_factory.h"
#include "platform/render/render_pixels.h"
#include "tools/models/render_model.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace {

std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// Gives "-" for a negative id, for an id without a record and when there is no device.
std::string texture_name(int id)
{
    const TextureRecord* r = gfx_device && id >= 0 ? gfx_device->GetTextureRecord(id) : nullptr;
    return r ? r->name : "-";
}

// What the first emitter showed in the step that retired it.
struct RetiredStep {
    const ExplosionEmitter* watched = nullptr;
    bool retired = false;
    int live = 0, quads = 0;
    float spin = 0.0f;
    std::vector<std::uint32_t> colours;
};
// The observer is handed only the emitter, so its notes go to this file-wide record. emitter_run
// clears it before and after the loop, so one run's notes do not reach the next.
RetiredStep retired_step;

// Each quad has four vertices and the first one's colour stands for it: quad 2 is read from vertex
// 8.
void note_colours(const ExplosionEmitter& e, std::vector<std::uint32_t>& out)
{
    out.clear();
    for (int q = 0; q < e.quad_count; ++q) out.push_back(e.vertices[std::size_t(q) * 4].colour);
}

// Emitters other than the watched one are ignored, so further copies do not affect the report. The
// values are copied because the loop does not read the emitter again once it has retired.
void note_retired(const ExplosionEmitter* e)
{
    if (!e || e != retired_step.watched) return;
    retired_step.retired = true;
    retired_step.live = e->live_count;
    retired_step.quads = e->quad_count;
    retired_step.spin = e->spin_angle;
    note_colours(*e, retired_step.colours);
}

} // namespace

ExplosionEmitter* emitter_run_make(const EmitterRunOptions& o, ModelNode* node, std::string& error)
{
    const std::string& k = o.kind;
    if (k == "fireball") return ORVAX_CHECK_ALLOC(new (std::nothrow) FireballEmitter(node, nullptr, 1));
    if (k == "breakup-fireball") return make_breakup_fireball(node);
    if (k == "burst0") return ORVAX_CHECK_ALLOC(new (std::nothrow) ParticleBurstEmitter(node, 0));
    if (k == "burst1") return ORVAX_CHECK_ALLOC(new (std::nothrow) ParticleBurstEmitter(node, 1));
    // Only this kind uses the capacity and timed options; the other branches do not read them.
    if (k == "node") return make_node_emitter(node, o.capacity, o.timed ? 1 : 0);
    if (k == "destruction") return ORVAX_CHECK_ALLOC(new (std::nothrow) DestructionEmitter(node));
    if (k == "shockwave")
        return ORVAX_CHECK_ALLOC(new (std::nothrow)
                                     ShockwaveEmitter(node, Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, -1.0f)));
    if (k == "tag")
        return ORVAX_CHECK_ALLOC(new (std::nothrow)
                                     TagEmitter(node, "particle_fire1.tga", Vector(0.0f, 0.0f, 0.0f), 1.0f));
    error = "unknown emitter kind " + k;
    return nullptr;
}

// Failures set `ok` to false and do not return early, so the teardown below still puts the globals
// back.
bool emitter_run(const EmitterRunOptions& o, EmitterRunResult& result, std::string& error)
{
    // Without the setup the run goes on, but no archives are opened and no texture sources are
    // set.
    const bool sets_read = resource_setup_read();
    if (sets_read) {
        archive_main = resource_open("RESLIB4.RES");
        archive_fallback = resource_open("RESLIB2.RES");
    }
    // Must be chosen before Create below, which needs the factory to make its render device.
    render_device_factory = o.gl ? platform_create_render_device : make_recording;
    const std::uint32_t start_ms = 1000;
    platform_clock_set_manual(start_ms);
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    // The manager is a shared instance that lasts beyond this run, so its clock is reset here and
    // again at the end.
    fx.ResetClock();
    bool ok = true;
    {
        auto device = std::make_unique<GfxDevice>(0);
        gfx_device = device.get();
        device->SetDisplaySettings(1, o.width, o.height, 32, 2, 0);
        if (sets_read) device->SetTextureSources(archive_main, archive_fallback);
        if (device->Create(nullptr) != 1 || !device->render()) {
            const char* why = device->GetLastErrorText();
            error = std::string("no graphics device: ") + (why && *why ? why : "unknown");
            ok = false;
        }
        // The cast holds because without `gl` the factory above is make_recording, which makes a
        // RecordingDevice.
        if (ok && !o.gl) static_cast<RecordingDevice*>(device->render())->SetLogging(false);
        device->default_texture_format = kFormatA8R8G8B8;
        device->frame_seconds = float(o.frame_ms) / 1000.0f;
        if (ok && sets_read) {
            // The fireball volumes the graphics start-up keeps loaded.
            device->LoadTexture("explosion.dds", 0, kTexVolume | kTexOneLevel, 0, 0);
            device->LoadTexture("explosion2.dds", 0, kTexVolume | kTexOneLevel, 0, 0);
            device->LoadTexture("explosion3.dds", 0, kTexVolume | kTexOneLevel, 0, 0);
        }

        auto node = std::make_unique<ModelNode>();
        // Centres the box on the node's origin: a width of 8 runs from -4 to 4.
        node->box_min = o.box.Times(-0.5f);
        node->box_max = o.box.Times(0.5f);
        node->large_explosion = node->large_sparks = o.large ? 1 : 0;
        std::vector<ExplosionEmitter*> made;
        // A copies value of 0 or less still makes one emitter. If a later copy fails, those
        // already added are deleted in the teardown.
        for (int i = 0; ok && i < std::max(o.copies, 1); ++i) {
            ExplosionEmitter* e = emitter_run_make(o, node.get(), error);
            if (!e) {
                ok = false;
                break;
            }
            fx.AddEmitter(e);
            // This list only borrows the pointers; deletion goes through the manager's
            // live_emitters.
            made.push_back(e);
        }
        ExplosionEmitter* first = made.empty() ? nullptr : made[0];
        if (first && !o.quiet) {
            char line[256];
            std::snprintf(line, sizeof line, "emitter %s capacity %d texture %s extent %g %g %g children %zu",
                          o.kind.c_str(), first->capacity, texture_name(first->texture).c_str(),
                          double(first->extent.x), double(first->extent.y), double(first->extent.z),
                          first->children.size());
            result.lines.emplace_back(line);
        }
        retired_step = RetiredStep{};
        retired_step.watched = first;
        fx.retire_observer = note_retired;

        // The camera D units in front of the node, looking at it.
        const Matrix view =
            look_at_lh(Vector(0.0f, 0.0f, -o.eye_distance), Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
        Viewport v;
        v.width = o.width;
        v.height = o.height;
        v.field_of_view = 60.0f;
        v.near_distance = 1.0f;
        v.far_distance = 10000.0f;
        bool gone = first == nullptr;
        for (int s = 1; ok && s <= o.frames; ++s) {
            // The first step runs at the start time itself: with 100 ms frames, step 1 is at 1000
            // ms and step 3 at 1200 ms.
            const std::uint32_t clock = start_ms + std::uint32_t(s - 1) * std::uint32_t(o.frame_ms);
            platform_clock_set_manual(clock);
            GfxDevice& g = *device;
            g.SetViewport(0, v);
            g.SelectViewport(0);
            g.BeginScene();
            const std::uint32_t black = 0xff000000u;
            g.SetClearValue(1, &black);
            g.Clear(kClearTarget | kClearZBuffer);
            g.SetState(kStateFogEnable, 0);
            g.SetState(kStateLighting, 0);
            g.SetState(kStateZEnable, 1);
            g.LoadIdentityMWM();
            g.PushWVM();
            g.SetWVM(view);
            // As the model drawing does for the node's emitters in viewport 0.
            for (ExplosionEmitter* e : fx.live_emitters) e->CaptureWorldMatrix();
            // The matrices have to be captured before this call. After it, `first` may be read
            // only while retired_step.retired is false.
            fx.Update();
            g.PopWVM();
            g.EndScene();
            if (o.quiet) continue;
            char line[256];
            std::vector<std::uint32_t> colours;
            // This test comes first because `retired` stays true after the step that set it. An
            // emitter retired in step 5 gives a "retired" line for step 5 and "gone" from step 6
            // on.
            if (gone) {
                std::snprintf(line, sizeof line, "step %d gone", s);
            } else if (retired_step.retired) {
                std::snprintf(line, sizeof line, "step %d clock %u live %d quads %d spin %.3f retired", s, clock,
                              retired_step.live, retired_step.quads, double(retired_step.spin));
                colours = retired_step.colours;
                gone = true;
            } else {
                std::snprintf(line, sizeof line, "step %d clock %u live %d quads %d spin %.3f", s, clock,
                              first->live_count, first->quad_count, double(first->spin_angle));
                note_colours(*first, colours);
            }
            result.lines.emplace_back(line);
            if (o.particles)
                for (std::size_t q = 0; q < colours.size(); ++q) {
                    std::snprintf(line, sizeof line, "  q %zu colour 0x%08X", q, unsigned(colours[q]));
                    result.lines.emplace_back(line);
                }
        }
        // Cleared before the deletions below, so they are not noted as retirements. The loop that
        // follows pops nothing itself and relies on each delete taking the emitter out of
        // live_emitters.
        fx.retire_observer = nullptr;
        retired_step = RetiredStep{};
        // The picture has to be read while the render device still exists, so before Shutdown.
        if (ok && o.gl) read_back_buffer_bgra(*device->render(), result.width, result.height, result.bgra);
        // What is still running goes with its node.
        while (!fx.live_emitters.empty()) delete fx.live_emitters.back();
        fx.finished_emitters.clear();
        fx.ResetClock();
        node.reset();
        // gfx_device still points at the device here and is cleared only after the device is
        // destroyed.
        device->Shutdown();
        device.reset();
        gfx_device = nullptr;
    }
    render_device_factory = platform_create_render_device;
    platform_clock_set_real();
    if (sets_read) resource_close_all();
    return ok;
}

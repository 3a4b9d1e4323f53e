// The effect list's five passes with 10,000 live particles on the recording device (its text log off),
// against one flat loop over as many particles that does the same arithmetic and writes the same
// 24-byte vertices: (a) 100 sparks effects of 100 always-alive sparks after a 3 s warm-up, (b) 200 plain
// effects of 50 particles in one batch; and 20 explosion emitters of 500 particles run by the
// special-effects manager (update, build, draw). Prints milliseconds a frame and the ratio to the
// reference. Times are the thread's processor time, and each figure is the best of five rounds, so that
// other work on a shared machine weighs on them as little as it can.
#include "core/game_random.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/recording_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <time.h>
#include <vector>

namespace {

std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    auto device = std::make_unique<RecordingDevice>(params);
    device->SetLogging(false);
    return device;
}

constexpr int kFrameMs = 16;
constexpr int kFrames = 300;
constexpr int kRounds = 5;

// The processor time of this thread in milliseconds.
double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// The least milliseconds a frame of kRounds rounds of a timed run.
template <typename Run>
double best_of_rounds(Run run)
{
    double best = run();
    for (int i = 1; i < kRounds; ++i) best = std::min(best, run());
    return best;
}

double run_frames(GfxDevice& g, std::uint32_t& clock, int frames)
{
    Matrix view;
    view.m[3][2] = 100.0f;
    const double start = cpu_ms();
    for (int f = 0; f < frames; ++f) {
        platform_clock_set_manual(clock += kFrameMs);
        g.PushWVM();
        g.SetWVM(view);
        effect_list.AnimateAll();
        effect_list.FollowParents();
        effect_list.UpdateAll();
        effect_list.BuildAll();
        effect_list.DrawAll();
        g.PopWVM();
    }
    return (cpu_ms() - start) / frames;
}

// The same work as one flat loop: move, fade and count every particle, build its camera-facing corners
// and write its four vertices into a ring of 24-byte vertices.
double reference(int particles, int frames)
{
    std::vector<Particle> p(static_cast<std::size_t>(particles));
    for (Particle& q : p) {
        q.velocity = Vector(1.0f, 2.0f, 3.0f);
        q.size = 1.0f;
        q.set_alive(true);
    }
    std::vector<EffectVertex> ring(kEffectRingVertices);
    const Vector offsets[4] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    const float uv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    volatile std::uint32_t sink = 0;
    const double start = cpu_ms();
    for (int f = 0; f < frames; ++f) {
        const float now = float(f) * 0.016f;
        int live = 0, at = 0;
        for (Particle& q : p) {
            const float age = now - q.birth_time;
            q.position = q.start.Plus(q.velocity.Times(age));
            q.velocity.y += 0.016f * -1.0f;
            q.alpha = 255.0f - age * 10.0f;
            if (q.alpha > 0.0f) ++live;
            const std::uint32_t colour = (std::uint32_t(round_to_int(q.alpha)) << 24) | 0xffffffu;
            for (int k = 0; k < 4; ++k) {
                EffectVertex& v = ring[std::size_t(at++)];
                v = {q.position.x + offsets[k].x * q.size, q.position.y + offsets[k].y * q.size,
                     q.position.z + offsets[k].z * q.size, colour, uv[k][0], uv[k][1]};
                if (at == kEffectRingVertices) at = 0;
            }
        }
        sink = sink + std::uint32_t(live) + ring[0].colour;
    }
    return (cpu_ms() - start) / frames;
}

} // namespace

int main()
{
    render_device_factory = make_recording;
    std::uint32_t clock = 1000;
    platform_clock_set_manual(clock);
    GfxDevice device(0);
    gfx_device = &device;
    device.SetDisplaySettings(1, 640, 480, 32, 2, 0);
    if (device.Create(nullptr) != 1) {
        std::fprintf(stderr, "no recording device\n");
        return 1;
    }
    game_srand(1);

    SparksSettings s;
    s.always_alive = true;
    for (int i = 0; i < 100; ++i)
        effect_list.Add(new (std::nothrow) SparksEffect(100, Vector(float(i), 0.0f, 0.0f), &s, 0, "", 1));
    run_frames(device, clock, 3000 / kFrameMs); // warm-up: every spark born
    const double sparks = best_of_rounds([&] { return run_frames(device, clock, kFrames); });
    effect_list.Clear();

    for (int i = 0; i < 200; ++i) {
        ParticleEffect* e = create_plain_effect(Vector(float(i), 0.0f, 0.0f), "", 0);
        e->SetParticleCount(50);
        e->LoadTexture();
        effect_list.Add(e);
    }
    const double plain = best_of_rounds([&] { return run_frames(device, clock, kFrames); });
    effect_list.Clear();

    // Node fire that keeps respawning, captured each frame 100 units ahead as the model drawing does.
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    fx.ResetClock();
    for (int i = 0; i < 20; ++i) fx.AddEmitter(new (std::nothrow) NodeEmitter(nullptr, 500, 0));
    Matrix view;
    view.m[3][2] = 100.0f;
    const auto emitter_frames = [&](int frames) {
        const double start = cpu_ms();
        for (int f = 0; f < frames; ++f) {
            platform_clock_set_manual(clock += kFrameMs);
            device.PushWVM();
            device.SetWVM(view);
            for (ExplosionEmitter* e : fx.live_emitters) e->CaptureWorldMatrix();
            fx.Update();
            device.PopWVM();
        }
        return (cpu_ms() - start) / frames;
    };
    emitter_frames(60);
    const double emitters = best_of_rounds([&] { return emitter_frames(kFrames); });
    while (!fx.live_emitters.empty()) delete fx.live_emitters.back();

    const double flat = best_of_rounds([] { return reference(10000, kFrames); });
    std::printf("sparks 100 x 100: %.3f ms a frame, %.2f x the reference\n", sparks, sparks / flat);
    std::printf("plain 200 x 50:   %.3f ms a frame, %.2f x the reference\n", plain, plain / flat);
    std::printf("emitters 20 x 500: %.3f ms a frame, %.2f x the reference\n", emitters, emitters / flat);
    std::printf("reference 10000:  %.3f ms a frame\n", flat);
    device.Shutdown();
    gfx_device = nullptr;
    return 0;
}

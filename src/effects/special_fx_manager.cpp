// The one special-effects manager of the process: the live explosion emitters, run on the wall clock,
// and its frame entry (the hyperspace tunnel, its flash, the emitters and the beams).
#include "effects/special_fx_manager.h"

#include "effects/explosion_emitter.h"
#include "gfx/shader_program.h"
#include "hud/g2d.h"
#include "platform/clock.h"

#include <algorithm>
#include <new>

SpecialFxManager::SpecialFxManager() = default;
SpecialFxManager::~SpecialFxManager() = default;

SpecialFxManager* SpecialFxManager::Instance()
{
    // Kept until the process ends. A failed allocation answers null and is tried again on the next call.
    static SpecialFxManager* manager = nullptr;
    if (!manager) manager = new (std::nothrow) SpecialFxManager;
    return manager;
}

void SpecialFxManager::AddEmitter(ExplosionEmitter* emitter)
{
    // An emitter listed twice would be run twice a frame and left dangling in the list by its purge.
    if (!emitter || std::find(live_emitters.begin(), live_emitters.end(), emitter) != live_emitters.end()) return;
    live_emitters.push_back(emitter);
}

void SpecialFxManager::RemoveEmitter(ExplosionEmitter* emitter)
{
    finished_emitters.erase(std::remove(finished_emitters.begin(), finished_emitters.end(), emitter),
                            finished_emitters.end());
    live_emitters.erase(std::remove(live_emitters.begin(), live_emitters.end(), emitter), live_emitters.end());
}

ExplosionEmitter* SpecialFxManager::RetireEmitter(ExplosionEmitter* emitter)
{
    if (emitter && std::find(finished_emitters.begin(), finished_emitters.end(), emitter) == finished_emitters.end())
        finished_emitters.push_back(emitter);
    return emitter;
}

void SpecialFxManager::Update()
{
    const std::uint32_t now = platform_clock_ms();
    if (previous_time == -1) previous_time = now;
    // Unsigned, so that a step across the wrap of the millisecond clock stays the small step it is.
    const float seconds = float(now - std::uint32_t(previous_time)) / 1000.0f;
    // By index: nothing is deleted during the loop, and an emitter registered by another's step waits.
    const std::size_t count = live_emitters.size();
    for (std::size_t i = 0; i < count && i < live_emitters.size(); ++i) {
        ExplosionEmitter* e = live_emitters[i];
        e->Update(seconds);
        e->Draw();
        if (e->live_count < 1) RetireEmitter(e);
    }
    PurgeFinished();
    previous_time = now;
}

void SpecialFxManager::PurgeFinished()
{
    // In the finished list's order; an emitter's destruction takes it (and its children) off both lists.
    while (!finished_emitters.empty()) {
        ExplosionEmitter* e = finished_emitters.front();
        RemoveEmitter(e);
        ++retired_total;
        if (retire_observer) retire_observer(e);
        delete e;
    }
}

void SpecialFxManager::CountMade(const char* kind)
{
    ++made_by_kind[kind ? kind : ""];
    ++made_total;
}

void SpecialFxManager::ReleaseEmitterBuffers()
{
    for (ExplosionEmitter* e : live_emitters) e->ReleaseDeviceBuffers();
}

void SpecialFxManager::RestoreEmitterBuffers()
{
    for (ExplosionEmitter* e : live_emitters) e->CreateDeviceBuffers();
}

void SpecialFxManager::DrawHyperspaceTunnel()
{
    // The tunnel's clock runs every frame, so that the first tunnel frame scrolls by one frame time.
    const std::uint32_t now = platform_clock_ms();
    if (tunnel_previous_ms == -1) tunnel_previous_ms = now;
    tunnel_now_ms = now;
    if (tunnel_requested) DrawTunnel();
    // The start and the end of the tunnel flash the screen white, fading over 32 frames.
    if (tunnel_requested != tunnel_was_requested) flash_counter = 32;
    tunnel_was_requested = tunnel_requested;
    last_flash_shade = 0;
    if (flash_counter > 0) {
        last_flash_shade = std::min(255, flash_counter * 8);
        shade_screen(last_flash_shade);
        --flash_counter;
    }
    tunnel_requested = false;
    Update();
    DrawBeams(false);
    tunnel_previous_ms = now;
}

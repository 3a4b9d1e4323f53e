// The decal: one square laid in a plane, opaque for a while and then fading out, with a still white
// face or a numbered picture sequence played at a fixed rate.
#include "effects/extra_particle_kinds.h"

#include "effects/effect_list.h"
#include "gfx/animated_textures.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>

DecalEffect::DecalEffect(const DecalSettings* s, int blend, const char* texture)
    : ParticleEffect(1, Vector(0.0f, 0.0f, 0.0f), blend, "", 17), settings(s ? *s : DecalSettings{})
{
    texture_name = texture ? texture : "";
    DecalEffect::LoadTexture();
}

DecalEffect::~DecalEffect()
{
    DecalEffect::ClearParticles();
}

int DecalEffect::LoadTexture()
{
    transform.Update();
    // The name is a sequence's base name, never a single texture.
    texture_id = -1;
    // A restart after a clear has no particle left: the decal's one particle is made and started again.
    if (particles.empty()) SetParticleCount(1);
    RespawnAll();
    particles.resize(1);
    quads.resize(1);
    Particle& p = particles[0];
    p.birth_time = float(platform_clock_ms()) * 0.001f;
    live_count = 1;
    const Vector d1 = settings.axis_point.Minus(settings.centre);
    const Vector d2 = settings.plane_point.Minus(settings.centre);
    axis_u = d1;
    axis_u.Normalize();
    axis_v = d1.Cross(d2).Cross(d1);
    axis_v.Normalize();
    SetPosition(settings.centre);
    transform.Update();
    if (frame_sequence) {
        frame_sequence->Release();
        frame_sequence.reset();
    }
    if (!texture_name.empty()) {
        frame_sequence = std::make_unique<TextureSequence>();
        frame_sequence->Load(texture_name.c_str(), kDecalFrames);
    }
    return 0;
}

void DecalEffect::ClearParticles()
{
    // The sequence gives its textures back and is forgotten, so that nothing uses it again.
    if (frame_sequence) {
        frame_sequence->Release();
        frame_sequence.reset();
    }
    texture_id = -1;
    if (settings.managed && settings.manager_list) {
        std::vector<ParticleEffect*>& list = *settings.manager_list;
        const auto it = std::find(list.begin(), list.end(), static_cast<ParticleEffect*>(this));
        if (it != list.end()) list.erase(it);
        // Off the list, the decal has no more business with it: a clear again (the destructor's) must not
        // reach a list its manager may already have let go.
        settings.manager_list = nullptr;
    }
    ParticleEffect::ClearParticles();
}

void DecalEffect::InitParticle(Particle& p)
{
    p.set_alive(true);
    p.birth_time = 0.0f;
    p.colour = 0xFFFFFFFFu;
    p.alpha = 255.0f;
    p.position = settings.centre;
    p.size = settings.half_size;
}

bool DecalEffect::Update()
{
    if (particles.empty()) return false;
    Particle& p = particles[0];
    const float now = float(platform_clock_ms()) * 0.001f;
    const float age = now - p.birth_time;
    float a = 255.0f;
    if (age > settings.hold_time) {
        const float f = age - settings.hold_time;
        if (f > settings.fade_time) {
            p.set_alive(false);
            return false;
        }
        a = (settings.fade_time - f) * 255.0f / settings.fade_time;
    }
    p.alpha = a;
    if (a == 0.0f) {
        p.set_alive(false);
        return false;
    }
    if (frame_sequence)
        texture_id = frame_sequence->Frame(int(age * settings.frames_per_second), settings.loop_frames);
    return true;
}

void DecalEffect::BuildQuad()
{
    if (quads.size() != particles.size()) quads.resize(particles.size());
    if (particles.empty() || !particles[0].alive()) return;
    const Vector& c = transform.offset;
    const float s = settings.half_size;
    const std::uint32_t colour = (std::uint32_t(std::clamp(round_to_int(particles[0].alpha), 0, 255)) << 24) | 0x00FFFFFFu;
    const Vector sum = axis_u.Plus(axis_v).Times(s);
    const Vector diff = axis_u.Minus(axis_v).Times(s);
    const Vector at[4] = {c.Plus(sum), c.Plus(diff), c.Minus(sum), c.Minus(diff)};
    static const float uv[4][2] = {{1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) quad_vertices[k] = {at[k].x, at[k].y, at[k].z, colour, uv[k][0], uv[k][1]};
}

void DecalEffect::Render()
{
    if (settings.managed || !gfx_device || !gfx_device->IsDirect3D()) return;
    GfxDevice& g = *gfx_device;
    g.PushMWM();
    g.SetMWM(transform.world_matrix);
    effect_push_draw_states();
    // The clamp request is kept as the device layer takes it: it changes nothing.
    g.SetSamplerState(0, kSampAddressU, kAddressClamp);
    g.SetSamplerState(0, kSampAddressV, kAddressClamp);
    g.SetTexture(texture_id, 0);
    apply_blend_mode(blend_mode);
    g.FlushStates();
    static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    g.DrawIndexedPrimitiveUP(quad_vertices, 1, 4, indices, 2, kPrimTriangleList);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetSamplerState(0, kSampAddressU, kAddressWrap);
    g.SetSamplerState(0, kSampAddressV, kAddressWrap);
    g.PopMWM();
    effect_pop_draw_states();
}

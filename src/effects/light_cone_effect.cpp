// The light effect: a device spot light at the effect that follows its parent, and the flat sprite of
// its cone, fading from the light's colour at the apex to nothing at the far end.
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"

#include <cmath>

namespace {

// The rotation part of the matrix applied to v (row vectors), normalised.
Vector rotate_direction(const Matrix& m, const Vector& v)
{
    Vector r(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
             v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
    r.Normalize();
    return r;
}

} // namespace

LightEffect::LightEffect(const Vector& position, const LightSettings* s, int blend, const char* texture, int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : LightSettings{})
{
    LightEffect::LoadTexture();
}

LightEffect::~LightEffect()
{
    // A light left behind would keep shining where the effect last was.
    DeleteLight();
}

void LightEffect::DeleteLight()
{
    if (light_id >= 0 && gfx_device) gfx_device->DeleteLight(light_id);
    light_id = -1;
}

int LightEffect::LoadTexture()
{
    const int r = ParticleEffect::LoadTexture();
    live_count = 1;
    // Each restart sets up one light: the one made before is deleted first.
    DeleteLight();
    if (settings.make_light && gfx_device) light_id = gfx_device->CreateLight();
    if (light_id >= 0) {
        GfxDevice& g = *gfx_device;
        g.SetLightDiffuse(light_id, settings.light_colour);
        g.SetLightAmbient(light_id, 0);
        g.SetLightSpecular(light_id, 0);
        g.SetLightType(light_id, 2);
        g.SetLightFalloff(light_id, 1.0f);
        g.SetLightSpotCone(light_id, settings.cone_angle * 0.9f, settings.cone_angle);
        g.SetLightRange(light_id, settings.light_range);
        g.SetLightAttenuation(light_id, 1.0f, 0.0f, 0.0f);
        g.SetLightDirection(light_id, rotate_direction(transform.world_matrix, settings.light_direction));
        g.SetLightPosition(light_id, transform.world_position);
        g.EnableLight(light_id, true);
    }
    ClearParticles();
    return r;
}

void LightEffect::BuildCone()
{
    Matrix view;
    if (gfx_device) gfx_device->GetWVM(view);
    const Matrix m = gfx_matrix_multiply(transform.world_matrix, view);
    const Vector p = transform.offset.TransformedBy(m);
    const Vector d = rotate_direction(m, settings.light_direction);
    if (light_id >= 0 && gfx_device) {
        gfx_device->SetLightDirection(light_id, rotate_direction(transform.world_matrix, settings.light_direction));
        gfx_device->SetLightPosition(light_id, transform.world_position);
    }
    // Across the beam and the line of sight; a light looking straight along the line of sight has no
    // such direction, and its cone no width.
    Vector s = d.Cross(d.Plus(p));
    s.Normalize();
    s.Scale(settings.light_range * std::tan(settings.cone_angle * 0.5f));
    const Vector e = p.Plus(d.Times(settings.light_range));
    const std::uint32_t c = settings.light_colour;
    cone_vertices[0] = {p.x, p.y, p.z, c, 0.0f, 0.5f};
    cone_vertices[1] = {p.x, p.y, p.z, c, 1.0f, 0.5f};
    cone_vertices[2] = {e.x, e.y, e.z, 0u, 0.5f, 0.5f};
    cone_vertices[3] = {e.x - s.x, e.y - s.y, e.z, 0u, 1.0f, 0.5f};
    cone_vertices[4] = {e.x + s.x, e.y + s.y, e.z, 0u, 0.0f, 0.5f};
}

void LightEffect::Render()
{
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    g.SetTexture(texture_id, 0);
    g.PushState(kStateZWrite, 0);
    g.PushState(kStateCullMode, kCullNone);
    g.PushState(kStateZFunc, kCmpLessEqual);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateLighting, 0);
    g.PushState(kStateSrcBlend, -1);
    g.PushState(kStateDestBlend, -1);
    apply_blend_mode(blend_mode);
    g.PushWVM();
    g.SetWVM(Matrix());
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    g.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    static const std::uint16_t indices[6] = {0, 2, 4, 1, 2, 3};
    g.DrawIndexedPrimitiveUP(cone_vertices, 1, 5, indices, 2, kPrimTriangleList);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateLighting);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZFunc);
    g.PopState(kStateCullMode);
    g.PopState(kStateZWrite);
    g.PopWVM();
}

// The laser beam: a flat textured strip between two points, turned toward the viewer, fading at each
// end at its own speed, with a scrolling texture and an optional flare at its start.
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"

#include <cmath>

namespace {

// Turns a start point and an end point into a four-corner strip in view space, and draws it
// together with an optional flare sprite. LoadTexture restarts the effect and loads the flare,
// Update fades the two ends and moves the texture, BuildBeam computes the corners and Render draws
// what BuildBeam left behind. BuildBeam therefore has to run before Render, and the beam_built
// flag it sets decides whether anything is drawn. The fade works on the alphas in the settings
// themselves, so the settings are live state as well as the values that ReadDefinition and
// WriteDefinition exchange with the definition store.
float clamp_alpha(float a)
{
    return a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
}

// Puts the same rounded byte into alpha, red, green and blue, so a fading end darkens as well as
// turning transparent. An alpha of 128 gives 0x80808080.
std::uint32_t grey(float a)
{
    const auto b = std::uint32_t(round_to_int(clamp_alpha(a)));
    return (b << 24) | (b << 16) | (b << 8) | b;
}

void set_vertex(EffectVertex& v, const Vector& at, float u, float tv, std::uint32_t colour)
{
    v.x = at.x;
    v.y = at.y;
    v.z = at.z;
    v.u = u;
    v.v = tv;
    v.colour = colour;
}

} // namespace

void LaserSettings::SetDefaults()
{
    // The end point belongs to the placed beam and not to its look, so it survives the reset.
    // ReadDefinition needs it afterwards for the direction along which a stored length is laid.
    const Vector keep = end_point;
    *this = LaserSettings{};
    end_point = keep;
}

LaserEffect::LaserEffect(const Vector& position, const LaserSettings* s, int blend, const char* texture,
                         int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : LaserSettings{})
{
    LaserEffect::LoadTexture();
}

int LaserEffect::LoadTexture()
{
    ParticleEffect::LoadTexture();
    live_count = 1;
    scroll = 0.0f;
    static const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        flare_vertices[k].u = uv[k][0];
        flare_vertices[k].v = uv[k][1];
    }
    // The id is overwritten without a release here, so a caller that reloads has to give the old
    // flare back first, as ReadDefinition does.
    flare_texture_id = -1;
    if (!settings.flare_texture.empty() && gfx_device)
        flare_texture_id = gfx_device->LoadTexture(settings.flare_texture.c_str(), gfx_device->default_texture_format, 0,
                                                   0, 0);
    ClearParticles();
    return 0;
}

bool LaserEffect::Update()
{
    const float dt = gfx_device ? gfx_device->frame_seconds : 0.0f;
    // Speeds are alpha units per second: 255 with a speed of 510 is gone after half a second. A
    // negative speed brightens the end, up to 255.
    settings.start_alpha = clamp_alpha(settings.start_alpha - dt * settings.start_alpha_speed);
    settings.end_alpha = clamp_alpha(settings.end_alpha - dt * settings.end_alpha_speed);
    scroll += dt * settings.scroll_speed;
    // The effect lives on while either end can still be seen; it finishes once both alphas have
    // reached 0.
    if (settings.start_alpha <= 0.0f && settings.end_alpha <= 0.0f) live_count = 0;
    return live_count > 0;
}

void LaserEffect::BuildBeam()
{
    Matrix view;
    if (gfx_device) gfx_device->GetWVM(view);
    const Vector s = transform.world_position.TransformedBy(view);
    // The end point is held in the effect's own frame, so it goes through the world matrix first.
    // The start is already a world position and needs the view alone.
    const Vector e = settings.end_point.TransformedBy(transform.world_matrix).TransformedBy(view);
    Vector d = e.Minus(s);
    // Two ends in one place have no direction: nothing is drawn rather than a strip of NaNs.
    beam_built = d.Normalize() != 0.0f;
    if (!beam_built) return;
    // In view space the eye is the origin, so the cross product with e is at right angles to both
    // the beam and the line of sight. That turns the flat strip toward the viewer.
    Vector p = d.Cross(e);
    p.Normalize();
    // The offset is applied to both sides of the axis, so thickness is half the width of the
    // strip.
    p = p.Times(settings.thickness);
    Vector to_start = s;
    to_start.Normalize();
    // Runs from 1 when the beam comes straight at the eye to -1 when it points straight away.
    const float facing = -to_start.Dot(d);
    float a_s = settings.start_alpha;
    float a_e = settings.end_alpha;
    // A beam aimed almost at the eye would show its flat strip nearly end-on, so it fades out over
    // the last stretch. With facing 0.985, f is 1 - 0.015 / 0.03 = 0.5 and an alpha of 200 is
    // drawn as 100.
    if (facing > 0.97f) {
        const float f = 1.0f - (facing - 0.97f) / (1.0f - 0.97f);
        a_s *= f;
        a_e *= f;
    }
    const std::uint32_t end_colour = grey(a_e);
    const std::uint32_t start_colour = grey(a_s);
    // With a tiling of 4 and a scroll of 0.5, v runs from 0.51 at the start to 4.49 at the end.
    // The 0.01 inset keeps the coordinates off the exact edge of the texture.
    const float far_v = settings.tiling + scroll - 0.01f;
    const float near_v = scroll + 0.01f;
    // The corners go round the strip, two at the end and then two at the start, as the index list
    // in Render expects. Both corners of an end keep that end's depth, because the z part of p is
    // left out.
    set_vertex(beam_vertices[0], Vector(e.x - p.x, e.y - p.y, e.z), 0.01f, far_v, end_colour);
    set_vertex(beam_vertices[1], Vector(e.x + p.x, e.y + p.y, e.z), 0.99f, far_v, end_colour);
    set_vertex(beam_vertices[2], Vector(s.x + p.x, s.y + p.y, s.z), 0.99f, near_v, start_colour);
    set_vertex(beam_vertices[3], Vector(s.x - p.x, s.y - p.y, s.z), 0.01f, near_v, start_colour);

    if (flare_texture_id < 0) return;
    if (settings.fade_flare) {
        // The flare follows the angle directly: facing 0.6 gives alpha 153, and a beam turned away
        // gives 0.
        flare_alpha = facing < 0.0f ? 0.0f : facing * 255.0f;
    } else {
        // Here the angle merely switches the flare on or off, and the alpha moves by 1000 units a
        // second. A full change takes about a quarter of a second: at 0.02 seconds a frame the
        // step is 20, which makes 13 frames.
        const float step = (gfx_device ? gfx_device->frame_seconds : 0.0f) * 1000.0f;
        flare_alpha = clamp_alpha(flare_alpha + (facing > 0.0f ? step : -step));
    }
    const float size = settings.flare_size * settings.thickness;
    const std::uint32_t colour = (std::uint32_t(round_to_int(flare_alpha)) << 24) | 0x00FFFFFFu;
    static const Vector corners[4] = {Vector(-0.5f, -0.5f, 0.0f), Vector(0.5f, -0.5f, 0.0f),
                                      Vector(0.5f, 0.5f, 0.0f), Vector(-0.5f, 0.5f, 0.0f)};
    for (int k = 0; k < 4; ++k) {
        // The corners are offset in view space, so the square lies parallel to the screen. They
        // are half units, which makes size the full side.
        const Vector at = s.Plus(corners[k].Times(size));
        flare_vertices[k].x = at.x;
        flare_vertices[k].y = at.y;
        flare_vertices[k].z = at.z;
        flare_vertices[k].colour = colour;
    }
}

void LaserEffect::Render()
{
    if (!gfx_device || !gfx_device->IsDirect3D() || !gfx_device->render() || !beam_built) return;
    GfxDevice& g = *gfx_device;
    g.SetTexture(texture_id, 0);
    effect_push_draw_states();
    apply_blend_mode(blend_mode);
    g.PushWVM();
    // The vertices are already in view space, so the matrix must be identity or they would be
    // transformed twice.
    g.LoadIdentityWVM();
    static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    g.DrawIndexedPrimitiveUP(beam_vertices, 1, 4, indices, 2, kPrimTriangleList);
    if (flare_texture_id >= 0) {
        // The flare shows through whatever stands in front of the beam's start.
        g.SetState(kStateZFunc, kCmpAlways);
        g.FlushStates();
        g.SetTexture(flare_texture_id, 0);
        // For the flare, stage 0 takes its alpha from the second argument alone. The first
        // argument is selected again before the states are popped.
        g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
        g.DrawIndexedPrimitiveUP(flare_vertices, 1, 4, indices, 2, kPrimTriangleList);
    }
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    effect_pop_draw_states();
    g.PopWVM();
}

int LaserEffect::ReadDefinition(const char* owner, const char* instance)
{
    // The defaults are set before the section is looked up, so a missing section returns -1 with
    // the settings already reset but the loaded textures untouched.
    settings.SetDefaults();
    if (!EffectDefinitionStore::FindSection(owner, "Laser", instance)) return -1;
    ClearParticles();
    if (flare_texture_id >= 0) {
        if (gfx_device) gfx_device->ReleaseTexture(flare_texture_id);
        flare_texture_id = -1;
    }
    ParticleEffect::ReadDefinition(owner, instance);
    using S = EffectDefinitionStore;
    EffectSection* section = S::FindSection(owner, "Laser", instance);
    S::GetFloat(section, "EndAlpha", settings.end_alpha);
    // The odd capital in this key has to match the one in WriteDefinition, or a saved start alpha
    // would not be found again.
    S::GetFloat(section, "StartALpha", settings.start_alpha);
    S::GetFloat(section, "Thickness", settings.thickness);
    S::GetFloat(section, "StartAlphaSpeed", settings.start_alpha_speed);
    S::GetFloat(section, "EndAlphaSpeed", settings.end_alpha_speed);
    S::GetFloat(section, "Tiling", settings.tiling);
    S::GetFloat(section, "ScrollSpeed", settings.scroll_speed);
    S::GetBool(section, "FadeFlare", settings.fade_flare);
    S::GetFloat(section, "FlareSize", settings.flare_size);
    const char* flare = S::GetString(section, "FlareTexture");
    settings.flare_texture = flare ? flare : "";
    // The stored length along the beam's own direction; without a length, or without a direction to
    // carry it, the end point stays where it was.
    if (S::GetString(section, "Length")) {
        float length = 0.0f;
        S::GetFloat(section, "Length", length);
        const Vector start = transform.offset;
        Vector direction = settings.end_point.Minus(start);
        if (direction.Normalize() != 0.0f) settings.end_point = start.Plus(direction.Times(length));
    }
    // Comes last because it loads the flare named just above. It also restarts the beam, with
    // scroll at 0 and live_count at 1.
    LoadTexture();
    return 0;
}

int LaserEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    S::AddSection(owner, "Laser", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Laser", instance);
    S::SetString(section, "Texture", texture_name.c_str());
    S::SetFloat(section, "EndAlpha", settings.end_alpha);
    S::SetFloat(section, "StartALpha", settings.start_alpha);
    S::SetFloat(section, "Thickness", settings.thickness);
    S::SetFloat(section, "StartAlphaSpeed", settings.start_alpha_speed);
    S::SetFloat(section, "EndAlphaSpeed", settings.end_alpha_speed);
    S::SetFloat(section, "Tiling", settings.tiling);
    S::SetFloat(section, "ScrollSpeed", settings.scroll_speed);
    S::SetString(section, "FlareTexture", settings.flare_texture.c_str());
    S::SetBool(section, "FadeFlare", settings.fade_flare);
    S::SetFloat(section, "FlareSize", settings.flare_size);
    // The length is stored and the direction is not: a beam that reads this back lays the length
    // along its own current direction.
    S::SetFloat(section, "Length", settings.end_point.Minus(transform.offset).Length());
    return 0;
}

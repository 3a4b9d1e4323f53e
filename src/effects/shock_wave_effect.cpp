// Shock waves: the flat ring between two growing radii and the squashed sphere, each with a first
// texture and an optional second one added on top, both scrolled on the millisecond clock.
#include "core/debug_log.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>

namespace {

// Both waves run the same cycle. A constructor or a definition read ends in LoadTexture, which
// resets the clock, the scroll and the geometry and holds the segment counts to what 16-bit
// indices can reach. Update then moves radii, alphas and scroll by the elapsed time, BuildRing or
// BuildSphere turns them into world-space vertices, and Render passes those to draw_wave. The
// settings are themselves the running state: Update changes the radius and alpha in place, so a
// restart alone does not bring back their first values. Until a build has run after a restart
// there is nothing to draw.
constexpr int kWaveVertexType = 2;

// Seconds since the previous update on the millisecond clock; the first update starts the clock.
float step_clock(std::uint32_t& last_ms)
{
    // A last_ms of 0 means "not started", so the first step after a restart is 0 seconds long,
    // however late it comes. The subtraction is unsigned and stays right when the millisecond
    // counter wraps; 16 ms give 0.016.
    const std::uint32_t ms = platform_clock_ms();
    if (last_ms == 0) last_ms = ms;
    const float dt = float(ms - last_ms) * 0.001f;
    last_ms = ms;
    return dt;
}

// The parent's rotation (the world matrix without its translation) applied to v, normalised.
Vector turned(const Matrix& m, const Vector& v)
{
    // Row-vector product with the upper 3x3 part, so (1, 0, 0) gives row 0 of the matrix.
    // Normalising takes out the parent's scale; without it the radii in the settings would be
    // multiplied by that scale.
    Vector r(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
             v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
    r.Normalize();
    return r;
}

std::uint32_t white_with_alpha(float alpha)
{
    // 255 gives 0xFFFFFFFF and 127 gives 0x7FFFFFFF. The mask wraps instead of holding, so 256
    // would come out fully transparent; both Update methods cap their alphas at 255 for this
    // reason.
    return (std::uint32_t(round_to_int(alpha)) & 0xffu) << 24 | 0x00FFFFFFu;
}

int load_second_texture(const std::string& name)
{
    // An empty name means the wave has no second texture and is no error, so it returns without a
    // log line. A failed load gives the same -1 and the wave is drawn with its first texture
    // alone.
    if (name.empty()) return -1;
    const int id = gfx_device ? gfx_device->LoadTexture(name.c_str(), 0, 1, 0, 0) : -1;
    if (id < 0) NullMessageSink::Log("Cannot load second shockwave texture");
    return id;
}

void release_texture(int& id)
{
    // The id is set to -1 afterwards, so a second release does nothing and draw_wave leaves stage
    // 1 alone.
    if (id >= 0 && gfx_device) gfx_device->ReleaseTexture(id);
    id = -1;
}

// The draw shared by both kinds: vertices in world space as one triangle strip, the second texture
// (when there is one) added in stage 1.
void draw_wave(const ParticleEffect& e, int second_texture_id, int cull, const std::vector<WaveVertex>& vertices,
               const std::vector<std::uint16_t>& indices)
{
    if (!gfx_device || vertices.empty() || indices.size() < 3) return;
    GfxDevice& g = *gfx_device;
    // Depth writes are off but the depth test stays on: solid objects in front hide the wave,
    // while the wave does not hide what is drawn after it. Each push here has its pop at the end,
    // in reverse order; a state added to one list has to be added to the other.
    g.PushState(kStateZWrite, 0);
    g.PushState(kStateCullMode, cull);
    g.PushState(kStateZFunc, kCmpLessEqual);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, -1);
    g.PushState(kStateDestBlend, -1);
    g.SetTexture(e.texture_id, 0);
    apply_blend_mode(e.blend_mode);
    if (second_texture_id >= 0) {
        // Stage 1 adds the second texture's colour to the result of stage 0 and passes the alpha
        // of stage 0 through unchanged, so the second texture cannot alter the fade.
        g.SetTexture(second_texture_id, 1);
        g.SetTextureStageState(1, kTssColorOp, kTopAdd);
        g.SetTextureStageState(1, kTssColorArg1, kTaTexture);
        g.SetTextureStageState(1, kTssColorArg2, kTaCurrent);
        g.SetTextureStageState(1, kTssAlphaOp, kTopSelectArg2);
        g.SetTextureStageState(1, kTssAlphaArg2, kTaCurrent);
    }
    // The alpha comes from the vertex colour alone, not from the texture. This is what makes the
    // alpha written by BuildRing and BuildSphere control the fade.
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    g.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    // A strip of n indices holds n - 2 triangles: a ring of 32 segments has 66 indices and 64
    // triangles. The early return above keeps this count at 1 or more.
    g.DrawIndexedPrimitiveUP(vertices.data(), kWaveVertexType, int(vertices.size()), indices.data(),
                             int(indices.size()) - 2, kPrimTriangleStrip);
    // Texture stage states are not covered by the push and pop pairs, so they are put back by
    // hand. If stage 1 stayed enabled, the second texture would be added to later draws as well.
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    if (second_texture_id >= 0) {
        g.SetTextureStageState(1, kTssColorOp, kTopDisable);
        g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    }
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZFunc);
    g.PopState(kStateCullMode);
    g.PopState(kStateZWrite);
}

// A ring or a sphere starts again: one live wave, its textures unscrolled, its geometry rebuilt.
template <class Wave>
void restart_wave(Wave& w)
{
    // Update can only lower live_count to 0, so a finished wave lives again through this line.
    // Empty vertex arrays are the sign for the next build to size them anew and refill the
    // indices, which is how a changed segment count takes effect.
    w.live_count = 1;
    w.u_offset = w.v_offset = w.second_u_offset = w.second_v_offset = 0.0f;
    w.last_ms = 0;
    w.wave_vertices.clear();
    w.wave_indices.clear();
    w.ClearParticles();
}

} // namespace

// ---- The flat ring ----

ShockWaveEffect::ShockWaveEffect(const Vector& position, const ShockWaveSettings* s, int blend, const char* texture,
                                 int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : ShockWaveSettings{})
{
    // Virtual dispatch does not reach a derived class from a constructor; the qualified name makes
    // plain which LoadTexture runs. A null settings pointer gives the default settings.
    ShockWaveEffect::LoadTexture();
}

ShockWaveEffect::~ShockWaveEffect()
{
    release_texture(second_texture_id);
}

// The result tells of the first texture only; a second one that fails to load shows up as
// second_texture_id -1. Call this again after changing the segment count or the second texture's
// name, as neither is picked up otherwise.
int ShockWaveEffect::LoadTexture()
{
    const int r = ParticleEffect::LoadTexture();
    restart_wave(*this);
    // A ring needs a segment; more than the 16-bit indices reach would wrap them.
    const std::int32_t n = std::clamp(settings.segments, 1, kMaxRingSegments);
    if (n != settings.segments) {
        debug_printf("shock wave: NRSegments %d held to %d\n", int(settings.segments), int(n));
        settings.segments = n;
    }
    // The old id goes back before the new one overwrites it; the other way round the device would
    // keep a texture nobody can release.
    release_texture(second_texture_id);
    second_texture_id = load_second_texture(settings.second_texture);
    return r;
}

// Radii grow without a limit here, and a negative speed shrinks them. An alpha of 255 with a speed
// of 100 reaches 0 after 2.55 seconds.
bool ShockWaveEffect::Update()
{
    const float dt = step_clock(last_ms);
    ShockWaveSettings& s = settings;
    s.outer_radius += dt * s.outer_scale_speed;
    s.inner_radius += dt * s.inner_scale_speed;
    s.outer_alpha = std::clamp(s.outer_alpha - dt * s.outer_alpha_speed, 0.0f, 255.0f);
    s.inner_alpha = std::clamp(s.inner_alpha - dt * s.inner_alpha_speed, 0.0f, 255.0f);
    u_offset += dt * s.u_speed;
    v_offset += dt * s.v_speed;
    second_u_offset += dt * s.second_u_speed;
    second_v_offset += dt * s.second_v_speed;
    // Both edges must have faded: the ring lives on while one of them is visible. A ring that
    // starts with both alphas at 0 ends in its first update, even if a negative speed would have
    // raised them later.
    if (s.outer_alpha <= 0.0f && s.inner_alpha <= 0.0f) live_count = 0;
    return live_count > 0;
}

// Writes the outer edge as vertices 0..n and the inner edge as n + 1..2n + 1. Positions, colours
// and texture coordinates are written anew on each call; the indices depend on the count alone and
// are filled once after a restart.
void ShockWaveEffect::BuildRing()
{
    bool fill_indices = false;
    if (wave_vertices.empty()) {
        const std::size_t n = std::size_t(std::clamp(settings.segments, 1, kMaxRingSegments));
        // Each edge has n + 1 vertices for n segments. The last lies where the first does but
        // carries a u one full tiling further; sharing one vertex would squeeze the whole texture
        // backwards into the last segment.
        wave_vertices.resize(2 * n + 2);
        wave_indices.resize(2 * n + 2);
        fill_indices = true;
    }
    // The arrays keep the count they were sized with.
    const int n = int(wave_vertices.size() / 2) - 1;
    const float angle_step = 6.2831855f / float(n);
    const float u_step = settings.texture_tiling / float(n);
    const float second_u_step = settings.second_tiling / float(n);
    const Vector centre = transform.world_position;
    // The ring lies in the plane of the parent's x and z axes. The directions are unit length, so
    // a radius is a distance in world units.
    const Vector ax = turned(transform.world_matrix, Vector(1.0f, 0.0f, 0.0f));
    const Vector az = turned(transform.world_matrix, Vector(0.0f, 0.0f, 1.0f));
    const float radii[2] = {settings.outer_radius, settings.inner_radius};
    const float alphas[2] = {settings.outer_alpha, settings.inner_alpha};
    for (int ring = 0; ring < 2; ++ring) {
        const std::uint32_t colour = white_with_alpha(alphas[ring]);
        float a = 0.0f, u = u_offset, su = second_u_offset;
        for (int k = 0; k <= n; ++k) {
            WaveVertex& w = wave_vertices[std::size_t(ring * (n + 1) + k)];
            const float c = std::cos(a) * radii[ring], s = std::sin(a) * radii[ring];
            w.x = centre.x + ax.x * c + az.x * s;
            w.y = centre.y + ax.y * c + az.y * s;
            w.z = centre.z + ax.z * c + az.z * s;
            w.colour = colour;
            w.u = u;
            // v runs from v_offset at the outer edge to v_offset + 1 at the inner one, so the
            // texture spans the width once, whatever the two radii are.
            w.v = v_offset + float(ring);
            w.su = su;
            w.sv = second_v_offset + float(ring);
            a += angle_step;
            u += u_step;
            su += second_u_step;
        }
    }
    if (fill_indices)
        for (int i = 0; i <= n; ++i) {
            // The strip zigzags between the edges. With n = 4 the indices are 0 5 1 6 2 7 3 8 4 9,
            // which is 8 triangles or two per segment.
            wave_indices[std::size_t(2 * i)] = std::uint16_t(i);
            wave_indices[std::size_t(2 * i + 1)] = std::uint16_t(n + 1 + i);
        }
}

void ShockWaveEffect::Render()
{
    if (wave_vertices.empty()) return;
    // No culling, because a flat ring has to be visible from above and from below.
    draw_wave(*this, second_texture_id, kCullNone, wave_vertices, wave_indices);
}

int ShockWaveEffect::ReadDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // The defaults go in before the section is looked up, so a return of -1 leaves the effect with
    // default settings, not with those it had.
    settings.SetDefaults();
    if (!S::FindSection(owner, "ShockWave", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "ShockWave", instance);
    ShockWaveSettings& s = settings;
    S::GetFloat(section, "InnerAlpha", s.inner_alpha);
    S::GetFloat(section, "OuterAlpha", s.outer_alpha);
    S::GetFloat(section, "InnerRadius", s.inner_radius);
    S::GetFloat(section, "OuterRadius", s.outer_radius);
    S::GetFloat(section, "InnerScaleSpeed", s.inner_scale_speed);
    S::GetFloat(section, "OuterScaleSpeed", s.outer_scale_speed);
    S::GetFloat(section, "InnerAlphaSpeed", s.inner_alpha_speed);
    S::GetFloat(section, "OuterAlphaSpeed", s.outer_alpha_speed);
    S::GetFloat(section, "TextureTiling", s.texture_tiling);
    S::GetInt(section, "NRSegments", s.segments);
    S::GetFloat(section, "uSpeed", s.u_speed);
    S::GetFloat(section, "vSpeed", s.v_speed);
    S::GetFloat(section, "secUSpeed", s.second_u_speed);
    S::GetFloat(section, "secVSpeed", s.second_v_speed);
    S::GetFloat(section, "SecondTiling", s.second_tiling);
    const char* second = S::GetString(section, "SecondTexture");
    // A missing key gives a null pointer, which a std::string must not be assigned; it becomes an
    // empty name, that is, no second texture.
    s.second_texture = second ? second : "";
    S::GetBool(section, "UseTransform", s.use_transform);
    // Comes last because it works on the segment count and second texture name just read, and it
    // restarts the wave with them.
    LoadTexture();
    return 0;
}

int ShockWaveEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // The section must exist before the FindSection below can return it. The keys are the same as
    // in ReadDefinition and have to change together. Since Update works on the settings in place,
    // a wave that has been running is written with its present radii and alphas.
    S::AddSection(owner, "ShockWave", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "ShockWave", instance);
    const ShockWaveSettings& s = settings;
    S::SetFloat(section, "InnerAlpha", s.inner_alpha);
    S::SetFloat(section, "OuterAlpha", s.outer_alpha);
    S::SetFloat(section, "InnerRadius", s.inner_radius);
    S::SetFloat(section, "OuterRadius", s.outer_radius);
    S::SetFloat(section, "InnerScaleSpeed", s.inner_scale_speed);
    S::SetFloat(section, "OuterScaleSpeed", s.outer_scale_speed);
    S::SetFloat(section, "InnerAlphaSpeed", s.inner_alpha_speed);
    S::SetFloat(section, "OuterAlphaSpeed", s.outer_alpha_speed);
    S::SetFloat(section, "TextureTiling", s.texture_tiling);
    S::SetInt(section, "NRSegments", s.segments);
    S::SetFloat(section, "uSpeed", s.u_speed);
    S::SetFloat(section, "vSpeed", s.v_speed);
    S::SetFloat(section, "secUSpeed", s.second_u_speed);
    S::SetFloat(section, "secVSpeed", s.second_v_speed);
    S::SetFloat(section, "SecondTiling", s.second_tiling);
    S::SetString(section, "SecondTexture", s.second_texture.c_str());
    S::SetBool(section, "UseTransform", s.use_transform);
    return 0;
}

// ---- The sphere ----

namespace {

// Segment counts a sphere can index with 16 bits: each at least 1, the larger given up first until
// (U + 1)(V + 1) fits.
void hold_sphere_counts(std::int32_t& u, std::int32_t& v)
{
    u = std::clamp(u, 1, kMaxRingSegments);
    v = std::clamp(v, 1, kMaxRingSegments);
    // The product is taken in 64 bits so that it cannot overflow. If the limit were 20 vertices, 5
    // by 4 segments (30 vertices) would go to 4 by 4 (25) and then to 3 by 4 (20); on a tie u
    // gives way.
    while (std::int64_t(u + 1) * std::int64_t(v + 1) > kMaxSphereVertices) {
        if (u >= v)
            --u;
        else
            --v;
    }
}

} // namespace

ShockWave3DEffect::ShockWave3DEffect(const Vector& position, const ShockWave3DSettings* s, int blend,
                                     const char* texture, int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : ShockWave3DSettings{})
{
    ShockWave3DEffect::LoadTexture();
}

ShockWave3DEffect::~ShockWave3DEffect()
{
    release_texture(second_texture_id);
}

// Works as for the ring, but both counts are held together, since their product decides how many
// vertices the indices must reach. The held values are written back to the settings, so a later
// WriteDefinition stores them too.
int ShockWave3DEffect::LoadTexture()
{
    const int r = ParticleEffect::LoadTexture();
    restart_wave(*this);
    std::int32_t u = settings.u_segments, v = settings.v_segments;
    hold_sphere_counts(u, v);
    if (u != settings.u_segments || v != settings.v_segments) {
        debug_printf("shock wave sphere: nrUSegs %d nrVSegs %d held to %d %d\n", int(settings.u_segments),
                     int(settings.v_segments), int(u), int(v));
        settings.u_segments = u;
        settings.v_segments = v;
    }
    release_texture(second_texture_id);
    second_texture_id = load_second_texture(settings.second_texture);
    return r;
}

bool ShockWave3DEffect::Update()
{
    const float dt = step_clock(last_ms);
    ShockWave3DSettings& s = settings;
    // The alpha has no lower bound: the effect ends once it reaches 0.
    s.start_alpha -= dt * s.alpha_speed;
    // Capped from above only, so that a negative alpha_speed cannot push the byte in the vertex
    // colour past 255 and wrap it.
    if (s.start_alpha >= 255.0f) s.start_alpha = 255.0f;
    s.radius += dt * s.radius_speed;
    u_offset += dt * s.u_scroll_speed;
    v_offset += dt * s.v_scroll_speed;
    second_u_offset += dt * s.second_u_scroll_speed;
    second_v_offset += dt * s.second_v_scroll_speed;
    // Either condition ends the sphere: one that shrinks through a negative radius_speed is over
    // at radius 0 even if it is still bright.
    if (s.start_alpha <= 0.0f || s.radius <= 0.0f) live_count = 0;
    return live_count > 0;
}

void ShockWave3DEffect::BuildSphere()
{
    bool fill_indices = false;
    if (wave_vertices.empty()) {
        // The counts are kept apart from the settings. If the settings change while the arrays
        // exist, later builds still walk the arrays with the counts they were sized for and cannot
        // run past their end.
        built_u = settings.u_segments;
        built_v = settings.v_segments;
        hold_sphere_counts(built_u, built_v);
        wave_vertices.resize(std::size_t(built_u + 1) * std::size_t(built_v + 1));
        wave_indices.resize(std::size_t(built_u) * std::size_t(built_v) * 2);
        fill_indices = true;
    }
    const int U = built_u, V = built_v;
    const float around = 6.2831855f / float(U);
    const float down = 3.1415927f / float(V);
    const std::uint32_t colour = white_with_alpha(settings.start_alpha);
    const Vector centre = transform.world_position;
    const Vector ax = turned(transform.world_matrix, Vector(1.0f, 0.0f, 0.0f));
    const Vector ay = turned(transform.world_matrix, Vector(0.0f, 1.0f, 0.0f));
    const Vector az = turned(transform.world_matrix, Vector(0.0f, 0.0f, 1.0f));
    const float radius = settings.radius;
    // Rings go from the top pole down. The first has radius 0, so its U + 1 vertices fall on one
    // point; each pass then sets the radius for the next ring.
    float polar = 0.0f, ring_radius = 0.0f;
    std::size_t at = 0;
    for (int j = 0; j <= V; ++j) {
        // The half squashes the sphere along the parent's y axis: a radius of 100 reaches 100
        // sideways but only 50 up and down.
        const float height = radius * std::cos(polar) * 0.5f;
        float a = 0.0f;
        for (int i = 0; i <= U; ++i) {
            const float c = ring_radius * std::cos(a), s = ring_radius * std::sin(a);
            Vector offset(ax.x * c + ay.x * height + az.x * s, ax.y * c + ay.y * height + az.y * s,
                          ax.z * c + ay.z * height + az.z * s);
            WaveVertex& w = wave_vertices[at++];
            w.x = centre.x + offset.x;
            w.y = centre.y + offset.y;
            w.z = centre.z + offset.z;
            w.colour = colour;
            // Normalised only after the position has been written, since from here on the offset
            // serves as a direction. Its world x and z, each between -1 and 1, are the base
            // texture coordinates, so the texture is laid on from above.
            offset.Normalize();
            const float ts = offset.x, tt = offset.z;
            // Adding the offset slides the texture, multiplying by it stretches the texture about
            // the poles. A coordinate of 0.5 with an offset of 0.25 becomes 0.75 in the first case
            // and 0.125 in the second. With multiplication the whole sphere shows a single texture
            // point while the offset is 0, as it is after a restart.
            if (settings.scroll_fx) {
                w.u = ts + u_offset;
                w.v = tt + v_offset;
            } else {
                w.u = ts * u_offset;
                w.v = tt * v_offset;
            }
            if (settings.second_scroll_fx) {
                w.su = ts + second_u_offset;
                w.sv = tt + second_v_offset;
            } else {
                w.su = ts * second_u_offset;
                w.sv = tt * second_v_offset;
            }
            a += around;
        }
        polar += down;
        ring_radius = radius * std::sin(polar);
    }
    if (fill_indices) {
        std::size_t k = 0;
        for (int j = 0; j < V; ++j)
            for (int i = 0; i < U; ++i) {
                // Each pair is a vertex of ring j and the one right below it in ring j + 1. A ring
                // takes U + 1 places, so with U = 8 the pair for j = 1, i = 2 is 11 and 20.
                wave_indices[k++] = std::uint16_t(j * (U + 1) + i);
                wave_indices[k++] = std::uint16_t(j * (U + 1) + i + U + 1);
            }
    }
}

void ShockWave3DEffect::Render()
{
    // Needs no check for an unbuilt sphere: draw_wave returns on empty vertices. Without culling
    // the far half shows through the near one and is blended in as well.
    draw_wave(*this, second_texture_id, settings.backface_cull ? kCullCcw : kCullNone, wave_vertices, wave_indices);
}

int ShockWave3DEffect::ReadDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // As with the ring, a missing section returns -1 with the settings already back at their
    // defaults.
    settings.SetDefaults();
    if (!S::FindSection(owner, "ShockWave3D", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "ShockWave3D", instance);
    ShockWave3DSettings& s = settings;
    S::GetFloat(section, "Radius", s.radius);
    S::GetFloat(section, "RadiusSpeed", s.radius_speed);
    S::GetFloat(section, "StartAlpha", s.start_alpha);
    S::GetFloat(section, "AlphaSpeed", s.alpha_speed);
    S::GetInt(section, "nrUSegs", s.u_segments);
    S::GetInt(section, "nrVSegs", s.v_segments);
    S::GetBool(section, "BackfaceCull", s.backface_cull);
    S::GetBool(section, "UseTransform", s.use_transform);
    S::GetFloat(section, "uScrollSpeed", s.u_scroll_speed);
    S::GetFloat(section, "vScrollSpeed", s.v_scroll_speed);
    const char* second = S::GetString(section, "SecondTexture");
    s.second_texture = second ? second : "";
    S::GetFloat(section, "secUScrollSpeed", s.second_u_scroll_speed);
    S::GetFloat(section, "secVScrollSpeed", s.second_v_scroll_speed);
    S::GetBool(section, "ScrollFX", s.scroll_fx);
    S::GetBool(section, "secScrollFX", s.second_scroll_fx);
    // Has to follow the reads: it holds the segment counts, loads the second texture by its new
    // name and drops the old geometry.
    LoadTexture();
    return 0;
}

int ShockWave3DEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // Added first so that the lookup below finds it. The radius and alpha written are the current
    // ones, which Update has moved on since the wave began.
    S::AddSection(owner, "ShockWave3D", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "ShockWave3D", instance);
    const ShockWave3DSettings& s = settings;
    S::SetFloat(section, "Radius", s.radius);
    S::SetFloat(section, "RadiusSpeed", s.radius_speed);
    S::SetFloat(section, "StartAlpha", s.start_alpha);
    S::SetFloat(section, "AlphaSpeed", s.alpha_speed);
    S::SetInt(section, "nrUSegs", s.u_segments);
    S::SetInt(section, "nrVSegs", s.v_segments);
    S::SetBool(section, "BackfaceCull", s.backface_cull);
    S::SetBool(section, "UseTransform", s.use_transform);
    S::SetFloat(section, "uScrollSpeed", s.u_scroll_speed);
    S::SetFloat(section, "vScrollSpeed", s.v_scroll_speed);
    S::SetString(section, "SecondTexture", s.second_texture.c_str());
    S::SetFloat(section, "secUScrollSpeed", s.second_u_scroll_speed);
    S::SetFloat(section, "secVScrollSpeed", s.second_v_scroll_speed);
    S::SetBool(section, "ScrollFX", s.scroll_fx);
    S::SetBool(section, "secScrollFX", s.second_scroll_fx);
    return 0;
}

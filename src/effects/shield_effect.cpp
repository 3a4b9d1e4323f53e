// The energy shield: a textured ellipsoid around a ship whose latest hit lights a cap of it, fading
// (or pulsing) on the millisecond clock while its texture turns and slides.
#include "effects/shield_effect.h"

#include "core/fatal_error.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_device_base.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The colour is the texture's; the alpha is saturate(vertex alpha x c0.b + c0.a).
const char* const kShieldShaderText = "ps.1.1\n"
                                      "tex t0\n"
                                      "mov r0.rgb, t0\n"
                                      "+mad_sat r0.a, v0.a, c0.b, c0.a\n";

// One shader for every shield, assembled on first use on the device that draws.
int shield_pixel_shader = -1;
// Serial of the device that shield_pixel_shader was assembled on; a handle from another device is
// not reused.
std::uint32_t shield_shader_device = 0;

// Gives the handle of the shared shader, or -1 without a device. It is assembled again when the
// device's serial has changed, and also after a failed attempt, because a negative handle is not
// taken as a finished one.
int shield_shader()
{
    if (!gfx_device) return -1;
    if (shield_pixel_shader < 0 || shield_shader_device != gfx_device->serial) {
        shield_pixel_shader = gfx_device->AssemblePixelShader(kShieldShaderText, -1);
        shield_shader_device = gfx_device->serial;
    }
    return shield_pixel_shader;
}

// Compares names without regard to the case of A to Z; other characters must match exactly. The
// lengths are compared first, so the loop stays inside both strings.
bool same_name(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

} // namespace

SparksSettings ShieldSettings::default_sparks()
{
    SparksSettings s;
    s.speed = 500.0f;
    s.size = 1.0f;
    s.use_direction = false;
    s.always_alive = false;
    s.birth_rate = 1.0f;
    s.variation = 5.0f;
    s.decay_speed = 50.0f;
    return s;
}

// Builds the shell as rings from the +y pole down to the -y pole, each of around + 1 vertices, the
// last standing where the first does. HoldsEye relies on this order: the first and last vertices
// are the poles. The texture pair is the unscaled x and z, so the texture lies on the shell as if
// projected along y.
void build_shield_sphere(std::vector<EffectVertex>& vertices, std::vector<std::uint16_t>& indices, const Vector& centre,
                         const Vector& scale, int around, int down, float radius)
{
    // At least one slice and stack, and no more vertices than 16-bit indices reach.
    around = std::clamp(around, 1, 255);
    // At the limit there are 256 x 256 = 65536 vertices, so the highest index is 65535.
    down = std::clamp(down, 1, 255);
    const float phi_step = 3.1415927f / float(down);
    const float theta_step = 6.2831855f / float(around);
    vertices.clear();
    vertices.reserve(std::size_t(around + 1) * std::size_t(down + 1));
    float phi = 0.0f;
    for (int r = 0; r <= down; ++r) {
        const float rho = radius * std::sin(phi);
        const float height = radius * std::cos(phi);
        float theta = 0.0f;
        for (int k = 0; k <= around; ++k) {
            const float c = rho * std::cos(theta), s = rho * std::sin(theta);
            vertices.push_back(EffectVertex{centre.x + c * scale.x, centre.y + height * scale.y,
                                            centre.z + s * scale.z, 0xFFFFFFFFu, c, s});
            theta += theta_step;
        }
        phi += phi_step;
    }
    indices.clear();
    indices.reserve(std::size_t(around) * std::size_t(down) * 2);
    // One triangle strip runs through all the rings without a restart. With 4 slices and 2 stacks
    // it is 0 5 1 6 2 7 3 8, then 5 10 6 11 and so on: vertex 5 stands where 9 does, so the step
    // to the next row also closes the ring.
    for (int r = 0; r < down; ++r)
        for (int k = 0; k < around; ++k) {
            indices.push_back(std::uint16_t(r * (around + 1) + k));
            indices.push_back(std::uint16_t(r * (around + 1) + k + around + 1));
        }
}

ShieldEffect::ShieldEffect(const Vector& position, const ShieldSettings* s, int blend, const char* texture,
                           int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : ShieldSettings{})
{
    ShieldEffect::LoadTexture();
}

// Puts the shield back to its unhit state: the shell is rebuilt from the settings with every
// vertex white, and both alphas are 0, so nothing is drawn until a hit or the pulse raises one.
// Changed segments, radius or scale take effect only through here.
int ShieldEffect::LoadTexture()
{
    vertices.clear();
    indices.clear();
    shield_alpha = hit_alpha = 0.0f;
    ShieldSettings& s = settings;
    build_shield_sphere(vertices, indices, transform.offset, s.scale, s.segments_around, s.segments_down, s.radius);
    // -1 marks that no Update has run yet; the first one then measures a time step of 0.
    last_time = -1;
    falling = 0;
    // Keeps the top of the pulse below 255: a start of 200 with a range of 100 gets the range
    // 54.99. The limited range is stored in the settings themselves.
    if (s.alpha_start + s.alpha_range > 255.0f)
        s.alpha_range = 254.99f - s.alpha_start;
    else if (s.alpha_start + s.alpha_range < 0.0f)
        s.alpha_range = s.alpha_start - 0.01f;
    tex_angle = tex_offset = 0.0f;
    shield_shader();
    const int r = ParticleEffect::LoadTexture();
    // Set after the base class's call, so that the count is 1 whatever that call leaves; the
    // shield is built with no particles of its own.
    live_count = 1;
    return r;
}

// Lights a cap of the shell around the direction of `point`, which is in the same frame as the
// vertices. The strength goes into the vertex alphas, and Update then fades the whole cap through
// hit_alpha alone. Mode 0 rescales the point first, mode 1 takes it as given, and any other mode
// changes nothing.
void ShieldEffect::AddHit(const Vector& point, float spread, int mode)
{
    Vector p = point;
    const ShieldSettings& s = settings;
    if (mode == 0) {
        // Onto the surface; a point at the centre (or flattened to it by the scale) stays where it is.
        const float q = p.x * p.x * s.scale.x + p.y * p.y * s.scale.y + p.z * p.z * s.scale.z;
        if (q > 0.0f) p.Scale(std::sqrt(s.radius * s.radius / q));
    }
    // Only the direction counts from here on. A point at the origin has none, and its hit leaves
    // every vertex dark.
    Vector h = p;
    const bool has_direction = h.Normalize() > 0.0f;
    if (mode != 0 && mode != 1) return;
    hit_alpha = s.hit_alpha_start;
    // A shield that does not pulse glows as a whole from each hit and fades in Update; a pulsing
    // one keeps its rhythm.
    if (!s.pulse) shield_alpha = s.alpha_start;
    // Every vertex is rewritten, so a new hit replaces the cap of the one before.
    for (EffectVertex& v : vertices) {
        Vector n(v.x, v.y, v.z);
        n.Normalize();
        float intensity = 0.0f;
        // The cap fades linearly with the cosine of the angle to the hit. With spread 0.5 a vertex
        // straight at the hit gets 255, one with cosine 0.75 gets 127, and from cosine 0.5 (60
        // degrees) outward it is dark. A spread above 1 lights the whole shell evenly.
        if (has_direction) intensity = spread > 1.0f ? 255.0f : (n.Dot(h) - (1.0f - spread)) / spread * 255.0f;
        if (intensity > 0.0f)
            v.colour = std::uint32_t(int(intensity)) << 24 | (v.colour & 0x00FFFFFFu);
        else
            v.colour = 0;
    }
}

bool ShieldEffect::Update()
{
    const std::int64_t now = std::int64_t(platform_clock_ms());
    // The clock value is widened to 64 bits, so no reading of it can equal the -1 mark.
    if (last_time == -1) last_time = now;
    const float dt = float(now - last_time) * 0.001f;
    last_time = now;
    const ShieldSettings& s = settings;
    const float d = dt * s.alpha_speed;
    if (s.pulse) {
        shield_alpha += falling ? -d : d;
        const float top = s.alpha_start + s.alpha_range, bottom = s.alpha_start - s.alpha_range;
        if (shield_alpha > top) {
            // The overshoot is folded back instead of cut off: with the top at 200, a value of 203
            // becomes 197 and starts to fall.
            shield_alpha = 2.0f * top - shield_alpha;
            falling = !falling;
        } else if (shield_alpha < bottom) {
            shield_alpha = 2.0f * bottom - shield_alpha;
            falling = !falling;
        }
    } else {
        shield_alpha = std::clamp(shield_alpha - d, 0.0f, 255.0f);
    }
    if (hit_alpha > 0.0f) hit_alpha -= dt * s.hit_alpha_speed;
    tex_angle += dt * s.tex_rot_speed;
    tex_offset += dt * s.tex_move_speed;
    // Taking off a full turn leaves the sine and cosine in Render as they were and keeps the angle
    // small.
    if (tex_angle > 6.2831855f) tex_angle -= 6.2831855f;
    return true;
}

// Tells whether the eye is inside the ellipsoid, in which case Render draws nothing. A matrix
// without an inverse, an empty shell or an axis that is not positive counts as outside.
bool ShieldEffect::HoldsEye() const
{
    // The eye in the shield's own frame: the origin of view space taken back through the view and the
    // shield's world matrix.
    Matrix view, inverse;
    gfx_device->GetWVM(view);
    if (!inverse.Inverse(gfx_matrix_multiply(transform.world_matrix, view))) return false;
    // The shell's centre is the middle of its two poles, its first and last vertices.
    if (vertices.empty()) return false;
    const EffectVertex& top = vertices.front();
    const EffectVertex& bottom = vertices.back();
    const Vector centre((top.x + bottom.x) * 0.5f, (top.y + bottom.y) * 0.5f, (top.z + bottom.z) * 0.5f);
    const Vector eye = Vector(0.0f, 0.0f, 0.0f).TransformedBy(inverse).Minus(centre);
    const ShieldSettings& s = settings;
    const float axes[3] = {s.radius * s.scale.x, s.radius * s.scale.y, s.radius * s.scale.z};
    const float at[3] = {eye.x, eye.y, eye.z};
    float q = 0.0f;
    for (int k = 0; k < 3; ++k) {
        if (!(axes[k] > 0.0f)) return false;
        // Sums the squared distances in units of each half-axis; below 1 is inside. With axes 10,
        // 5, 10 an eye at (6, 3, 0) gives 0.36 + 0.36 = 0.72, inside, while (6, 4.5, 0) gives
        // 1.17, outside.
        q += at[k] * at[k] / (axes[k] * axes[k]);
    }
    return q < 1.0f;
}

void ShieldEffect::Render()
{
    if (!gfx_device || !gfx_device->IsDirect3D() || !(shield_alpha > 0.0f || hit_alpha > 0.0f)) return;
    // One slice and one stack make just 2 indices, for which the triangle count passed below would
    // be -1.
    if (indices.size() < 3) return;
    GfxDevice& g = *gfx_device;
    // Must come before the first push, because leaving after it would skip the matching pops.
    if (HoldsEye()) return;
    g.PushMWM();
    g.SetMWM(transform.world_matrix);
    // The shell is tested against depth but does not write it, so it cannot hide what is drawn
    // behind it later.
    g.PushState(kStateZWrite, 0);
    g.PushState(kStateCullMode, settings.cull ? kCullCcw : kCullNone);
    g.SetTexture(texture_id, 0);
    g.PushState(kStateZFunc, kCmpLessEqual);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, kBlendSrcAlpha);
    // Additive blending: the texture times its alpha is added to the frame, so the shield only
    // brightens.
    g.PushState(kStateDestBlend, kBlendOne);
    // Turned by tex_angle, then moved by tex_offset along both texture axes. Two texture coordinates
    // reach the transform as (u, v, 1, 0), so the move sits in its third row.
    if (RenderDevice* render = g.render()) {
        const float c = std::cos(tex_angle), s = std::sin(tex_angle);
        RenderMatrix t;
        // With row vectors u becomes u*c - v*s + offset and v becomes u*s + v*c + offset. A
        // quarter turn with offset 0.1 takes (1, 0) to (0.1, 1.1).
        t.at(0, 0) = c;
        t.at(0, 1) = s;
        t.at(1, 0) = -s;
        t.at(1, 1) = c;
        t.at(2, 0) = tex_offset;
        t.at(2, 1) = tex_offset;
        render->SetTransform(kTransformTexture0, t);
    }
    g.SetTextureStageState(0, kTssTextureTransformFlags, kTtfCount2);
    g.SetPixelShader(shield_shader());
    // The shader reads only the last two: the hit's share scales the vertex alpha and the shield's
    // is added everywhere. With hit_alpha 102 and shield_alpha 51, a fully lit vertex gets 0.4 +
    // 0.2 = 0.6 and a dark one 0.2.
    const float constants[4] = {1.0f, 1.0f, hit_alpha / 255.0f, shield_alpha / 255.0f};
    g.SetPixelShaderConstant(0, constants, 1);
    g.SetTextureStageState(0, kTssTexCoordIndex, 0);
    // A strip of n indices holds n - 2 triangles; the one left out here has two corners at the
    // bottom pole and so no visible area.
    g.DrawIndexedPrimitiveUP(vertices.data(), 1, int(vertices.size()), indices.data(), int(indices.size()) - 3,
                             kPrimTriangleStrip);
    g.SetPixelShader(-1);
    // Texture stage states are not on the push stack, so they are set to fixed values by hand; the
    // pops below run in the reverse order of the pushes.
    g.SetTextureStageState(0, kTssTextureTransformFlags, kTtfDisable);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssColorOp, kTopModulate);
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZFunc);
    g.PopState(kStateCullMode);
    g.PopState(kStateZWrite);
    g.PopMWM();
}

// Returns -1 if the section is missing, by which time the settings are already back at their
// defaults; 0 otherwise.
int ShieldEffect::ReadDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    settings.SetDefaults();
    if (!S::FindSection(owner, "Shield", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Shield", instance);
    ShieldSettings& s = settings;
    S::GetFloat(section, "AlphaStart", s.alpha_start);
    S::GetFloat(section, "AlphaSpeed", s.alpha_speed);
    S::GetFloat(section, "AlphaRange", s.alpha_range);
    S::GetFloat(section, "DecalAlphaSpeed", s.hit_alpha_speed);
    S::GetFloat(section, "DecalAlphaStart", s.hit_alpha_start);
    S::GetFloat(section, "TexRotSpeed", s.tex_rot_speed);
    S::GetFloat(section, "TexMovSpeed", s.tex_move_speed);
    // Has to follow the reads, since it limits the alpha range by the values just read.
    LoadTexture();
    return 0;
}

// Returns the new texture's id, -1 without a device, or 0 when there is nothing to change: a null
// name or the present one in any case.
int ShieldEffect::SetTexture(const char* name)
{
    if (!name || same_name(texture_name, name)) return 0;
    if (texture_id >= 0 && gfx_device) gfx_device->ReleaseTexture(texture_id);
    texture_name = name;
    texture_id = gfx_device ? gfx_device->LoadTexture(name, 21, 1, 0, 0) : -1;
    return texture_id;
}

// ---- The hit code's operations ----

ParticleEffect* shield_effect_create(ModelNode* model, float radius, const Vector& scale,
                                     const ShieldSettings& settings, const char* texture)
{
    // Works on a copy, so the caller's settings stay as they are. Radius and scale must be in it
    // before the constructor runs, which builds the shell from them.
    ShieldSettings s = settings;
    s.radius = radius;
    s.scale = scale;
    auto* shield = ORVAX_CHECK_ALLOC(new (std::nothrow) ShieldEffect(Vector(0.0f, 0.0f, 0.0f), &s, 0, texture, 12));
    if (model) {
        // The shared link lets the shield outlive the model safely.
        model->SetEffectController(true);
        if (model->effect_link)
            shield->transform.SetParentHandle(model->effect_link);
        else
            shield->transform.SetParentNode(model);
    }
    return shield;
}

int shield_effect_set_texture(ParticleEffect* effect, const char* name)
{
    // A null effect or one of another kind fails the cast and gives 0.
    auto* shield = dynamic_cast<ShieldEffect*>(effect);
    return shield ? shield->SetTexture(name) : 0;
}

void shield_effect_add_hit(ParticleEffect* effect, const Vector& point, float strength, int mode)
{
    // `strength` arrives in AddHit as the spread, so it sets how wide the cap is; effects that are
    // not shields are ignored.
    if (auto* shield = dynamic_cast<ShieldEffect*>(effect)) shield->AddHit(point, strength, mode);
}

// The render-state cache, the initial states, fog, texture stage states, the material and the lights.
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"

#include <cstring>

namespace {

// The render state that each cached state stands for.
const std::uint32_t cached_render_state[kCachedStateCount] = {
    kRsZEnable,  kRsFillMode,         kRsZWriteEnable, kRsSrcBlend,         kRsDestBlend, kRsCullMode,
    kRsZFunc,    kRsAlphaBlendEnable, kRsFogEnable,    kRsSpecularEnable,   kRsDepthBias, kRsClipping,
    kRsLighting, kRsAmbient,          kRsColorVertex,  kRsNormalizeNormals,
};

// Render states take 32-bit integers, so the floating-point fog values travel as their raw bit
// pattern: 0.5f becomes 0x3f000000. A numeric cast would turn it into 0. The memcpy reads the bits
// without breaking the aliasing rules.
std::uint32_t float_bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Each byte is scaled to 0..1, so 0xff gives 1.0 and 0x3f gives about 0.247. A literal without a
// top byte, such as 0x3f3f3f, ends up with alpha 0.
RenderColor colour_from_argb(std::uint32_t c)
{
    RenderColor r;
    r.r = float((c >> 16) & 0xff) / 255.0f;
    r.g = float((c >> 8) & 0xff) / 255.0f;
    r.b = float(c & 0xff) / 255.0f;
    r.a = float((c >> 24) & 0xff) / 255.0f;
    return r;
}

// Values outside 0..1 are clamped, because a light colour may hold more than 1 or less than 0. The
// fraction is dropped, so 0.5 gives 127.
std::uint32_t channel(float v)
{
    float s = v * 255.0f;
    // Written as a negated comparison so that a NaN, which fails every ordered comparison, also
    // ends as 0 and never reaches the integer cast.
    if (!(s > 0.0f)) return 0;
    if (s > 255.0f) return 255;
    return std::uint32_t(s);
}

// channel never returns more than 255, so no component can spill into its neighbour's byte.
std::uint32_t argb_from_colour(const RenderColor& c)
{
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

} // namespace

// Saves the wanted value and then replaces it; the render device hears nothing until FlushStates.
// With 1 wanted, a push of 0 saves 1 and wants 0, and the matching PopState wants 1 again.
void GfxDevice::PushState(int n, int value)
{
    if (n < 0 || n >= kCachedStateCount) return;
    states[n].stack.push_back(states[n].wanted);
    // A value of -1 means "save only": the current value stays wanted, yet the push still needs
    // its own pop.
    if (value != -1) states[n].wanted = value;
}

// Returns how many saved entries remain after the pop. A result of 0 is therefore ambiguous: the
// last entry was just restored, the stack was already empty, or n was out of range.
int GfxDevice::PopState(int n)
{
    if (n < 0 || n >= kCachedStateCount) return 0;
    CachedState& s = states[n];
    // An unbalanced pop past the base entry finds nothing saved: the state goes back to "none".
    if (s.stack.empty()) {
        s.wanted = -1;
        return 0;
    }
    s.wanted = s.stack.back();
    s.stack.pop_back();
    return int(s.stack.size());
}

// Sends just the states whose wanted value differs from the last one sent, so a push and pop that
// cancel out between two flushes cost no device call. Changes made through PushState and PopState
// have no effect on drawing until this runs.
void GfxDevice::FlushStates()
{
    // Leaving before the loop keeps the sent values untouched, so changes wanted while there is no
    // render device stay pending.
    if (!render_) return;
    for (int n = 0; n < kCachedStateCount; ++n) {
        CachedState& s = states[n];
        if (s.wanted == s.sent) continue;
        s.sent = s.wanted;
        render_->SetRenderState(cached_render_state[n], std::uint32_t(s.wanted));
    }
}

bool GfxDevice::SupportsWBuffer()
{
    return (caps.raster_caps & kRasterCapsWBuffer) != 0;
}

// Goes straight to the device: the texture factor is not among the cached states, so it takes
// effect at once and cannot be pushed or popped.
void GfxDevice::SetTextureFactor(std::uint32_t colour)
{
    if (render_) render_->SetRenderState(kRsTextureFactor, colour);
}

void GfxDevice::SetTextureStageState(int stage, int type, std::uint32_t value)
{
    if (render_) render_->SetTextureStageState(std::uint32_t(stage), std::uint32_t(type), value);
}

void GfxDevice::SetMaterial(const RenderMaterial& material)
{
    if (render_) render_->SetMaterial(material);
}

// Stage 0 shows the plain texture and stage 1 is switched off. These calls bypass the cache, and
// SetInitialStates ends with them.
void GfxDevice::SetDefaultStageStates()
{
    RenderDevice* d = render_.get();
    if (!d) return;
    // Linear filtering within and between mip levels, with coordinates that repeat outside 0..1;
    // shared by samplers 0 to 3.
    auto sampler = [d](std::uint32_t s) {
        d->SetSamplerState(s, kSampMinFilter, kFilterLinear);
        d->SetSamplerState(s, kSampMagFilter, kFilterLinear);
        d->SetSamplerState(s, kSampMipFilter, kFilterLinear);
        d->SetSamplerState(s, kSampAddressU, kAddressWrap);
        d->SetSamplerState(s, kSampAddressV, kAddressWrap);
    };
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    // Selecting the first argument passes the texture through unchanged. The diffuse second
    // argument has no influence until the operation is changed to one that reads both.
    d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssTexCoordIndex, 0);
    sampler(0);
    d->SetTextureStageState(1, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(1, kTssColorArg2, kTaCurrent);
    // Direct3D stops the stage cascade at the first stage whose colour operation is disabled, so
    // the later stages need no disabling of their own.
    d->SetTextureStageState(1, kTssColorOp, kTopDisable);
    d->SetTextureStageState(1, kTssTexCoordIndex, 1);
    // The samplers of the unused stages are prepared too, so that enabling a stage later needs no
    // sampler setup.
    for (std::uint32_t s = 1; s <= 3; ++s) sampler(s);
}

// Brings the device in line with this object: matrices first, then the cached states, then the
// states outside the cache. The cached ones are merely made wanted here and reach the device with
// the next FlushStates.
void GfxDevice::SetInitialStates()
{
    NullMessageSink::Log("Setting initial d3d states");
    // Marks what the device holds as unknown. The initial values below are all non-negative, so
    // each differs from -1 and the next flush sends the full set.
    for (CachedState& s : states) s.sent = -1;
    // Storing the top matrix over itself changes nothing in the stack; the point is that SetPM
    // also sends it. The same goes for the other two stacks, whose depth is kept.
    SetPM(pm_stack[pm_top]);
    SetWVM(wvm_stack[wvm_top]);
    SetMWM(mwm_stack[mwm_top]);

    // The order is that of cached_render_state, so a state added or moved there must be moved here
    // as well. For example, entry 6 gives kRsZFunc the value 4 and entry 13 gives kRsAmbient
    // 0x3f3f3f3f.
    static const int initial[kCachedStateCount] = {1, 3, 1, 2, 1, 2, 4, 0, 0, 1, 0, 1, 0, 0x3f3f3f3f, 0, 0};
    for (int n = 0; n < kCachedStateCount; ++n) states[n].wanted = initial[n];
    // Replaces the table's 1 for kRsZEnable: 2 asks for a w-buffer, which needs the device
    // capability.
    states[0].wanted = SupportsWBuffer() ? 2 : 1;

    RenderDevice* d = render_.get();
    if (!d) return;
    d->SetRenderState(kRsDitherEnable, 1);
    d->SetRenderState(kRsAlphaTestEnable, 1);
    d->SetRenderState(kRsAlphaFunc, kCmpGreater);
    // Together with the "greater" comparison this drops pixels with an alpha of 31 or less out of
    // 255; 32 is the lowest that gets drawn.
    d->SetRenderState(kRsAlphaRef, 31);
    d->SetRenderState(kRsPointSpriteEnable, 0);
    d->SetRenderState(kRsPointScaleEnable, 0);
    d->SetRenderState(kRsShadeMode, kShadeGouraud);

    RenderMaterial m;
    m.diffuse = colour_from_argb(0x00ffffff);
    m.ambient = colour_from_argb(0x3f3f3f);
    m.specular = colour_from_argb(0x1f1f1f);
    m.emissive = colour_from_argb(0);
    m.power = 0.0f;
    d->SetMaterial(m);

    // Only presets the fog parameters: kRsFogEnable starts at 0 in the table above, so no fog
    // shows until that state is turned on.
    d->SetRenderState(kRsFogTableMode, kFogExp);
    d->SetRenderState(kRsFogStart, float_bits(0.5f));
    d->SetRenderState(kRsFogEnd, float_bits(0.8f));
    d->SetRenderState(kRsFogColor, 0x00b0b0b0);
    d->SetRenderState(kRsFogDensity, float_bits(0.001f));
    SetDefaultStageStates();
}

// Remembers the last settings and skips a repeated call. All five values are compared, even those
// the chosen mode does not use. Whether fog is drawn at all is up to the cached kRsFogEnable
// state, which is not touched here.
void GfxDevice::SetFog(int mode, float start, float end, float density, std::uint32_t colour)
{
    // While fog_unsent is set the comparison is bypassed, so a first call goes through even if it
    // happens to match the remembered values.
    if (!fog_unsent && mode == fog_mode && start == fog_start && end == fog_end && density == fog_density &&
        colour == fog_colour)
        return;
    fog_unsent = false;
    fog_mode = mode;
    fog_start = start;
    fog_end = end;
    fog_density = density;
    fog_colour = colour;
    RenderDevice* d = render_.get();
    if (!d) return;
    std::uint32_t fog;
    // Modes 1 and 2 are the exponential curves and depend on density alone; mode 3 is linear and
    // depends on start and end. Any other mode turns the formula off.
    if (mode == 1) {
        d->SetRenderState(kRsFogDensity, float_bits(density));
        fog = kFogExp;
    } else if (mode == 2) {
        d->SetRenderState(kRsFogDensity, float_bits(density));
        fog = kFogExp2;
    } else if (mode == 3) {
        d->SetRenderState(kRsFogStart, float_bits(start));
        d->SetRenderState(kRsFogEnd, float_bits(end));
        fog = kFogLinear;
    } else {
        fog = kFogNone;
    }
    d->SetRenderState(kRsFogColor, colour);
    // Fog is computed either per pixel from a table or per vertex, depending on the device. The
    // unused one is set to none so that a formula left from earlier does not stay active.
    if (caps.raster_caps & kRasterCapsFogTable) {
        d->SetRenderState(kRsFogVertexMode, kFogNone);
        d->SetRenderState(kRsFogTableMode, fog);
    } else {
        d->SetRenderState(kRsFogTableMode, kFogNone);
        d->SetRenderState(kRsFogVertexMode, fog);
        // Range fog measures the true distance from the eye instead of the depth. Direct3D offers
        // it for vertex fog only, hence its place in this branch.
        d->SetRenderState(kRsRangeFogEnable, caps.raster_caps & kRasterCapsFogRange);
    }
}

// Lights.

void GfxDevice::SendLight(int index)
{
    // Sends the whole description, not the changed field. The on/off state is not part of it and
    // goes through LightEnable.
    auto it = lights.find(index);
    if (it != lights.end() && render_) render_->SetLight(std::uint32_t(index), it->second.light);
}

int GfxDevice::CreateLight()
{
    // Takes the lowest free index, so indices of deleted lights are used again: with lights 0 and
    // 2 present, the new one is 1.
    int index = 0;
    while (lights.count(index)) ++index;
    if (render_) render_->LightEnable(std::uint32_t(index), true);
    LightRecord record;
    record.light.type = kLightDirectional;
    // A directional light needs a direction of non-zero length, so a usable one is stored from the
    // start.
    record.light.direction = RenderVector3{1.0f, 0.0f, 0.0f};
    // Point and spot lights are divided by a0 + a1*d + a2*d*d. A constant term of 1 keeps that
    // divisor from being 0 if the type is changed later.
    record.light.attenuation0 = 1.0f;
    record.enabled = true;
    lights[index] = record;
    return index;
}

// An entry under index -1 is left out of the count. CreateLight never makes one, as it searches
// upward from 0.
int GfxDevice::CountEnabledLights()
{
    int n = 0;
    for (const auto& [index, l] : lights)
        if (index != -1 && l.enabled) ++n;
    return n;
}

// Here n is a position in the iteration order, not a light index. Disabled lights count too, so n
// must not be bounded by CountEnabledLights. Returns -1 when n is negative or past the end.
int GfxDevice::GetLightIdByIndex(int n)
{
    if (n < 0) return -1;
    for (const auto& [index, l] : lights)
        if (n-- == 0) return index;
    return -1;
}

void GfxDevice::DeleteLight(int index)
{
    if (!lights.count(index)) return;
    // Must come before the erase: EnableLight ignores an index without a record, so afterwards the
    // device would keep the light on.
    EnableLight(index, false);
    lights.erase(index);
}

// The record is updated even without a render device, so IsLightEnabled still answers from it.
void GfxDevice::EnableLight(int index, bool on)
{
    auto it = lights.find(index);
    if (it == lights.end()) return;
    if (render_) render_->LightEnable(std::uint32_t(index), on);
    it->second.enabled = on;
}

// Each setter changes the stored record and then sends the complete light, so every call costs one
// device update. An unknown index is ignored and creates no record.
#define GFX_LIGHT_SETTER(name, args, body)                                                                             \
    void GfxDevice::name args                                                                                          \
    {                                                                                                                  \
        auto it = lights.find(index);                                                                                  \
        if (it == lights.end()) return;                                                                                \
        RenderLight& l = it->second.light;                                                                             \
        body;                                                                                                          \
        SendLight(index);                                                                                              \
    }

// The parentheses around the value are required: the preprocessor does not treat braces as
// grouping, so the commas inside would split the body into extra macro arguments. The setters and
// getters with several assignments are wrapped for the same reason.
GFX_LIGHT_SETTER(SetLightDirection, (int index, const Vector& v), l.direction = (RenderVector3{v.x, v.y, v.z}))
GFX_LIGHT_SETTER(SetLightPosition, (int index, const Vector& v), l.position = (RenderVector3{v.x, v.y, v.z}))
GFX_LIGHT_SETTER(SetLightDiffuse, (int index, std::uint32_t argb), l.diffuse = colour_from_argb(argb))
GFX_LIGHT_SETTER(SetLightSpecular, (int index, std::uint32_t argb), l.specular = colour_from_argb(argb))
GFX_LIGHT_SETTER(SetLightAmbient, (int index, std::uint32_t argb), l.ambient = colour_from_argb(argb))
GFX_LIGHT_SETTER(SetLightRange, (int index, float range), l.range = range)
GFX_LIGHT_SETTER(SetLightFalloff, (int index, float falloff), l.falloff = falloff)
GFX_LIGHT_SETTER(SetLightAttenuation, (int index, float a0, float a1, float a2),
                 (l.attenuation0 = a0, l.attenuation1 = a1, l.attenuation2 = a2))
GFX_LIGHT_SETTER(SetLightSpotCone, (int index, float inner, float outer), (l.theta = inner, l.phi = outer))
// Another type than point, spot or directional leaves the type; the description is sent all the same.
GFX_LIGHT_SETTER(SetLightType, (int index, int type),
                 if (type >= int(kLightPoint) && type <= int(kLightDirectional)) l.type = std::uint32_t(type))
#undef GFX_LIGHT_SETTER

#define GFX_LIGHT_GETTER(name, args, body)                                                                             \
    void GfxDevice::name args                                                                                          \
    {                                                                                                                  \
        auto it = lights.find(index);                                                                                  \
        if (it == lights.end()) return;                                                                                \
        const RenderLight& l = it->second.light;                                                                       \
        body;                                                                                                          \
    }

GFX_LIGHT_GETTER(GetLightType, (int index, int& type),
                 if (l.type >= kLightPoint && l.type <= kLightDirectional) type = int(l.type))
GFX_LIGHT_GETTER(GetLightDirection, (int index, Vector& v),
                 (v.x = l.direction.x, v.y = l.direction.y, v.z = l.direction.z))
GFX_LIGHT_GETTER(GetLightPosition, (int index, Vector& v), (v.x = l.position.x, v.y = l.position.y, v.z = l.position.z))
GFX_LIGHT_GETTER(GetLightDiffuse, (int index, std::uint32_t& argb), argb = argb_from_colour(l.diffuse))
GFX_LIGHT_GETTER(GetLightSpecular, (int index, std::uint32_t& argb), argb = argb_from_colour(l.specular))
GFX_LIGHT_GETTER(GetLightAmbient, (int index, std::uint32_t& argb), argb = argb_from_colour(l.ambient))
GFX_LIGHT_GETTER(GetLightRange, (int index, float& range), range = l.range)
GFX_LIGHT_GETTER(GetLightFalloff, (int index, float& falloff), falloff = l.falloff)
GFX_LIGHT_GETTER(GetLightAttenuation, (int index, float& a0, float& a1, float& a2),
                 (a0 = l.attenuation0, a1 = l.attenuation1, a2 = l.attenuation2))
GFX_LIGHT_GETTER(GetLightSpotCone, (int index, float& inner, float& outer), (inner = l.theta, outer = l.phi))
#undef GFX_LIGHT_GETTER

bool GfxDevice::IsLightEnabled(int index)
{
    // Uses find because operator[] would add a record for an unknown index. Such an index reads as
    // disabled, while the getters above leave their output arguments untouched.
    auto it = lights.find(index);
    return it != lights.end() && it->second.enabled;
}

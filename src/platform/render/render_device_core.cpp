/*
 * Backend-independent half of a Direct3D 9 style render device: it validates calls, keeps device
 * state and the resource table, and passes accepted work to Backend* hooks. Callers hold integer
 * handles that Find turns into Resource objects. Pixels and buffer bytes live in CPU copies, which
 * locks expose and unlocks hand to the backend. Setters write into state_, or into the open state
 * block while one is being recorded. InitDevice or Reset must succeed before there is a back
 * buffer, and loss_ then tracks simulated loss until the next successful Reset.
 */
#include "platform/render/render_device_core.h"

#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"
#include "platform/render/program_files.h"
#include "platform/render/render_pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t float_bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Surfaces in these formats get no CPU pixel copy when this code creates them, which is why
// LockRect refuses them and why they add nothing to the texture memory count.
bool is_depth_format(int format)
{
    switch (format) {
    case kFormatD16Lockable:
    case kFormatD32:
    case kFormatD15S1:
    case kFormatD24S8:
    case kFormatD24X8:
    case kFormatD24X4S4:
    case kFormatD16:
        return true;
    default:
        return false;
    }
}

// Must stay a subset of is_depth_format. Clear relies on it to refuse a stencil clear on a
// depth-only buffer such as D16.
bool has_stencil(int format)
{
    return format == kFormatD24S8 || format == kFormatD15S1 || format == kFormatD24X4S4;
}

// Uncompressed colour formats only. Reset depends on that when it takes slice_pitch as pitch times
// height, which would be wrong for a format stored in blocks.
bool render_target_format(int format)
{
    switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
        return true;
    default:
        return false;
    }
}

// Counts the levels from full size down to 1x1x1 by halving the largest extent. For 256x64x1 the
// maximum 256 is halved eight times, giving 9 levels; for 5x3x1 the steps are 5, 2, 1, giving 3.
std::uint32_t full_chain(std::uint32_t w, std::uint32_t h, std::uint32_t d)
{
    std::uint32_t m = std::max(w, std::max(h, d)), n = 1;
    while (m > 1) m >>= 1, ++n;
    return n;
}

// Total bytes the device lets textures and surfaces take before it answers "out of video memory".
constexpr std::uint64_t kVideoMemoryBytes = std::uint64_t{1} << 30;
// Largest buffer the device makes.
constexpr std::uint32_t kMaxBufferBytes = 256u << 20;

// States that a pixel or full state block captures. Shade mode and the fog start, end and density
// appear in the vertex list as well, so both kinds of partial block restore them; setting a mask
// bit twice does no harm.
const std::uint32_t kPixelRenderStates[] = {kRsZEnable,
                                            kRsFillMode,
                                            kRsShadeMode,
                                            kRsZWriteEnable,
                                            kRsAlphaTestEnable,
                                            kRsLastPixel,
                                            kRsSrcBlend,
                                            kRsDestBlend,
                                            kRsZFunc,
                                            kRsAlphaRef,
                                            kRsAlphaFunc,
                                            kRsDitherEnable,
                                            kRsFogStart,
                                            kRsFogEnd,
                                            kRsFogDensity,
                                            kRsAlphaBlendEnable,
                                            kRsDepthBias,
                                            kRsStencilEnable,
                                            kRsStencilFail,
                                            kRsStencilZFail,
                                            kRsStencilPass,
                                            kRsStencilFunc,
                                            kRsStencilRef,
                                            kRsStencilMask,
                                            kRsStencilWriteMask,
                                            kRsTextureFactor,
                                            kRsWrap0,
                                            kRsWrap0 + 1,
                                            kRsWrap0 + 2,
                                            kRsWrap0 + 3,
                                            kRsWrap0 + 4,
                                            kRsWrap0 + 5,
                                            kRsWrap0 + 6,
                                            kRsWrap0 + 7,
                                            kRsColorWriteEnable,
                                            kRsBlendOp,
                                            kRsScissorTestEnable,
                                            kRsSlopeScaleDepthBias,
                                            kRsAntialiasedLineEnable,
                                            kRsTwoSidedStencilMode,
                                            kRsCcwStencilFail,
                                            kRsCcwStencilZFail,
                                            kRsCcwStencilPass,
                                            kRsCcwStencilFunc,
                                            kRsColorWriteEnable1,
                                            kRsColorWriteEnable2,
                                            kRsColorWriteEnable3,
                                            kRsBlendFactor,
                                            kRsSrgbWriteEnable,
                                            kRsSeparateAlphaBlendEnable,
                                            kRsSrcBlendAlpha,
                                            kRsDestBlendAlpha,
                                            kRsBlendOpAlpha};

// States that a vertex or full state block captures. A state added to the device that is in
// neither list is still covered by a full block, which sets the mask bit of each render state
// itself.
const std::uint32_t kVertexRenderStates[] = {kRsCullMode,
                                             kRsFogEnable,
                                             kRsFogColor,
                                             kRsFogTableMode,
                                             kRsFogStart,
                                             kRsFogEnd,
                                             kRsFogDensity,
                                             kRsRangeFogEnable,
                                             kRsAmbient,
                                             kRsColorVertex,
                                             kRsFogVertexMode,
                                             kRsClipping,
                                             kRsLighting,
                                             kRsLocalViewer,
                                             kRsEmissiveMaterialSource,
                                             kRsAmbientMaterialSource,
                                             kRsDiffuseMaterialSource,
                                             kRsSpecularMaterialSource,
                                             kRsVertexBlend,
                                             kRsClipPlaneEnable,
                                             kRsPointSize,
                                             kRsPointSizeMin,
                                             kRsPointSpriteEnable,
                                             kRsPointScaleEnable,
                                             kRsPointScaleA,
                                             kRsPointScaleB,
                                             kRsPointScaleC,
                                             kRsMultisampleAntialias,
                                             kRsMultisampleMask,
                                             kRsPatchEdgeStyle,
                                             kRsPointSizeMax,
                                             kRsIndexedVertexBlendEnable,
                                             kRsTweenFactor,
                                             kRsPositionDegree,
                                             kRsNormalDegree,
                                             kRsNormalizeNormals,
                                             kRsSpecularEnable,
                                             kRsShadeMode};

} // namespace

// Maps the sparse transform slot numbers to a dense index into DeviceState::transforms: world 0,
// view 1, projection 2, texture stages 3 to 10. The third texture transform, kTransformTexture0 +
// 2, gives 5. Other slots give -1, which callers must test before indexing.
int render_transform_index(std::uint32_t slot)
{
    if (slot == kTransformWorld) return 0;
    if (slot == kTransformView) return 1;
    if (slot == kTransformProjection) return 2;
    if (slot >= kTransformTexture0 && slot < kTransformTexture0 + 8)
        return 3 + static_cast<int>(slot - kTransformTexture0);
    return -1;
}

// Rebuilds the whole state, not just the render states: bindings, constants, lights and matrices
// fall back to what DeviceState's own initialisers give. Anything not assigned below keeps that
// initial value, so a state with another default has to be added here.
void render_default_state(DeviceState& s, bool has_depth)
{
    s = DeviceState();
    auto& rs = s.rs;
    // Depth testing starts enabled only when a depth buffer is bound, so the caller has to settle
    // the depth binding first.
    rs[kRsZEnable] = has_depth ? kZBufferTrue : kZBufferFalse;
    rs[kRsFillMode] = kFillSolid;
    rs[kRsShadeMode] = kShadeGouraud;
    rs[kRsZWriteEnable] = 1;
    rs[kRsLastPixel] = 1;
    rs[kRsSrcBlend] = kBlendOne;
    rs[kRsDestBlend] = kBlendZero;
    rs[kRsCullMode] = kCullCcw;
    rs[kRsZFunc] = kCmpLessEqual;
    rs[kRsAlphaFunc] = kCmpAlways;
    rs[kRsFogEnd] = float_bits(1.0f);
    rs[kRsFogDensity] = float_bits(1.0f);
    rs[kRsStencilFail] = rs[kRsStencilZFail] = rs[kRsStencilPass] = kStencilOpKeep;
    rs[kRsStencilFunc] = kCmpAlways;
    rs[kRsStencilMask] = rs[kRsStencilWriteMask] = 0xFFFFFFFFu;
    rs[kRsTextureFactor] = 0xFFFFFFFFu;
    rs[kRsClipping] = 1;
    rs[kRsLighting] = 1;
    rs[kRsColorVertex] = 1;
    rs[kRsLocalViewer] = 1;
    rs[kRsDiffuseMaterialSource] = kMaterialSourceColor1;
    rs[kRsSpecularMaterialSource] = kMaterialSourceColor2;
    rs[kRsPointSize] = float_bits(1.0f);
    rs[kRsPointSizeMin] = float_bits(1.0f);
    rs[kRsPointScaleA] = float_bits(1.0f);
    rs[kRsMultisampleAntialias] = 1;
    rs[kRsMultisampleMask] = 0xFFFFFFFFu;
    rs[kRsPointSizeMax] = float_bits(64.0f);
    // 0xF sets the four low bits, one for each colour channel, so all four targets start fully
    // writable.
    rs[kRsColorWriteEnable] = rs[kRsColorWriteEnable1] = rs[kRsColorWriteEnable2] = rs[kRsColorWriteEnable3] = 0xF;
    rs[kRsBlendOp] = rs[kRsBlendOpAlpha] = kBlendOpAdd;
    rs[kRsCcwStencilFail] = rs[kRsCcwStencilZFail] = rs[kRsCcwStencilPass] = kStencilOpKeep;
    rs[kRsCcwStencilFunc] = kCmpAlways;
    rs[kRsBlendFactor] = 0xFFFFFFFFu;
    rs[kRsSrcBlendAlpha] = kBlendOne;
    rs[kRsDestBlendAlpha] = kBlendZero;
    rs[kRsMinTessellationLevel] = rs[kRsMaxTessellationLevel] = float_bits(1.0f);
    rs[kRsAdaptiveTessZ] = rs[kRsAdaptiveTessW] = 0;
    rs[kRsPositionDegree] = 3; // cubic
    rs[kRsNormalDegree] = 1;   // linear
    // Stage 0 starts by multiplying the texture with the incoming colour and taking alpha from the
    // texture. Later stages start disabled, yet their arguments and coordinate index are filled
    // in, so enabling one needs only its operations set.
    for (std::uint32_t st = 0; st < kMaxTextureStages; ++st) {
        auto& t = s.tss[st];
        t[kTssColorOp] = st == 0 ? kTopModulate : kTopDisable;
        t[kTssColorArg1] = kTaTexture;
        t[kTssColorArg2] = kTaCurrent;
        t[kTssAlphaOp] = st == 0 ? kTopSelectArg1 : kTopDisable;
        t[kTssAlphaArg1] = kTaTexture;
        t[kTssAlphaArg2] = kTaCurrent;
        // Each stage reads the texture coordinate set of its own number until told otherwise.
        t[kTssTexCoordIndex] = st;
        t[kTssColorArg0] = t[kTssAlphaArg0] = t[kTssResultArg] = kTaCurrent;
    }
    // Point filtering with no mip filter is the starting point for each sampler, so mip levels
    // have no effect until a mip filter is chosen.
    for (auto& smp : s.samp) {
        smp[kSampAddressU] = smp[kSampAddressV] = smp[kSampAddressW] = kAddressWrap;
        smp[kSampMagFilter] = smp[kSampMinFilter] = kFilterPoint;
        smp[kSampMipFilter] = kFilterNone;
        smp[kSampMaxAnisotropy] = 1;
    }
}

// Sets the capability limits that the creation methods check against, a linear gamma ramp and a
// provisional state. No resource exists yet; the back buffer comes from InitDevice.
RenderDeviceCore::RenderDeviceCore()
{
    caps_.raster_caps = kRasterCapsDither | kRasterCapsZTest | kRasterCapsFogVertex | kRasterCapsFogTable |
                        kRasterCapsMipMapLodBias | kRasterCapsFogRange | kRasterCapsAnisotropy | kRasterCapsWFog |
                        kRasterCapsScissorTest | kRasterCapsSlopeScaleDepthBias | kRasterCapsDepthBias;
    caps_.texture_caps = kTextureCapsPerspective | kTextureCapsAlpha | kTextureCapsProjected | kTextureCapsCubeMap |
                         kTextureCapsVolumeMap | kTextureCapsMipMap | kTextureCapsMipVolumeMap | kTextureCapsMipCubeMap;
    caps_.max_texture_width = caps_.max_texture_height = 8192;
    caps_.max_volume_extent = 2048;
    caps_.max_anisotropy = 16;
    caps_.max_streams = kMaxStreams;
    // Comes after the limits are filled in because it receives them by pointer and can adjust
    // them. getenv returns null when the variable is not set, so the callee has to accept null.
    render_apply_shader_model(std::getenv("ORVAX_SHADER_MODEL"), &caps_);
    // Multiplying by 257 repeats the byte in both halves of the 16-bit entry, so the ramp spans
    // the full range: 0 gives 0, 128 gives 32896 (0x8080) and 255 gives 65535.
    for (int i = 0; i < 256; ++i)
        gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<std::uint16_t>(i * 257);
    // Assumes a depth buffer for now; Reset runs the defaults again once it knows whether there is
    // one.
    render_default_state(state_, true);
}

// Does not run DestroyAll, so objects that need BackendDestroy have to be released through
// DestroyAll before the device goes away.
RenderDeviceCore::~RenderDeviceCore() = default;

// Records the message and hands the code back, so a caller can write return Fail(...). Each call
// replaces the previous message. Because it writes last_error_, the const getters cannot use it
// and return the bare code instead.
RenderResult RenderDeviceCore::Fail(RenderResult r, const char* what)
{
    last_error_ = std::string(what) + ": " + render_result_text(r);
    return r;
}

// Fail has to run before the refusal is counted, since CountRefusal copies last_error_ as it
// stands.
RenderResult RenderDeviceCore::RefuseDraw(RenderResult r, const char* what)
{
    return CountRefusal(Fail(r, what));
}

// Keeps the text of the first refusal only. After three refused draws the counter is 3 and
// first_refused_draw_ still holds the message of draw one, even though last_error_ has moved on.
RenderResult RenderDeviceCore::CountRefusal(RenderResult r)
{
    if (refused_draws_++ == 0) first_refused_draw_ = last_error_;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Device, frame, loss

RenderResult RenderDeviceCore::InitDevice(const PresentParams& params)
{
    // Clears any earlier loss, because Reset refuses to run while the device is marked Lost.
    loss_ = Loss::None;
    return Reset(params);
}

// Tears down each resource, the device's own surfaces included, and clears the bindings. The
// lookup cache is cleared with the table, since it holds raw pointers into it.
void RenderDeviceCore::DestroyAll()
{
    // Tells Unbind not to fall back to the back buffer for target 0; during teardown the back
    // buffer may itself be the resource going away.
    destroying_ = true;
    recording_.reset();
    // Collects the pointers first, because DestroyResource erases from resources_ and would
    // invalidate a running iteration. Surface views are left out: they are erased with their
    // texture, so a collected view pointer would dangle.
    std::vector<Resource*> all;
    for (auto& [id, r] : resources_)
        if (r->kind != ResourceKind::SurfaceView) all.push_back(r.get());
    for (Resource* r : all) DestroyResource(r);
    resources_.clear();
    std::fill(std::begin(found_id_), std::end(found_id_), 0u);
    std::fill(std::begin(found_), std::end(found_), nullptr);
    back_buffer_ = auto_depth_ = depth_stencil_ = 0;
    for (auto& rt : render_targets_) rt = 0;
}

// Needs params_ and depth_stencil_ to hold their new values already, as it derives the viewport,
// the scissor and the depth-test default from them.
void RenderDeviceCore::ResetStateToDefaults()
{
    Resource* depth = Find(depth_stencil_);
    render_default_state(state_, depth != nullptr);
    state_.viewport = RenderViewport{0, 0, params_.back_buffer_width, params_.back_buffer_height, 0.0f, 1.0f};
    state_.scissor = RenderRect{0, 0, static_cast<std::int32_t>(params_.back_buffer_width),
                                static_cast<std::int32_t>(params_.back_buffer_height)};
    // The whole state was replaced, so each version counter moves on and values remembered under
    // an old number count as stale.
    ++transforms_version_;
    ++vs_const_version_;
    ++ps_const_version_;
    ++lights_version_;
}

// Reports the loss cycle: SimulateDeviceLoss leads to Lost, SimulateDeviceRestore to NotReset, and
// a successful Reset back to None. The two error codes tell the caller whether to wait or to call
// Reset.
RenderResult RenderDeviceCore::TestCooperativeLevel()
{
    switch (loss_) {
    case Loss::Lost:
        return kErrDeviceLost;
    case Loss::NotReset:
        return kErrDeviceNotReset;
    default:
        return kRenderOk;
    }
}

void RenderDeviceCore::SimulateDeviceLoss()
{
    loss_ = Loss::Lost;
}

// Only a Lost device moves on to NotReset. Calling this on a working device changes nothing, so it
// cannot force a needless reset.
void RenderDeviceCore::SimulateDeviceRestore()
{
    if (loss_ == Loss::Lost) loss_ = Loss::NotReset;
}

// Emulates the loss of default-pool contents on a reset: handles stay valid and sizes stay the
// same, but the data becomes zero on the CPU and in the backend. Other pools keep their contents,
// and the device's internal surfaces are skipped because Reset has just remade them.
void RenderDeviceCore::BlankDefaultPool()
{
    for (auto& [id, r] : resources_) {
        if (r->pool != kPoolDefault || r->internal) continue;
        if (r->kind == ResourceKind::VertexBuffer || r->kind == ResourceKind::IndexBuffer) {
            std::fill(r->bytes.begin(), r->bytes.end(), 0);
            // With each byte zero the largest index is 0, so the bound used for checking draws has
            // to drop along with the data.
            r->max_index = 0;
            BackendBufferUpdate(*r, 0, static_cast<std::uint32_t>(r->bytes.size()), kLockDiscard);
        } else if (r->is_texture() || r->kind == ResourceKind::Surface) {
            for (auto& sd : r->subs) {
                std::fill(sd.pixels.begin(), sd.pixels.end(), 0);
                // The zeroed CPU copy is now the current one; without this the next lock would
                // download over it. Locks on these surfaces are dropped too, so a later UnlockRect
                // or UnlockBox for them fails.
                sd.cpu_valid = true;
                sd.locked = false;
                BackendUpload(*r, sd);
            }
        }
    }
}

// Validates everything before touching the device, so a refused parameter leaves the old setup in
// place. After that the order matters: parameters, internal surfaces, bindings, backend, blanking,
// then default state, each step using what the earlier ones set. It also serves as the first-time
// setup behind InitDevice.
RenderResult RenderDeviceCore::Reset(const PresentParams& in)
{
    // A device still marked Lost cannot be reset; it first has to reach NotReset through
    // SimulateDeviceRestore.
    if (loss_ == Loss::Lost) return Fail(kErrDeviceLost, "Reset");
    PresentParams p = in;
    // A zero extent becomes 1, so a request for 0x600 gives a 1x600 back buffer rather than an
    // error.
    if (p.back_buffer_width == 0) p.back_buffer_width = 1;
    if (p.back_buffer_height == 0) p.back_buffer_height = 1;
    if (!render_target_format(p.back_buffer_format) || !image_size_ok(p.back_buffer_width, p.back_buffer_height))
        return Fail(kErrInvalidCall, "Reset: back buffer");
    if (p.auto_depth_stencil && !is_depth_format(p.depth_stencil_format))
        return Fail(kErrInvalidCall, "Reset: depth format");
    if (render_failed(CheckMultisample(p.multisample))) return Fail(kErrInvalidCall, "Reset: multisample type");
    // A state block still being recorded is thrown away, since it was started against the state
    // that is about to be replaced.
    recording_.reset();
    params_ = p;

    // The back buffer keeps its handle; its pixels are made again at the new size.
    auto remake = [&](std::uint32_t& id, int format, std::uint32_t usage) {
        Resource* r = Find(id);
        if (!r) {
            Resource& nr = AddResource(ResourceKind::Surface);
            // Marks the surface as owned by the device: Release will not drop its last reference,
            // and BlankDefaultPool passes over it.
            nr.internal = true;
            id = nr.id;
            r = &nr;
        } else {
            // Reusing the Resource keeps its id and reference count, so handles from GetBackBuffer
            // go on naming the back buffer. Only the backend object is dropped, because its size
            // or format may no longer fit.
            BackendDestroy(*r);
            r->backend.reset();
        }
        r->format = format;
        r->usage = usage;
        r->pool = kPoolDefault;
        r->width = p.back_buffer_width;
        r->height = p.back_buffer_height;
        r->multisample = p.multisample;
        // Replaces the old surface data wholesale, which also ends any lock held on it; a pointer
        // obtained from that lock is no longer valid.
        r->subs.assign(1, SurfaceData());
        SurfaceData& sd = r->subs[0];
        sd.format = format;
        sd.width = r->width;
        sd.height = r->height;
        // Depth surfaces are left without CPU pixels, and LockRect uses that emptiness to refuse
        // them.
        if (!is_depth_format(format)) {
            sd.pitch = static_cast<std::uint32_t>(render_row_pitch(format, sd.width));
            sd.slice_pitch = sd.pitch * sd.height;
            sd.pixels.assign(sd.slice_pitch, 0);
        }
    };
    remake(back_buffer_, p.back_buffer_format, kUsageRenderTarget);
    if (p.auto_depth_stencil) {
        remake(auto_depth_, p.depth_stencil_format, kUsageDepthStencil);
    } else if (Resource* d = Find(auto_depth_)) {
        // The new parameters ask for no depth buffer, so the old one goes; DestroyResource also
        // removes it as the current depth binding.
        DestroyResource(d);
        auto_depth_ = 0;
    }
    // Bindings return to the back buffer and the automatic depth buffer. This comes before
    // ResetStateToDefaults, which looks at depth_stencil_.
    for (auto& rt : render_targets_) rt = 0;
    render_targets_[0] = back_buffer_;
    depth_stencil_ = auto_depth_;
    if (RenderResult r = BackendResetBackBuffer(); render_failed(r)) return Fail(r, "Reset: back buffer");
    BlankDefaultPool();
    ResetStateToDefaults();
    scene_depth_ = 0;
    // Set only after all steps have succeeded, so a failed reset does not report a working device.
    loss_ = Loss::None;
    return kRenderOk;
}

// scene_depth_ takes only the values 0 and 1: scenes do not nest, and a second BeginScene without
// an EndScene is an error that leaves the open scene as it is.
RenderResult RenderDeviceCore::BeginScene()
{
    if (scene_depth_ > 0) return Fail(kErrInvalidCall, "BeginScene: already in a scene");
    scene_depth_ = 1;
    return kRenderOk;
}

RenderResult RenderDeviceCore::EndScene()
{
    if (scene_depth_ == 0) return Fail(kErrInvalidCall, "EndScene: not in a scene");
    scene_depth_ = 0;
    return kRenderOk;
}

// Fails both while Lost and while waiting for a reset. It does not go through Fail, so last_error_
// keeps its earlier text during a loss.
RenderResult RenderDeviceCore::Present()
{
    if (loss_ != Loss::None) return kErrDeviceLost;
    return BackendPresent();
}

// Checks the request against the current depth binding before the backend sees it. A zero
// rect_count passes with rects null; a positive count needs the array.
RenderResult RenderDeviceCore::Clear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                                     std::uint32_t color, float z, std::uint32_t stencil)
{
    // On a lost device the clear succeeds without doing anything, so a frame loop can run on until
    // Present reports the loss.
    if (loss_ != Loss::None) return kRenderOk;
    // Refuses an empty request and unknown bits alike, so the backend receives at least one of the
    // three known flags and nothing else.
    if (flags == 0 || (flags & ~(kClearTarget | kClearZBuffer | kClearStencil))) return Fail(kErrInvalidCall, "Clear");
    Resource* depth = Find(depth_stencil_);
    if ((flags & (kClearZBuffer | kClearStencil)) && !depth) return Fail(kErrInvalidCall, "Clear: no depth buffer");
    // Relies on the line before: a stencil request without a depth buffer has already returned, so
    // depth is not null here. Clearing stencil on a D16 buffer ends at this test.
    if ((flags & kClearStencil) && !has_stencil(depth->format)) return Fail(kErrInvalidCall, "Clear: no stencil");
    if (rect_count > 0 && !rects) return Fail(kErrInvalidCall, "Clear: rectangles");
    return BackendClear(rect_count, rects, flags, color, z, stencil);
}

// The order of the tests decides the answer. Depth usage is judged by the depth list alone,
// whatever the resource type. Render-target usage only adds a condition, after which the resource
// type still picks the format list to check.
RenderResult RenderDeviceCore::CheckFormat(std::uint32_t usage, std::uint32_t resource_type, int format) const
{
    if (usage & kUsageDepthStencil) return is_depth_format(format) ? kRenderOk : kErrNotAvailable;
    if ((usage & kUsageRenderTarget) && !render_target_format(format)) return kErrNotAvailable;
    if (resource_type == kResourceVertexBuffer) return format == kFormatVertexData ? kRenderOk : kErrNotAvailable;
    if (resource_type == kResourceIndexBuffer)
        return format == kFormatIndex16 || format == kFormatIndex32 ? kRenderOk : kErrNotAvailable;
    return render_format_supported(format) ? kRenderOk : kErrNotAvailable;
}

// Accepts no multisampling, or the types 2 and 4. Reset and MakeSurfaceResource both use it, so
// the back buffer and separately created targets follow the same limit.
RenderResult RenderDeviceCore::CheckMultisample(std::uint32_t type) const
{
    return type == kMultisampleNone || type == 2 || type == 4 ? kRenderOk : kErrNotAvailable;
}

// Adds up the CPU pixel copies on each call, so there is no counter to keep in step with creation
// and destruction. Depth surfaces have no copy and buffers keep their data in bytes, so neither
// counts. The result stops at 0 instead of wrapping when the total exceeds the budget.
std::uint32_t RenderDeviceCore::GetAvailableTextureMem() const
{
    std::uint64_t used = 0;
    for (const auto& [id, r] : resources_)
        for (const auto& sd : r->subs) used += sd.pixels.size();
    return used >= kVideoMemoryBytes ? 0 : static_cast<std::uint32_t>(kVideoMemoryBytes - used);
}

// ---------------------------------------------------------------------------------------------
// States

RenderResult RenderDeviceCore::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    if (state >= kRenderStateCount) return Fail(kErrInvalidCall, "SetRenderState");
    if (Recording()) {
        Rec().values.rs[state] = value;
        Rec().mask.rs.set(state);
        return kRenderOk;
    }
    state_.rs[state] = value;
    // Of the render states, only ambient and lighting move the lights version. A state that starts
    // to influence the light data has to be added to this test.
    if (state == kRsAmbient || state == kRsLighting) ++lights_version_;
    return kRenderOk;
}

// Reads the live state even while a block is being recorded, so a value just set into the
// recording does not show up here.
RenderResult RenderDeviceCore::GetRenderState(std::uint32_t state, std::uint32_t* value) const
{
    if (state >= kRenderStateCount || !value) return kErrInvalidCall;
    *value = state_.rs[state];
    return kRenderOk;
}

RenderResult RenderDeviceCore::SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount)
        return Fail(kErrInvalidCall, "SetTextureStageState");
    if (Recording()) {
        Rec().values.tss[stage][type] = value;
        // The mask is one flat bit set with a row of kTextureStageStateCount bits for each stage.
        // CreateStateBlock, CaptureBlock and ApplyBlock compute the same index and have to change
        // together with this one.
        Rec().mask.tss.set(stage * kTextureStageStateCount + type);
        return kRenderOk;
    }
    state_.tss[stage][type] = value;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value) const
{
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount || !value) return kErrInvalidCall;
    *value = state_.tss[stage][type];
    return kRenderOk;
}

namespace {
// The vertex-texture samplers of the original (257..260) are accepted and have no effect here.
bool vertex_sampler(std::uint32_t s)
{
    return s >= 257 && s <= 260;
}
} // namespace

RenderResult RenderDeviceCore::SetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value)
{
    // Tested before the normal range check so that these sampler numbers return success without
    // being stored, in the live state or in a recording.
    if (vertex_sampler(sampler) && type < kSamplerStateCount) return kRenderOk;
    if (sampler >= kMaxSamplers || type >= kSamplerStateCount) return Fail(kErrInvalidCall, "SetSamplerState");
    if (Recording()) {
        Rec().values.samp[sampler][type] = value;
        // Same flat layout as the stage mask, but with kSamplerStateCount bits for each sampler.
        Rec().mask.samp.set(sampler * kSamplerStateCount + type);
        return kRenderOk;
    }
    state_.samp[sampler][type] = value;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t* value) const
{
    if (sampler >= kMaxSamplers || type >= kSamplerStateCount || !value) return kErrInvalidCall;
    *value = state_.samp[sampler][type];
    return kRenderOk;
}

// Translates the slot once and stores under the dense index, in the live state or in the
// recording. Only a live change moves transforms_version_; a recorded matrix does so when its
// block is applied.
RenderResult RenderDeviceCore::SetTransform(std::uint32_t slot, const RenderMatrix& m)
{
    int i = render_transform_index(slot);
    if (i < 0) return Fail(kErrInvalidCall, "SetTransform");
    if (Recording()) {
        Rec().values.transforms[i] = m;
        Rec().mask.transforms.set(static_cast<std::size_t>(i));
        return kRenderOk;
    }
    state_.transforms[i] = m;
    ++transforms_version_;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetTransform(std::uint32_t slot, RenderMatrix* m) const
{
    int i = render_transform_index(slot);
    if (i < 0 || !m) return kErrInvalidCall;
    *m = state_.transforms[i];
    return kRenderOk;
}

// Goes through SetTransform so that recording and the version count are handled in one place. The
// new matrix is the first operand and the current one the second; matrix products depend on that
// order.
RenderResult RenderDeviceCore::MultiplyTransform(std::uint32_t slot, const RenderMatrix& m)
{
    int i = render_transform_index(slot);
    if (i < 0) return Fail(kErrInvalidCall, "MultiplyTransform");
    return SetTransform(slot, render_matrix_multiply(m, state_.transforms[i]));
}

// The viewport has to lie inside render target 0, or inside the back-buffer size when that target
// cannot be found. Since the limits follow the current target, a caller changing both has to set
// the target first.
RenderResult RenderDeviceCore::SetViewport(const RenderViewport& vp)
{
    Resource* rt = Find(render_targets_[0]);
    SurfaceData* sd = FindSurface(render_targets_[0]);
    std::uint32_t w = sd ? sd->width : params_.back_buffer_width, h = sd ? sd->height : params_.back_buffer_height;
    (void)rt;
    // Subtracting after x and y are known to be in range avoids unsigned wraparound. On an 800
    // wide target, x 700 with width 200 fails because 200 exceeds 100. The negated depth
    // comparisons also refuse NaN, which a plain less-than test would let through.
    if (vp.x > w || vp.y > h || vp.width > w - vp.x || vp.height > h - vp.y || !(vp.min_z >= 0.0f) ||
        !(vp.max_z <= 1.0f) || vp.min_z > vp.max_z)
        return Fail(kErrInvalidCall, "SetViewport");
    if (Recording()) {
        Rec().values.viewport = vp;
        Rec().mask.viewport = true;
        return kRenderOk;
    }
    state_.viewport = vp;
    // A live viewport change counts as a transform change, just like a new matrix.
    ++transforms_version_;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetViewport(RenderViewport* vp) const
{
    if (!vp) return kErrInvalidCall;
    *vp = state_.viewport;
    return kRenderOk;
}

RenderResult RenderDeviceCore::SetScissorRect(const RenderRect& r)
{
    // Only reversed edges are refused. An empty rectangle passes, and nothing is compared with the
    // target size, so a scissor may reach beyond it.
    if (r.left > r.right || r.top > r.bottom) return Fail(kErrInvalidCall, "SetScissorRect");
    if (Recording()) {
        Rec().values.scissor = r;
        Rec().mask.scissor = true;
        return kRenderOk;
    }
    state_.scissor = r;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetScissorRect(RenderRect* r) const
{
    if (!r) return kErrInvalidCall;
    *r = state_.scissor;
    return kRenderOk;
}

RenderResult RenderDeviceCore::SetMaterial(const RenderMaterial& m)
{
    if (Recording()) {
        Rec().values.material = m;
        Rec().mask.material = true;
        return kRenderOk;
    }
    state_.material = m;
    ++lights_version_;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetMaterial(RenderMaterial* m) const
{
    if (!m) return kErrInvalidCall;
    *m = state_.material;
    return kRenderOk;
}

// Light indices are keys of a map, so they may be sparse and have no upper limit here. Setting an
// index that already exists replaces its description but keeps its enabled flag.
RenderResult RenderDeviceCore::SetLight(std::uint32_t index, const RenderLight& light)
{
    if (light.type < kLightPoint || light.type > kLightDirectional) return Fail(kErrInvalidCall, "SetLight");
    if (Recording()) {
        Rec().values.lights[index].light = light;
        // True means the block owns the whole light; LightEnable enters false for a block that
        // owns only the on/off flag.
        Rec().mask.lights[index] = true;
        return kRenderOk;
    }
    state_.lights[index].light = light;
    ++lights_version_;
    return kRenderOk;
}

// An index is known only after SetLight, LightEnable or an applied state block has put it in the
// map; asking for another one fails and does not create it.
RenderResult RenderDeviceCore::GetLight(std::uint32_t index, RenderLight* light) const
{
    auto it = state_.lights.find(index);
    if (it == state_.lights.end() || !light) return kErrInvalidCall;
    *light = it->second.light;
    return kRenderOk;
}

namespace {
// The light a LightEnable of a never-set index makes: white directional light down +z.
LightSlot default_light_slot()
{
    LightSlot s;
    s.light.type = kLightDirectional;
    s.light.diffuse = RenderColor{1, 1, 1, 0};
    s.light.direction = RenderVector3{0, 0, 1};
    return s;
}
} // namespace

// Switches a light on or off, creating it first if the index is unknown. Both steps work on the
// map chosen below, so during a recording the live lights stay as they are.
RenderResult RenderDeviceCore::LightEnable(std::uint32_t index, bool enable)
{
    auto& lights = Recording() ? Rec().values.lights : state_.lights;
    auto it = lights.find(index);
    if (it == lights.end()) {
        // A new entry copies the live light when there is one and otherwise becomes the default
        // directional light, so enabling an unknown index gives a usable light.
        auto base = state_.lights.find(index);
        it = lights.emplace(index, base != state_.lights.end() ? base->second : default_light_slot()).first;
    }
    it->second.enabled = enable;
    if (Recording()) {
        // emplace does nothing when the index is already present, so a light recorded whole by
        // SetLight keeps its true and is not reduced to its flag.
        Rec().mask.lights.emplace(index, false);
        return kRenderOk;
    }
    ++lights_version_;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetLightEnable(std::uint32_t index, bool* enable) const
{
    auto it = state_.lights.find(index);
    if (it == state_.lights.end() || !enable) return kErrInvalidCall;
    *enable = it->second.enabled;
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// State blocks

RenderResult RenderDeviceCore::BeginStateBlock()
{
    if (Recording()) return Fail(kErrInvalidCall, "BeginStateBlock: already recording");
    recording_ = std::make_unique<StateBlockData>();
    // Starts from a full copy of the live state, while the mask starts separately and gains bits
    // as setters run. The mask, not this copy, decides what the finished block applies.
    recording_->values = state_;
    return kRenderOk;
}

// Turns the open recording into a resource with a handle of its own. If out is null the call fails
// and the recording stays open.
RenderResult RenderDeviceCore::EndStateBlock(StateBlockHandle* out)
{
    if (!Recording() || !out) return Fail(kErrInvalidCall, "EndStateBlock");
    Resource& r = AddResource(ResourceKind::StateBlock);
    // Moving the block out leaves recording_ null, as it is outside a recording, so setters reach
    // the live state again.
    r.block = std::move(recording_);
    out->id = r.id;
    return kRenderOk;
}

// Builds the mask for the requested kind and then captures the current values, so the block is
// ready to apply at once. The range check depends on the kinds being numbered with All lowest and
// VertexState highest.
RenderResult RenderDeviceCore::CreateStateBlock(std::uint32_t kind, StateBlockHandle* out)
{
    if (!out || kind < kStateBlockAll || kind > kStateBlockVertexState || Recording())
        return Fail(kErrInvalidCall, "CreateStateBlock");
    auto b = std::make_unique<StateBlockData>();
    StateMask& m = b->mask;
    // A full block is both halves plus the bindings set in the next step; constants, programs and
    // lights come in through the pixel and vertex branches.
    bool all = kind == kStateBlockAll, pixel = all || kind == kStateBlockPixelState,
         vertex = all || kind == kStateBlockVertexState;
    if (all) {
        for (std::uint32_t i = 0; i < kRenderStateCount; ++i) m.rs.set(i);
        m.tss.set();
        m.samp.set();
        m.transforms.set();
        m.textures.set();
        m.streams.set();
        m.viewport = m.scissor = m.material = m.fvf = m.decl = m.indices = true;
    }
    if (pixel) {
        for (auto s : kPixelRenderStates) m.rs.set(s);
        // The coordinate index and texture transform flags belong to the vertex half. Leaving them
        // out here keeps a pixel block from changing how coordinates are produced.
        for (std::uint32_t st = 0; st < kMaxTextureStages; ++st)
            for (std::uint32_t t = 0; t < kTextureStageStateCount; ++t)
                if (t != kTssTexCoordIndex && t != kTssTextureTransformFlags)
                    m.tss.set(st * kTextureStageStateCount + t);
        m.samp.set();
        m.pixel_program = true;
        m.ps_const.set();
    }
    if (vertex) {
        for (auto s : kVertexRenderStates) m.rs.set(s);
        for (std::uint32_t st = 0; st < kMaxTextureStages; ++st) {
            m.tss.set(st * kTextureStageStateCount + kTssTexCoordIndex);
            m.tss.set(st * kTextureStageStateCount + kTssTextureTransformFlags);
        }
        // Takes the complete light map instead of single indices, so applying the block also
        // removes lights that were created after the capture.
        m.all_lights = true;
        m.vertex_program = true;
        m.vs_const.set();
        m.fvf = m.decl = true;
    }
    CaptureBlock(*b);
    Resource& r = AddResource(ResourceKind::StateBlock);
    r.block = std::move(b);
    out->id = r.id;
    return kRenderOk;
}

// Copies from the live state only what the mask selects and leaves the rest of the block alone. It
// has to mirror ApplyBlock: a state added to one and not the other would be captured but not
// restored, or the reverse. Resource ids are copied without adding references, so a block does not
// keep its textures or buffers alive.
void RenderDeviceCore::CaptureBlock(StateBlockData& b) const
{
    const StateMask& m = b.mask;
    DeviceState& v = b.values;
    for (std::uint32_t i = 0; i < kRenderStateCount; ++i)
        if (m.rs.test(i)) v.rs[i] = state_.rs[i];
    for (std::uint32_t st = 0; st < kMaxTextureStages; ++st)
        for (std::uint32_t t = 0; t < kTextureStageStateCount; ++t)
            if (m.tss.test(st * kTextureStageStateCount + t)) v.tss[st][t] = state_.tss[st][t];
    for (std::uint32_t s = 0; s < kMaxSamplers; ++s)
        for (std::uint32_t t = 0; t < kSamplerStateCount; ++t)
            if (m.samp.test(s * kSamplerStateCount + t)) v.samp[s][t] = state_.samp[s][t];
    for (std::uint32_t i = 0; i < kTransformCount; ++i)
        if (m.transforms.test(i)) v.transforms[i] = state_.transforms[i];
    for (std::uint32_t i = 0; i < kMaxSamplers; ++i)
        if (m.textures.test(i)) v.textures[i] = state_.textures[i];
    for (std::uint32_t i = 0; i < kMaxStreams; ++i)
        if (m.streams.test(i)) v.streams[i] = state_.streams[i];
    for (std::uint32_t i = 0; i < kVertexConstantCount; ++i)
        if (m.vs_const.test(i)) std::memcpy(v.vs_const[i], state_.vs_const[i], sizeof v.vs_const[i]);
    for (std::uint32_t i = 0; i < kPixelConstantCount; ++i)
        if (m.ps_const.test(i)) std::memcpy(v.ps_const[i], state_.ps_const[i], sizeof v.ps_const[i]);
    if (m.viewport) v.viewport = state_.viewport;
    if (m.scissor) v.scissor = state_.scissor;
    if (m.material) v.material = state_.material;
    if (m.fvf) v.fvf = state_.fvf;
    if (m.decl) v.decl = state_.decl;
    if (m.indices) v.indices = state_.indices;
    if (m.vertex_program) v.vertex_program = state_.vertex_program;
    if (m.pixel_program) v.pixel_program = state_.pixel_program;
    if (m.all_lights) {
        v.lights = state_.lights;
    } else {
        for (const auto& [index, whole] : m.lights) {
            auto it = state_.lights.find(index);
            // A light the block names but the device no longer has keeps the values from the
            // earlier capture or recording.
            if (it == state_.lights.end()) continue;
            if (whole)
                v.lights[index] = it->second;
            else
                v.lights[index].enabled = it->second.enabled;
        }
    }
}

// Writes the masked values back into the live state. This is the reverse of CaptureBlock, with one
// addition: resource ids are looked up again, because the resource may have been destroyed since
// the capture.
void RenderDeviceCore::ApplyBlock(const StateBlockData& b)
{
    const StateMask& m = b.mask;
    const DeviceState& v = b.values;
    for (std::uint32_t i = 0; i < kRenderStateCount; ++i)
        if (m.rs.test(i)) state_.rs[i] = v.rs[i];
    for (std::uint32_t st = 0; st < kMaxTextureStages; ++st)
        for (std::uint32_t t = 0; t < kTextureStageStateCount; ++t)
            if (m.tss.test(st * kTextureStageStateCount + t)) state_.tss[st][t] = v.tss[st][t];
    for (std::uint32_t s = 0; s < kMaxSamplers; ++s)
        for (std::uint32_t t = 0; t < kSamplerStateCount; ++t)
            if (m.samp.test(s * kSamplerStateCount + t)) state_.samp[s][t] = v.samp[s][t];
    for (std::uint32_t i = 0; i < kTransformCount; ++i)
        if (m.transforms.test(i)) state_.transforms[i] = v.transforms[i];
    // Handles of resources released since the block was recorded name nothing any more.
    auto live = [&](std::uint32_t id) { return Find(id) ? id : 0u; };
    for (std::uint32_t i = 0; i < kMaxSamplers; ++i)
        if (m.textures.test(i)) state_.textures[i] = live(v.textures[i]);
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        if (!m.streams.test(i)) continue;
        // Copies the whole binding first and then clears it if its buffer is gone, so no offset or
        // stride is left behind without a buffer. A stream captured with no buffer ends up as a
        // default binding too.
        state_.streams[i] = v.streams[i];
        if (!Find(v.streams[i].vb)) state_.streams[i] = StreamBinding();
    }
    for (std::uint32_t i = 0; i < kVertexConstantCount; ++i)
        if (m.vs_const.test(i)) std::memcpy(state_.vs_const[i], v.vs_const[i], sizeof v.vs_const[i]);
    for (std::uint32_t i = 0; i < kPixelConstantCount; ++i)
        if (m.ps_const.test(i)) std::memcpy(state_.ps_const[i], v.ps_const[i], sizeof v.ps_const[i]);
    if (m.viewport) state_.viewport = v.viewport;
    if (m.scissor) state_.scissor = v.scissor;
    if (m.material) state_.material = v.material;
    if (m.fvf) state_.fvf = v.fvf;
    if (m.decl) state_.decl = live(v.decl);
    if (m.indices) state_.indices = live(v.indices);
    if (m.vertex_program) state_.vertex_program = live(v.vertex_program);
    if (m.pixel_program) state_.pixel_program = live(v.pixel_program);
    if (m.all_lights) {
        // Replaces the map instead of merging, so lights missing from the block disappear.
        state_.lights = v.lights;
    } else {
        for (const auto& [index, whole] : m.lights) {
            // For a block that owns only the flag, an existing light keeps its colour and
            // direction and takes just the enabled value. If the light no longer exists, the whole
            // recorded slot is used, which LightEnable filled with a complete light.
            auto it = v.lights.find(index);
            if (it == v.lights.end()) continue;
            if (whole)
                state_.lights[index] = it->second;
            else if (auto cur = state_.lights.find(index); cur != state_.lights.end())
                cur->second.enabled = it->second.enabled;
            else
                state_.lights[index] = it->second;
        }
    }
    // Moves all four versions whatever the mask held. This can cause some repeated work but cannot
    // leave a changed value unnoticed.
    ++transforms_version_;
    ++vs_const_version_;
    ++ps_const_version_;
    ++lights_version_;
}

// Refreshes the values of an existing block from the live state. The mask stays as it was when the
// block was made, so the set of states it covers does not change.
RenderResult RenderDeviceCore::CaptureStateBlock(StateBlockHandle block)
{
    Resource* r = Find(block.id);
    if (!r || r->kind != ResourceKind::StateBlock || Recording()) return Fail(kErrInvalidCall, "CaptureStateBlock");
    CaptureBlock(*r->block);
    return kRenderOk;
}

// Refused while recording: applying a block writes straight into the live state and would bypass
// the open recording.
RenderResult RenderDeviceCore::ApplyStateBlock(StateBlockHandle block)
{
    Resource* r = Find(block.id);
    if (!r || r->kind != ResourceKind::StateBlock || Recording()) return Fail(kErrInvalidCall, "ApplyStateBlock");
    ApplyBlock(*r->block);
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// Resources

Resource& RenderDeviceCore::AddResource(ResourceKind kind)
{
    auto r = std::make_unique<Resource>();
    r->id = NewId();
    r->kind = kind;
    r->serial = next_serial_++;
    Resource& ref = *r;
    resources_.emplace(ref.id, std::move(r));
    return ref;
}

// Looks in a small direct-mapped cache before searching the table. Two ids with the same remainder
// by kFoundSlots share a slot and simply replace each other. The cache is written even from const
// callers, so calls from several threads need outside locking. Misses are not cached, so a new
// resource needs no cache update.
Resource* RenderDeviceCore::Find(std::uint32_t id) const
{
    if (id == 0) return nullptr;
    const std::uint32_t slot = id % kFoundSlots;
    if (found_id_[slot] == id) return found_[slot];
    auto it = resources_.find(id);
    if (it == resources_.end()) return nullptr;
    found_id_[slot] = id;
    found_[slot] = it->second.get();
    return found_[slot];
}

// The way to remove a single resource from the table. The cache slot has to be emptied with it, or
// Find would return a pointer to freed memory.
void RenderDeviceCore::EraseResource(std::uint32_t id)
{
    const std::uint32_t slot = id % kFoundSlots;
    if (found_id_[slot] == id) {
        found_id_[slot] = 0;
        found_[slot] = nullptr;
    }
    resources_.erase(id);
}

// Resolves a handle to pixels for both surface sorts: a standalone surface has its own single
// entry, while a view leads to one entry of its parent texture. owner then names the resource
// holding usage, pool and backend data. On failure owner is not written.
SurfaceData* RenderDeviceCore::FindSurface(std::uint32_t id, Resource** owner) const
{
    Resource* r = Find(id);
    if (!r) return nullptr;
    if (r->kind == ResourceKind::SurfaceView) {
        if (owner) *owner = r->parent;
        return &r->parent->subs[r->sub];
    }
    if (r->kind != ResourceKind::Surface) return nullptr;
    if (owner) *owner = r;
    return &r->subs[0];
}

bool RenderDeviceCore::IsValid(RenderHandle h) const
{
    return Find(h.id) != nullptr;
}

// A texture and its surface views share the texture's count, so any of their handles keeps the
// whole texture alive.
std::uint32_t RenderDeviceCore::AddRef(RenderHandle h)
{
    Resource* r = Find(h.id);
    if (!r) return 0;
    if (r->kind == ResourceKind::SurfaceView) r = r->parent;
    return ++r->refs;
}

// Returns the remaining count and destroys the resource at zero. With one reference from creation
// and one from GetSurfaceLevel, releasing the texture handle returns 1 and the texture lives until
// the surface handle is released too. Unknown handles return 0.
std::uint32_t RenderDeviceCore::Release(RenderHandle h)
{
    Resource* r = Find(h.id);
    if (!r) return 0;
    if (r->kind == ResourceKind::SurfaceView) r = r->parent;
    if (r->internal && r->refs <= 1) return 1; // the device's own reference stays
    if (--r->refs > 0) return r->refs;
    DestroyResource(r);
    return 0;
}

// Clears each live binding of the id before the resource goes, since bindings are plain ids that
// hold no reference. Ids inside state blocks are not searched; ApplyBlock sorts those out when it
// runs.
void RenderDeviceCore::Unbind(std::uint32_t id)
{
    for (auto& t : state_.textures)
        if (t == id) t = 0;
    for (auto& s : state_.streams)
        if (s.vb == id) s = StreamBinding();
    if (state_.indices == id) state_.indices = 0;
    if (state_.decl == id) state_.decl = 0;
    if (state_.vertex_program == id) state_.vertex_program = 0;
    if (state_.pixel_program == id) state_.pixel_program = 0;
    for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        if (render_targets_[i] != id) continue;
        // Target 0 falls back to the back buffer so that there is still something to draw to.
        // Other targets, and target 0 during teardown, become none.
        render_targets_[i] = i == 0 && !destroying_ ? back_buffer_ : 0;
    }
    if (depth_stencil_ == id) depth_stencil_ = 0;
}

// Unbinds, frees the backend object and erases the table entry, in that order; r is gone
// afterwards. It also serves as the failure path after BackendCreate, and for declarations and
// state blocks, which have no BackendCreate call, so BackendDestroy has to accept a resource
// without a backend object.
void RenderDeviceCore::DestroyResource(Resource* r)
{
    std::uint32_t id = r->id;
    Unbind(id);
    // Views are bound under their own ids, for example a texture level used as a render target, so
    // unbinding the texture's id alone would leave them in place.
    for (std::uint32_t v : r->view_ids) {
        Unbind(v);
        EraseResource(v);
    }
    BackendDestroy(*r);
    EraseResource(id);
}

// Shared by the three texture kinds. It checks the request, works out the memory needed, fills one
// SurfaceData for each face and level, adds views and only then creates the backend object. out
// receives the handle on success and stays 0 on failure.
RenderResult RenderDeviceCore::MakeTexture(ResourceKind kind, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, int format,
                                           std::uint32_t pool, TextureHandle* out)
{
    const char* what = kind == ResourceKind::CubeTexture     ? "CreateCubeTexture"
                       : kind == ResourceKind::VolumeTexture ? "CreateVolumeTexture"
                                                             : "CreateTexture";
    if (!out) return Fail(kErrInvalidCall, what);
    out->id = 0;
    std::uint32_t max_extent = kind == ResourceKind::VolumeTexture ? caps_.max_volume_extent : caps_.max_texture_width;
    if (width == 0 || height == 0 || depth == 0 || width > max_extent || height > max_extent || depth > max_extent ||
        !image_size_ok(width, height, depth))
        return Fail(kErrInvalidCall, what);
    if (!render_format_supported(format) || pool > kPoolScratch) return Fail(kErrInvalidCall, what);
    // Textures can be render targets only when flat or cube, in a colour format the device can
    // draw to, and in the default pool.
    if (usage & kUsageRenderTarget) {
        if (kind == ResourceKind::VolumeTexture || !render_target_format(format) || pool != kPoolDefault)
            return Fail(kErrInvalidCall, what);
    }
    if ((usage & kUsageDynamic) && pool == kPoolManaged) return Fail(kErrInvalidCall, what);
    // Depth textures are not offered; depth buffers come from CreateDepthStencilSurface or from
    // Reset.
    if (usage & kUsageDepthStencil) return Fail(kErrInvalidCall, what);
    std::uint32_t chain = full_chain(width, height, depth);
    // Zero levels asks for the full chain. Asking for more than the chain has is an error and is
    // not cut down.
    if (levels == 0) levels = chain;
    if (levels > chain) return Fail(kErrInvalidCall, what);

    std::uint32_t faces = kind == ResourceKind::CubeTexture ? 6 : 1;
    std::uint64_t total = 0;
    for (std::uint32_t l = 0; l < levels; ++l) {
        // Each extent halves separately and stops at 1, so an 8x2 texture has levels 8x2, 4x1, 2x1
        // and 1x1.
        std::uint32_t w = std::max(1u, width >> l), h = std::max(1u, height >> l), d = std::max(1u, depth >> l);
        // Summed in 64 bits because a volume can pass the extent limits and still be huge:
        // 2048x2048x2048 at four bytes a texel is 32 GiB, which a 32-bit sum would wrap to 0. Row
        // count is used in place of height because block-compressed formats store several pixel
        // rows in one.
        total += std::uint64_t{render_row_pitch(format, w)} * render_row_count(format, h) * d * faces;
    }
    // Checked before AddResource, so running out of memory leaves nothing to undo.
    if (total > GetAvailableTextureMem()) return Fail(kErrOutOfVideoMemory, what);

    Resource& r = AddResource(kind);
    r.usage = usage;
    r.pool = pool;
    r.format = format;
    r.width = width;
    r.height = height;
    r.depth = depth;
    r.levels = levels;
    r.subs.resize(static_cast<std::size_t>(faces) * levels);
    for (std::uint32_t f = 0; f < faces; ++f) {
        for (std::uint32_t l = 0; l < levels; ++l) {
            // Entries are grouped by face and then by level. With 4 levels, face 3 level 2 is
            // entry 14. GetCubeMapSurface repeats this formula.
            SurfaceData& sd = r.subs[f * levels + l];
            sd.format = format;
            sd.width = std::max(1u, width >> l);
            sd.height = std::max(1u, height >> l);
            sd.depth = std::max(1u, depth >> l);
            sd.level = l;
            sd.face = f;
            sd.pitch = static_cast<std::uint32_t>(render_row_pitch(format, sd.width));
            sd.slice_pitch = sd.pitch * render_row_count(format, sd.height);
            sd.pixels.assign(std::size_t{sd.slice_pitch} * sd.depth, 0);
        }
    }
    // Gives each face and level a handle of its own, in the same order as subs, so one index
    // serves both lists. Volumes get no views; their levels are reached through LockBox.
    if (kind != ResourceKind::VolumeTexture) {
        for (std::uint32_t i = 0; i < r.subs.size(); ++i) {
            Resource& v = AddResource(ResourceKind::SurfaceView);
            v.parent = &r;
            v.sub = i;
            v.format = format;
            v.usage = usage;
            v.pool = pool;
            r.view_ids.push_back(v.id);
        }
    }
    // The resource and its views are already in the table, so a failure goes through
    // DestroyResource, which removes them all together.
    if (RenderResult res = BackendCreate(r); render_failed(res)) {
        DestroyResource(&r);
        return Fail(res, what);
    }
    out->id = r.id;
    return kRenderOk;
}

RenderResult RenderDeviceCore::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                             std::uint32_t usage, int format, std::uint32_t pool, TextureHandle* out)
{
    return MakeTexture(ResourceKind::Texture, width, height, 1, levels, usage, format, pool, out);
}

RenderResult RenderDeviceCore::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                                 int format, std::uint32_t pool, TextureHandle* out)
{
    return MakeTexture(ResourceKind::CubeTexture, edge, edge, 1, levels, usage, format, pool, out);
}

RenderResult RenderDeviceCore::CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                                   std::uint32_t levels, std::uint32_t usage, int format,
                                                   std::uint32_t pool, TextureHandle* out)
{
    return MakeTexture(ResourceKind::VolumeTexture, width, height, depth, levels, usage, format, pool, out);
}

// Common part of the three surface creators. It returns the plain code and leaves Fail to the
// caller, so that the message carries the name of the public call.
RenderResult RenderDeviceCore::MakeSurfaceResource(std::uint32_t width, std::uint32_t height, int format,
                                                   std::uint32_t usage, std::uint32_t pool, std::uint32_t multisample,
                                                   SurfaceHandle* out)
{
    if (!out) return kErrInvalidCall;
    out->id = 0;
    bool depth = (usage & kUsageDepthStencil) != 0;
    if (width == 0 || height == 0 || width > caps_.max_texture_width || height > caps_.max_texture_height)
        return kErrInvalidCall;
    // A depth surface is judged by the depth list and any other by the general list; a render
    // target then has to pass the narrower colour list as well.
    if (depth ? !is_depth_format(format) : !render_format_supported(format)) return kErrInvalidCall;
    if ((usage & kUsageRenderTarget) && !render_target_format(format)) return kErrInvalidCall;
    if (render_failed(CheckMultisample(multisample))) return kErrInvalidCall;
    // Depth surfaces have no CPU copy, so they pass the memory test whatever their size.
    std::uint64_t bytes = depth ? 0 : std::uint64_t{render_row_pitch(format, width)} * render_row_count(format, height);
    if (bytes > GetAvailableTextureMem()) return kErrOutOfVideoMemory;
    Resource& r = AddResource(ResourceKind::Surface);
    r.usage = usage;
    r.pool = pool;
    r.format = format;
    r.width = width;
    r.height = height;
    r.multisample = multisample;
    r.subs.resize(1);
    SurfaceData& sd = r.subs[0];
    sd.format = format;
    sd.width = width;
    sd.height = height;
    if (!depth) {
        sd.pitch = static_cast<std::uint32_t>(render_row_pitch(format, width));
        sd.slice_pitch = sd.pitch * render_row_count(format, height);
        sd.pixels.assign(sd.slice_pitch, 0);
    }
    if (RenderResult res = BackendCreate(r); render_failed(res)) {
        DestroyResource(&r);
        return res;
    }
    out->id = r.id;
    return kRenderOk;
}

RenderResult RenderDeviceCore::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, int format,
                                                           std::uint32_t pool, SurfaceHandle* out)
{
    // This early refusal leaves the caller's handle as it was, whereas failures inside
    // MakeSurfaceResource set it to 0.
    if (pool == kPoolManaged) return Fail(kErrInvalidCall, "CreateOffscreenPlainSurface: managed pool");
    RenderResult r = MakeSurfaceResource(width, height, format, 0, pool, kMultisampleNone, out);
    return render_failed(r) ? Fail(r, "CreateOffscreenPlainSurface") : r;
}

RenderResult RenderDeviceCore::CreateRenderTarget(std::uint32_t width, std::uint32_t height, int format,
                                                  std::uint32_t multisample, bool /*lockable*/, SurfaceHandle* out)
{
    RenderResult r = MakeSurfaceResource(width, height, format, kUsageRenderTarget, kPoolDefault, multisample, out);
    return render_failed(r) ? Fail(r, "CreateRenderTarget") : r;
}

RenderResult RenderDeviceCore::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, int format,
                                                         std::uint32_t multisample, bool /*discard*/,
                                                         SurfaceHandle* out)
{
    RenderResult r = MakeSurfaceResource(width, height, format, kUsageDepthStencil, kPoolDefault, multisample, out);
    return render_failed(r) ? Fail(r, "CreateDepthStencilSurface") : r;
}

// Contents start as zeros. The size limit applies to each buffer alone; buffers do not count
// towards the texture memory budget.
RenderResult RenderDeviceCore::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                                  std::uint32_t pool, VertexBufferHandle* out)
{
    if (!out) return Fail(kErrInvalidCall, "CreateVertexBuffer");
    out->id = 0;
    // A buffer declared with a vertex format has to hold at least one whole vertex; fvf 0 means no
    // fixed format, so any length above zero will do.
    if (length == 0 || pool > kPoolScratch || (fvf != 0 && length < render_fvf_vertex_size(fvf)))
        return Fail(kErrInvalidCall, "CreateVertexBuffer");
    if ((usage & kUsageDynamic) && pool == kPoolManaged) return Fail(kErrInvalidCall, "CreateVertexBuffer");
    if (length > kMaxBufferBytes) return Fail(kErrOutOfVideoMemory, "CreateVertexBuffer");
    Resource& r = AddResource(ResourceKind::VertexBuffer);
    r.usage = usage;
    r.pool = pool;
    r.fvf = fvf;
    r.format = kFormatVertexData;
    r.bytes.assign(length, 0);
    if (RenderResult res = BackendCreate(r); render_failed(res)) {
        DestroyResource(&r);
        return Fail(res, "CreateVertexBuffer");
    }
    out->id = r.id;
    return kRenderOk;
}

// The contents start as zeros, so the first draws see index 0 throughout. The format is limited to
// 16 and 32 bit because UnlockBuffer reads the bytes in one of these two ways.
RenderResult RenderDeviceCore::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, int format,
                                                 std::uint32_t pool, IndexBufferHandle* out)
{
    if (!out) return Fail(kErrInvalidCall, "CreateIndexBuffer");
    out->id = 0;
    if (length == 0 || pool > kPoolScratch || (format != kFormatIndex16 && format != kFormatIndex32))
        return Fail(kErrInvalidCall, "CreateIndexBuffer");
    if ((usage & kUsageDynamic) && pool == kPoolManaged) return Fail(kErrInvalidCall, "CreateIndexBuffer");
    if (length > kMaxBufferBytes) return Fail(kErrOutOfVideoMemory, "CreateIndexBuffer");
    Resource& r = AddResource(ResourceKind::IndexBuffer);
    r.usage = usage;
    r.pool = pool;
    r.format = format;
    r.bytes.assign(length, 0);
    if (RenderResult res = BackendCreate(r); render_failed(res)) {
        DestroyResource(&r);
        return Fail(res, "CreateIndexBuffer");
    }
    out->id = r.id;
    return kRenderOk;
}

// Copies the caller's element array, which ends at stream 0xFF, so the array need not outlive the
// call. The elements are checked while copying, and no resource is made unless the whole list
// passes.
RenderResult RenderDeviceCore::CreateVertexDeclaration(const VertexElement* elements, VertexDeclHandle* out)
{
    if (!out || !elements) return Fail(kErrInvalidCall, "CreateVertexDeclaration");
    out->id = 0;
    std::vector<VertexElement> list;
    constexpr int kMaxElements = 64;
    for (int i = 0;; ++i) {
        // Bounds the walk in case the end mark is absent. Up to 64 elements followed by the mark
        // are accepted; a 65th leads to this error on the next step.
        if (i > kMaxElements) return Fail(kErrInvalidCall, "CreateVertexDeclaration: no end");
        const VertexElement& e = elements[i];
        if (e.stream == 0xFF) break;
        if (e.stream >= kMaxStreams || render_decl_type_size(e.type) == 0 || e.usage > kDeclUsageSample)
            return Fail(kErrInvalidCall, "CreateVertexDeclaration: element");
        // A usage and usage index pair may occur once only, even across different streams, so that
        // a lookup by usage has a single answer.
        for (const auto& other : list)
            if (other.usage == e.usage && other.usage_index == e.usage_index)
                return Fail(kErrInvalidCall, "CreateVertexDeclaration: usage twice");
        list.push_back(e);
    }
    // The loop stops before storing the end mark, so one is added to keep the stored list
    // terminated like the input.
    list.push_back(render_decl_end());
    Resource& r = AddResource(ResourceKind::VertexDecl);
    r.elements = std::move(list);
    out->id = r.id;
    return kRenderOk;
}

// Has the backend build the program from its source. On failure no handle is written and the
// resource is removed again.
RenderResult RenderDeviceCore::CreateVertexProgram(const std::string& glsl, VertexProgramHandle* out)
{
    if (!out || glsl.empty()) return Fail(kErrInvalidCall, "CreateVertexProgram");
    Resource& r = AddResource(ResourceKind::VertexProgram);
    r.source = glsl;
    // Cleared beforehand so that a failure without a message of its own does not pick up text from
    // an earlier program.
    program_error_.clear();
    if (RenderResult res = BackendCreate(r); render_failed(res)) {
        DestroyResource(&r);
        // Fail comes first because it overwrites last_error_; the backend's detail is then
        // appended to it.
        Fail(res, "CreateVertexProgram");
        if (!program_error_.empty()) last_error_ += ": " + program_error_;
        return res;
    }
    out->id = r.id;
    return kRenderOk;
}

// Same steps as CreateVertexProgram, down to the order of clearing, failing and appending the
// error text; a change to one usually belongs in the other.
RenderResult RenderDeviceCore::CreatePixelProgram(const std::string& glsl, PixelProgramHandle* out)
{
    if (!out || glsl.empty()) return Fail(kErrInvalidCall, "CreatePixelProgram");
    Resource& r = AddResource(ResourceKind::PixelProgram);
    r.source = glsl;
    program_error_.clear();
    if (RenderResult res = BackendCreate(r); render_failed(res)) {
        DestroyResource(&r);
        Fail(res, "CreatePixelProgram");
        if (!program_error_.empty()) last_error_ += ": " + program_error_;
        return res;
    }
    out->id = r.id;
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// Textures and surfaces

std::uint32_t RenderDeviceCore::GetTextureType(TextureHandle tex) const
{
    Resource* r = Find(tex.id);
    if (!r) return 0;
    switch (r->kind) {
    case ResourceKind::Texture:
        return kResourceTexture;
    case ResourceKind::CubeTexture:
        return kResourceCubeTexture;
    case ResourceKind::VolumeTexture:
        return kResourceVolumeTexture;
    default:
        return 0;
    }
}

std::uint32_t RenderDeviceCore::GetLevelCount(TextureHandle tex) const
{
    Resource* r = Find(tex.id);
    return r && r->is_texture() ? r->levels : 0;
}

namespace {
// Sizes and format come from the single level, while usage, pool and multisampling belong to the
// resource that owns it. For a texture view that owner is the texture.
void fill_desc(const Resource& r, const SurfaceData& sd, SurfaceDesc* desc)
{
    desc->format = sd.format;
    desc->type = r.is_texture() ? kResourceSurface : kResourceSurface;
    desc->usage = r.usage;
    desc->pool = r.pool;
    desc->multisample = r.multisample;
    desc->multisample_quality = 0;
    desc->width = sd.width;
    desc->height = sd.height;
}
} // namespace

RenderResult RenderDeviceCore::GetLevelDesc(TextureHandle tex, std::uint32_t level, SurfaceDesc* desc) const
{
    Resource* r = Find(tex.id);
    if (!r || !desc || !r->is_texture() || r->kind == ResourceKind::VolumeTexture || level >= r->levels)
        return kErrInvalidCall;
    // For a cube texture this picks face 0. That is enough, as a level has the same size on each
    // face.
    fill_desc(*r, r->subs[level], desc);
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetVolumeLevelDesc(TextureHandle tex, std::uint32_t level, VolumeDesc* desc) const
{
    Resource* r = Find(tex.id);
    if (!r || !desc || r->kind != ResourceKind::VolumeTexture || level >= r->levels) return kErrInvalidCall;
    const SurfaceData& sd = r->subs[level];
    desc->format = sd.format;
    desc->usage = r->usage;
    desc->pool = r->pool;
    desc->width = sd.width;
    desc->height = sd.height;
    desc->depth = sd.depth;
    return kRenderOk;
}

// Returns the view made along with the texture, so asking twice for a level yields the same
// handle. Each successful call adds a reference to the texture, which the caller gives back
// through Release.
RenderResult RenderDeviceCore::GetSurfaceLevel(TextureHandle tex, std::uint32_t level, SurfaceHandle* out)
{
    Resource* r = Find(tex.id);
    if (!out || !r || r->kind != ResourceKind::Texture || level >= r->levels)
        return Fail(kErrInvalidCall, "GetSurfaceLevel");
    out->id = r->view_ids[level];
    ++r->refs;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetCubeMapSurface(TextureHandle tex, std::uint32_t face, std::uint32_t level,
                                                 SurfaceHandle* out)
{
    Resource* r = Find(tex.id);
    if (!out || !r || r->kind != ResourceKind::CubeTexture || face >= 6 || level >= r->levels)
        return Fail(kErrInvalidCall, "GetCubeMapSurface");
    out->id = r->view_ids[face * r->levels + level];
    ++r->refs;
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetSurfaceDesc(SurfaceHandle surface, SurfaceDesc* desc) const
{
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(surface.id, &owner);
    if (!sd || !desc) return kErrInvalidCall;
    fill_desc(*owner, *sd, desc);
    return kRenderOk;
}

// Brings the backend's pixels into the CPU copy when that copy is out of date. Code that reads
// pixels has to call this first, as LockRect and SetCursorProperties do.
void RenderDeviceCore::SyncToCpu(Resource& owner, SurfaceData& sd)
{
    if (sd.cpu_valid) return;
    BackendDownload(owner, sd);
    sd.cpu_valid = true;
}

// Gives direct access to the CPU copy and remembers flags and rectangle for the unlock. One lock
// at a time is allowed on a surface. The pointer reaches into sd->pixels, so it is good only until
// the unlock or until the surface is destroyed or remade.
RenderResult RenderDeviceCore::LockRect(SurfaceHandle surface, const RenderRect* rect, LockedRect* out,
                                        std::uint32_t flags)
{
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(surface.id, &owner);
    // Surfaces without a CPU copy, meaning depth surfaces, stop here.
    if (!sd || !out || sd->pixels.empty()) return Fail(kErrInvalidCall, "LockRect");
    if (sd->locked) return Fail(kErrInvalidCall, "LockRect: already locked");
    // A multisampled surface can be read (resolved), never written through a lock.
    if (owner->multisample != kMultisampleNone && !(flags & kLockReadOnly))
        return Fail(kErrInvalidCall, "LockRect: multisampled surface");
    RenderRect r{0, 0, static_cast<std::int32_t>(sd->width), static_cast<std::int32_t>(sd->height)};
    if (rect) {
        r = *rect;
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
            r.right > static_cast<std::int32_t>(sd->width) || r.bottom > static_cast<std::int32_t>(sd->height))
            return Fail(kErrInvalidCall, "LockRect: rectangle");
        // Compressed data comes in 4x4 blocks, so the corner has to fall on a block. OR-ing tests
        // both numbers at once: left 4 and top 6 give 6, whose low bits are 2, so the lock is
        // refused. The right and bottom edges are not tested for alignment.
        if (pixel_format_is_dxt(sd->format) && ((r.left | r.top) & 3))
            return Fail(kErrInvalidCall, "LockRect: block alignment");
    }
    // A discard skips the download, since the caller promises to overwrite. What the pointer then
    // shows is whatever the CPU copy last held.
    if (!(flags & kLockDiscard)) SyncToCpu(*owner, *sd);
    // After a discard the download was skipped, yet the CPU copy is about to become the current
    // one. Without this mark a later lock would download over what the caller wrote.
    sd->cpu_valid = true;
    std::size_t offset;
    // Compressed offsets count in blocks: left 8 and top 4 with 8-byte blocks give one pitch plus
    // 16 bytes. In a 4-byte format the same corner would be four pitches plus 32 bytes.
    if (pixel_format_is_dxt(sd->format))
        offset = std::size_t(r.top / 4) * sd->pitch + std::size_t(r.left / 4) * pixel_format_block_bytes(sd->format);
    else
        offset = std::size_t(r.top) * sd->pitch + std::size_t(r.left) * pixel_format_bytes_per_pixel(sd->format);
    sd->locked = true;
    sd->lock_flags = flags;
    sd->lock_rect = r;
    out->pitch = static_cast<std::int32_t>(sd->pitch);
    out->bits = sd->pixels.data() + offset;
    return kRenderOk;
}

// Sends the pixels to the backend unless the lock was read-only. The flags kept by LockRect decide
// this, so a caller who locks read-only and writes anyway changes the CPU copy alone.
RenderResult RenderDeviceCore::UnlockRect(SurfaceHandle surface)
{
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(surface.id, &owner);
    if (!sd || !sd->locked) return Fail(kErrInvalidCall, "UnlockRect");
    sd->locked = false;
    if (!(sd->lock_flags & kLockReadOnly)) BackendUpload(*owner, *sd);
    return kRenderOk;
}

// Volume counterpart of LockRect, addressed by texture and level because volume levels have no
// surface handle. Without a box the whole level is locked.
RenderResult RenderDeviceCore::LockBox(TextureHandle volume, std::uint32_t level, const RenderBox* box, LockedBox* out,
                                       std::uint32_t flags)
{
    Resource* r = Find(volume.id);
    if (!r || !out || r->kind != ResourceKind::VolumeTexture || level >= r->levels)
        return Fail(kErrInvalidCall, "LockBox");
    SurfaceData& sd = r->subs[level];
    if (sd.locked) return Fail(kErrInvalidCall, "LockBox: already locked");
    RenderBox b{0, 0, sd.width, sd.height, 0, sd.depth};
    if (box) {
        b = *box;
        // Box coordinates are unsigned, so unlike the rectangle test no check for negative values
        // is needed.
        if (b.left >= b.right || b.top >= b.bottom || b.front >= b.back || b.right > sd.width || b.bottom > sd.height ||
            b.back > sd.depth)
            return Fail(kErrInvalidCall, "LockBox: box");
        if (pixel_format_is_dxt(sd.format) && ((b.left | b.top) & 3))
            return Fail(kErrInvalidCall, "LockBox: alignment");
    }
    if (!(flags & kLockDiscard)) SyncToCpu(*r, sd);
    // Whole slices are skipped first, then the row and column within the slice. Front 2 starts two
    // slice pitches into the level.
    std::size_t offset = std::size_t{b.front} * sd.slice_pitch;
    if (pixel_format_is_dxt(sd.format))
        offset += std::size_t{b.top / 4} * sd.pitch + std::size_t{b.left / 4} * pixel_format_block_bytes(sd.format);
    else
        offset += std::size_t{b.top} * sd.pitch + std::size_t{b.left} * pixel_format_bytes_per_pixel(sd.format);
    sd.locked = true;
    sd.lock_flags = flags;
    out->row_pitch = static_cast<std::int32_t>(sd.pitch);
    out->slice_pitch = static_cast<std::int32_t>(sd.slice_pitch);
    out->bits = sd.pixels.data() + offset;
    return kRenderOk;
}

RenderResult RenderDeviceCore::UnlockBox(TextureHandle volume, std::uint32_t level)
{
    Resource* r = Find(volume.id);
    if (!r || r->kind != ResourceKind::VolumeTexture || level >= r->levels || !r->subs[level].locked)
        return Fail(kErrInvalidCall, "UnlockBox");
    SurfaceData& sd = r->subs[level];
    sd.locked = false;
    if (!(sd.lock_flags & kLockReadOnly)) BackendUpload(*r, sd);
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// Buffers

RenderResult RenderDeviceCore::LockBuffer(Resource* r, std::uint32_t offset, std::uint32_t size, void** out,
                                          std::uint32_t flags)
{
    std::uint32_t length = static_cast<std::uint32_t>(r->bytes.size());
    // Offset 0 with size 0 means the whole buffer, and size 0 alone means the rest: in 100 bytes,
    // offset 40 with size 0 locks 60.
    if (offset == 0 && size == 0) size = length;
    if (size == 0 && offset < length) size = length - offset;
    // Compares by subtraction because adding could wrap: offset 40 plus size 0xFFFFFFF0 comes to
    // 24 in 32 bits and would look valid. A size still 0 at this point means the offset was at or
    // past the end.
    if (offset > length || size > length - offset || size == 0) return Fail(kErrInvalidCall, "Lock: range");
    if (r->buffer_locked) return Fail(kErrInvalidCall, "Lock: already locked");
    r->buffer_locked = true;
    r->lock_offset = offset;
    r->lock_size = size;
    r->lock_flags = flags;
    *out = r->bytes.data() + offset;
    return kRenderOk;
}

// Closes the lock, updates the index bound for index buffers and passes the written range on. A
// read-only lock returns before both steps, leaving max_index as it was.
RenderResult RenderDeviceCore::UnlockBuffer(Resource* r, std::uint32_t bytes_written)
{
    if (!r->buffer_locked) return Fail(kErrInvalidCall, "Unlock: not locked");
    r->buffer_locked = false;
    if (r->lock_flags & kLockReadOnly) return kRenderOk;
    if (r->kind == ResourceKind::IndexBuffer) {
        // Remember the largest index so that draws can be checked against the vertex buffers.
        bool whole = r->lock_offset == 0 && r->lock_size == r->bytes.size();
        // A lock over the whole buffer starts from 0, so the maximum may fall. A partial lock
        // starts from the old value, because the untouched part may still hold that index; the
        // result is then an upper bound and not an exact maximum.
        std::uint32_t m = whole ? 0 : r->max_index;
        const std::uint8_t* p = r->bytes.data();
        if (r->format == kFormatIndex16) {
            // Rounds the start down to a whole index, so a lock at byte 3 begins reading at byte 2
            // and includes the index it cuts into. Bytes are joined low first: 0x34, 0x12 gives
            // 0x1234.
            for (std::uint32_t i = r->lock_offset & ~1u; i + 2 <= r->lock_offset + r->lock_size; i += 2)
                m = std::max<std::uint32_t>(m, p[i] | p[i + 1] << 8);
        } else {
            for (std::uint32_t i = r->lock_offset & ~3u; i + 4 <= r->lock_offset + r->lock_size; i += 4) {
                std::uint32_t v;
                // Copies the value out instead of casting the pointer, which avoids aliasing
                // trouble when reading from a byte array.
                std::memcpy(&v, p + i, 4);
                m = std::max(m, v);
            }
        }
        r->max_index = whole ? m : std::max(r->max_index, m);
    }
    // What was not written stays as it was on the GPU too (or, under a discard, need not be kept).
    BackendBufferUpdate(*r, r->lock_offset, std::min(bytes_written, r->lock_size), r->lock_flags);
    return kRenderOk;
}

RenderResult RenderDeviceCore::LockVertexBuffer(VertexBufferHandle vb, std::uint32_t offset, std::uint32_t size,
                                                void** out, std::uint32_t flags)
{
    Resource* r = Find(vb.id);
    if (!r || !out || r->kind != ResourceKind::VertexBuffer) return Fail(kErrInvalidCall, "LockVertexBuffer");
    return LockBuffer(r, offset, size, out, flags);
}

RenderResult RenderDeviceCore::UnlockVertexBuffer(VertexBufferHandle vb, std::uint32_t bytes_written)
{
    Resource* r = Find(vb.id);
    if (!r || r->kind != ResourceKind::VertexBuffer) return Fail(kErrInvalidCall, "UnlockVertexBuffer");
    return UnlockBuffer(r, bytes_written);
}

// The size comes from the CPU copy, which is allocated at the requested length, so it equals what
// the caller asked for at creation.
RenderResult RenderDeviceCore::GetVertexBufferDesc(VertexBufferHandle vb, BufferDesc* desc) const
{
    Resource* r = Find(vb.id);
    if (!r || !desc || r->kind != ResourceKind::VertexBuffer) return kErrInvalidCall;
    *desc = BufferDesc{kFormatVertexData, r->usage, r->pool, static_cast<std::uint32_t>(r->bytes.size()), r->fvf};
    return kRenderOk;
}

RenderResult RenderDeviceCore::LockIndexBuffer(IndexBufferHandle ib, std::uint32_t offset, std::uint32_t size,
                                               void** out, std::uint32_t flags)
{
    Resource* r = Find(ib.id);
    if (!r || !out || r->kind != ResourceKind::IndexBuffer) return Fail(kErrInvalidCall, "LockIndexBuffer");
    return LockBuffer(r, offset, size, out, flags);
}

RenderResult RenderDeviceCore::UnlockIndexBuffer(IndexBufferHandle ib)
{
    Resource* r = Find(ib.id);
    if (!r || r->kind != ResourceKind::IndexBuffer) return Fail(kErrInvalidCall, "UnlockIndexBuffer");
    // Gives no written count, so the default argument declared for UnlockBuffer applies.
    return UnlockBuffer(r);
}

RenderResult RenderDeviceCore::GetIndexBufferDesc(IndexBufferHandle ib, BufferDesc* desc) const
{
    Resource* r = Find(ib.id);
    if (!r || !desc || r->kind != ResourceKind::IndexBuffer) return kErrInvalidCall;
    *desc = BufferDesc{r->format, r->usage, r->pool, static_cast<std::uint32_t>(r->bytes.size()), 0};
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// Render targets

RenderResult RenderDeviceCore::GetBackBuffer(SurfaceHandle* out)
{
    if (!out) return Fail(kErrInvalidCall, "GetBackBuffer");
    out->id = back_buffer_;
    AddRef(*out);
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetRenderTarget(std::uint32_t index, SurfaceHandle* out)
{
    if (!out || index >= kMaxRenderTargets) return Fail(kErrInvalidCall, "GetRenderTarget");
    out->id = render_targets_[index];
    // An empty slot is a normal answer, not a misuse: out holds 0 and the last error text is left
    // alone.
    if (!out->id) return kErrNotFound;
    AddRef(*out);
    return kRenderOk;
}

// Render targets are not part of state blocks, so this takes effect at once even during a
// recording. The binding holds no reference; destroying the surface removes it through Unbind.
RenderResult RenderDeviceCore::SetRenderTarget(std::uint32_t index, SurfaceHandle surface)
{
    if (index >= kMaxRenderTargets) return Fail(kErrInvalidCall, "SetRenderTarget");
    if (!surface.id) {
        if (index == 0) return Fail(kErrInvalidCall, "SetRenderTarget: target 0 cannot be none");
        render_targets_[index] = 0;
        return kRenderOk;
    }
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(surface.id, &owner);
    // The usage is read from the owner, so a level of a render-target texture is accepted through
    // its view handle.
    if (!sd || !(owner->usage & kUsageRenderTarget))
        return Fail(kErrInvalidCall, "SetRenderTarget: not a render target");
    render_targets_[index] = surface.id;
    if (index == 0) {
        // A new target 0 brings a viewport covering it whole.
        state_.viewport = RenderViewport{0, 0, sd->width, sd->height, 0.0f, 1.0f};
        state_.scissor = RenderRect{0, 0, static_cast<std::int32_t>(sd->width), static_cast<std::int32_t>(sd->height)};
        ++transforms_version_;
    }
    return kRenderOk;
}

// Like GetRenderTarget, it reports an empty binding as not found and otherwise adds a reference
// for the caller.
RenderResult RenderDeviceCore::GetDepthStencilSurface(SurfaceHandle* out)
{
    if (!out) return Fail(kErrInvalidCall, "GetDepthStencilSurface");
    out->id = depth_stencil_;
    if (!out->id) return kErrNotFound;
    AddRef(*out);
    return kRenderOk;
}

// A handle of 0 unbinds the depth buffer. Views are not accepted, which costs nothing because
// textures cannot be created with depth usage.
RenderResult RenderDeviceCore::SetDepthStencilSurface(SurfaceHandle surface)
{
    if (surface.id) {
        Resource* r = Find(surface.id);
        if (!r || r->kind != ResourceKind::Surface || !(r->usage & kUsageDepthStencil))
            return Fail(kErrInvalidCall, "SetDepthStencilSurface");
    }
    depth_stencil_ = surface.id;
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// Cursor and gamma

RenderResult RenderDeviceCore::SetCursorProperties(std::uint32_t hot_x, std::uint32_t hot_y, SurfaceHandle image)
{
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(image.id, &owner);
    if (!sd || sd->format != kFormatA8R8G8B8 || hot_x >= sd->width || hot_y >= sd->height)
        return Fail(kErrInvalidCall, "SetCursorProperties");
    // The image may have been drawn by the backend, so the CPU copy is brought up to date before
    // it is read.
    SyncToCpu(*owner, *sd);
    cursor_width_ = sd->width;
    cursor_height_ = sd->height;
    cursor_hot_x_ = hot_x;
    cursor_hot_y_ = hot_y;
    cursor_pixels_.assign(std::size_t{sd->width} * sd->height, 0);
    // Copies row by row because the surface's pitch need not equal width times four, while
    // cursor_pixels_ is packed without gaps.
    for (std::uint32_t y = 0; y < sd->height; ++y)
        std::memcpy(&cursor_pixels_[std::size_t{y} * sd->width], sd->pixels.data() + std::size_t{y} * sd->pitch,
                    std::size_t{sd->width} * 4);
    BackendCursor();
    return kRenderOk;
}

// Returns the previous visibility so that a caller can restore it later. The backend is told even
// if nothing changed.
bool RenderDeviceCore::ShowCursor(bool show)
{
    bool old = cursor_visible_;
    cursor_visible_ = show;
    BackendCursor();
    return old;
}

void RenderDeviceCore::SetCursorPosition(std::int32_t x, std::int32_t y)
{
    cursor_x_ = x;
    cursor_y_ = y;
    BackendCursor();
}

// Stores the ramp before calling BackendGamma, which takes no argument and so has to find the
// values in the device.
void RenderDeviceCore::SetGammaRamp(const GammaRamp& ramp)
{
    gamma_ = ramp;
    BackendGamma();
}

// The text is stored before the rasterizer test, which receives the whole device and so sees the
// new description. A software rasterizer has its anisotropy limit lowered from 16 to 1; nothing
// here raises it again.
void RenderDeviceCore::Describe(std::string text)
{
    description_ = std::move(text);
    if (render_is_software_rasterizer(*this)) caps_.max_anisotropy = 1;
}

#pragma once
#include "platform/render/render_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The render device: everything the graphics code draws with. It keeps the concepts and numeric codes
// the game's graphics code was written for (render states, texture stages, samplers, formats, flexible
// vertex formats, pools, usages, lock flags, primitive types; see render_codes.h) so that code passes
// the same literal values. Resources are handles (render_types.h) with reference counts: a create gives
// one reference, Release drops one, and the resource goes when none remain (it is then also unbound
// from the device). A surface obtained from a texture shares the texture's count.
//
// Two implementations: GlRenderDevice (OpenGL 3.3 core, gl_render_device.h) draws real frames;
// RecordingDevice (recording_device.h) logs every call as a line of text and keeps CPU pixels, for
// call-level tests without GL.
//
// Conventions shared by both:
// - Pixels of textures and surfaces are laid out as the game expects when it locks them: rows top
//   down, `pitch` = width x bytes per pixel (rows of 4x4 blocks for DXT formats), colours in the
//   byte order of their format (A8R8G8B8 is B, G, R, A in memory).
// - A D3DCOLOR-style vertex colour is 0xAARRGGBB (bytes B, G, R, A).
// - Pre-transformed vertices (kFvfXyzRhw) are in back-buffer pixels with pixel centres on integer
//   coordinates; transformed vertices land on the same pixels as they would on the original.
// - Clip-space depth runs from 0 to 1.
// - Device loss: the device can be put into the lost state by SimulateDeviceLoss (tests, and the
//   window code when the window is minimised); TestCooperativeLevel then answers kErrDeviceLost until
//   SimulateDeviceRestore, after which it answers kErrDeviceNotReset until Reset succeeds. Reset
//   makes every default-pool resource blank again (contents lost, handles kept) and returns every
//   state to its default, so the game's restore paths really run.
class RenderDevice {
  public:
    virtual ~RenderDevice() = default;
    RenderDevice() = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Device, frame and loss.
    virtual const DeviceCaps& GetCaps() const = 0;
    virtual const PresentParams& GetPresentParams() const = 0;
    virtual std::string GetDescription() const = 0;
    // Text of the last failure (empty until one happened).
    virtual const std::string& GetLastErrorText() const = 0;
    virtual RenderResult CheckFormat(std::uint32_t usage, std::uint32_t resource_type, int format) const = 0;
    virtual RenderResult CheckMultisample(std::uint32_t type) const = 0;
    virtual std::uint32_t GetAvailableTextureMem() const = 0;

    virtual RenderResult TestCooperativeLevel() = 0;
    virtual RenderResult Reset(const PresentParams& params) = 0;
    virtual RenderResult BeginScene() = 0;
    virtual RenderResult EndScene() = 0;
    virtual RenderResult Present() = 0;
    // Clears the current viewport (or the given rectangles inside it) of render target 0 and the
    // depth-stencil surface.
    virtual RenderResult Clear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                               std::uint32_t color, float z, std::uint32_t stencil) = 0;

    // Test hooks for device loss (see above).
    virtual void SimulateDeviceLoss() = 0;
    virtual void SimulateDeviceRestore() = 0;

    // States.
    virtual RenderResult SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual RenderResult GetRenderState(std::uint32_t state, std::uint32_t* value) const = 0;
    virtual RenderResult SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) = 0;
    virtual RenderResult GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value) const = 0;
    virtual RenderResult SetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) = 0;
    virtual RenderResult GetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t* value) const = 0;
    virtual RenderResult SetTransform(std::uint32_t slot, const RenderMatrix& m) = 0;
    virtual RenderResult GetTransform(std::uint32_t slot, RenderMatrix* m) const = 0;
    // slot = m x slot (m applies to a point first).
    virtual RenderResult MultiplyTransform(std::uint32_t slot, const RenderMatrix& m) = 0;
    virtual RenderResult SetViewport(const RenderViewport& vp) = 0;
    virtual RenderResult GetViewport(RenderViewport* vp) const = 0;
    virtual RenderResult SetScissorRect(const RenderRect& r) = 0;
    virtual RenderResult GetScissorRect(RenderRect* r) const = 0;
    virtual RenderResult SetMaterial(const RenderMaterial& m) = 0;
    virtual RenderResult GetMaterial(RenderMaterial* m) const = 0;
    virtual RenderResult SetLight(std::uint32_t index, const RenderLight& light) = 0;
    virtual RenderResult GetLight(std::uint32_t index, RenderLight* light) const = 0;
    virtual RenderResult LightEnable(std::uint32_t index, bool enable) = 0;
    virtual RenderResult GetLightEnable(std::uint32_t index, bool* enable) const = 0;

    // State blocks: record the states set between Begin and End (not applied while recording), or
    // create one holding all, pixel or vertex states; Capture refreshes its values from the device.
    virtual RenderResult BeginStateBlock() = 0;
    virtual RenderResult EndStateBlock(StateBlockHandle* out) = 0;
    virtual RenderResult CreateStateBlock(std::uint32_t kind, StateBlockHandle* out) = 0;
    virtual RenderResult CaptureStateBlock(StateBlockHandle block) = 0;
    virtual RenderResult ApplyStateBlock(StateBlockHandle block) = 0;

    // Resources. `levels` 0 means the full mip chain down to 1x1.
    virtual RenderResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                       std::uint32_t usage, int format, std::uint32_t pool, TextureHandle* out) = 0;
    virtual RenderResult CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, int format,
                                           std::uint32_t pool, TextureHandle* out) = 0;
    virtual RenderResult CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                             std::uint32_t levels, std::uint32_t usage, int format, std::uint32_t pool,
                                             TextureHandle* out) = 0;
    virtual RenderResult CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, int format,
                                                     std::uint32_t pool, SurfaceHandle* out) = 0;
    virtual RenderResult CreateRenderTarget(std::uint32_t width, std::uint32_t height, int format,
                                            std::uint32_t multisample, bool lockable, SurfaceHandle* out) = 0;
    virtual RenderResult CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, int format,
                                                   std::uint32_t multisample, bool discard, SurfaceHandle* out) = 0;
    virtual RenderResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                            std::uint32_t pool, VertexBufferHandle* out) = 0;
    virtual RenderResult CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, int format, std::uint32_t pool,
                                           IndexBufferHandle* out) = 0;
    // `elements` ends with render_decl_end().
    virtual RenderResult CreateVertexDeclaration(const VertexElement* elements, VertexDeclHandle* out) = 0;
    // Programs are GLSL texts defining `void vs_main()` or `void ps_main()`; see gl_program.h
    // for what the device declares around them. The text is checked when it is first drawn with on a
    // GL device (a program that does not compile draws nothing and sets the last error text).
    virtual RenderResult CreateVertexProgram(const std::string& glsl, VertexProgramHandle* out) = 0;
    virtual RenderResult CreatePixelProgram(const std::string& glsl, PixelProgramHandle* out) = 0;
    // Answers the references left (0 when the resource is gone or was not valid).
    virtual std::uint32_t AddRef(RenderHandle h) = 0;
    virtual std::uint32_t Release(RenderHandle h) = 0;
    virtual bool IsValid(RenderHandle h) const = 0;

    // Textures and surfaces.
    virtual std::uint32_t GetTextureType(TextureHandle tex) const = 0; // kResourceTexture/Cube/Volume, or 0
    virtual std::uint32_t GetLevelCount(TextureHandle tex) const = 0;
    virtual RenderResult GetLevelDesc(TextureHandle tex, std::uint32_t level, SurfaceDesc* desc) const = 0;
    virtual RenderResult GetVolumeLevelDesc(TextureHandle tex, std::uint32_t level, VolumeDesc* desc) const = 0;
    virtual RenderResult GetSurfaceLevel(TextureHandle tex, std::uint32_t level, SurfaceHandle* out) = 0;
    virtual RenderResult GetCubeMapSurface(TextureHandle tex, std::uint32_t face, std::uint32_t level,
                                           SurfaceHandle* out) = 0;
    virtual RenderResult GetSurfaceDesc(SurfaceHandle surface, SurfaceDesc* desc) const = 0;
    // Level (and face) locks go through the surface of that level; `rect` null locks it whole.
    virtual RenderResult LockRect(SurfaceHandle surface, const RenderRect* rect, LockedRect* out,
                                  std::uint32_t flags) = 0;
    virtual RenderResult UnlockRect(SurfaceHandle surface) = 0;
    virtual RenderResult LockBox(TextureHandle volume, std::uint32_t level, const RenderBox* box, LockedBox* out,
                                 std::uint32_t flags) = 0;
    virtual RenderResult UnlockBox(TextureHandle volume, std::uint32_t level) = 0;

    // Buffers. A size of 0 locks from the offset to the end. `bytes_written` on an unlock says how much of
    // the locked range, from its start, the caller wrote: only that much goes to the GPU.
    virtual RenderResult LockVertexBuffer(VertexBufferHandle vb, std::uint32_t offset, std::uint32_t size, void** out,
                                          std::uint32_t flags) = 0;
    virtual RenderResult UnlockVertexBuffer(VertexBufferHandle vb, std::uint32_t bytes_written = kWholeLock) = 0;
    virtual RenderResult GetVertexBufferDesc(VertexBufferHandle vb, BufferDesc* desc) const = 0;
    virtual RenderResult LockIndexBuffer(IndexBufferHandle ib, std::uint32_t offset, std::uint32_t size, void** out,
                                         std::uint32_t flags) = 0;
    virtual RenderResult UnlockIndexBuffer(IndexBufferHandle ib) = 0;
    virtual RenderResult GetIndexBufferDesc(IndexBufferHandle ib, BufferDesc* desc) const = 0;

    // Render targets. The getters add a reference that the caller releases.
    virtual RenderResult GetBackBuffer(SurfaceHandle* out) = 0;
    virtual RenderResult GetRenderTarget(std::uint32_t index, SurfaceHandle* out) = 0;
    virtual RenderResult SetRenderTarget(std::uint32_t index, SurfaceHandle surface) = 0;
    virtual RenderResult GetDepthStencilSurface(SurfaceHandle* out) = 0;
    virtual RenderResult SetDepthStencilSurface(SurfaceHandle surface) = 0; // 0: none

    // Copies between surfaces. Null rectangles mean the whole surface.
    virtual RenderResult StretchRect(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                                     const RenderRect* dst_rect, std::uint32_t filter) = 0;
    virtual RenderResult ColorFill(SurfaceHandle surface, const RenderRect* rect, std::uint32_t color) = 0;
    virtual RenderResult UpdateSurface(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                                       std::int32_t dst_x, std::int32_t dst_y) = 0;
    virtual RenderResult GetRenderTargetData(SurfaceHandle render_target, SurfaceHandle dst) = 0;

    // Drawing.
    virtual RenderResult SetTexture(std::uint32_t sampler, TextureHandle tex) = 0;
    virtual TextureHandle GetTexture(std::uint32_t sampler) const = 0;
    virtual RenderResult SetFVF(std::uint32_t fvf) = 0;
    virtual std::uint32_t GetFVF() const = 0;
    virtual RenderResult SetVertexDeclaration(VertexDeclHandle decl) = 0;
    virtual RenderResult SetStreamSource(std::uint32_t stream, VertexBufferHandle vb, std::uint32_t offset,
                                         std::uint32_t stride) = 0;
    virtual RenderResult SetIndices(IndexBufferHandle ib) = 0;
    virtual RenderResult SetVertexProgram(VertexProgramHandle program) = 0; // 0: fixed function
    virtual RenderResult SetPixelProgram(PixelProgramHandle program) = 0;   // 0: fixed function
    // Constant registers (four floats each) of the programs.
    virtual RenderResult SetVertexProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count) = 0;
    virtual RenderResult SetPixelProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count) = 0;
    // A uniform of a program by name; `count` floats (matrices column by column, as GLSL stores them).
    // A name the program lacks is ignored.
    virtual RenderResult SetProgramConstant(RenderHandle program, std::string_view name, const float* data,
                                            std::uint32_t count) = 0;

    virtual RenderResult DrawPrimitive(std::uint32_t type, std::uint32_t start_vertex,
                                       std::uint32_t primitive_count) = 0;
    virtual RenderResult DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                              std::uint32_t vertex_count, std::uint32_t start_index,
                                              std::uint32_t primitive_count) = 0;
    // "UP" draws take the vertices (and indices) from the caller's memory. The vertex layout is the
    // current vertex format or declaration; stream 0 is unbound afterwards, as on the original.
    virtual RenderResult DrawPrimitiveUP(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                                         std::uint32_t stride) = 0;
    virtual RenderResult DrawIndexedPrimitiveUP(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                                std::uint32_t primitive_count, const void* indices, int index_format,
                                                const void* vertices, std::uint32_t stride) = 0;

    // Cursor and gamma.
    virtual RenderResult SetCursorProperties(std::uint32_t hot_x, std::uint32_t hot_y, SurfaceHandle image) = 0;
    virtual bool ShowCursor(bool show) = 0; // answers the previous state
    virtual void SetCursorPosition(std::int32_t x, std::int32_t y) = 0;
    virtual void SetGammaRamp(const GammaRamp& ramp) = 0;
    virtual void GetGammaRamp(GammaRamp* ramp) const = 0;
};

// Vertices drawn for a primitive count of a primitive type (0 for an unknown type).
std::uint32_t render_vertex_count(std::uint32_t type, std::uint32_t primitive_count);
// Bytes of one vertex of a flexible vertex format (0 when the format has no position).
std::uint32_t render_fvf_vertex_size(std::uint32_t fvf);
// The declaration equivalent to a flexible vertex format (ending with render_decl_end()); empty when
// the format has no position.
std::vector<VertexElement> render_fvf_to_decl(std::uint32_t fvf);
// Bytes of one element of a declaration type (0 for kDeclUnused or unknown).
std::uint32_t render_decl_type_size(std::uint8_t type);
// Whether the device's description names a rasterizer that runs on the processor (Mesa's llvmpipe and
// softpipe, SwiftShader, the window systems' generic renderers) rather than on a graphics card.
bool render_is_software_rasterizer(const RenderDevice& device);

#pragma once
#include "platform/render/render_device.h"

#include <bitset>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The part of a render device that does not depend on how frames are drawn: the state, the
// resource table with CPU copies of every texture, surface and buffer, locks, state blocks, device
// loss, and CPU versions of the copies and fills. RecordingDevice uses it as it is; GlRenderDevice
// overrides the backend hooks at the bottom to keep the GPU side in step.

constexpr std::uint32_t kMaxStreams = 4;
constexpr std::uint32_t kMaxRenderTargets = 4;
constexpr std::uint32_t kVertexConstantCount = 256;
constexpr std::uint32_t kPixelConstantCount = 32;
constexpr std::uint32_t kTransformCount = 11; // world, view, projection, texture 0..7

// Index of a transform slot (0 world, 1 view, 2 projection, 3.. texture stages), or -1.
int render_transform_index(std::uint32_t slot);

struct LightSlot {
    RenderLight light;
    bool enabled = false;
};

struct StreamBinding {
    std::uint32_t vb = 0, offset = 0, stride = 0;
};

// Everything a state block can hold.
struct DeviceState {
    std::uint32_t rs[kRenderStateCount] = {};
    std::uint32_t tss[kMaxTextureStages][kTextureStageStateCount] = {};
    std::uint32_t samp[kMaxSamplers][kSamplerStateCount] = {};
    RenderMatrix transforms[kTransformCount];
    RenderViewport viewport;
    RenderRect scissor;
    RenderMaterial material;
    std::map<std::uint32_t, LightSlot> lights;
    std::uint32_t textures[kMaxSamplers] = {};
    std::uint32_t fvf = 0;
    std::uint32_t decl = 0;
    StreamBinding streams[kMaxStreams];
    std::uint32_t indices = 0;
    std::uint32_t vertex_program = 0;
    std::uint32_t pixel_program = 0;
    float vs_const[kVertexConstantCount][4] = {};
    float ps_const[kPixelConstantCount][4] = {};
};

// Which parts of a DeviceState a state block holds.
struct StateMask {
    std::bitset<kRenderStateCount> rs;
    std::bitset<kMaxTextureStages * kTextureStageStateCount> tss;
    std::bitset<kMaxSamplers * kSamplerStateCount> samp;
    std::bitset<kTransformCount> transforms;
    std::bitset<kMaxSamplers> textures;
    std::bitset<kMaxStreams> streams;
    std::bitset<kVertexConstantCount> vs_const;
    std::bitset<kPixelConstantCount> ps_const;
    bool viewport = false, scissor = false, material = false, fvf = false, decl = false, indices = false;
    bool vertex_program = false, pixel_program = false;
    bool all_lights = false;
    std::map<std::uint32_t, bool> lights; // index -> whole light recorded (else only its enable flag)
};

enum class ResourceKind : std::uint8_t {
    Texture,
    CubeTexture,
    VolumeTexture,
    Surface,     // standalone: off-screen plain, render target, depth-stencil, back buffer
    SurfaceView, // a level (and face) of a texture; shares the texture's references
    VertexBuffer,
    IndexBuffer,
    VertexDecl,
    VertexProgram,
    PixelProgram,
    StateBlock,
};

// What a backend keeps for a resource (GL object names).
struct BackendObject {
    virtual ~BackendObject() = default;
};

// The pixels of one surface, texture level (and face) or volume level.
struct SurfaceData {
    int format = 0;
    std::uint32_t width = 0, height = 0, depth = 1;
    std::uint32_t pitch = 0;       // bytes per row (per row of blocks)
    std::uint32_t slice_pitch = 0; // bytes per depth slice
    std::uint32_t level = 0, face = 0;
    std::vector<std::uint8_t> pixels; // empty for depth-stencil surfaces
    bool cpu_valid = true;            // false while the GPU holds newer pixels
    bool locked = false;
    std::uint32_t lock_flags = 0;
    RenderRect lock_rect;
};

struct StateBlockData {
    DeviceState values;
    StateMask mask;
};

struct Resource {
    std::uint32_t id = 0;
    ResourceKind kind = ResourceKind::Texture;
    std::uint32_t refs = 1;
    bool internal = false; // held by the device itself (back buffer, automatic depth buffer)
    std::uint32_t usage = 0;
    std::uint32_t pool = kPoolDefault;
    int format = 0;
    std::uint32_t width = 0, height = 0, depth = 1, levels = 1;
    std::uint32_t multisample = kMultisampleNone;
    std::uint64_t serial = 0; // creation order

    // Textures: faces x levels, face-major; standalone surfaces: one.
    std::vector<SurfaceData> subs;
    std::vector<std::uint32_t> view_ids; // the surface handle of each sub (textures)
    Resource* parent = nullptr;          // SurfaceView: its texture
    std::uint32_t sub = 0;               // SurfaceView: index into the parent's subs

    // Buffers.
    std::vector<std::uint8_t> bytes;
    std::uint32_t fvf = 0;
    bool buffer_locked = false;
    std::uint32_t lock_offset = 0, lock_size = 0, lock_flags = 0;
    std::uint32_t max_index = 0; // index buffers: the largest index written so far

    // Vertex declarations.
    std::vector<VertexElement> elements;

    // Programs.
    std::string source;
    // Named constants in the order they were first set; a constant's place in the list never changes,
    // and its version is the program's constants_version when it was last set.
    struct NamedConstant {
        std::string name;
        std::vector<float> values;
        std::uint64_t version = 0;
    };
    std::vector<NamedConstant> named_constants;
    std::map<std::string, std::uint32_t, std::less<>> named_constant_index;
    std::uint64_t constants_version = 0;

    // State blocks.
    std::unique_ptr<StateBlockData> block;

    std::unique_ptr<BackendObject> backend;

    bool is_texture() const
    {
        return kind == ResourceKind::Texture || kind == ResourceKind::CubeTexture ||
               kind == ResourceKind::VolumeTexture;
    }
    std::uint32_t faces() const { return kind == ResourceKind::CubeTexture ? 6 : 1; }
};

// A draw after validation, handed to the backend.
struct DrawCall {
    std::uint32_t type = 0;
    std::uint32_t primitive_count = 0;
    std::uint32_t vertex_count = 0; // vertices the primitives use (non-indexed) or index count
    bool indexed = false;
    std::uint32_t start_vertex = 0; // non-indexed
    std::int32_t base_vertex = 0;   // indexed
    std::uint32_t min_index = 0, num_vertices = 0, start_index = 0;
    const std::vector<VertexElement>* layout = nullptr; // from the declaration or the vertex format
    std::uint32_t fvf = 0;                              // 0 when a declaration is used
    // "UP" draws: the caller's memory.
    const void* up_vertices = nullptr;
    std::uint32_t up_stride = 0;
    std::uint32_t up_vertex_bytes = 0; // bytes to take from up_vertices
    const void* up_indices = nullptr;
    int up_index_format = kFormatIndex16;
};

class RenderDeviceCore : public RenderDevice {
  public:
    RenderDeviceCore();
    ~RenderDeviceCore() override;

    const DeviceCaps& GetCaps() const override { return caps_; }
    const PresentParams& GetPresentParams() const override { return params_; }
    std::string GetDescription() const override { return description_; }
    const std::string& GetLastErrorText() const override { return last_error_; }
    RenderResult CheckFormat(std::uint32_t usage, std::uint32_t resource_type, int format) const override;
    RenderResult CheckMultisample(std::uint32_t type) const override;
    std::uint32_t GetAvailableTextureMem() const override;

    RenderResult TestCooperativeLevel() override;
    RenderResult Reset(const PresentParams& params) override;
    RenderResult BeginScene() override;
    RenderResult EndScene() override;
    RenderResult Present() override;
    RenderResult Clear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags, std::uint32_t color,
                       float z, std::uint32_t stencil) override;
    void SimulateDeviceLoss() override;
    void SimulateDeviceRestore() override;

    RenderResult SetRenderState(std::uint32_t state, std::uint32_t value) override;
    RenderResult GetRenderState(std::uint32_t state, std::uint32_t* value) const override;
    RenderResult SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override;
    RenderResult GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value) const override;
    RenderResult SetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) override;
    RenderResult GetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t* value) const override;
    RenderResult SetTransform(std::uint32_t slot, const RenderMatrix& m) override;
    RenderResult GetTransform(std::uint32_t slot, RenderMatrix* m) const override;
    RenderResult MultiplyTransform(std::uint32_t slot, const RenderMatrix& m) override;
    RenderResult SetViewport(const RenderViewport& vp) override;
    RenderResult GetViewport(RenderViewport* vp) const override;
    RenderResult SetScissorRect(const RenderRect& r) override;
    RenderResult GetScissorRect(RenderRect* r) const override;
    RenderResult SetMaterial(const RenderMaterial& m) override;
    RenderResult GetMaterial(RenderMaterial* m) const override;
    RenderResult SetLight(std::uint32_t index, const RenderLight& light) override;
    RenderResult GetLight(std::uint32_t index, RenderLight* light) const override;
    RenderResult LightEnable(std::uint32_t index, bool enable) override;
    RenderResult GetLightEnable(std::uint32_t index, bool* enable) const override;

    RenderResult BeginStateBlock() override;
    RenderResult EndStateBlock(StateBlockHandle* out) override;
    RenderResult CreateStateBlock(std::uint32_t kind, StateBlockHandle* out) override;
    RenderResult CaptureStateBlock(StateBlockHandle block) override;
    RenderResult ApplyStateBlock(StateBlockHandle block) override;

    RenderResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               int format, std::uint32_t pool, TextureHandle* out) override;
    RenderResult CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, int format,
                                   std::uint32_t pool, TextureHandle* out) override;
    RenderResult CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                     std::uint32_t levels, std::uint32_t usage, int format, std::uint32_t pool,
                                     TextureHandle* out) override;
    RenderResult CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, int format, std::uint32_t pool,
                                             SurfaceHandle* out) override;
    RenderResult CreateRenderTarget(std::uint32_t width, std::uint32_t height, int format, std::uint32_t multisample,
                                    bool lockable, SurfaceHandle* out) override;
    RenderResult CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, int format,
                                           std::uint32_t multisample, bool discard, SurfaceHandle* out) override;
    RenderResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, std::uint32_t pool,
                                    VertexBufferHandle* out) override;
    RenderResult CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, int format, std::uint32_t pool,
                                   IndexBufferHandle* out) override;
    RenderResult CreateVertexDeclaration(const VertexElement* elements, VertexDeclHandle* out) override;
    RenderResult CreateVertexProgram(const std::string& glsl, VertexProgramHandle* out) override;
    RenderResult CreatePixelProgram(const std::string& glsl, PixelProgramHandle* out) override;
    std::uint32_t AddRef(RenderHandle h) override;
    std::uint32_t Release(RenderHandle h) override;
    bool IsValid(RenderHandle h) const override;

    std::uint32_t GetTextureType(TextureHandle tex) const override;
    std::uint32_t GetLevelCount(TextureHandle tex) const override;
    RenderResult GetLevelDesc(TextureHandle tex, std::uint32_t level, SurfaceDesc* desc) const override;
    RenderResult GetVolumeLevelDesc(TextureHandle tex, std::uint32_t level, VolumeDesc* desc) const override;
    RenderResult GetSurfaceLevel(TextureHandle tex, std::uint32_t level, SurfaceHandle* out) override;
    RenderResult GetCubeMapSurface(TextureHandle tex, std::uint32_t face, std::uint32_t level,
                                   SurfaceHandle* out) override;
    RenderResult GetSurfaceDesc(SurfaceHandle surface, SurfaceDesc* desc) const override;
    RenderResult LockRect(SurfaceHandle surface, const RenderRect* rect, LockedRect* out, std::uint32_t flags) override;
    RenderResult UnlockRect(SurfaceHandle surface) override;
    RenderResult LockBox(TextureHandle volume, std::uint32_t level, const RenderBox* box, LockedBox* out,
                         std::uint32_t flags) override;
    RenderResult UnlockBox(TextureHandle volume, std::uint32_t level) override;

    RenderResult LockVertexBuffer(VertexBufferHandle vb, std::uint32_t offset, std::uint32_t size, void** out,
                                  std::uint32_t flags) override;
    RenderResult UnlockVertexBuffer(VertexBufferHandle vb, std::uint32_t bytes_written = kWholeLock) override;
    RenderResult GetVertexBufferDesc(VertexBufferHandle vb, BufferDesc* desc) const override;
    RenderResult LockIndexBuffer(IndexBufferHandle ib, std::uint32_t offset, std::uint32_t size, void** out,
                                 std::uint32_t flags) override;
    RenderResult UnlockIndexBuffer(IndexBufferHandle ib) override;
    RenderResult GetIndexBufferDesc(IndexBufferHandle ib, BufferDesc* desc) const override;

    RenderResult GetBackBuffer(SurfaceHandle* out) override;
    RenderResult GetRenderTarget(std::uint32_t index, SurfaceHandle* out) override;
    RenderResult SetRenderTarget(std::uint32_t index, SurfaceHandle surface) override;
    RenderResult GetDepthStencilSurface(SurfaceHandle* out) override;
    RenderResult SetDepthStencilSurface(SurfaceHandle surface) override;

    RenderResult StretchRect(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                             const RenderRect* dst_rect, std::uint32_t filter) override;
    RenderResult ColorFill(SurfaceHandle surface, const RenderRect* rect, std::uint32_t color) override;
    RenderResult UpdateSurface(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst, std::int32_t dst_x,
                               std::int32_t dst_y) override;
    RenderResult GetRenderTargetData(SurfaceHandle render_target, SurfaceHandle dst) override;

    RenderResult SetTexture(std::uint32_t sampler, TextureHandle tex) override;
    TextureHandle GetTexture(std::uint32_t sampler) const override;
    RenderResult SetFVF(std::uint32_t fvf) override;
    std::uint32_t GetFVF() const override { return state_.fvf; }
    RenderResult SetVertexDeclaration(VertexDeclHandle decl) override;
    RenderResult SetStreamSource(std::uint32_t stream, VertexBufferHandle vb, std::uint32_t offset,
                                 std::uint32_t stride) override;
    RenderResult SetIndices(IndexBufferHandle ib) override;
    RenderResult SetVertexProgram(VertexProgramHandle program) override;
    RenderResult SetPixelProgram(PixelProgramHandle program) override;
    RenderResult SetVertexProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    RenderResult SetPixelProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    RenderResult SetProgramConstant(RenderHandle program, std::string_view name, const float* data,
                                    std::uint32_t count) override;

    RenderResult DrawPrimitive(std::uint32_t type, std::uint32_t start_vertex, std::uint32_t primitive_count) override;
    RenderResult DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                      std::uint32_t vertex_count, std::uint32_t start_index,
                                      std::uint32_t primitive_count) override;
    RenderResult DrawPrimitiveUP(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                                 std::uint32_t stride) override;
    RenderResult DrawIndexedPrimitiveUP(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                        std::uint32_t primitive_count, const void* indices, int index_format,
                                        const void* vertices, std::uint32_t stride) override;

    RenderResult SetCursorProperties(std::uint32_t hot_x, std::uint32_t hot_y, SurfaceHandle image) override;
    bool ShowCursor(bool show) override;
    void SetCursorPosition(std::int32_t x, std::int32_t y) override;
    void SetGammaRamp(const GammaRamp& ramp) override;
    void GetGammaRamp(GammaRamp* ramp) const override { *ramp = gamma_; }

    // For tests and the backends: the current state and the resource behind a handle.
    const DeviceState& state() const { return state_; }
    Resource* Find(std::uint32_t id) const;
    // The pixels behind a surface handle (a standalone surface or a texture level), or null.
    SurfaceData* FindSurface(std::uint32_t id, Resource** owner = nullptr) const;
    bool in_scene() const { return scene_depth_ > 0; }
    int scene_depth() const { return scene_depth_; }
    bool is_lost() const { return loss_ != Loss::None; }
    // The draws handed to the back end since the device was made.
    std::uint64_t DrawCount() const { return draw_count_; }
    // The draws refused since the device was made (a bad range, layout or format), and the reason of
    // the first one (empty while none was refused).
    std::uint64_t RefusedDrawCount() const { return refused_draws_; }
    const std::string& FirstRefusedDraw() const { return first_refused_draw_; }

  protected:
    // Sets the description the device answers. A software rasterizer reports no anisotropy: every
    // anisotropic sample costs it many texel reads on the CPU, and surfaces seen edge-on (a hull close up,
    // the ground from a man's eye) froze the game for seconds. The texture-filtering setting then gives
    // plain trilinear filtering everywhere; a graphics card keeps its own maximum.
    void Describe(std::string text);
    // Sets up the back buffer and depth buffer for `params`; backends call it from their
    // constructors once they are ready (it calls the hooks below).
    RenderResult InitDevice(const PresentParams& params);
    // Frees every resource; backends call it from their destructors while their objects still work.
    void DestroyAll();
    RenderResult Fail(RenderResult r, const char* what);
    // Fail for a draw call the device will not draw: counted, and the first reason kept.
    RenderResult RefuseDraw(RenderResult r, const char* what);
    // Counts a refusal whose reason Fail has already written.
    RenderResult CountRefusal(RenderResult r);
    void ResetStateToDefaults();
    std::uint32_t render_target(std::uint32_t index) const { return render_targets_[index]; }
    std::uint32_t depth_stencil() const { return depth_stencil_; }
    std::uint32_t back_buffer() const { return back_buffer_; }
    // Call after the GPU wrote a surface: its CPU copy is stale until the next lock reads it back.
    static void MarkGpuWritten(SurfaceData& sd) { sd.cpu_valid = false; }
    // Brings a surface's CPU copy up to date (reads back from the GPU when needed).
    void SyncToCpu(Resource& owner, SurfaceData& sd);
    // Counts changes of the state groups that programs read, so backends upload only what changed.
    std::uint64_t transforms_version() const { return transforms_version_; }
    std::uint64_t vs_const_version() const { return vs_const_version_; }
    std::uint64_t ps_const_version() const { return ps_const_version_; }
    std::uint64_t lights_version() const { return lights_version_; }

    DeviceCaps caps_;
    // Why the backend refused a program (the compiler's message), added to the last error text.
    std::string program_error_;
    std::string description_ = "render device";

    // Backend hooks. The defaults do the work on the CPU copies (what the recording device uses).
    virtual RenderResult BackendCreate(Resource&) { return kRenderOk; }
    virtual void BackendDestroy(Resource&) {}
    // The back buffer (and automatic depth buffer) were made or remade for the present parameters.
    virtual RenderResult BackendResetBackBuffer() { return kRenderOk; }
    // The CPU copy of a sub-resource changed (unlock, update, fill, copy, reset to blank).
    virtual void BackendUpload(Resource&, SurfaceData&) {}
    // The GPU holds newer pixels: read them into sd.pixels.
    virtual void BackendDownload(Resource&, SurfaceData&) {}
    // A buffer range changed; `lock_flags` are those it was locked with (kLockDiscard: the rest of the
    // buffer may be dropped; kLockNoOverwrite: no draw still pending reads the range).
    virtual void BackendBufferUpdate(Resource&, std::uint32_t /*offset*/, std::uint32_t /*size*/,
                                     std::uint32_t /*lock_flags*/)
    {
    }
    virtual RenderResult BackendClear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                                      std::uint32_t color, float z, std::uint32_t stencil);
    virtual RenderResult BackendStretchRect(Resource& src_owner, SurfaceData& src, const RenderRect& sr,
                                            Resource& dst_owner, SurfaceData& dst, const RenderRect& dr,
                                            std::uint32_t filter);
    virtual RenderResult BackendColorFill(Resource& owner, SurfaceData& sd, const RenderRect& r, std::uint32_t color);
    virtual RenderResult BackendDraw(const DrawCall&) { return kRenderOk; }
    virtual RenderResult BackendPresent() { return kRenderOk; }
    virtual void BackendCursor() {}
    virtual void BackendGamma() {}

    bool cursor_visible_ = false;
    std::uint32_t cursor_hot_x_ = 0, cursor_hot_y_ = 0;
    std::int32_t cursor_x_ = 0, cursor_y_ = 0;
    std::vector<std::uint32_t> cursor_pixels_; // A8R8G8B8, top-down
    std::uint32_t cursor_width_ = 0, cursor_height_ = 0;
    GammaRamp gamma_;

  private:
    enum class Loss { None, Lost, NotReset };

    std::uint32_t NewId() { return next_id_++; }
    Resource& AddResource(ResourceKind kind);
    void DestroyResource(Resource* r);
    void Unbind(std::uint32_t id);
    RenderResult MakeSurfaceResource(std::uint32_t width, std::uint32_t height, int format, std::uint32_t usage,
                                     std::uint32_t pool, std::uint32_t multisample, SurfaceHandle* out);
    RenderResult MakeTexture(ResourceKind kind, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                             std::uint32_t levels, std::uint32_t usage, int format, std::uint32_t pool,
                             TextureHandle* out);
    RenderResult LockBuffer(Resource* r, std::uint32_t offset, std::uint32_t size, void** out, std::uint32_t flags);
    RenderResult UnlockBuffer(Resource* r, std::uint32_t bytes_written = kWholeLock);
    RenderResult ValidateLayout(DrawCall& call, std::uint32_t first_vertex, std::uint32_t last_vertex);
    const std::vector<VertexElement>* CurrentLayout(std::uint32_t* fvf_out);
    RenderResult Draw(DrawCall& call);
    void BlankDefaultPool();
    bool Recording() const { return recording_ != nullptr; }
    StateBlockData& Rec() { return *recording_; }
    void ApplyBlock(const StateBlockData& b);
    void CaptureBlock(StateBlockData& b) const;

    DeviceState state_;
    std::unique_ptr<StateBlockData> recording_;
    PresentParams params_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Resource>> resources_;
    // The last resources found, by id modulo the size (ids are never given twice): a draw looks up the
    // same few buffers over and over. An id leaves it when its resource is erased.
    static constexpr std::uint32_t kFoundSlots = 16;
    mutable std::uint32_t found_id_[kFoundSlots] = {};
    mutable Resource* found_[kFoundSlots] = {};
    // Erases a resource from the map and from the found slots.
    void EraseResource(std::uint32_t id);
    std::unordered_map<std::uint32_t, std::vector<VertexElement>> fvf_layouts_;
    // The last format looked up and its layout (the map's layouts stay where they are and are kept).
    std::uint32_t last_fvf_ = 0;
    const std::vector<VertexElement>* last_fvf_layout_ = nullptr;
    std::uint32_t next_id_ = 1;
    std::uint64_t next_serial_ = 1;
    std::uint64_t draw_count_ = 0;
    std::uint64_t refused_draws_ = 0;
    std::string first_refused_draw_;
    std::uint32_t back_buffer_ = 0;
    std::uint32_t auto_depth_ = 0;
    std::uint32_t render_targets_[kMaxRenderTargets] = {};
    std::uint32_t depth_stencil_ = 0;
    int scene_depth_ = 0;
    Loss loss_ = Loss::None;
    std::string last_error_;
    std::uint64_t transforms_version_ = 1, vs_const_version_ = 1, ps_const_version_ = 1, lights_version_ = 1;
    bool destroying_ = false;
};

// Default values of the render, texture stage and sampler states.
void render_default_state(DeviceState& s, bool has_depth);

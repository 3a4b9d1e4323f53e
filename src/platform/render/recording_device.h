/*
 * Adds two records to the device work done by RenderDeviceCore: text lines in log_, written by the
 * public overrides, and buffer ranges in buffer_uploads_, written by the protected hook the core
 * calls. Both grow from construction on until ClearLog empties them, and both stand still while
 * logging is off. Nothing links an upload to a text line, so to see the uploads of one call, clear
 * the log, make the call and then read the list.
 */
#pragma once
#include "platform/render/render_device_core.h"

#include <string>
#include <utility>
#include <vector>

// A render device that draws nothing: it logs every call that changes the device or makes, locks or
// draws with a resource, one line of text per call ("SetRenderState(27, 1)",
// "DrawPrimitiveUP(4, 2, stride 24)", with " -> <error>" appended when the call failed) and keeps the
// CPU pixels of every texture and surface, so that copies, fills, locks and device loss can be
// checked bit for bit without a GPU. Colour clears and fills write the CPU pixels; draws do not.
class RecordingDevice : public RenderDeviceCore {
  public:
    // The device is set up in full here, and the first call of the record is its CreateDevice
    // line. Code that counts lines from a fresh device has to allow for it or call ClearLog first.
    explicit RecordingDevice(const PresentParams& params = PresentParams());
    ~RecordingDevice() override;

    // Hands out the live list, not a copy: later calls add to it, ClearLog empties it, and growth
    // can invalidate references and iterators to its lines. LogText and LogLines return copies
    // that stay as they are.
    const std::vector<std::string>& log() const { return log_; }
    // The lines joined with newlines.
    std::string LogText() const;
    void ClearLog()
    {
        // Both records are emptied together so that they cover the same span of calls. The device
        // state, its resources and the logging switch are left alone.
        log_.clear();
        buffer_uploads_.clear();
    }
    // With the text log off (benchmarks) no line is kept; the calls act as before.
    void SetLogging(bool on) { logging_ = on; }
    // The description it answers, "recording device" until set: a test gives it a renderer's name (a
    // software rasterizer's holds the maximum anisotropy at 1, as on the GL device).
    void SetDescription(std::string text) { Describe(std::move(text)); }
    // Lines starting with `prefix` (for example "Draw").
    std::vector<std::string> LogLines(const std::string& prefix) const;
    // Each buffer range that went to the GPU side (unlocks, resets), oldest first.
    struct BufferUpload {
        // The fields are filled by position in BackendBufferUpdate, so a change of their order
        // here has to be made there too. The flags are those the core passes along with the range.
        std::uint32_t id, offset, size, lock_flags;
    };
    // A reference to the live list, under the same conditions as log(). It stays empty for uploads
    // made while logging is off; they are not added later.
    const std::vector<BufferUpload>& buffer_uploads() const { return buffer_uploads_; }

    // Const for the caller, yet it adds a line to the log, which is why log_ is mutable.
    RenderResult CheckFormat(std::uint32_t usage, std::uint32_t resource_type, int format) const override;
    // The one public override that writes no line; it answers as the core does.
    RenderResult CheckMultisample(std::uint32_t type) const override;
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
    RenderResult SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override;
    RenderResult SetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) override;
    RenderResult SetTransform(std::uint32_t slot, const RenderMatrix& m) override;
    // Leaves one line for the product, although the core gets there through SetTransform; the
    // inner line is removed again.
    RenderResult MultiplyTransform(std::uint32_t slot, const RenderMatrix& m) override;
    RenderResult SetViewport(const RenderViewport& vp) override;
    RenderResult SetScissorRect(const RenderRect& r) override;
    RenderResult SetMaterial(const RenderMaterial& m) override;
    RenderResult SetLight(std::uint32_t index, const RenderLight& light) override;
    RenderResult LightEnable(std::uint32_t index, bool enable) override;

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
    // Reference counts are logged as "AddRef(#5) = 2", and Release likewise, so the life of a
    // handle can be followed through the log by its number.
    std::uint32_t AddRef(RenderHandle h) override;
    std::uint32_t Release(RenderHandle h) override;

    RenderResult GetSurfaceLevel(TextureHandle tex, std::uint32_t level, SurfaceHandle* out) override;
    RenderResult GetCubeMapSurface(TextureHandle tex, std::uint32_t face, std::uint32_t level,
                                   SurfaceHandle* out) override;
    RenderResult LockRect(SurfaceHandle surface, const RenderRect* rect, LockedRect* out, std::uint32_t flags) override;
    RenderResult UnlockRect(SurfaceHandle surface) override;
    RenderResult LockBox(TextureHandle volume, std::uint32_t level, const RenderBox* box, LockedBox* out,
                         std::uint32_t flags) override;
    RenderResult UnlockBox(TextureHandle volume, std::uint32_t level) override;
    RenderResult LockVertexBuffer(VertexBufferHandle vb, std::uint32_t offset, std::uint32_t size, void** out,
                                  std::uint32_t flags) override;
    // Default arguments are picked by the static type of the object, so a call through a base
    // reference uses the default declared in the base, not this one. The value also selects the
    // shorter form of the log line.
    RenderResult UnlockVertexBuffer(VertexBufferHandle vb, std::uint32_t bytes_written = kWholeLock) override;
    RenderResult LockIndexBuffer(IndexBufferHandle ib, std::uint32_t offset, std::uint32_t size, void** out,
                                 std::uint32_t flags) override;
    RenderResult UnlockIndexBuffer(IndexBufferHandle ib) override;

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
    RenderResult SetFVF(std::uint32_t fvf) override;
    RenderResult SetVertexDeclaration(VertexDeclHandle decl) override;
    RenderResult SetStreamSource(std::uint32_t stream, VertexBufferHandle vb, std::uint32_t offset,
                                 std::uint32_t stride) override;
    RenderResult SetIndices(IndexBufferHandle ib) override;
    RenderResult SetVertexProgram(VertexProgramHandle program) override;
    RenderResult SetPixelProgram(PixelProgramHandle program) override;
    RenderResult SetVertexProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    RenderResult SetPixelProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    // The name is used only during the call as far as the log goes: its characters are copied into
    // the line, so the view need not outlive the call on that account.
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

  protected:
    // Protected because the core calls it when a buffer range goes to the GPU side; there is no
    // GPU here, so recording the range is all it does.
    void BackendBufferUpdate(Resource& r, std::uint32_t offset, std::uint32_t size, std::uint32_t lock_flags) override;

  private:
    // The attribute lets the compiler check the arguments against the format. Its numbers count
    // the hidden this pointer as 1, so r is 2, the format 3 and the first value 4. Note has no
    // result argument, which moves its numbers down by one.
    RenderResult Log(RenderResult r, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    void Note(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Mutable for the sake of the const query CheckFormat. Lines are in the order in which calls
    // finished, which for nested calls puts the inner one first.
    mutable std::vector<std::string> log_;
    std::vector<BufferUpload> buffer_uploads_;
    // On from the start, so that the CreateDevice line is kept; SetLogging can only be called once
    // the constructor is done.
    bool logging_ = true;
};

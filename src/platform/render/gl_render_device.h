#pragma once
#include "platform/render/gl_program.h"
#include "platform/render/render_device_core.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;

// The render device over OpenGL 3.3 core (with clip control, so that clip-space depth runs from 0 to
// 1 and row 0 of every surface is its top row, as the game's code expects). It draws into a back
// buffer of its own (a framebuffer object in the back-buffer format with a 24-bit depth and 8-bit
// stencil buffer, multisampled when asked) and presents it to the window with a vertical flip, at
// swap interval 0. Textures, surfaces and buffers keep CPU copies in the game's layout (see
// render_device.h); what the GPU draws is read back only when a surface is locked.
//
// Conventions fixed here: pre-transformed and transformed vertices land on the pixels the original
// lit (its pixel centres are on integer coordinates); clockwise culling removes triangles that run
// clockwise on the screen; matrices are the game's row-vector matrices; vertex colours are
// 0xAARRGGBB words read as normalised B, G, R, A bytes; textures are stored B, G, R, A.
class GlRenderDevice : public RenderDeviceCore {
  public:
    // Attaches a GL 3.3 core context to `window` (made with SDL_WINDOW_OPENGL), or to a hidden window
    // of its own when `window` is null (tests; SDL's offscreen driver works without a display).
    // Null, with the reason in `error`, when no suitable context can be made.
    static std::unique_ptr<GlRenderDevice> Create(SDL_Window* window, const PresentParams& params, std::string* error);
    ~GlRenderDevice() override;

    RenderResult CheckMultisample(std::uint32_t type) const override;

    SDL_Window* window() const { return window_; }
    // Waits until the GPU has finished everything (benchmarks).
    void Finish();
    // Counting the pixels each draw writes (those that pass the depth and stencil tests and are not
    // discarded, blended or not): from `CountCoveredPixels(true)` on, every draw is measured with an
    // occlusion query; `CoveredPixels` waits for those still out and gives the sum so far.
    void CountCoveredPixels(bool on);
    std::uint64_t CoveredPixels();
    // Of those, the pixels of draws that sample a texture with anisotropic filtering (each such pixel
    // costs the software rasterizer up to that many samples).
    std::uint64_t AnisotropicPixels();
    // The pixels the draws ran their fragment program for, those the alpha test or the depth test then
    // dropped included (a pipeline-statistics query beside the occlusion query); 0 where the GL has none.
    std::uint64_t ShadedPixels();
    // While `when` says no, draws are prepared as ever (states, program, uniforms, vertices) but not
    // handed to the GL, clears are left out and nothing is presented, so nothing is rasterised; copies
    // between surfaces are still made. Empty: always. A run that looks only at a late frame's picture
    // spares the software rasteriser the frames before it.
    void RasteriseWhen(std::function<bool()> when) { rasterise_when_ = std::move(when); }
    // Number of programs in the cache, those that failed to link included (tests).
    std::size_t program_count() const { return programs_.size(); }
    // Number of programs built (linked or attempted) since the device was made (tests).
    std::size_t program_builds() const { return program_builds_; }
    // Number of stage texts compiled since the device was made (tests).
    std::size_t shader_compiles() const { return shader_cache_.compiles; }

  protected:
    RenderResult BackendCreate(Resource& r) override;
    void BackendDestroy(Resource& r) override;
    RenderResult BackendResetBackBuffer() override;
    void BackendUpload(Resource& owner, SurfaceData& sd) override;
    void BackendDownload(Resource& owner, SurfaceData& sd) override;
    void BackendBufferUpdate(Resource& r, std::uint32_t offset, std::uint32_t size, std::uint32_t lock_flags) override;
    RenderResult BackendClear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                              std::uint32_t color, float z, std::uint32_t stencil) override;
    RenderResult BackendStretchRect(Resource& src_owner, SurfaceData& src, const RenderRect& sr, Resource& dst_owner,
                                    SurfaceData& dst, const RenderRect& dr, std::uint32_t filter) override;
    RenderResult BackendColorFill(Resource& owner, SurfaceData& sd, const RenderRect& r, std::uint32_t color) override;
    RenderResult BackendDraw(const DrawCall& call) override;
    RenderResult BackendPresent() override;
    void BackendCursor() override;
    void BackendGamma() override;

  private:
    GlRenderDevice() = default;
    bool Init(SDL_Window* window, const PresentParams& params, std::string* error);

    struct VertexArray {
        GLuint vao = 0;
        GLuint element_buffer = 0;
        struct Stream {
            GLuint buffer = 0;
            std::uintptr_t offset = ~std::uintptr_t{0};
            std::uint32_t stride = 0;
        } streams[kMaxStreams];
    };
    struct LayoutHash {
        std::size_t operator()(const std::vector<VertexElement>& v) const;
    };
    struct LayoutEqual {
        bool operator()(const std::vector<VertexElement>& a, const std::vector<VertexElement>& b) const;
    };
    struct SamplerKey {
        std::uint32_t v[kSamplerStateCount];
        bool operator==(const SamplerKey& o) const;
    };
    struct SamplerKeyHash {
        std::size_t operator()(const SamplerKey& k) const;
    };
    // GL state last set, so that draws change only what differs.
    struct Applied {
        bool valid = false;
        std::uint32_t rs[kRenderStateCount];
        RenderViewport viewport;
        RenderRect scissor;
    };

    void MakeCurrent();
    void AttachColor(GLenum target, GLenum attachment, Resource& owner, SurfaceData& sd);
    void AttachSurface(GLenum target, GLenum attachment, std::uint32_t surface_id);
    bool SyncDrawFramebuffer();
    void MarkTargetsWritten();
    GLuint ResolvedTexture(Resource& owner, SurfaceData& sd);
    void ApplyRenderStates();
    void ApplyViewport();
    void BindTextures();
    GlProgram* UseProgram(const DrawCall& call);
    void UploadUniforms(GlProgram& p, std::uint32_t primitive_type);
    bool BindVertices(const DrawCall& call, std::uint32_t* first_vertex, GLintptr* index_offset);
    std::uintptr_t RingWrite(GLuint buffer, GLenum target, std::uint32_t& head, std::uint32_t size, const void* data,
                             std::uint32_t size_bytes, std::uint32_t align);
    bool IsRenderable(int format) const;

    SDL_Window* window_ = nullptr;
    bool own_window_ = false;
    bool own_video_ = false;
    void* context_ = nullptr;
    GLuint draw_fbo_ = 0, read_fbo_ = 0, blit_fbo_ = 0;
    std::uint32_t attached_[kMaxRenderTargets + 1] = {};
    std::uint64_t attached_serial_[kMaxRenderTargets + 1] = {};
    bool draw_fbo_bound_ = false;
    // The pixel count of the draws (CountCoveredPixels): queries waiting for their result, free ones.
    void CollectCoverage();
    bool count_coverage_ = false;
    std::vector<GLuint> coverage_pending_, coverage_free_;
    std::vector<bool> coverage_anisotropic_; // beside coverage_pending_
    std::uint64_t covered_pixels_ = 0, anisotropic_pixels_ = 0;
    bool count_shading_ = false; // the GL counts fragment program runs
    std::vector<GLuint> shading_pending_, shading_free_;
    std::uint64_t shaded_pixels_ = 0;
    bool draw_anisotropic_ = false; // the draw's bound samplers (BindTextures)
    std::function<bool()> rasterise_when_;
    bool Rasterising() const { return !rasterise_when_ || rasterise_when_(); }
    bool fbo_complete_ = false;
    Applied applied_;
    // A null entry is a key whose program failed to build: it is not tried again.
    std::unordered_map<ProgramKey, std::unique_ptr<GlProgram>, ProgramKeyHash> programs_;
    std::size_t program_builds_ = 0;
    GlShaderCache shader_cache_;
    GLuint current_program_ = 0;
    std::unordered_map<std::vector<VertexElement>, VertexArray, LayoutHash, LayoutEqual> vertex_arrays_;
    GLuint bound_vao_ = 0;
    std::unordered_map<SamplerKey, GLuint, SamplerKeyHash> samplers_;
    GLuint bound_sampler_[kMaxTextureStages] = {};
    GLuint bound_texture_[kMaxTextureStages] = {};
    GLenum bound_target_[kMaxTextureStages] = {};
    GLuint ring_vertices_ = 0, ring_indices_ = 0;
    std::uint32_t ring_vertex_head_ = 0, ring_index_head_ = 0;
    bool anisotropy_ = false;
    GLint max_samples_ = 0;
    void* sdl_cursor_ = nullptr;
};

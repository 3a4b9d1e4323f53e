#pragma once
#include "gfx/gfx_device_base.h"
#include "platform/render/render_device.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BitmapFont;

// One texture of the device, by id.
struct TextureRecord {
    std::string name; // up to 31 characters
    int id = -1;
    int width = 0, height = 0;
    int bits_per_pixel = 32;
    int format = 0;
    int flags = 0;
    class GfxDevice* owner = nullptr; // the device that read it from a file; null for created textures
    bool from_file = false;
    TextureHandle texture; // a texture (flags without 2 and 4) ...
    SurfaceHandle surface; // ... or a surface (flags 2 or 4)
    bool is_surface = false;
    int refs = 0;
    bool resident = false;
    // Its file could not be read again: it is not tried on every use, only at the next
    // ReloadTextures or device reset.
    bool reload_failed = false;
    // Its default-pool object was released before a reset and is to be made again after it.
    bool lost_in_reset = false;
    std::uint32_t last_use = 0;
    bool alpha_test = false, alpha_blend = false, glow = false;
    int db_value = 0;
};

// Texture load flags.
enum : int {
    kTexOneLevel = 0x1,
    kTexOffscreenSurface = 0x2,
    kTexRenderTarget = 0x4,
    kTexMainSet = 0x8,
    kTexKeepFormat = 0x10,
    kTexSecondSet = 0x20,
    kTexKeepRecord = 0x40,
    kTexBlackKey = 0x200,
    kTexVolume = 0x400,
};

// The drawing hints of one texture name from "TextureDB.ini".
struct TextureDBEntry {
    bool alpha_test = false, alpha_blend = false, glow = false;
    int value = 0;
};
// Reads the text of "TextureDB.ini" into `db`, keyed by lower-case name; a later line for a name
// replaces the earlier one.
void texture_db_parse(std::string_view text, std::map<std::string, TextureDBEntry>& db);

// A textured quad kept for the end of the pass (GfxDevice::QueueQuad).
struct QueuedQuad {
    int texture = -1;
    bool depth_write = false, alpha_blend = false;
    Vector corners[4];
    float uv[8] = {};
    Matrix matrix;
};

struct VertexBufferRecord {
    VertexBufferHandle buffer;
    int type = 9;
    int count = 0;
    int id = -1;
    int stride = 0;
    std::uint32_t usage = 0;
};

struct IndexBufferRecord {
    IndexBufferHandle buffer;
    int count = 0;
    int id = -1;
    bool dynamic = false;
};

struct PixelShaderRecord {
    std::string code; // the program text, kept to make the shader again after a device reset
    int id = -1;
    PixelProgramHandle shader;
};

// A light of the device by index: the render device's description of it and whether it is on.
struct LightRecord {
    RenderLight light;
    bool enabled = false;
};

struct DeviceCursor {
    bool shown = false;
    int hot_x = -1, hot_y = -1;
    std::string name;
};

// Areas outside the device that keep objects of the render device register how those are released
// before a reset of a lost device and made again after it; an area not registered takes no part.
enum class GfxDeviceClient {
    EffectList,    // the live effect list's shared buffers: released first, made again on next use
    TerrainTrees,  // the terrain engine's tree buffer
    ShaderManager, // the shader manager's render targets and the programs it owns; `created` runs once
    Meshes,        // model meshes whose dynamic vertex buffers come back empty: they upload their vertices
    Count,
};
struct GfxDeviceClientHooks {
    void (*created)() = nullptr; // at the end of GfxDevice::Create
    void (*release)() = nullptr;
    void (*restore)() = nullptr;
};
void gfx_device_set_client(GfxDeviceClient client, const GfxDeviceClientHooks& hooks);
// Runs a client's hook (0 created, 1 release, 2 restore) when it registered one.
void gfx_device_run_client(GfxDeviceClient client, int which);

// How the device gets its render device: on the window, with the presentation parameters; null with
// the reason in `error` when none can be made. The game's default makes the OpenGL device; tests set
// one that makes a RecordingDevice.
using RenderDeviceFactory = std::unique_ptr<RenderDevice> (*)(PlatformWindow* window, const PresentParams& params,
                                                              std::string* error);
extern RenderDeviceFactory render_device_factory;

// Vertex format and stride of the device's vertex types 0..8 (0 for another type).
std::uint32_t gfx_vertex_type_fvf(int type);
int gfx_vertex_type_stride(int type);

// The graphics device: the one object through which everything is drawn, over the render device.
// Textures, buffers, pixel shaders, fonts and lights are referred to by integer ids (-1: none).
class GfxDevice : public GfxDeviceBase {
  public:
    explicit GfxDevice(int adapter);
    ~GfxDevice() override;

    // Device (frame and loss in gfx_device_frame.cpp).
    int Create(PlatformWindow* window) override;
    bool HasCompatibleAdapter() override;
    int Shutdown() override;
    const char* GetDeviceDescription() override;
    const char* GetLastErrorText() override;
    void QueueViewportEffect(int index, const Matrix& matrix, ExplosionEmitter* emitter) override;

    // Textures (gfx_created_textures.cpp; file textures are the texture cache's).
    int LoadTexture(const char* name, int format, int flags, int width, int height) override;
    int FindTexture(const char* name, bool only_this_device, int width, int height, int flags) override;
    int CloneTexture(int id) override;
    int CreateTextureFromBitmap(const DibBitmap* bitmap, int format, int flags) override;
    int CreateTexture(int width, int height, const char* name, int format, int flags) override;
    void* LockTexture(int id, int* format, int* pitch) override;
    void UnlockTexture(int id) override;
    void ReleaseTexture(int id) override;
    void SetTexture(int id, int stage) override;
    void ReloadTextures() override;
    void AddTextureRef(int id) override;
    TextureRecord* GetTextureRecord(int id) override;
    int GetTextureCount() override;
    int GetTextureWidth(int id) override;
    int GetTextureHeight(int id) override;
    int GetTextureByteSize(int id) override;
    int GetTextureFormat(int id) override;

    // Viewports and matrix stacks (gfx_viewports.cpp).
    void SelectViewport(int index) override;
    void SetViewport(int index, const Viewport& viewport) override;
    void Flip(int texture, int x, int y) override;
    void Clear(int flags) override;
    int SaveScreenshot(const char* file_name) override;
    bool Reset() override;
    bool BeginRenderToTexture(int id) override;
    bool EndRenderToTexture() override;
    bool IsInScene() override;
    void SetPerspective(float field_of_view, float near_distance, float far_distance) override;
    void SetOrtho(float width, float near_distance, float far_distance) override;
    void GetPM(Matrix& out) override;
    void GetPM(float* out) override;
    void SetPM(const Matrix& m) override;
    void SetPM(const float* m) override;
    void LoadIdentityPM() override;
    int PushPM() override;
    void PopPM() override;
    void LoadIdentityMWM() override;
    void MultMWM(const Matrix& m) override;
    int PushMWM() override;
    void PopMWM() override;
    void GetMWM(Matrix& out) override;
    void GetMWM(float* out) override;
    void SetMWM(const Matrix& m) override;
    void SetMWM(const float* m) override;
    void MultWVM(const Matrix& m) override;
    void GetWVM(Matrix& out) override;
    void GetWVM(float* out) override;
    void SetWVM(const Matrix& m) override;
    void SetWVM(const float* m) override;
    void LoadIdentityWVM() override;
    int PushWVM() override;
    void PopWVM() override;
    int BeginScene() override;
    void EndScene() override;
    void SetFog(int mode, float start, float end, float density, std::uint32_t colour) override;
    // which: 1 colour (ARGB), 2 depth (float), 4 stencil (int); others are ignored.
    void SetClearValue(int which, const void* value) override;
    bool IsDirect3D() override { return true; }

    // Options.
    bool SetHardwareTL(bool on) override;
    bool SetSpecularLighting(bool on) override;
    void SetCompressedTextures(bool on) override;
    float GetPixelShaderVersion() override;
    float GetVertexShaderVersion() override;

    // Render states, lights and materials (gfx_render_states.cpp).
    void SetTextureFactor(std::uint32_t colour) override;
    void FlushStates() override;
    void SetTextureStageState(int stage, int type, std::uint32_t value) override;
    bool SupportsWBuffer() override;

    // Buffers and draws (the buffer and draw area).
    RenderResult DrawVB(int vb, int start, int primitives, int type) override;
    RenderResult DrawIndexedVBWithShader(int vb, int min_index, int vertices, int ib, int start_index, int primitives,
                                         VertexProgramHandle shader, int type) override;
    RenderResult DrawIndexedVB(int vb, int min_index, int vertices, int ib, int start_index, int primitives,
                               int type) override;
    RenderResult DrawPrimitiveUP(const void* vertices, int primitives, int stride, std::uint32_t fvf,
                                 int type) override;
    RenderResult DrawPrimitiveUPWithShader(const void* vertices, int primitives, int stride, VertexProgramHandle shader,
                                           int type) override;
    RenderResult DrawTriangle(const Vector& p0, const Vector& p1, const Vector& p2, const float* t0, const float* t1,
                              const float* t2) override;
    void DrawLine3DVec(const Vector& a, const Vector& b, std::uint32_t colour) override;
    void DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t colour) override;
    void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour) override;
    void DrawBox(const Vector& a, const Vector& b, std::uint32_t colour) override;
    void QueueQuad(const Matrix& m, int texture, bool alpha_blend, bool depth_write, const Vector* corners,
                   const float* uv) override;
    void DrawQueuedQuads() override;
    void ForgetQueuedQuads() override;
    void DrawAxes(const void* object, float length) override;

    int CreateLight() override;
    int CountEnabledLights() override;
    int GetLightIdByIndex(int n) override;
    void DeleteLight(int index) override;
    void SetLightDirection(int index, const Vector& v) override;
    void SetLightDiffuse(int index, std::uint32_t argb) override;
    void SetLightSpecular(int index, std::uint32_t argb) override;
    void SetLightAmbient(int index, std::uint32_t argb) override;
    void SetLightRange(int index, float range) override;
    void SetLightFalloff(int index, float falloff) override;
    void SetLightAttenuation(int index, float a0, float a1, float a2) override;
    void SetLightSpotCone(int index, float inner, float outer) override;
    void EnableLight(int index, bool on) override;
    void SetLightType(int index, int type) override;
    void SetLightPosition(int index, const Vector& v) override;
    void GetLightType(int index, int& type) override;
    void GetLightDirection(int index, Vector& v) override;
    void GetLightPosition(int index, Vector& v) override;
    void GetLightDiffuse(int index, std::uint32_t& argb) override;
    void GetLightSpecular(int index, std::uint32_t& argb) override;
    void GetLightAmbient(int index, std::uint32_t& argb) override;
    void GetLightRange(int index, float& range) override;
    void GetLightFalloff(int index, float& falloff) override;
    void GetLightAttenuation(int index, float& a0, float& a1, float& a2) override;
    void GetLightSpotCone(int index, float& inner, float& outer) override;
    bool IsLightEnabled(int index) override;

    int CreateVertexBuffer(int count, int type, std::uint32_t usage) override;
    int ReleaseVertexBuffer(int id) override;
    void* LockVertexBuffer(int id, int first, int count, std::uint32_t flags) override;
    void UnlockVertexBuffer(int id, int vertices_written = -1) override;
    int GetVertexBufferCount(int id) override;
    int GetVertexBufferType(int id) override;
    int CreateIndexBuffer(int count) override;
    int CreateDynamicIndexBuffer(int count) override;
    int ReleaseIndexBuffer(int id) override;
    std::uint16_t* LockIndexBuffer(int id, int first, int count) override;
    void UnlockIndexBuffer(int id) override;
    int GetIndexBufferCount(int id) override;
    int AssemblePixelShader(const char* text, int length) override;
    bool SetPixelShader(int id) override;
    void SetPixelShaderConstant(int first, const float* values, int count) override;
    bool SupportsPixelShaders() override;
    RenderResult DrawIndexedVBFixed(int vb, int min_index, int vertices, int ib, int start_index, int primitives,
                                    int type) override;
    RenderResult DrawIndexedPrimitiveUP(const void* vertices, int vertex_type, int vertex_count,
                                        const std::uint16_t* indices, int primitives, int type) override;
    void SetMaterial(const RenderMaterial& material) override;

    // Text (the fonts' area).
    int DrawText(const char* text, int x, int y, std::uint32_t colour, int horizontal, int vertical,
                 const RenderRect* clip, std::uint32_t background) override;
    int GetTextWidth(const char* text, int count) override;
    int GetTextHeight(const char* text, int count) override;
    void DeleteFont(int id) override;
    void SelectFont(int id) override;
    int CreateFontFromLogFont(const char* face, const LogFont* descriptor) override;
    int CreateFont(const char* face, int height, int flags) override;
    // Draws the queued text of every font, in font-id order.
    void FlushText() override;

    // Copies and fills.
    void BlitTextureToBackBuffer(int id, int dx, int dy, int sx, int sy, int w, int h, std::uint32_t key) override;
    void CopyBackBufferToTexture(int id, int sx, int sy, int dx, int dy, int w, int h) override;
    void CopyTextureRect(int dst, int src, int dx, int dy, int sx, int sy, int w, int h, std::uint32_t key) override;
    void StretchTexture(int dst, int src) override;
    void FillTexture(int id, std::uint32_t colour) override;
    void DrawRect(int x1, int y1, int x2, int y2, std::uint32_t colour) override;
    void FillRect(int x1, int y1, int x2, int y2, std::uint32_t colour) override;

    int SetCursorImage(const char* file_name, int hot_x, int hot_y) override;
    void ShowCursor(int show) override;
    int SetCursorPosition(int x, int y) override;
    int GetAvailableTextureMem() override;
    bool UsesCompressedTextures();

    // Not virtual.
    void SetState(int n, int value)
    {
        if (n >= 0 && n < kCachedStateCount) states[n].wanted = value;
    }
    // The value cached state n holds now (-1: none yet, or no such state).
    int GetState(int n) const { return n >= 0 && n < kCachedStateCount ? states[n].wanted : -1; }
    void PushState(int n, int value);
    int PopState(int n);
    void SetInitialStates();
    void SetLoadingMode(int flag) { loading = std::uint8_t(flag); }
    // FullScreenAA: 1 none, 3 six samples, other values as they are.
    void SetMultiSampleType(int level);
    void SetGamma(float gamma);
    // Waits while the device is lost (pumping the window messages); true.
    bool WaitForDevice();
    // Applies the current viewport to the render device: 1, or -1 on failure.
    int CreateViewport();
    void DrawViewportEffects(int index);
    // The clipped rectangle copy between two surfaces; key 0 copies every pixel, another key skips the
    // source pixels whose red, green and blue equal the key's.
    bool CopySurfaceRect(SurfaceHandle dst, SurfaceHandle src, int dx, int dy, int sx, int sy, int w, int h,
                         std::uint32_t key);
    // The object of a created texture from a bitmap (flags 2 and 4: a surface of the render target's
    // format; else a texture in `format`, chosen among the supported ones unless flag 0x10).
    RenderHandle LoadBMPSurface(const DibBitmap* bitmap, int& format, int flags);
    // The first supported format of the wanted format's row, written back too; 0 when none.
    int ChooseTextureFormat(int& format);
    int RegisterTexture(RenderHandle object, int flags);
    // File textures (the texture cache).
    RenderHandle ReadTextureFile(const char* name, int format, int flags, int width, int height);
    void EvictIdleTextures();
    void LoadTextureDB();
    // Reads a file texture again when it has no object; false when that fails.
    bool RestoreTexture(TextureRecord& record);
    // Takes over another device's record under the same id; the id, or -1.
    int ImportTexture(GfxDevice* other, int id);
    bool GetTextureAlphaTest(int id);
    bool GetTextureAlphaBlend(int id);
    bool GetTextureGlow(int id);
    int GetTextureDBValue(int id);
    void DrawLine3DNoDepth(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour);
    bool DeletePixelShader(int id);
    // Copies a rectangle of render target 0 into a render-target texture.
    void StretchRenderTargetToTexture(int id, int sx, int sy, int dx, int dy, int w, int h);

    // The window procedure's view of device loss.
    void SetDeviceLost(bool lost) { device_lost = lost; }
    bool DeviceLost() const { return device_lost; }
    // The two resource sets searched for textures with load flags 8 and 0x20.
    void SetTextureSources(int main_set, int second_set)
    {
        texture_set_main = main_set;
        texture_set_second = second_set;
    }

    // The render device beneath, for code that draws on it directly; null before Create and after
    // Shutdown.
    RenderDevice* render() const { return render_.get(); }
    int width() const { return device_width; }
    int height() const { return device_height; }

    // Fields.
    // Tells one device object from another, from 1 on (model meshes are shared only on one device).
    std::uint32_t serial = 0;
    int texture_set_main = 0;
    int texture_set_second = 0;
    bool present_retry = false;
    float gamma = 1.0f;
    int scene_level = 0;
    Matrix pm_stack[10];
    Matrix mwm_stack[30];
    Matrix wvm_stack[30];
    int pm_top = 0, mwm_top = 0, wvm_top = 0;
    PlatformWindow* window = nullptr;
    PresentParams present_params;
    std::map<int, TextureRecord> textures;
    std::map<int, VertexBufferRecord> vertex_buffers;
    std::map<int, IndexBufferRecord> index_buffers;
    std::map<int, PixelShaderRecord> pixel_shaders;
    std::map<int, BitmapFont*> fonts;
    std::map<int, LightRecord> lights;
    std::map<std::string, TextureDBEntry> texture_db;
    std::vector<QueuedQuad> queued_quads; // the oldest first; drawn newest first
    // The effects of a viewport being drawn, swapped with its list so that both keep their storage.
    std::vector<ViewportEffectEntry> viewport_effects_drawing;
    bool viewport_effects_busy = false;
    std::uint32_t clear_colour = 0xff000000u;
    float clear_depth = 1.0f;
    std::uint32_t clear_stencil = 0;
    int fog_mode = 3;
    float fog_start = 200.0f, fog_end = 2000.0f, fog_density = 0.01f;
    std::uint32_t fog_colour = 0xff000000u;
    // A reset put the device's fog back to its defaults: the next SetFog is sent even when it repeats
    // the cached values.
    bool fog_unsent = false;
    bool adapter_choice = false;
    DeviceCaps caps;
    std::string description;
    std::vector<int> supported_formats;
    SurfaceDesc back_buffer_desc;
    BitmapFont* current_font = nullptr;
    int next_font_id = 0;
    float frame_seconds = 0.1f;
    std::uint32_t last_idle_check = 0;
    GfxDevice* next_device = nullptr;
    SurfaceHandle black_surface, saved_target, saved_depth;
    bool rendering_to_texture = false;
    bool device_lost = false;
    DeviceCursor cursor;
    bool compressed_textures = false;
    int device_width = 0, device_height = 0;

  protected:
    Matrix CurrentPM() override { return pm_stack[pm_top]; }
    Matrix CurrentMWM() override { return mwm_stack[mwm_top]; }
    Matrix CurrentWVM() override { return wvm_stack[wvm_top]; }

  private:
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();
    void SetDefaultStageStates();
    void SendTransform(std::uint32_t slot, const Matrix& m);
    void SendLight(int index);
    void StoreError(RenderResult r);
    // The surface of a texture record (its own surface, or level 0 of its texture with a reference the
    // caller releases).
    SurfaceHandle RecordSurface(TextureRecord& record, bool* release);

    std::unique_ptr<RenderDevice> render_;
    std::string last_error_;
    bool has_error_ = false;
};

// Every device object, newest first.
extern GfxDevice* gfx_device_chain;
// The millisecond clock of the last GfxDevice::Flip (0 until the first).
extern std::uint32_t gfx_last_flip_time;
// The id counters: they start at 0 and never go back.
extern int gfx_next_texture_id;
extern int gfx_next_vertex_buffer_id;
extern int gfx_next_index_buffer_id;
extern int gfx_next_pixel_shader_id;

// The one graphics device of the game, null before the start-up creates it.
extern GfxDevice* gfx_device;

// The size of a picture loaded through the one graphics device as a texture (released again). False
// without a device or when the picture cannot be loaded.
bool gfx_texture_size(const char* name, int& width, int& height);

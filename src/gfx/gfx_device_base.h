#pragma once
#include "core/matrix.h"
#include "core/vector.h"
#include "gfx/dib_bitmap.h"
#include "gfx/viewport.h"
#include "platform/render/render_types.h"

#include <cstdint>
#include <memory>
#include <vector>

class ExplosionEmitter;
struct PlatformWindow;
struct TextureRecord;
struct LogFont;

// The resource sets through which the graphics and model code finds its files: a file is looked up
// in `archive_main` ("RESLIB4.RES") and, only when absent there, in `archive_fallback` ("RESLIB2.RES").
// 0 when the set could not be opened.
extern int archive_main;
extern int archive_fallback;
// Live GfxDeviceBase objects; the first opens the two sets and the last closes every set.
extern int gfx_device_base_count;

// One of the sixteen render states that the device caches: the value drawing code wants, the value
// last sent to the render device (-1: none yet), and the values saved by PushState.
struct CachedState {
    std::int32_t wanted = -1;
    std::int32_t sent = -1;
    std::vector<std::int32_t> stack{-1};
};
// The cached states by index, each standing for one render state.
enum CachedStateIndex : int {
    kStateZEnable = 0,
    kStateFillMode = 1,
    kStateZWrite = 2,
    kStateSrcBlend = 3,
    kStateDestBlend = 4,
    kStateCullMode = 5,
    kStateZFunc = 6,
    kStateAlphaBlend = 7,
    kStateFogEnable = 8,
    kStateSpecular = 9,
    kStateDepthBias = 10,
    kStateClipping = 11,
    kStateLighting = 12,
    kStateAmbient = 13,
    kStateColorVertex = 14,
    kStateNormalizeNormals = 15,
};
constexpr int kCachedStateCount = 16;

// The abstract device: every operation of the graphics device. A device that draws nothing (the base
// itself, used by code that runs without graphics) answers 0, false or null; the mapping between world
// and screen and the sphere test are real here and shared by every device.
class GfxDeviceBase {
  public:
    GfxDeviceBase();
    virtual ~GfxDeviceBase();
    GfxDeviceBase(const GfxDeviceBase&) = delete;
    GfxDeviceBase& operator=(const GfxDeviceBase&) = delete;

    // Device.
    virtual int Create(PlatformWindow* window) = 0;
    virtual bool HasCompatibleAdapter() { return false; }
    virtual int Shutdown() = 0;
    virtual const char* GetDeviceDescription() = 0;
    virtual const char* GetLastErrorText() = 0;
    virtual void QueueViewportEffect(int index, const Matrix& matrix, ExplosionEmitter* emitter) = 0;

    // Textures.
    virtual int LoadTexture(const char*, int, int, int, int) { return 0; }
    virtual int FindTexture(const char*, bool, int, int, int) { return 0; }
    virtual int CloneTexture(int) { return 0; }
    virtual int CreateTextureFromBitmap(const DibBitmap*, int, int) { return 0; }
    virtual int CreateTexture(int, int, const char*, int, int) { return 0; }
    virtual void* LockTexture(int, int*, int*) { return nullptr; }
    virtual void UnlockTexture(int) {}
    virtual void ReleaseTexture(int) {}
    virtual void SetTexture(int, int) {}
    virtual void ReloadTextures() {}
    virtual void AddTextureRef(int) {}
    virtual TextureRecord* GetTextureRecord(int) { return nullptr; }
    virtual int GetTextureCount() { return 0; }
    virtual int GetTextureWidth(int) { return 0; }
    virtual int GetTextureHeight(int) { return 0; }
    virtual int GetTextureByteSize(int) { return 0; }
    virtual int GetTextureFormat(int) { return 22; }

    // Viewports.
    virtual void SelectViewport(int) {}
    virtual void SetViewport(int, const Viewport&) {}
    // Whether a sphere, its centre placed by `matrix` (normally into view space), can be seen in the
    // current viewport; a conservative test. A size factor s other than 0 also drops spheres too
    // small to matter (64 x radius x s below the distance).
    virtual bool IsSphereVisible(const Matrix& matrix, const Vector& centre, float radius, float size_factor);

    // Frame.
    virtual void Flip(int, int, int) {}
    virtual void Clear(int flags) = 0;
    virtual int SaveScreenshot(const char*) { return 0; }
    virtual bool Reset() { return false; }
    virtual bool BeginRenderToTexture(int) { return false; }
    virtual bool EndRenderToTexture() { return false; }
    virtual bool IsInScene() { return false; }

    // Matrix stacks. Get copies the current matrix out; the float forms take or give 16 values, row by row.
    virtual void SetPerspective(float, float, float) {}
    virtual void SetOrtho(float, float, float) {}
    virtual void GetPM(Matrix&) {}
    virtual void GetPM(float*) {}
    virtual void SetPM(const Matrix&) {}
    virtual void SetPM(const float*) {}
    virtual void LoadIdentityPM() {}
    virtual int PushPM() { return 0; }
    virtual void PopPM() {}
    virtual void LoadIdentityMWM() {}
    virtual void MultMWM(const Matrix&) {}
    virtual int PushMWM() { return 0; }
    virtual void PopMWM() {}
    virtual void GetMWM(Matrix&) {}
    virtual void GetMWM(float*) {}
    virtual void SetMWM(const Matrix&) {}
    virtual void SetMWM(const float*) {}
    virtual void MultWVM(const Matrix&) {}
    virtual void GetWVM(Matrix&) {}
    virtual void GetWVM(float*) {}
    virtual void SetWVM(const Matrix&) {}
    virtual void SetWVM(const float*) {}
    virtual void LoadIdentityWVM() {}
    virtual int PushWVM() { return 0; }
    virtual void PopWVM() {}
    // Screen point (pixels and depth 0..1) to world point, through the current matrices and viewport.
    virtual void Unproject(const Vector& screen, Vector& world);
    // World point to screen point (pixels of the back buffer and depth 0..1).
    virtual void Project(const Vector& world, Vector& screen);

    virtual int BeginScene() { return 0; }
    virtual void EndScene() {}
    virtual void SetFog(int, float, float, float, std::uint32_t) {}
    virtual void SetClearValue(int, const void*) {}
    virtual bool IsDirect3D() { return false; }

    // Options.
    virtual bool SetHardwareTL(bool) { return false; }
    virtual bool SetSpecularLighting(bool) { return false; }
    virtual void SetCompressedTextures(bool) {}
    virtual float GetPixelShaderVersion() { return 2.0f; }
    virtual float GetVertexShaderVersion() { return 2.0f; }

    // States.
    virtual void SetTextureFactor(std::uint32_t) {}
    virtual void FlushStates() {}
    virtual void SetTextureStageState(int, int, std::uint32_t) {}
    // Does nothing, here and in every device: sampler states are set where the device is made and by
    // the shader code on the render device directly.
    virtual void SetSamplerState(int, int, std::uint32_t) {}
    virtual bool SupportsWBuffer() { return false; }

    // Drawing.
    virtual RenderResult DrawVB(int, int, int, int) { return 0; }
    virtual RenderResult DrawIndexedVBWithShader(int, int, int, int, int, int, VertexProgramHandle, int) { return 0; }
    virtual RenderResult DrawIndexedVB(int, int, int, int, int, int, int) { return 0; }
    virtual RenderResult DrawPrimitiveUP(const void*, int, int, std::uint32_t, int) { return 0; }
    virtual RenderResult DrawPrimitiveUPWithShader(const void*, int, int, VertexProgramHandle, int) { return 0; }
    virtual RenderResult DrawTriangle(const Vector&, const Vector&, const Vector&, const float*, const float*,
                                      const float*)
    {
        return 0;
    }
    virtual void DrawLine3DVec(const Vector&, const Vector&, std::uint32_t) {}
    virtual void DrawLine2D(float, float, float, float, std::uint32_t) {}
    virtual void DrawLine3D(float, float, float, float, float, float, std::uint32_t) {}
    virtual void DrawBox(const Vector&, const Vector&, std::uint32_t) {}
    virtual void QueueQuad(const Matrix&, int, bool, bool, const Vector*, const float*) {}
    virtual void DrawQueuedQuads() {}
    virtual void ForgetQueuedQuads() {}
    virtual void DrawAxes(const void*, float) {}

    // Lights, by index.
    virtual int CreateLight() { return 0; }
    virtual int CountEnabledLights() { return 0; }
    virtual int GetLightIdByIndex(int) { return -1; }
    virtual void DeleteLight(int) {}
    virtual void SetLightDirection(int, const Vector&) {}
    virtual void SetLightDiffuse(int, std::uint32_t) {}
    virtual void SetLightSpecular(int, std::uint32_t) {}
    virtual void SetLightAmbient(int, std::uint32_t) {}
    virtual void SetLightRange(int, float) {}
    virtual void SetLightFalloff(int, float) {}
    virtual void SetLightAttenuation(int, float, float, float) {}
    virtual void SetLightSpotCone(int, float, float) {}
    virtual void EnableLight(int, bool) {}
    virtual void SetLightType(int, int) {}
    virtual void SetLightPosition(int, const Vector&) {}
    virtual void GetLightType(int, int&) {}
    virtual void GetLightDirection(int, Vector&) {}
    virtual void GetLightPosition(int, Vector&) {}
    virtual void GetLightDiffuse(int, std::uint32_t&) {}
    virtual void GetLightSpecular(int, std::uint32_t&) {}
    virtual void GetLightAmbient(int, std::uint32_t&) {}
    virtual void GetLightRange(int, float&) {}
    virtual void GetLightFalloff(int, float&) {}
    virtual void GetLightAttenuation(int, float&, float&, float&) {}
    virtual void GetLightSpotCone(int, float&, float&) {}
    virtual bool IsLightEnabled(int) { return false; }

    // Buffers and pixel shaders.
    virtual int CreateVertexBuffer(int, int, std::uint32_t) { return 0; }
    virtual int ReleaseVertexBuffer(int) { return 0; }
    virtual void* LockVertexBuffer(int, int, int, std::uint32_t) { return nullptr; }
    // `vertices_written`: how many vertices from the start of the locked range were written (-1: all).
    virtual void UnlockVertexBuffer(int, int /*vertices_written*/ = -1) {}
    virtual int GetVertexBufferCount(int) { return 0; }
    virtual int GetVertexBufferType(int) { return 0; }
    virtual int CreateIndexBuffer(int) { return 0; }
    virtual int CreateDynamicIndexBuffer(int) { return 0; }
    virtual int ReleaseIndexBuffer(int) { return 0; }
    virtual std::uint16_t* LockIndexBuffer(int, int, int) { return nullptr; }
    virtual void UnlockIndexBuffer(int) {}
    virtual int GetIndexBufferCount(int) { return 0; }
    virtual int AssemblePixelShader(const char*, int) { return 0; }
    virtual bool SetPixelShader(int) { return false; }
    virtual void SetPixelShaderConstant(int, const float*, int) {}
    virtual bool SupportsPixelShaders() { return false; }
    virtual RenderResult DrawIndexedVBFixed(int, int, int, int, int, int, int) { return 0; }
    virtual RenderResult DrawIndexedPrimitiveUP(const void*, int, int, const std::uint16_t*, int, int) { return 0; }
    virtual void SetMaterial(const RenderMaterial&) {}

    // Text.
    virtual int DrawText(const char*, int, int, std::uint32_t, int, int, const RenderRect*, std::uint32_t) { return 0; }
    virtual int GetTextWidth(const char*, int) { return 0; }
    virtual int GetTextHeight(const char*, int) { return 0; }
    virtual void DeleteFont(int) {}
    virtual void SelectFont(int) {}
    virtual int CreateFontFromLogFont(const char*, const LogFont*) { return 0; }
    virtual int CreateFont(const char*, int, int) { return 0; }
    virtual void FlushText() {}

    // Copies and fills.
    virtual void BlitTextureToBackBuffer(int, int, int, int, int, int, int, std::uint32_t) {}
    virtual void CopyBackBufferToTexture(int, int, int, int, int, int, int) {}
    virtual void CopyTextureRect(int, int, int, int, int, int, int, int, std::uint32_t) {}
    virtual void StretchTexture(int, int) {}
    virtual void FillTexture(int, std::uint32_t) {}
    virtual void DrawRect(int, int, int, int, std::uint32_t) {}
    virtual void FillRect(int, int, int, int, std::uint32_t) {}

    // Cursor and memory.
    virtual int SetCursorImage(const char*, int, int) { return 0; }
    virtual void ShowCursor(int) {}
    virtual int SetCursorPosition(int, int) { return 0; }
    virtual int GetAvailableTextureMem() { return 0; }

    // Stores the presentation settings that the next Create or Reset of the device uses; answers 0.
    int SetDisplaySettings(int windowed, int width, int height, int bits_per_pixel, int value_a, int value_b);

    // The device's fields.
    int default_texture_format = 23;
    CachedState states[kCachedStateCount];
    bool full_screen = false;
    int display_width = 640;
    int display_height = 480;
    int display_bits = 16;
    int display_value_a = 2;
    int display_value_b = 0;
    Viewport viewports[8];
    std::uint8_t loading = 0;
    int current_viewport = 0;

  protected:
    // The current matrices, for the mapping operations (identity in the base).
    virtual Matrix CurrentPM() { return Matrix(); }
    virtual Matrix CurrentMWM() { return Matrix(); }
    virtual Matrix CurrentWVM() { return Matrix(); }
};

// a x b: with row vectors, a applies to a point first.
Matrix gfx_matrix_multiply(const Matrix& a, const Matrix& b);

// A picture file of the graphics sets (BMP, PCX or TGA) as a 32-bit bitmap, looked up by the part of
// the name after its last backslash in `archive_main` and then `archive_fallback`. `has_alpha` tells
// whether a TGA file declares alpha bits. Null when the file is missing or no reader accepts it.
std::unique_ptr<DibBitmap> LoadBitmapFromArchive(const char* name, int* width, int* height, bool* has_alpha);
// The same readers over bytes in memory.
std::unique_ptr<DibBitmap> load_bitmap_from_memory(const std::uint8_t* data, std::size_t size, bool* has_alpha);
// A bitmap of half the width and height (integer halves), each pixel the mean of a 2x2 block of the
// source; null for a null source.
std::unique_ptr<DibBitmap> HalveBitmap(const DibBitmap* bitmap);

// Placeholders of the graphics device's texture cache, buffers and draws, copies, cursor and fonts,
// and of the bitmaps.
#include "gfx/bitmap_font.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "pending/pending.h"

// Texture cache.
int GfxDevice::LoadTexture(const char*, int, int, int, int)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::FindTexture(const char*, bool, int, int, int)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::CloneTexture(int)
{
    ORVAX_PENDING();
    return -1;
}
void* GfxDevice::LockTexture(int, int*, int*)
{
    ORVAX_PENDING();
    return nullptr;
}
void GfxDevice::UnlockTexture(int)
{
    ORVAX_PENDING();
}
void GfxDevice::SetTexture(int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::ReloadTextures()
{
    ORVAX_PENDING();
}
RenderHandle GfxDevice::ReadTextureFile(const char*, int, int, int, int)
{
    ORVAX_PENDING();
    return RenderHandle();
}
void GfxDevice::EvictIdleTextures()
{
    ORVAX_PENDING();
}
void GfxDevice::LoadTextureDB()
{
    ORVAX_PENDING();
}

// Copies, fills and screenshots.
int GfxDevice::SaveScreenshot(const char*)
{
    ORVAX_PENDING();
    return 0;
}
void GfxDevice::BlitTextureToBackBuffer(int, int, int, int, int, int, int, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::CopyBackBufferToTexture(int, int, int, int, int, int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::CopyTextureRect(int, int, int, int, int, int, int, int, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::StretchTexture(int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::FillTexture(int, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::FillRect(int, int, int, int, std::uint32_t)
{
    ORVAX_PENDING();
}

// Buffers and draws.
RenderResult GfxDevice::DrawVB(int, int, int, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
RenderResult GfxDevice::DrawIndexedVBWithShader(int, int, int, int, int, int, VertexProgramHandle, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
RenderResult GfxDevice::DrawIndexedVB(int, int, int, int, int, int, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
RenderResult GfxDevice::DrawPrimitiveUP(const void*, int, int, std::uint32_t, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
RenderResult GfxDevice::DrawPrimitiveUPWithShader(const void*, int, int, VertexProgramHandle, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
RenderResult GfxDevice::DrawTriangle(const Vector&, const Vector&, const Vector&, const float*, const float*,
                                     const float*)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
void GfxDevice::DrawLine3DVec(const Vector&, const Vector&, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::DrawLine2D(float, float, float, float, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::DrawLine3D(float, float, float, float, float, float, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::DrawBox(const Vector&, const Vector&, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::DrawRect(int, int, int, int, std::uint32_t)
{
    ORVAX_PENDING();
}
void GfxDevice::QueueQuad(const Matrix&, int, bool, bool, const Vector*, const float*)
{
    ORVAX_PENDING();
}
void GfxDevice::DrawQueuedQuads()
{
    ORVAX_PENDING();
}
void GfxDevice::ForgetQueuedQuads()
{
    ORVAX_PENDING();
}
void GfxDevice::DrawAxes(const void*, float)
{
    ORVAX_PENDING();
}
int GfxDevice::CreateVertexBuffer(int, int, std::uint32_t)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::ReleaseVertexBuffer(int)
{
    ORVAX_PENDING();
    return -1;
}
void* GfxDevice::LockVertexBuffer(int, int, int, std::uint32_t)
{
    ORVAX_PENDING();
    return nullptr;
}
void GfxDevice::UnlockVertexBuffer(int)
{
    ORVAX_PENDING();
}
int GfxDevice::GetVertexBufferCount(int)
{
    ORVAX_PENDING();
    return 0;
}
int GfxDevice::GetVertexBufferType(int)
{
    ORVAX_PENDING();
    return 9;
}
int GfxDevice::CreateIndexBuffer(int)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::CreateDynamicIndexBuffer(int)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::ReleaseIndexBuffer(int)
{
    ORVAX_PENDING();
    return -1;
}
std::uint16_t* GfxDevice::LockIndexBuffer(int, int, int)
{
    ORVAX_PENDING();
    return nullptr;
}
void GfxDevice::UnlockIndexBuffer(int)
{
    ORVAX_PENDING();
}
int GfxDevice::GetIndexBufferCount(int)
{
    ORVAX_PENDING();
    return 0;
}
int GfxDevice::AssemblePixelShader(const char*, int)
{
    ORVAX_PENDING();
    return -1;
}
bool GfxDevice::SetPixelShader(int)
{
    ORVAX_PENDING();
    return true;
}
void GfxDevice::SetPixelShaderConstant(int, const float*, int)
{
    ORVAX_PENDING();
}
RenderResult GfxDevice::DrawIndexedVBFixed(int, int, int, int, int, int, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}
RenderResult GfxDevice::DrawIndexedPrimitiveUP(const void*, int, int, const std::uint16_t*, int, int)
{
    ORVAX_PENDING();
    return kErrInvalidCall;
}

// Cursor.
int GfxDevice::SetCursorImage(const char*, int, int)
{
    ORVAX_PENDING();
    return -1;
}
void GfxDevice::ShowCursor(int)
{
    ORVAX_PENDING();
}
int GfxDevice::SetCursorPosition(int, int)
{
    ORVAX_PENDING();
    return 0;
}

// Fonts and text.
int GfxDevice::DrawText(const char*, int, int, std::uint32_t, int, int, const RenderRect*, std::uint32_t)
{
    ORVAX_PENDING();
    return 0;
}
int GfxDevice::GetTextWidth(const char*, int)
{
    ORVAX_PENDING();
    return 0;
}
int GfxDevice::GetTextHeight(const char*, int)
{
    ORVAX_PENDING();
    return 0;
}
void GfxDevice::DeleteFont(int)
{
    ORVAX_PENDING();
}
void GfxDevice::SelectFont(int)
{
    ORVAX_PENDING();
}
int GfxDevice::CreateFontFromLogFont(const char*, const LogFont*)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::CreateFont(const char*, int, int)
{
    ORVAX_PENDING();
    return -1;
}
BitmapFont::~BitmapFont()
{
    ORVAX_PENDING();
}
RenderResult BitmapFont::InvalidateDeviceObjects()
{
    ORVAX_PENDING();
    return kRenderOk;
}
RenderResult BitmapFont::RestoreDeviceObjects()
{
    ORVAX_PENDING();
    return kRenderOk;
}
RenderResult BitmapFont::Flush()
{
    ORVAX_PENDING();
    return kRenderOk;
}

// Shader manager.
ShaderManager* ShaderManager::Instance()
{
    ORVAX_PENDING();
    static ShaderManager manager;
    return &manager;
}
void ShaderManager::SetTextureFiltering(int)
{
    ORVAX_PENDING();
}
void ShaderManager::SetEnvironmentMapping(bool)
{
    ORVAX_PENDING();
}

// Bitmaps.
void bitmap_reset_clock()
{
    ORVAX_PENDING();
}
void bitmap_free_all()
{
    ORVAX_PENDING();
}
void bitmap_age(int, int)
{
    ORVAX_PENDING();
}

// Placeholders of the graphics device's fonts and of the bitmaps.
#include "gfx/bitmap_font.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "pending/pending.h"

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
RenderResult BitmapFont::DrawLine2D(float, float, float, float, std::uint32_t)
{
    ORVAX_PENDING();
    return kRenderOk;
}
RenderResult BitmapFont::DrawLine3D(float, float, float, float, float, float, std::uint32_t)
{
    ORVAX_PENDING();
    return kRenderOk;
}
RenderResult BitmapFont::DrawLine3DNoDepth(float, float, float, float, float, float, std::uint32_t)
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

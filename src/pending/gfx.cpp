// Placeholders of the graphics device and the bitmaps.
#include "gfx/bitmaps.h"
#include "pending/gfx_device.h"
#include "pending/pending.h"

GfxDevice::GfxDevice(int)
{
    ORVAX_PENDING();
}
GfxDevice::~GfxDevice()
{
    ORVAX_PENDING();
}
void GfxDevice::BeginScene()
{
    ORVAX_PENDING();
}
void GfxDevice::EndScene()
{
    ORVAX_PENDING();
}
void GfxDevice::Clear(int)
{
    ORVAX_PENDING();
}
void GfxDevice::LoadIdentityMWM()
{
    ORVAX_PENDING();
}
void GfxDevice::SetState(int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::FlushText()
{
    ORVAX_PENDING();
}
void GfxDevice::Flip(int, int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::Reset()
{
    ORVAX_PENDING();
}
void GfxDevice::ReloadTextures()
{
    ORVAX_PENDING();
}
void GfxDevice::EndRenderToTexture()
{
    ORVAX_PENDING();
}
int GfxDevice::LoadTexture(const char*, int, int, int, int)
{
    ORVAX_PENDING();
    return -1;
}
int GfxDevice::GetTextureWidth(int)
{
    ORVAX_PENDING();
    return 0;
}
int GfxDevice::GetTextureHeight(int)
{
    ORVAX_PENDING();
    return 0;
}
void GfxDevice::ReleaseTexture(int)
{
    ORVAX_PENDING();
}
bool GfxDevice::IsDirect3D()
{
    ORVAX_PENDING();
    return false;
}
void GfxDevice::SetDeviceLost(bool)
{
    ORVAX_PENDING();
}
bool GfxDevice::DeviceLost()
{
    ORVAX_PENDING();
    return false;
}
void GfxDevice::SetDisplaySettings(int, int, int, int, int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::SetHardwareTL(bool)
{
    ORVAX_PENDING();
}
void GfxDevice::SetCompressedTextures(bool)
{
    ORVAX_PENDING();
}
void GfxDevice::SetSpecularLighting(bool)
{
    ORVAX_PENDING();
}
void GfxDevice::SetTextureSources(int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::SetCursorImage(const char*, int, int)
{
    ORVAX_PENDING();
}
void GfxDevice::ShowCursor(int)
{
    ORVAX_PENDING();
}
void GfxDevice::SetCursorPosition(int, int)
{
    ORVAX_PENDING();
}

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

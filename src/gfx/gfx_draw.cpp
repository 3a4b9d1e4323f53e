// Debugging and 2D lines, outlines, boxes and axes; the quads queued for the end of a pass; the hardware
// mouse cursor.
#include "gfx/bitmap_font.h"
#include "gfx/gfx_device.h"
#include "platform/image/pixel_format.h"

namespace {

// Lines are always drawn opaque.
constexpr std::uint32_t kOpaque = 0xff000000u;

} // namespace

// Lines go through the line operations of font 0, which keep the device's states as they were.
void GfxDevice::DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t colour)
{
    // Without a font 0 nothing is drawn and no error is stored.
    auto f = fonts.find(0);
    if (f != fonts.end() && f->second) f->second->DrawLine2D(x1, y1, x2, y2, colour | kOpaque);
}

// The font draws this line with the depth test on, so nearer geometry hides it; DrawLine3DNoDepth
// draws over what is there.
void GfxDevice::DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour)
{
    auto f = fonts.find(0);
    if (f != fonts.end() && f->second) f->second->DrawLine3D(x1, y1, z1, x2, y2, z2, colour | kOpaque);
}

void GfxDevice::DrawLine3DNoDepth(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour)
{
    auto f = fonts.find(0);
    if (f != fonts.end() && f->second) f->second->DrawLine3DNoDepth(x1, y1, z1, x2, y2, z2, colour | kOpaque);
}

void GfxDevice::DrawLine3DVec(const Vector& a, const Vector& b, std::uint32_t colour)
{
    DrawLine3D(a.x, a.y, a.z, b.x, b.y, b.z, colour);
}

void GfxDevice::DrawRect(int x1, int y1, int x2, int y2, std::uint32_t colour)
{
    // The edges run from corner to corner, so x2 and y2 are themselves drawn positions and not one
    // past the end.
    float l = float(x1), t = float(y1), r = float(x2), b = float(y2);
    DrawLine2D(l, t, r, t, colour);
    DrawLine2D(r, t, r, b, colour);
    DrawLine2D(r, b, l, b, colour);
    DrawLine2D(l, b, l, t, colour);
}

void GfxDevice::DrawBox(const Vector& a, const Vector& b, std::uint32_t colour)
{
    // Corner i takes x from b when bit 0 is set, y with bit 1, z with bit 2; edges join corners that
    // differ in one bit.
    auto corner = [&](int i) { return Vector((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z); };
    // Testing for a clear bit takes an edge from its lower end alone: corner 0 gives three lines,
    // corner 7 none, 12 in all.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) DrawLine3DVec(corner(i), corner(i | bit), colour);
}

// Draws x in red, y in green and z in blue from the origin of the current matrices. The pointer
// argument is not used.
void GfxDevice::DrawAxes(const void*, float length)
{
    PushMWM();
    DrawLine3D(0, 0, 0, length, 0, 0, 0xffff0000u);
    DrawLine3D(0, 0, 0, 0, length, 0, 0xff00ff00u);
    DrawLine3D(0, 0, 0, 0, 0, length, 0xff0000ffu);
    PopMWM();
}

// The quad is stored by value, so the caller's arrays may go once this returns. `corners` holds 4
// points and `uv` 8 floats, one pair per corner.
void GfxDevice::QueueQuad(const Matrix& m, int texture, bool alpha_blend, bool depth_write, const Vector* corners,
                          const float* uv)
{
    QueuedQuad q;
    q.texture = texture;
    q.alpha_blend = alpha_blend;
    q.depth_write = depth_write;
    q.matrix = m;
    if (corners)
        for (int i = 0; i < 4; ++i) q.corners[i] = corners[i];
    if (uv)
        for (int i = 0; i < 8; ++i) q.uv[i] = uv[i];
    queued_quads.push_back(q);
}

void GfxDevice::DrawQueuedQuads()
{
    // The effects come before the test for an empty queue, so they are drawn even when no quad is
    // waiting.
    DrawViewportEffects(current_viewport);
    if (queued_quads.empty()) return;
    PushMWM();
    PushState(kStateSrcBlend, kBlendOne);
    PushState(kStateDestBlend, kBlendOne);
    PushState(kStateCullMode, kCullNone);
    PushState(kStateSpecular, 0);
    PushState(kStateLighting, 0);
    // The quads are drawn from the last queued to the first.
    for (std::size_t i = queued_quads.size(); i-- > 0;) {
        const QueuedQuad q = queued_quads[i];
        SetTexture(q.texture, 0);
        SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        SetTextureStageState(0, kTssAlphaOp, q.depth_write ? kTopSelectArg2 : kTopSelectArg1);
        SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        SetState(kStateZWrite, q.depth_write ? 1 : 0);
        SetState(kStateAlphaBlend, q.alpha_blend ? 1 : 0);
        SetMWM(q.matrix);
        // The quad is split along the diagonal from corner 0 to corner 2. Corner i has its pair at
        // uv[2i], so corner 3 reads from uv[6]. Culling is off, so either winding shows.
        DrawTriangle(q.corners[0], q.corners[2], q.corners[1], &q.uv[0], &q.uv[4], &q.uv[2]);
        DrawTriangle(q.corners[0], q.corners[3], q.corners[2], &q.uv[0], &q.uv[6], &q.uv[4]);
    }
    queued_quads.clear();
    PopState(kStateLighting);
    PopState(kStateSpecular);
    PopState(kStateCullMode);
    PopState(kStateDestBlend);
    PopState(kStateSrcBlend);
    PopMWM();
}

void GfxDevice::ForgetQueuedQuads()
{
    queued_quads.clear();
}

// Answers 0, or -1 on failure. The cursor record changes only on success, so Reset brings back the
// last image that worked. A negative hot spot is sent as 0 but recorded as given.
int GfxDevice::SetCursorImage(const char* file_name, int hot_x, int hot_y)
{
    if (!render_ || !file_name) return -1;
    RenderHandle object =
        ReadTextureFile(file_name, kFormatA8R8G8B8, kTexOffscreenSurface | kTexMainSet | kTexKeepFormat, 0, 0);
    if (!object) {
        StoreError(kErrNotFound);
        return -1;
    }
    SurfaceHandle surface;
    surface.id = object.id;
    RenderResult r = render_->SetCursorProperties(std::uint32_t(hot_x < 0 ? 0 : hot_x),
                                                  std::uint32_t(hot_y < 0 ? 0 : hot_y), surface);
    // The surface is released before the result is examined, so the failing path does not leak it.
    render_->Release(surface);
    if (render_failed(r)) {
        StoreError(r);
        return -1;
    }
    cursor.hot_x = hot_x;
    cursor.hot_y = hot_y;
    cursor.name = file_name;
    return 0;
}

void GfxDevice::ShowCursor(int show)
{
    // The wish is recorded even without a render device, and Reset reads it to show or hide the
    // cursor again.
    cursor.shown = show != 0;
    if (render_) render_->ShowCursor(show != 0);
}

int GfxDevice::SetCursorPosition(int x, int y)
{
    if (render_) render_->SetCursorPosition(x, y);
    return 0;
}

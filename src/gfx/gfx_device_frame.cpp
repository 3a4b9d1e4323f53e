// The frame of the graphics device: scene blocks, clearing, presenting, and device loss with the reset
// that releases and re-makes the default-pool objects of the render device.
#include "core/display_state.h"
#include "core/message_pump.h"
#include "gfx/bitmap_font.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <chrono>
#include <cstring>
#include <thread>

// Runs the frame on the render device: counted scene blocks, clearing, presenting and recovery
// from device loss. BeginScene and EndScene nest through scene_level; the outermost pair opens and
// closes the real scene, and the closing one first draws the text the fonts have queued. Flip and
// WaitForDevice poll the cooperative level and call Reset when the device asks for it. Reset wraps
// the render device's own reset between InvalidateDeviceObjects and RestoreDeviceObjects, which
// must stay mirror images of each other. The device_lost flag carries a loss from one Flip to the
// next.
bool GfxDevice::IsInScene()
{
    return scene_level > 0;
}

int GfxDevice::BeginScene()
{
    // Flip leaves this flag when the device was still busy drawing. The put-off picture is
    // presented before new drawing starts, and tried once, since the flag is cleared whatever
    // Present answers.
    if (present_retry) {
        if (render_) render_->Present();
        present_retry = false;
    }
    if (scene_level == 0 && render_) render_->BeginScene();
    return ++scene_level;
}

void GfxDevice::EndScene()
{
    // An EndScene without a matching BeginScene is absorbed here, so the level never goes negative
    // and the next BeginScene still opens a real scene.
    if (scene_level < 1) {
        scene_level = 0;
        return;
    }
    if (--scene_level == 0) {
        // Queued glyphs have to be drawn while the render device's scene is still open, although
        // scene_level is already 0 at this point.
        FlushText();
        if (render_) {
            RenderResult r = render_->EndScene();
            if (render_failed(r)) StoreError(r);
        }
    }
}

void GfxDevice::FlushText()
{
    for (auto& [id, font] : fonts)
        if (font) font->Flush();
}

// Takes one value per call, chosen by 1, 2 or 4; a combination such as 3 matches no case and
// changes nothing. The bytes are copied unconverted, so `value` must point to data of the field's
// own type.
void GfxDevice::SetClearValue(int which, const void* value)
{
    if (!value) return;
    switch (which) {
    case 1:
        std::memcpy(&clear_colour, value, sizeof clear_colour);
        break;
    case 2:
        std::memcpy(&clear_depth, value, sizeof clear_depth);
        break;
    case 4:
        std::memcpy(&clear_stencil, value, sizeof clear_stencil);
        break;
    default:
        break;
    }
}

void GfxDevice::Clear(int flags)
{
    if (!render_) return;
    std::uint32_t f = std::uint32_t(flags) & (kClearTarget | kClearZBuffer | kClearStencil);
    if (f == 0) return;
    RenderResult r;
    // A texture target is cleared whole; otherwise the clear stays within the current viewport. A
    // viewport at x 100 with width 200 gives a rectangle from 100 to 300.
    if (rendering_to_texture) {
        r = render_->Clear(0, nullptr, f, clear_colour, clear_depth, clear_stencil);
    } else {
        const Viewport& v = viewports[current_viewport];
        RenderRect rect{v.x, v.y, v.x + v.width, v.y + v.height};
        r = render_->Clear(1, &rect, f, clear_colour, clear_depth, clear_stencil);
    }
    if (render_failed(r)) StoreError(r);
}

// Answers false while the device is marked lost, which is why Flip and WaitForDevice clear
// device_lost before they call it. Viewport 0 is replaced by a full-size perspective one, so a
// caller with its own settings there has to set them again.
bool GfxDevice::Reset()
{
    if (device_lost || !render_) return false;
    // Full screen is what the device was made as: a window asked of a device that cannot render in
    // one is full screen too, in the mode's size when no size was configured.
    int w = display_width, h = display_height;
    // A windowed device follows its window's client area. An area of 0 x 0 is raised to 1 x 1
    // below, so no back buffer with a zero side is asked for.
    if (present_params.windowed && window) platform_window_client_size(window, w, h);
    if (!present_params.windowed && (w < 1 || h < 1)) w = device_width, h = device_height;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    device_width = w;
    device_height = h;
    present_params.back_buffer_width = std::uint32_t(w);
    present_params.back_buffer_height = std::uint32_t(h);

    // Files that could not be read are given another chance.
    for (auto& [id, t] : textures) t.reload_failed = false;
    // Clients get 1 ahead of the reset and 2 after it.
    gfx_device_run_client(GfxDeviceClient::EffectList, 1);
    InvalidateDeviceObjects();
    RenderResult r = render_->Reset(present_params);
    // After a failure the objects stay released, but the null handles and lost_in_reset marks
    // remain, so a later successful Reset still makes them again.
    if (render_failed(r)) {
        StoreError(r);
        return false;
    }
    RestoreDeviceObjects();
    fog_unsent = true;

    SurfaceHandle back;
    // GetBackBuffer hands out a reference. It is given back at once, because a held one would make
    // the next reset fail.
    if (render_ok(render_->GetBackBuffer(&back))) {
        render_->GetSurfaceDesc(back, &back_buffer_desc);
        render_->Release(back);
    }

    Viewport v;
    v.x = v.y = 0;
    v.width = w;
    v.height = h;
    v.orthographic = 0;
    v.field_of_view = 60.0f;
    v.near_distance = 0.001f;
    v.far_distance = 20000.0f;
    SetViewport(0, v);
    SelectViewport(0);
    NullMessageSink::Log("Creating viewport");
    if (CreateViewport() < 0) return false;

    if (!cursor.name.empty()) {
        // The name is copied so that SetCursorImage is not handed a pointer into the very string
        // it assigns to.
        std::string name = cursor.name;
        bool shown = cursor.shown;
        SetCursorImage(name.c_str(), cursor.hot_x, cursor.hot_y);
        ShowCursor(shown ? 1 : 0);
    }
    Clear(kClearTarget | kClearZBuffer | kClearStencil);
    if (scene_level > 0) render_->BeginScene();
    return true;
}

// Releases what cannot live through a reset and nulls the handles, so a second call finds nothing
// left to release and RestoreDeviceObjects can tell what to make.
void GfxDevice::InvalidateDeviceObjects()
{
    present_retry = false;
    gfx_device_run_client(GfxDeviceClient::TerrainTrees, 1);
    for (auto& [id, font] : fonts)
        if (font) font->InvalidateDeviceObjects();
    for (auto& [id, t] : textures) {
        if (!(t.flags & (kTexOffscreenSurface | kTexRenderTarget))) continue;
        // The mark is set before the handles are cleared; afterwards a released record would look
        // just like one that had no object.
        if (t.surface || t.texture) t.lost_in_reset = true;
        if (t.surface) render_->Release(t.surface);
        if (t.texture) render_->Release(t.texture);
        t.surface = SurfaceHandle();
        t.texture = TextureHandle();
    }
    for (auto& [id, vb] : vertex_buffers) {
        if (!(vb.usage & kUsageDynamic) || !vb.buffer) continue;
        render_->Release(vb.buffer);
        vb.buffer = VertexBufferHandle();
    }
    for (auto& [id, ib] : index_buffers) {
        if (!ib.dynamic || !ib.buffer) continue;
        render_->Release(ib.buffer);
        ib.buffer = IndexBufferHandle();
    }
    for (auto& [id, ps] : pixel_shaders) {
        if (ps.shader) render_->Release(ps.shader);
        ps.shader = PixelProgramHandle();
    }
    gfx_device_run_client(GfxDeviceClient::ShaderManager, 1);
}

void GfxDevice::RestoreDeviceObjects()
{
    gfx_device_run_client(GfxDeviceClient::TerrainTrees, 2);
    // The render device is back at its default states, so what was last sent no longer holds; -1
    // says that nothing has been sent.
    for (CachedState& s : states) s.sent = -1;
    for (auto& [id, font] : fonts)
        if (font) font->RestoreDeviceObjects();

    // Only what InvalidateDeviceObjects released is made again. Managed textures survive the reset with
    // their pixels (created ones would come back blank, file ones would be read again), and records
    // without an object (evicted, registered while loading) stay so until their next use.
    for (auto& [id, t] : textures) {
        if (!t.lost_in_reset) continue;
        t.lost_in_reset = false;
        if (t.surface || t.texture) continue;
        RenderHandle object;
        // A picture from a file is read again. A record made in code comes back blank at its old
        // size, so its owner has to draw into it anew.
        if (t.from_file) {
            object = ReadTextureFile(t.name.c_str(), t.format, t.flags, t.width, t.height);
        } else {
            DibBitmap blank(t.width, t.height);
            int format = t.format;
            object = LoadBMPSurface(&blank, format, t.flags);
        }
        if (t.is_surface)
            t.surface.id = object.id;
        else
            t.texture.id = object.id;
        t.resident = object.id != 0;
        if (!object && t.from_file) t.reload_failed = true;
    }

    for (const auto& [index, l] : lights) {
        render_->SetLight(std::uint32_t(index), l.light);
        render_->LightEnable(std::uint32_t(index), l.enabled);
    }

    // The dynamic buffers return with their old size but without their contents, so their users
    // must fill them again. With 100 vertices of 32 bytes, 3200 bytes are asked for.
    for (auto& [id, vb] : vertex_buffers) {
        if (!(vb.usage & kUsageDynamic) || vb.buffer) continue;
        RenderResult r = render_->CreateVertexBuffer(std::uint32_t(vb.count * vb.stride), vb.usage,
                                                     gfx_vertex_type_fvf(vb.type), kPoolDefault, &vb.buffer);
        if (render_failed(r)) StoreError(r);
    }
    for (auto& [id, ib] : index_buffers) {
        if (!ib.dynamic || ib.buffer) continue;
        RenderResult r = render_->CreateIndexBuffer(std::uint32_t(ib.count * 2), kUsageWriteOnly | kUsageDynamic,
                                                    kFormatIndex16, kPoolDefault, &ib.buffer);
        if (render_failed(r)) StoreError(r);
    }
    gfx_device_run_client(GfxDeviceClient::Meshes, 2);
    for (auto& [id, ps] : pixel_shaders) {
        RenderResult r = render_->CreatePixelProgram(ps.code, &ps.shader);
        if (render_failed(r)) StoreError(r);
    }
    SetDefaultStageStates();
    gfx_device_run_client(GfxDeviceClient::ShaderManager, 2);
}

// A scene left open is ended for the present and begun again on each way out, with scene_level
// unchanged, so the caller's EndScene still has its match.
void GfxDevice::Flip(int texture, int x, int y)
{
    if (!render_) return;
    if (scene_level > 0) {
        NullMessageSink::LogWithNumber("Begin/End block opened at Flip call. level: ", scene_level);
        render_->EndScene();
    }
    std::uint32_t now = platform_clock_ms();
    frame_seconds = float(now - gfx_last_flip_time) * 0.001f;
    gfx_last_flip_time = now;
    if (now - last_idle_check >= 1000) {
        EvictIdleTextures();
        last_idle_check = now;
    }

    RenderResult level = render_->TestCooperativeLevel();
    // A flag set by the window procedure (the window was minimised) while the device itself went on
    // working asks for the same reset as a device that reports it needs one.
    if (level == kErrDeviceNotReset || (render_ok(level) && device_lost)) {
        device_lost = false;
        EndRenderToTexture();
        Reset();
        BeginRenderToTexture(texture);
        if (scene_level > 0) render_->BeginScene();
        return;
    }
    // A lost device cannot be reset yet, so this frame is dropped. The flag makes a later Flip
    // reset even if the device by then reports that it works.
    if (level == kErrDeviceLost) {
        device_lost = true;
        if (scene_level > 0) render_->BeginScene();
        return;
    }
    if (render_failed(level)) {
        if (scene_level > 0) render_->BeginScene();
        return;
    }

    auto it = texture >= 0 ? textures.find(texture) : textures.end();
    if (it != textures.end()) {
        SurfaceHandle back;
        if (render_ok(render_->GetBackBuffer(&back))) {
            // The whole back buffer is covered first, since a texture smaller than it would leave
            // remains of an earlier picture around its edges.
            if (black_surface) CopySurfaceRect(back, black_surface, 0, 0, 0, 0, device_width, device_height, 0);
            bool release = false;
            SurfaceHandle src = RecordSurface(it->second, &release);
            if (src) CopySurfaceRect(back, src, x, y, 0, 0, it->second.width, it->second.height, 0);
            if (release) render_->Release(src);
            render_->Release(back);
        }
    }
    RenderResult r = render_->Present();
    // A busy device is not recorded as an error; BeginScene presents the picture later.
    present_retry = r == kErrWasStillDrawing;
    if (render_failed(r) && !present_retry) StoreError(r);
    if (scene_level > 0) render_->BeginScene();
}

// Blocks while the device is lost, testing it about every 100 ms and pumping messages so that the
// window keeps responding. Each return is true, also without a render device or after a failed
// Reset, so the answer means that waiting is over and not that the device works.
bool GfxDevice::WaitForDevice()
{
    if (!render_) return true;
    for (;;) {
        RenderResult level = render_->TestCooperativeLevel();
        if (render_ok(level)) return true;
        if (level == kErrDeviceLost) {
            device_lost = true;
            pump_messages();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (level == kErrDeviceNotReset) {
            device_lost = false;
            Reset();
            if (scene_level > 0) render_->BeginScene();
        }
        return true;
    }
}

// Viewports and the three matrix stacks of the graphics device.
#include "effects/explosion_emitter.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies the elements as raw bytes, which relies on both matrix types having the same element type
// and order.
RenderMatrix to_render(const Matrix& m)
{
    RenderMatrix r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// A null pointer yields the default Matrix, the same value the LoadIdentity methods load.
// Otherwise v must point to a full matrix of floats.
Matrix from_floats(const float* v)
{
    Matrix m;
    if (v) std::memcpy(m.m, v, sizeof m.m);
    return m;
}

void to_floats(const Matrix& m, float* out)
{
    if (out) std::memcpy(out, m.m, sizeof m.m);
}

// Left-handed perspective: depth 0 at z = near and 1 at z = far; the angle is the vertical field of view.
Matrix perspective_fov_lh(float fov_y, float aspect, float zn, float zf)
{
    Matrix m;
    // Half the angle is used because the field of view spans both sides of the axis: 90 degrees
    // gives a scale of 1.
    float y_scale = 1.0f / std::tan(fov_y / 2.0f);
    float x_scale = y_scale / aspect;
    // A default Matrix is not all zero, and its last diagonal element must be 0 here so that w
    // comes from z alone.
    std::memset(m.m, 0, sizeof m.m);
    m.m[0][0] = x_scale;
    m.m[1][1] = y_scale;
    // With near 1 and far 101 this is 1.01 and the offset below is -1.01. At z = 1 that gives 0,
    // and at z = 101 it gives 101, which the division by w = 101 turns into 1. Near and far must
    // differ.
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

// Right-handed orthographic: depth 0 at z = -near and 1 at z = -far.
Matrix ortho_rh(float w, float h, float zn, float zf)
{
    // Not cleared as in the perspective case: the default elements are kept so that w stays 1 and
    // no perspective division takes place.
    Matrix m;
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = 2.0f / h;
    m.m[2][2] = 1.0f / (zn - zf);
    m.m[3][2] = zn / (zn - zf);
    return m;
}

} // namespace

// The matrix stacks stay valid without a render device; SetInitialStates sends their tops once
// there is one.
void GfxDevice::SendTransform(std::uint32_t slot, const Matrix& m)
{
    if (render_) render_->SetTransform(slot, to_render(m));
}

// Stores the settings in one of eight slots and builds the slot's projection. The device's
// viewport rectangle is not changed here; SelectViewport does that.
void GfxDevice::SetViewport(int index, const Viewport& p)
{
    if (index < 0 || index > 7) return;
    Viewport& v = viewports[index];
    // An unchanged viewport returns before the projection is rebuilt, so the top of the projection
    // stack is left alone as well.
    if (v.x == p.x && v.y == p.y && v.width == p.width && v.height == p.height && v.orthographic == p.orthographic &&
        v.field_of_view == p.field_of_view && v.near_distance == p.near_distance && v.far_distance == p.far_distance)
        return;
    // The slot keeps the effects already queued into it; the caller's list is not taken over.
    std::vector<ViewportEffectEntry> queued = std::move(v.effects);
    v = p;
    v.effects = std::move(queued);
    v.cotangent = 1.0f / std::tan(p.field_of_view * 0.01745329f);
    v.aspect = p.height != 0 ? v.cotangent * float(p.width) / float(p.height) : v.cotangent;
    if (p.orthographic) {
        // For an orthographic viewport field_of_view is not an angle but the width of the visible
        // area.
        SetOrtho(p.field_of_view, p.near_distance, p.far_distance);
    } else if (p.width > 0 && p.height > 0) {
        // The picture keeps its proportions in a viewport of any shape (a target view's box).
        SetPM(perspective_fov_lh(p.field_of_view * 0.017453292f, float(p.width) / float(p.height), p.near_distance,
                                 p.far_distance));
    } else {
        // An empty viewport has no usable proportions, and a height of 0 would divide by zero, so
        // the device's own aspect ratio is used.
        SetPerspective(p.field_of_view, p.near_distance, p.far_distance);
    }
    // The projection was built by way of SetPM, so it is read back from the stack top. As a side
    // effect, the current projection changes even when another slot is selected.
    v.projection = pm_stack[pm_top];
}

void GfxDevice::SelectViewport(int index)
{
    if (index < 0 || index > 7) return;
    // The outgoing viewport's effects must be drawn while its rectangle and projection are still
    // active. Selecting the current index again therefore also draws what is queued.
    DrawViewportEffects(current_viewport);
    current_viewport = index;
    // Reads current_viewport, so the new index has to be stored first.
    CreateViewport();
    SetPM(viewports[index].projection);
}

// Cuts the current viewport to the device area before sending it. On a device 800 wide, x = -100
// with width 300 gives left 0, right 200 and a width of 200. Returns 1 on success, and -1 on
// failure or without a render device.
int GfxDevice::CreateViewport()
{
    const Viewport& v = viewports[current_viewport];
    long long left = std::clamp<long long>(v.x, 0, device_width);
    // The sum is formed in 64 bits so that a large x plus width cannot overflow before the clamp.
    long long right = std::clamp<long long>(static_cast<long long>(v.x) + v.width, 0, device_width);
    long long top = std::clamp<long long>(v.y, 0, device_height);
    long long bottom = std::clamp<long long>(static_cast<long long>(v.y) + v.height, 0, device_height);
    RenderViewport rv;
    rv.x = std::uint32_t(left);
    rv.y = std::uint32_t(top);
    // A negative width puts right before left; the floor of 0 stops the difference from wrapping
    // to a huge unsigned value.
    rv.width = std::uint32_t(std::max(right - left, 0LL));
    rv.height = std::uint32_t(std::max(bottom - top, 0LL));
    rv.min_z = 0.0f;
    rv.max_z = 1.0f;
    if (!render_) return -1;
    RenderResult r = render_->SetViewport(rv);
    if (render_failed(r)) {
        StoreError(r);
        NullMessageSink::LogWithText("CreateViewport failed: ", GetLastErrorText());
        return -1;
    }
    return 1;
}

void GfxDevice::SetPerspective(float field_of_view, float near_distance, float far_distance)
{
    float aspect = device_height > 0 ? float(device_width) / float(device_height) : 1.0f;
    SetPM(perspective_fov_lh(field_of_view * 0.017453292f, aspect, near_distance, far_distance));
}

void GfxDevice::SetOrtho(float width, float near_distance, float far_distance)
{
    float aspect = device_height > 0 ? float(device_width) / float(device_height) : 1.0f;
    // The height follows from the device's shape: a width of 8 on an 800 by 600 device shows a
    // height of 6.
    SetPM(ortho_rh(width, width / aspect, near_distance, far_distance));
}

// The matrix is stored with the entry, but the emitter is used only when the queue is drawn, so it
// must live until then. The effect appears when the viewport is next drawn by DrawViewportEffects.
void GfxDevice::QueueViewportEffect(int index, const Matrix& matrix, ExplosionEmitter* emitter)
{
    if (index < 0 || index > 7) return;
    viewports[index].effects.push_back(ViewportEffectEntry{emitter, matrix});
}

void GfxDevice::DrawViewportEffects(int index)
{
    if (index < 0 || index > 7) return;
    if (viewports[index].effects.empty()) return;
    // Effects queued while these draw wait for the next time; a draw from inside one uses a list of its own.
    std::vector<ViewportEffectEntry> own;
    // The outermost draw reuses the member list and its memory; a nested one must not, since that
    // list is being iterated.
    bool scratch = !viewport_effects_busy;
    std::vector<ViewportEffectEntry>& list = scratch ? viewport_effects_drawing : own;
    list.clear();
    // The swap empties the queue before anything is drawn and hands the slot the cleared list's
    // storage for new entries.
    list.swap(viewports[index].effects);
    viewport_effects_busy = true;
    PushMWM();
    PushWVM();
    // Each entry's matrix goes into the view transform, so the world transform must add nothing.
    // The two pushes above let the pops restore and resend both.
    LoadIdentityMWM();
    for (ViewportEffectEntry& e : list) {
        SetWVM(e.matrix);
        if (!e.emitter) continue;
        // The flag is off only for the duration of this draw; the emitter gets its earlier setting
        // back.
        bool captured = e.emitter->use_captured_matrix;
        e.emitter->use_captured_matrix = false;
        e.emitter->Draw();
        e.emitter->use_captured_matrix = captured;
    }
    PopMWM();
    PopWVM();
    list.clear();
    // Only the outermost draw clears the flag. If a nested one did, the next nested draw would
    // take over the list still in use.
    if (scratch) viewport_effects_busy = false;
}

// The projection stack.
void GfxDevice::GetPM(Matrix& out)
{
    out = pm_stack[pm_top];
}
void GfxDevice::GetPM(float* out)
{
    to_floats(pm_stack[pm_top], out);
}
void GfxDevice::SetPM(const Matrix& m)
{
    pm_stack[pm_top] = m;
    SendTransform(kTransformProjection, pm_stack[pm_top]);
}
void GfxDevice::SetPM(const float* m)
{
    SetPM(from_floats(m));
}
void GfxDevice::LoadIdentityPM()
{
    SetPM(Matrix());
}
// Holds ten levels, 0 to 9. Nothing is sent, as the copy equals the matrix the device already has.
// Returns the new level, or 0 when full; after a 0 the caller must not pop, or it would remove
// someone else's level.
int GfxDevice::PushPM()
{
    if (pm_top >= 9) {
        NullMessageSink::Log("PM Stack Overflow!");
        return 0;
    }
    pm_stack[pm_top + 1] = pm_stack[pm_top];
    return ++pm_top;
}
void GfxDevice::PopPM()
{
    if (pm_top < 1) {
        NullMessageSink::Log("PM Stack Underflow!");
        return;
    }
    --pm_top;
    // The device knows only one matrix, so the uncovered one has to be sent again.
    SendTransform(kTransformProjection, pm_stack[pm_top]);
}

// The model-world stack (the render device's WORLD transform).
void GfxDevice::LoadIdentityMWM()
{
    SetMWM(Matrix());
}
void GfxDevice::MultMWM(const Matrix& m)
{
    // The new matrix is the first factor and the old top the second; swapping them changes the
    // result, as matrix products do not commute.
    mwm_stack[mwm_top] = gfx_matrix_multiply(m, mwm_stack[mwm_top]);
    SendTransform(kTransformWorld, mwm_stack[mwm_top]);
}
// Works like PushPM, with thirty levels, 0 to 29.
int GfxDevice::PushMWM()
{
    if (mwm_top >= 29) {
        NullMessageSink::Log("MWM Stack Overflow!");
        return 0;
    }
    mwm_stack[mwm_top + 1] = mwm_stack[mwm_top];
    return ++mwm_top;
}
void GfxDevice::PopMWM()
{
    if (mwm_top < 1) {
        NullMessageSink::Log("MWM Stack Underflow!");
        return;
    }
    --mwm_top;
    SendTransform(kTransformWorld, mwm_stack[mwm_top]);
}
void GfxDevice::GetMWM(Matrix& out)
{
    out = mwm_stack[mwm_top];
}
void GfxDevice::GetMWM(float* out)
{
    to_floats(mwm_stack[mwm_top], out);
}
void GfxDevice::SetMWM(const Matrix& m)
{
    mwm_stack[mwm_top] = m;
    SendTransform(kTransformWorld, mwm_stack[mwm_top]);
}
void GfxDevice::SetMWM(const float* m)
{
    SetMWM(from_floats(m));
}

// The world-view stack (the render device's VIEW transform).
void GfxDevice::MultWVM(const Matrix& m)
{
    wvm_stack[wvm_top] = gfx_matrix_multiply(m, wvm_stack[wvm_top]);
    // The device multiplies its own view matrix instead of receiving the product. That matches the
    // stack only while the device holds the current top, which is why SetWVM and PopWVM send it
    // every time.
    if (render_) render_->MultiplyTransform(kTransformView, to_render(m));
}
void GfxDevice::GetWVM(Matrix& out)
{
    out = wvm_stack[wvm_top];
}
void GfxDevice::GetWVM(float* out)
{
    to_floats(wvm_stack[wvm_top], out);
}
void GfxDevice::SetWVM(const Matrix& m)
{
    wvm_stack[wvm_top] = m;
    SendTransform(kTransformView, wvm_stack[wvm_top]);
}
void GfxDevice::SetWVM(const float* m)
{
    SetWVM(from_floats(m));
}
void GfxDevice::LoadIdentityWVM()
{
    SetWVM(Matrix());
}
// Thirty levels again, and a result of 0 means nothing was pushed, so no pop may follow.
int GfxDevice::PushWVM()
{
    if (wvm_top >= 29) {
        NullMessageSink::Log("WVM Stack Overflow!");
        return 0;
    }
    wvm_stack[wvm_top + 1] = wvm_stack[wvm_top];
    return ++wvm_top;
}
void GfxDevice::PopWVM()
{
    if (wvm_top < 1) {
        NullMessageSink::Log("WVM Stack Underflow!");
        return;
    }
    --wvm_top;
    SendTransform(kTransformView, wvm_stack[wvm_top]);
}

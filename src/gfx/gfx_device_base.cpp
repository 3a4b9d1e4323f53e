/*
 * Opens two resource archives when the first device object is made and closes them with the last,
 * and stores the display settings. The rest converts between world and screen: a sphere visibility
 * test, and a projection with its inverse, which both combine the derived device's current
 * matrices with the current viewport.
 */
#include "gfx/gfx_device_base.h"

#include "core/resource_set.h"
#include "gfx/null_message_sink.h"

#include <cmath>

int archive_main = 0;
int archive_fallback = 0;
int gfx_device_base_count = 0;

GfxDeviceBase::GfxDeviceBase()
{
    // The count covers live objects, so later devices share the handles. A failed open is only
    // logged and construction goes on.
    if (++gfx_device_base_count == 1) {
        archive_main = resource_open("RESLIB4.RES");
        if (archive_main == 0) NullMessageSink::Log("Can't initialize file thread - get ready for troubles!");
        archive_fallback = resource_open("RESLIB2.RES");
        if (archive_fallback == 0)
            NullMessageSink::Log("Can't initialize supplemental thread - get ready for troubles!");
    }
    SetDisplaySettings(1, 640, 480, 16, 2, 0);
}

GfxDeviceBase::~GfxDeviceBase()
{
    if (--gfx_device_base_count == 0) {
        resource_close_all();
        archive_main = archive_fallback = 0;
    }
}

int GfxDeviceBase::SetDisplaySettings(int windowed, int width, int height, int bits_per_pixel, int value_a, int value_b)
{
    full_screen = windowed == 0;
    display_width = width;
    display_height = height;
    display_bits = bits_per_pixel;
    display_value_a = value_a;
    display_value_b = value_b;
    return 0;
}

// The product is built in a local, so the result may be assigned over either operand.
Matrix gfx_matrix_multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

bool GfxDeviceBase::IsSphereVisible(const Matrix& matrix, const Vector& centre, float radius, float size_factor)
{
    const Viewport& vp = viewports[current_viewport & 7];
    Vector v = centre.TransformedBy(matrix);
    if (radius + v.z < vp.near_distance) return false;
    // A factor of 0 turns this size test off; with radius 2 and factor 1 the sphere is dropped
    // beyond depth 128.
    if (size_factor != 0.0f && 64.0f * radius * size_factor < v.z) return false;
    // Half the depth is the limit on both axes: at z 100 it is 50, so with cotangent 1 and radius
    // 5, x 55 passes and 56 fails.
    float e = std::fabs(v.z * 0.5f);
    if (std::fabs(v.y * vp.aspect) - radius > e) return false;
    if (std::fabs(v.x * vp.cotangent) - radius > e) return false;
    return true;
}

void GfxDeviceBase::Project(const Vector& world, Vector& screen)
{
    const Viewport& vp = viewports[current_viewport & 7];
    Matrix m = gfx_matrix_multiply(gfx_matrix_multiply(CurrentMWM(), CurrentWVM()), CurrentPM());
    Vector p = m.TransformVector(world);
    float w = p.w == 0.0f ? 1.0f : p.w;
    float x = p.x / w, y = p.y / w, z = p.z / w;
    // Maps -1..1 onto the viewport: x 0 in a 640-wide viewport at 0 gives 320. Unproject undoes
    // this, so change both together.
    screen.x = (x + 1.0f) / 2.0f * float(vp.width) + float(vp.x);
    screen.y = (y + 1.0f) / 2.0f * float(vp.height) + float(vp.y);
    screen.z = (z + 1.0f) / 2.0f;
}

void GfxDeviceBase::Unproject(const Vector& screen, Vector& world)
{
    const Viewport& vp = viewports[current_viewport & 7];
    // An empty viewport would divide by zero below; the caller's point stays unchanged.
    if (vp.width == 0 || vp.height == 0) return;
    Matrix m = gfx_matrix_multiply(gfx_matrix_multiply(CurrentMWM(), CurrentWVM()), CurrentPM());
    Matrix inverse;
    // A singular transform has no inverse: the point is left as it was.
    if (!inverse.Inverse(m)) return;
    Vector s((screen.x - float(vp.x)) * 2.0f / float(vp.width) - 1.0f,
             (screen.y - float(vp.y)) * 2.0f / float(vp.height) - 1.0f, screen.z * 2.0f - 1.0f);
    Vector p = inverse.TransformVector(s);
    float w = p.w == 0.0f ? 1.0f : p.w;
    world.x = p.x / w;
    world.y = p.y / w;
    world.z = p.z / w;
}

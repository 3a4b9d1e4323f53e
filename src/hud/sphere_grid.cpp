// The wire globe of the far targets and the orientation display.
#include "hud/sphere_grid.h"

#include "core/matrix.h"
#include "core/transform.h"
#include "core/vector.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"

namespace {

constexpr float kGridRadius = 1400.0f;
constexpr float kGridDistance = 4000.0f;

struct SphereGridTables {
    Vector points[kSphereGridRows][kSphereGridColumns];
    Vector normals[kSphereGridRows][kSphereGridColumns];

    SphereGridTables()
    {
        for (int i = 0; i < kSphereGridRows; ++i)
            for (int j = 0; j < kSphereGridColumns; ++j) {
                Matrix m;
                // Row 0 lies at -85 degrees, row 4 at 0 and row 8 at +85; the columns step by 22.5
                // degrees up to 360.
                m.RotateParentZ(-85.0f + 21.25f * float(i));
                m.RotateParentY(22.5f * float(j));
                points[i][j] = m.TransformVector(Vector(kGridRadius, 0.0f, 0.0f));
                // The radial direction is a first value. The cell loop below replaces it except in
                // the last row and last column, which start no cell.
                normals[i][j] = points[i][j];
                normals[i][j].Normalize();
            }
        // The 360 degree column is computed apart from the 0 degree one; make the seam exact.
        for (int i = 0; i < kSphereGridRows; ++i) points[i][kSphereGridColumns - 1] = points[i][0];
        // Runs after the seam is closed, so the cells of column 15 take their edges from the
        // corrected points. Entry [i][j] belongs to the cell whose first corner is point [i][j].
        for (int i = 0; i + 1 < kSphereGridRows; ++i)
            for (int j = 0; j + 1 < kSphereGridColumns; ++j) {
                const Vector a = points[i][j + 1].Minus(points[i][j]);
                const Vector b = points[i + 1][j + 1].Minus(points[i][j + 1]);
                normals[i][j] = a.Cross(b);
                normals[i][j].Normalize();
            }
    }
};

const SphereGridTables& tables()
{
    static const SphereGridTables made;
    return made;
}

} // namespace

const Vector (&sphere_grid_points())[kSphereGridRows][kSphereGridColumns]
{
    return tables().points;
}

const Vector (&sphere_grid_normals())[kSphereGridRows][kSphereGridColumns]
{
    return tables().normals;
}

void draw_sphere_grid(const Transform& orientation, std::uint32_t argb)
{
    const SphereGridTables& t = tables();
    // Leaves before g2d_end_flat and PushMWM, so both stay paired with their counterparts at the
    // end.
    if (!gfx_device) return;
    GfxDevice& device = *gfx_device;
    g2d_end_flat();
    device.PushMWM();
    device.LoadIdentityMWM();

    Matrix placement;
    matrix_from_orientation(placement, orientation);
    placement.SetTranslation(Vector(0.0f, 0.0f, kGridDistance));
    // The viewer's offset from a grid point, in the globe's own frame, is P + w.
    Matrix inverse_rotation;
    inverse_rotation.SetFromRotation3x3(placement);
    // Rotating the one offset into the globe's frame lets the stored points and normals be tested
    // as they are, without transforming each of them.
    const Vector w = inverse_rotation.TransformVector(Vector(0.0f, 0.0f, kGridDistance));
    device.SetMWM(placement);

    {
        WorldLineBatcher lines;
        lines.SetColor(argb);
        for (int i = 0; i + 1 < kSphereGridRows; ++i)
            for (int j = 0; j + 1 < kSphereGridColumns; ++j) {
                // A negative product skips the cell; a product of exactly zero still draws it.
                if (t.normals[i][j].Dot(t.points[i][j].Plus(w)) < 0.0f) continue;
                // Four edges go round the cell, so an edge shared by two drawn cells is sent
                // twice. The upper bound is 128 cells x 4 lines x 2 vertices = 1024 vertices.
                lines.AddLineVec(t.points[i][j], t.points[i][j + 1]);
                lines.AddLineVec(t.points[i][j + 1], t.points[i + 1][j + 1]);
                lines.AddLineVec(t.points[i + 1][j + 1], t.points[i + 1][j]);
                lines.AddLineVec(t.points[i + 1][j], t.points[i][j]);
            }
        // World vertices take the matrices in force when they are drawn, so the pending lines must
        // go out before PopMWM drops the placement. The batcher's destructor would be too late: it
        // runs at the closing brace, after g2d_begin_flat.
        lines.Flush();
        device.PopMWM();
        g2d_begin_flat();
    }
}

/*
 * Checks the matrix stacks, viewports, projection and sphere visibility of a graphics device, both
 * by the values it returns and by the calls that reach the recording device. A viewport is stored
 * with SetViewport() and put in force with SelectViewport(); Project() and Unproject() then work
 * with it and the current matrices. Where calls are counted, the log is cleared just before the
 * step in question, so that set-up calls do not get in.
 */
#include "gfx_test_device.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

Matrix translation(float x, float y, float z)
{
    // A new Matrix is the identity, so only the fourth row needs filling; points are row vectors,
    // which puts the offset there.
    Matrix m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

Viewport perspective(int x, int y, int w, int h, float fov = 60.0f, float zn = 1.0f, float zf = 1000.0f)
{
    Viewport v;
    v.x = x, v.y = y, v.width = w, v.height = h;
    v.field_of_view = fov, v.near_distance = zn, v.far_distance = zf;
    return v;
}

TEST_F(GfxDeviceTest, StackLimits)
{
    GfxDevice& d = make();
    // Pointers to members let one loop hold all three stacks to the same rules.
    struct Stack {
        int (GfxDevice::*push)();
        void (GfxDevice::*pop)();
        int GfxDevice::*top;
        int capacity;
    };
    for (Stack s : {Stack{&GfxDevice::PushPM, &GfxDevice::PopPM, &GfxDevice::pm_top, 10},
                    Stack{&GfxDevice::PushMWM, &GfxDevice::PopMWM, &GfxDevice::mwm_top, 30},
                    Stack{&GfxDevice::PushWVM, &GfxDevice::PopWVM, &GfxDevice::wvm_top, 30}}) {
        // Slot 0 is in use from the start, so a capacity of 10 allows 9 pushes, each returning the
        // new top. One more returns 0 and leaves the top at 9.
        for (int i = 1; i < s.capacity; ++i) EXPECT_EQ((d.*s.push)(), i);
        EXPECT_EQ((d.*s.push)(), 0) << "overflow";
        EXPECT_EQ(d.*s.top, s.capacity - 1);
        for (int i = 1; i < s.capacity; ++i) (d.*s.pop)();
        EXPECT_EQ(d.*s.top, 0);
        (d.*s.pop)(); // underflow
        EXPECT_EQ(d.*s.top, 0);
    }
}

TEST_F(GfxDeviceTest, PushPopAndMultiply)
{
    GfxDevice& d = make();
    Matrix a = translation(1, 2, 3), b;
    b.RotateLocalZ(90.0f);
    d.LoadIdentityMWM();
    d.MultMWM(a);
    Matrix got;
    d.GetMWM(got);
    EXPECT_EQ(std::memcmp(got.m, a.m, sizeof a.m), 0);
    d.MultMWM(b); // b applies to a point first
    d.GetMWM(got);
    // b turns (1, 0, 0) into (0, 1, 0) and a then moves it to (1, 3, 3). The opposite order would
    // give x = -2 and y = 2.
    Vector p = Vector(1, 0, 0).TransformedBy(got);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 3.0f, 1e-5f);
    // A push keeps the matrix and sends nothing; a pop sends the restored one.
    rec().ClearLog();
    d.PushMWM();
    d.LoadIdentityMWM();
    d.PopMWM();
    // One line comes from LoadIdentityMWM and one from PopMWM; a third would mean that the push
    // sends something.
    EXPECT_EQ(lines("SetTransform(256").size(), 2u);
    float floats[16];
    d.GetMWM(floats);
    // The flat form runs row by row: 3 * 4 + 1 = 13.
    EXPECT_EQ(floats[13], got.m[3][1]);
    // MultWVM reaches the device as a multiplication.
    rec().ClearLog();
    d.MultWVM(a);
    EXPECT_EQ(lines("MultiplyTransform(2, ").size(), 1u);
    RenderMatrix view;
    rec().GetTransform(kTransformView, &view);
    EXPECT_EQ(view.at(3, 2), 3.0f);
}

TEST_F(GfxDeviceTest, SetViewportBuildsTheProjectionOnce)
{
    GfxDevice& d = make();
    rec().ClearLog();
    d.SetViewport(3, perspective(0, 0, 320, 240));
    d.SetViewport(3, perspective(0, 0, 320, 240));
    EXPECT_EQ(lines("SetTransform(3,").size(), 1u);
    // The angle is used whole, not halved: the cotangent of 60 degrees is about 0.577, and the
    // aspect is 0.577 * 320 / 240 = 0.770.
    EXPECT_NEAR(d.viewports[3].cotangent, 1.0f / std::tan(60.0f * 0.01745329f), 1e-6f);
    EXPECT_NEAR(d.viewports[3].aspect, d.viewports[3].cotangent * 320.0f / 240.0f, 1e-6f);
    // Indices outside the table are ignored, and selecting one leaves the current viewport as it
    // was.
    d.SetViewport(8, perspective(0, 0, 1, 1));
    d.SetViewport(-1, perspective(0, 0, 1, 1));
    d.SelectViewport(8);
    EXPECT_EQ(d.current_viewport, 0);
}

// A viewport narrower or wider than the back buffer (a target view's box) keeps a sphere round: the
// horizontal scale of its projection follows its own proportions.
TEST_F(GfxDeviceTest, PerspectiveFollowsTheViewportShape)
{
    GfxDevice& d = make();
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{120, 90}, std::pair{200, 50}, std::pair{50, 200}}) {
        d.SetViewport(2, perspective(10, 10, w, h));
        d.SelectViewport(2);
        Matrix pm;
        d.GetPM(pm);
        // At 200 x 50 the horizontal scale must be a quarter of the vertical one, since each unit
        // is stretched over four times as many pixels.
        EXPECT_NEAR(pm.m[0][0] * float(w) / float(h), pm.m[1][1], 1e-4f) << w << "x" << h;
    }
}

TEST_F(GfxDeviceTest, ViewportsAreClampedToTheBackBuffer)
{
    GfxDevice& d = make();
    // The left edge moves from 740 back to 640, leaving no width. The top moves from -10 to 0, and
    // the 10 rows lost there reduce the height from 100 to 90.
    d.SetViewport(1, perspective(740, -10, 200, 100));
    rec().ClearLog();
    d.SelectViewport(1);
    EXPECT_EQ(lines("SetViewport(")[0], "SetViewport(640, 0, 0, 90, 0, 1)");
}

TEST_F(GfxDeviceTest, ProjectAndUnproject)
{
    GfxDevice& d = make();
    d.SetViewport(0, perspective(0, 0, 640, 480, 60.0f, 1.0f, 100.0f));
    d.SelectViewport(0);
    Matrix view = translation(0, 0, 10);
    d.SetWVM(view);
    d.MultMWM(translation(1, -2, 5));
    // The depth is 3 + 5 + 10 = 18, between the near and far distances of 1 and 100, so the
    // projected z lies strictly between 0 and 1.
    Vector world(0.5f, 0.25f, 3.0f), screen, back;
    d.Project(world, screen);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);
    d.Unproject(screen, back);
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
    EXPECT_NEAR(back.z, world.z, 1e-3f);
    // The point on the axis lands in the viewport's centre (y is not mirrored).
    d.LoadIdentityMWM();
    d.Project(Vector(0, 0, 0), screen);
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 240.0f, 1e-3f);
    // A point whose w comes out 0 is divided by 1.
    d.SetWVM(Matrix());
    d.SetPM(Matrix());
    Matrix flat;
    // The point's w is now 0. Divided by 1 instead, x stays 0.5 and lands at 320 + 0.5 * 320 =
    // 480.
    flat.m[3][3] = 0.0f;
    d.SetMWM(flat);
    d.Project(Vector(0.5f, 0, 0), screen);
    EXPECT_NEAR(screen.x, 480.0f, 1e-3f);
}

TEST_F(GfxDeviceTest, SphereVisibility)
{
    GfxDevice& d = make();
    d.SetViewport(0, perspective(0, 0, 640, 480, 60.0f, 1.0f, 1000.0f));
    Matrix id;
    // At depth 100 this view reaches about 130 units to the side and 173 up, so the centres 500
    // units away are well outside even with their radius of 1.
    struct Case {
        Vector centre;
        float radius, size;
        bool visible;
        const char* what;
    } cases[] = {
        {{0, 0, 100}, 1, 0, true, "straight ahead"},
        {{0, 0, -5}, 1, 0, false, "behind"},
        {{0, 0, 0}, 1, 0, true, "front reaches the near distance (r + z = near)"},
        {{0, 0, -0.5f}, 1, 0, false, "front short of the near distance"},
        {{0, 0, 1000}, 1, 1, false, "too small at that distance"},
        {{0, 0, 1000}, 1, 0, true, "size factor 0 skips the size test"},
        {{500, 0, 100}, 1, 0, false, "far to the side"},
        {{0, 500, 100}, 1, 0, false, "far above"},
    };
    for (const Case& c : cases) EXPECT_EQ(d.IsSphereVisible(id, c.centre, c.radius, c.size), c.visible) << c.what;
}

TEST_F(GfxDeviceTest, OrthographicViewports)
{
    GfxDevice& d = make();
    // For an orthographic view the field of view is a width in units: 100 means 50 to each side,
    // so x = 25 falls at 320 + 320 * 25 / 50 = 480.
    Viewport v = perspective(0, 0, 640, 480, 100.0f, 1.0f, 11.0f);
    v.orthographic = 1;
    d.SetViewport(1, v);
    d.SelectViewport(1);
    Vector screen;
    d.Project(Vector(25.0f, 0.0f, -6.0f), screen);
    EXPECT_NEAR(screen.x, 480.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 0.75f, 1e-3f) << "(z + 1) / 2 of depth 0.5 halfway between -near and -far";
}

} // namespace

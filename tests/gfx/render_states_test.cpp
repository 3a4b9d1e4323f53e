/*
 * Checks which calls GfxDevice passes on to the render device and which it holds back, for cached
 * render states, fog and lights. SetState only notes a wanted value and FlushStates sends those
 * that changed, whereas SetFog and the light setters send at once. The tests make a device over
 * the recorder, clear its log where they need to and compare the lines that follow.
 */
#include "gfx_test_device.h"

namespace {

TEST_F(GfxDeviceTest, AStateIsSentOnceUntilItChanges)
{
    GfxDevice& d = make();
    // Sends the states left waiting by the creation, so that the log below holds only what this
    // test causes.
    d.FlushStates();
    rec().ClearLog();
    d.SetState(7, 1);
    d.SetState(7, 1);
    d.FlushStates();
    d.FlushStates();
    EXPECT_EQ(rec().log(), std::vector<std::string>{"SetRenderState(27, 1)"});
    d.SetState(7, 0);
    d.SetState(16, 1); // not a cached state: ignored
    d.SetState(-1, 1);
    rec().ClearLog();
    d.FlushStates();
    EXPECT_EQ(rec().log(), std::vector<std::string>{"SetRenderState(27, 0)"});
}

TEST_F(GfxDeviceTest, PushAndPopStates)
{
    GfxDevice& d = make();
    d.SetState(3, 5);
    d.PushState(3, -1);
    EXPECT_EQ(d.states[3].wanted, 5) << "-1 saves without changing";
    d.SetState(3, 2);
    EXPECT_EQ(d.PopState(3), 1);
    EXPECT_EQ(d.states[3].wanted, 5);

    // State 5 starts at 2. The pushes save 2 and then 1 above the base entry of -1, and the pops
    // bring back 1 and then 2, which leaves only the base.
    d.PushState(5, 1);
    d.PushState(5, 3);
    EXPECT_EQ(d.states[5].wanted, 3);
    d.PopState(5);
    EXPECT_EQ(d.PopState(5), 1);
    EXPECT_EQ(d.states[5].wanted, 2);
    ASSERT_EQ(d.states[5].stack, std::vector<std::int32_t>{-1});
    // A pop on the base entry gives "none"; pops past it change nothing more.
    EXPECT_EQ(d.PopState(5), 0);
    EXPECT_EQ(d.states[5].wanted, -1);
    EXPECT_EQ(d.PopState(5), 0);
    EXPECT_EQ(d.states[5].wanted, -1);
    // Puts the base entry back after the pops that went past it, so the device has a whole stack
    // again when it is destroyed.
    d.states[5].stack = {-1};
}

TEST_F(GfxDeviceTest, FogIsSentOnlyWhenItChanges)
{
    GfxDevice& d = make();
    rec().ClearLog();
    d.SetFog(3, 200.0f, 2000.0f, 0.01f, 0xff000000);
    EXPECT_TRUE(rec().log().empty()) << "the cache starts with these values";
    d.SetFog(2, 200.0f, 2000.0f, 0.05f, 0xff102030);
    EXPECT_EQ(lines("SetRenderState(38, ").size(), 1u) << "density";
    // The number is 0xff102030 in decimal.
    EXPECT_EQ(lines("SetRenderState(34, 4279246896)").size(), 1u) << "colour";
    // The recording device has table fog.
    EXPECT_EQ(lines("SetRenderState(140, 0)").size(), 1u);
    EXPECT_EQ(lines("SetRenderState(35, 2)").size(), 1u);
    rec().ClearLog();
    d.SetFog(2, 200.0f, 2000.0f, 0.05f, 0xff102030);
    EXPECT_TRUE(rec().log().empty());
    d.SetFog(9, 1.0f, 2.0f, 0.05f, 0xff102030);
    EXPECT_EQ(lines("SetRenderState(35, 0)").size(), 1u) << "an unknown mode switches fog off";
    // Without table fog the vertex mode and range fog are set.
    d.caps.raster_caps &= ~kRasterCapsFogTable;
    rec().ClearLog();
    d.SetFog(3, 1.0f, 2.0f, 0.05f, 0xff102030);
    EXPECT_EQ(lines("SetRenderState(140, 3)").size(), 1u);
    EXPECT_EQ(lines("SetRenderState(48, ").size(), 1u);

    // A reset puts the device's fog back to its defaults: the same fog asked again is sent again, once.
    ASSERT_TRUE(d.Reset());
    rec().ClearLog();
    d.SetFog(3, 1.0f, 2.0f, 0.05f, 0xff102030);
    EXPECT_EQ(lines("SetRenderState(34, 4279246896)").size(), 1u);
    EXPECT_EQ(lines("SetRenderState(36, ").size(), 1u) << "start";
    rec().ClearLog();
    d.SetFog(3, 1.0f, 2.0f, 0.05f, 0xff102030);
    EXPECT_TRUE(rec().log().empty());
}

TEST_F(GfxDeviceTest, LightIdsAreReused)
{
    GfxDevice& d = make();
    EXPECT_EQ(d.CreateLight(), 0);
    EXPECT_EQ(d.CreateLight(), 1);
    EXPECT_EQ(d.CreateLight(), 2);
    // Leaves a gap between lights 0 and 2. Index 1 then means the second enabled light, id 2, and
    // the next light created takes the free id 1 rather than 3.
    d.DeleteLight(1);
    EXPECT_EQ(d.CountEnabledLights(), 2);
    EXPECT_EQ(d.GetLightIdByIndex(1), 2);
    EXPECT_EQ(d.GetLightIdByIndex(2), -1);
    EXPECT_EQ(d.CreateLight(), 1);
    EXPECT_EQ(d.GetLightIdByIndex(d.CountEnabledLights()), -1);
    d.EnableLight(2, false);
    EXPECT_FALSE(d.IsLightEnabled(2));
    EXPECT_EQ(d.CountEnabledLights(), 2);
}

TEST_F(GfxDeviceTest, LightSettersSendTheWholeDescription)
{
    GfxDevice& d = make();
    int l = d.CreateLight();
    rec().ClearLog();
    d.SetLightDiffuse(l, 0xff00ff00);
    d.SetLightType(l, 7); // not a light type: left, sent all the same
    EXPECT_EQ(rec().log(), (std::vector<std::string>{"SetLight(0, type 3)", "SetLight(0, type 3)"}));
    // The log line tells only the type, so the colour has to be read back through the getter.
    std::uint32_t argb = 0;
    d.GetLightDiffuse(l, argb);
    EXPECT_EQ(argb, 0xff00ff00u);
    d.SetLightType(l, 2);
    int type = 0;
    d.GetLightType(l, type);
    EXPECT_EQ(type, 2);
    d.SetLightAttenuation(l, 1.0f, 0.5f, 0.25f);
    float a0, a1, a2;
    d.GetLightAttenuation(l, a0, a1, a2);
    EXPECT_EQ(a2, 0.25f);
    Vector dir;
    d.GetLightDirection(l, dir);
    EXPECT_EQ(dir.x, 1.0f) << "a new light points along x";
    // An index without a light does nothing.
    rec().ClearLog();
    d.SetLightRange(9, 5.0f);
    // The value is preset so that a getter that writes nothing can be recognised: the -1 has to
    // survive.
    float range = -1.0f;
    d.GetLightRange(9, range);
    EXPECT_EQ(range, -1.0f);
    EXPECT_TRUE(rec().log().empty());
}

} // namespace

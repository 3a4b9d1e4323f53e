// The planet-surface scene: the order of the terrain engine's layers and the device states around each,
// with the region's objects, the trails, the weather and the queued quads between them.
#include "hud/surface_pass.h"

#include "core/matrix.h"
#include "core/transform.h"
#include "effects/scenery.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/view_overlays.h"
#include "hud/weather.h"
#include "core/render_switches.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/planet_defs.h"
#include "terrain/pte_facade.h"
#include "terrain/sky_dome.h"
#include "terrain/terrain_engine.h"

SurfacePassObserver surface_pass_observer = nullptr;

namespace {

void step(const char* name, int argument = SURFACE_PASS_NO_ARGUMENT)
{
    if (surface_pass_observer) surface_pass_observer(name, argument);
}

void alpha_test(GfxDevice& device, bool on)
{
    if (RenderDevice* render = device.render()) render->SetRenderState(kRsAlphaTestEnable, on ? 1 : 0);
}

// Stage 0's alpha from the texture, stage 1's from the stage before.
void alpha_from_texture(GfxDevice& device)
{
    device.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    device.SetTextureStageState(1, kTssAlphaArg1, kTaCurrent);
}

// The terrain engine's layers sample stage 0 with the player's texture filtering, as the models leave it,
// and stage 1 trilinear, as the device starts it.
void terrain_filtering(GfxDevice& device)
{
    RenderDevice* render = device.render();
    if (!render) return;
    ShaderManager::Instance()->ApplyTextureFiltering(0);
    render->SetSamplerState(1, kSampMinFilter, kFilterLinear);
    render->SetSamplerState(1, kSampMagFilter, kFilterLinear);
    render->SetSamplerState(1, kSampMipFilter, kFilterLinear);
    render->SetSamplerState(1, kSampMaxAnisotropy, 1);
}

void opaque_blend(GfxDevice& device)
{
    device.SetState(kStateSrcBlend, kBlendOne);
    device.SetState(kStateDestBlend, kBlendZero);
}

void depth(GfxDevice& device, int test, int write)
{
    if (test >= 0) device.SetState(kStateZEnable, test);
    if (write >= 0) device.SetState(kStateZWrite, write);
}

// The ground in one of its three orders: a gas giant's map alone, the ground seen from above the water,
// or from below it.
void draw_ground(GfxDevice& device, TerrainEngine& engine, const Matrix& sky, const Matrix& view, bool class_one,
                 bool gaseous_sky, bool above_water)
{
    const auto pass = [&](const char* name, int argument, auto draw) {
        device.SetWVM(view);
        step(name, argument);
        draw();
    };
    if (class_one) {
        depth(device, 0, -1);
        step("SetCommonStates", 1);
        engine.SetCommonStates(1);
        device.SetWVM(sky);
        step("DrawGasGiant");
        engine.DrawGasGiant();
        return;
    }
    if (above_water) {
        step("SetCommonStates", 3);
        engine.SetCommonStates(3);
        device.PushState(kStateZEnable, 1);
        device.SetState(kStateZWrite, 1);
        device.SetState(kStateCullMode, kCullCcw);
        pass("DrawWater", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawWater(); });
        device.SetState(kStateCullMode, kCullCcw);
        depth(device, 1, 1);
        pass("DrawTerrain", 1, [&] { engine.DrawTerrain(1); });
        depth(device, 1, 1);
        pass("DrawTerrain", 2, [&] { engine.DrawTerrain(2); });
        depth(device, 1, 1);
        pass("DrawDetail", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawDetail(); });
        depth(device, -1, 0);
        device.SetState(kStateFogEnable, 1);
        pass("DrawClouds", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawClouds(); });
        if (gaseous_sky) pass("DrawGasGiant", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawGasGiant(); });
        depth(device, -1, 1);
        device.PopState(kStateZEnable);
        return;
    }
    device.PushState(kStateZEnable, 1);
    depth(device, -1, 0);
    device.SetState(kStateFogEnable, 1);
    pass("DrawClouds", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawClouds(); });
    depth(device, -1, 1);
    pass("DrawTerrain", 1, [&] { engine.DrawTerrain(1); });
    pass("DrawTerrain", 2, [&] { engine.DrawTerrain(2); });
    depth(device, -1, 0);
    pass("DrawWater", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawWater(); });
    depth(device, -1, 1);
    pass("DrawTerrain", 0, [&] { engine.DrawTerrain(0); });
    pass("DrawDetail", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawDetail(); });
    depth(device, -1, 0);
    if (gaseous_sky) pass("DrawGasGiant", SURFACE_PASS_NO_ARGUMENT, [&] { engine.DrawGasGiant(); });
    device.PopState(kStateZEnable);
}

} // namespace

void view_matrix_render_axes(Matrix& out, const Transform& camera)
{
    static constexpr int axis[3] = {1, 2, 0};
    const auto& r = camera.rotation;
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) out.m[k][i] = r[i][axis[k]];
        out.m[k][3] = 0.0f;
    }
    out.m[3][0] = static_cast<float>(camera.translation.x);
    out.m[3][1] = static_cast<float>(camera.translation.y);
    out.m[3][2] = static_cast<float>(camera.translation.z);
    out.m[3][3] = 1.0f;
}

void draw_planet_surface(Region* region, Transform camera)
{
    if (!gfx_device) return;
    GfxDevice& device = *gfx_device;
    if (skybox_cube) skybox_release();

    // Loading a planet starts the weather from where the camera is now.
    const int loads = pte_planet_loads;
    const int ready = pte_update_view(region, camera, false, true);
    step("pte_update_view", ready);
    if (pte_planet_loads != loads) weather_origin_set = false;
    if (!ready || !terrain_engine || !terrain_engine->current_planet) return;
    TerrainEngine& engine = *terrain_engine;
    const PlanetType* type = engine.current_planet_type;
    const bool class_one = type && type->gaseous == 1;
    const bool gaseous_sky = engine.current_planet->gaseous == 1;
    const float height = engine.viewer_y;

    device.ForgetQueuedQuads();
    device.PushMWM();
    device.PushWVM();
    device.LoadIdentityMWM();
    device.PushState(kStateLighting, 0);
    Matrix view;
    view_matrix_render_axes(view, camera);
    // The terrain engine draws in its own frame, whose origin is the corner of the viewer's cell at height
    // 0, not at the render origin the region's objects are drawn from: its passes get the camera moved
    // by the difference.
    Transform ground_camera = camera;
    ground_camera.translation =
        camera.translation.Plus(camera.RotateVector(pte_draw_origin().Minus(render_origin)));
    Matrix ground;
    view_matrix_render_axes(ground, ground_camera);
    Matrix sky = view;
    sky.m[3][0] = sky.m[3][1] = sky.m[3][2] = 0.0f;
    weather_matrix = Matrix();
    weather_matrix = view;

    // The fog takes the colours the dome picked in the frame before; the first frame of a planet has no
    // frame before, and its fog would be black (the sky and the clouds at the horizon with it): the
    // colours of the moment are picked for it here.
    static int coloured_for_load = -1;
    if (coloured_for_load != pte_planet_loads) {
        sky_dome.ChooseColours(engine);
        coloured_for_load = pte_planet_loads;
    }
    device.PushState(kStateSpecular, 0);
    alpha_test(device, false);
    device.SetState(kStateFogEnable, 1);
    if (height >= 0.0f)
        device.SetFog(3, 5000.0f, 60000.0f, 100.0f, sky_dome.fog_colour);
    else
        device.SetFog(3, 0.0f, 5000.0f, 100.0f, sky_dome.underwater_fog_colour);

    step("RefreshTerrain", 1);
    engine.RefreshTerrain(1);

    // The sky dome around the eye, behind everything.
    device.PushWVM();
    opaque_blend(device);
    device.SetWVM(sky);
    device.PushState(kStateZEnable, 0);
    device.SetState(kStateAlphaBlend, 0);
    if (RenderDevice* render = device.render()) render->SetTexture(1, TextureHandle());
    device.SetPixelShader(-1);
    terrain_filtering(device);
    step("DrawSkyDome");
    engine.DrawSkyDome();
    device.PopState(kStateZEnable);

    if (!class_one && height > 0.0f) {
        device.SetWVM(ground);
        step("DrawBackdrop");
        engine.DrawBackdrop();
    }

    alpha_test(device, true);
    device.PushState(kStateLighting, 1);
    depth(device, 1, 1);
    opaque_blend(device);
    alpha_from_texture(device);
    device.PopMWM();
    device.PushMWM();
    device.SetWVM(view);

    // The depth ranges are those of the space scene: the surface keeps the frame's viewport.
    bool first_viewport = false;
    step("draw_region_objects");
    draw_region_objects(region, camera, first_viewport);

    device.LoadIdentityMWM();
    step("DrawFullScreenGlow");
    ShaderManager::Instance()->DrawFullScreenGlow();
    device.PopState(kStateLighting);
    device.PushState(kStateAlphaBlend, 1);
    alpha_test(device, false);
    terrain_filtering(device);

    draw_ground(device, engine, sky, ground, class_one, gaseous_sky, height >= 0.0f);

    device.PopState(kStateAlphaBlend);
    device.PopWVM();
    alpha_test(device, true);
    device.PushWVM();
    if (!class_one) {
        device.SetWVM(ground);
        // The options screen's vegetation switches, as the frame copied them this frame.
        engine.trees_enabled = render_switches[SWITCH_PTE_TREES];
        engine.tree_models = render_switches[SWITCH_PTE_TREE_MODELS];
        engine.flocks_enabled = render_switches[SWITCH_PTE_FLOCKS];
        engine.grass_enabled = render_switches[SWITCH_PTE_GRASS];
        step("DrawTrees");
        engine.DrawTrees();
        step("DrawFlocks");
        engine.DrawFlocks();
        terrain_filtering(device);
        step("DrawGrass");
        engine.DrawGrass();
    }
    device.PopWVM();
    device.PopState(kStateSpecular);

    device.SetState(kStateZWrite, 1);
    device.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    device.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    device.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    device.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    device.SetTextureStageState(1, kTssColorOp, kTopDisable);
    device.SetTextureStageState(1, kTssAlphaOp, kTopDisable);

    step("draw_trails");
    draw_trails(region, camera);

    device.SetWVM(view);
    weather_matrix = view;
    step("draw_weather");
    draw_weather();

    alpha_test(device, true);
    device.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    depth(device, 1, 1);
    opaque_blend(device);
    alpha_from_texture(device);
    device.PopMWM();
    device.PushMWM();
    device.SetWVM(view);
    device.LoadIdentityMWM();
    device.PopState(kStateLighting);

    device.PushWVM();
    Matrix camera_view;
    matrix_from_orientation_transposed(camera_view, camera);
    device.SetWVM(camera_view);
    step("DrawQueuedQuads");
    device.DrawQueuedQuads();
    device.PopWVM();
    device.PopMWM();
    // The world-view matrix pushed at the start: every stack is left as the pass found it.
    device.PopWVM();
}

// The cloud layer of a planet.
#include "terrain/cloud_layer.h"

#include "core/render_switches.h"
#include "gfx/gfx_device.h"
#include "gfx/path_textures.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/layer_programs.h"
#include "terrain/terrain_mesh.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"
#include "terrain/vertex_programs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Draws a planet's clouds as one large textured quad with two layers that scroll with the platform
// clock. Create builds the texture, buffer and programs for the probed pixel shader version and
// records the device serial. Draw does nothing under another serial, and Release hands the buffer
// and programs back only while it still matches. DrawClouds copies the switches, checks planet and
// settings, then passes the weather to Draw, which loads the constants, sets the states and draws.
// CloudPass holds the on/off switch and a separately loaded map.
CloudSurface cloud_surface;
CloudPass cloud_pass;

// SetConstants fills c0 with the offsets and c4 onwards with the matrix. frc keeps an offset
// within one texture repeat, so its wrap does not show. Layer 0 moves u and v alike; layer 1 takes
// -c0.y for u and c0.y for v and drifts along the other diagonal. The assembler comments run to
// the next \n, so dropping one would swallow an instruction.
#define CLOUD_PROGRAM_HEAD                                                                                        \
    "vs_1_1 \ndcl_position v0\ndcl_texcoord0 v7\nm4x4 oPos, v0, c4        //transformed position \nfrc r0.xy, " \
    "c0.x          //tex coords + time (1st set) \nadd  oT0.xy, v7,  r0 \nadd  oT1.xy, v7, -r0 \nmov r0.x, -c0.y  " \
    "        //tex coords + time (2nd set) \nmov r0.y, c0.y \nfrc r0.xy, r0 \nadd  oT2.xy, v7,  r0 \nadd  oT3.xy, " \
    "v7, -r0 \n"
#define CLOUD_PROGRAM_TAIL "mov oT4, v7              //original tex coord \n"

const std::string_view cloud_vertex_program_text = CLOUD_PROGRAM_HEAD CLOUD_PROGRAM_TAIL;
// The extra line is itself an assembler comment, so both texts assemble to the same instructions.
const std::string_view cloud_vertex_program_text_plain = CLOUD_PROGRAM_HEAD "//mov oD0, c1 \n" CLOUD_PROGRAM_TAIL;

// c1 and c3 scale the perturbation of the layers, c2 and c4 hold their colour and alpha, c5 and c6
// the two ends of the background; SetConstants must keep to these registers. The samples before
// phase only supply offsets; both stages are read again after it at the shifted coordinates.
const std::string_view cloud_pixel_program_text =
    "ps.1.4 \ntexld  r0, t1                 //perturbation map 0\t \ntexld  r1, t3                 //perturbation "
    "map 1 \ntexcrd r2.rgb, t0             //cloud layer 0 tex coord  \ntexcrd r3.rgb, t2             //cloud layer "
    "1 tex coord \nmad r0.rgb, c1, r0_bx2, r2 //perturb base map coords by cloud coords \nmad r1.rgb, c3, r1_bx2, r3 "
    "//perturb base map coords by cloud coords \nphase \ntexld r0, r0 \ntexld r1, r1 \ntexcrd r2.rgb, t4 "
    "\nmul_x2_sat r4.rgb, r0.a, c2      //cloud layer 0, multiply by color \n+mul r4.a, r0.a, c2.a            "
    "//cloud layer 0, alpha scale\t \nmul_x2_sat r3.rgb, r1.a, c4      //cloud layer 1, multiply by color \n+mul "
    "r3.a, r1.a, c4.a            //cloud layer 1, alpha scale\t \nlrp r0.rgb, r0.a, r4, r3         //interpolate "
    "between layers 0 and 1 \n+add_sat r0.a, r3.a, r4.a        //add transparency values for layer \nmov r2, "
    "r2.y\nlrp r2, r2.y, c5, c6             //create background vudediv \nlrp_sat r0, r0.a, r0, r2         "
    "//interpolate between clouds and vudediv \n";

namespace {

// SetConstants reads sets 0 and 1 with the cover, for alpha, and sets 2 to 5 with 256 minus the
// cover, for colour. All factors are positive, so alpha rises and colours darken as the cover
// grows.
constexpr float ramp_a[6] = {1.0f, 0.3f, 0.7f, 0.4f, 0.8f, 0.7f};
constexpr float ramp_b[6] = {-0.3f, 0.5f, 0.0f, 0.2f, 0.1f, 0.3f};

// The corners go round the square in order, as the triangle fan needs. One texture repeat covers
// 24000 units.
const CloudVertex quad[4] = {
    {-120000.0f, -120000.0f, 0.0f, 10.0f, 0.0f},
    {120000.0f, -120000.0f, 0.0f, 0.0f, 0.0f},
    {120000.0f, 120000.0f, 0.0f, 0.0f, 10.0f},
    {-120000.0f, 120000.0f, 0.0f, 10.0f, 10.0f},
};

const VertexElement cloud_layout[] = {
    {0, 0, kDeclFloat3, kDeclMethodDefault, kDeclUsagePosition, 0},
    {0, 12, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 0},
    render_decl_end(),
};

} // namespace

float CloudSurface::Ramp(int n, int i)
{
    return static_cast<float>(i) / 256.0f * ramp_a[n] + ramp_b[n];
}

std::uint32_t CloudSurface::TextureFactor(std::uint8_t sky_a, std::uint8_t sky_b)
{
    // Only sky_b 0 gives 256, which would spill out of its byte, hence the cap; sky_b 255 gives 1.
    const std::uint32_t grey = std::min(256u - sky_b, 255u);
    // Below a sky_a of 235 the formula turns negative; the alpha stays at 0 there.
    const int alpha = std::clamp(static_cast<int>(std::trunc((sky_a - 255) * 2.5 + 50.0)), 0, 255);
    // For sky_a 245 and sky_b 56 the alpha is -10 x 2.5 + 50 = 25 and the grey 200, packed as
    // 0x19C8C8C8. The alpha peaks at 50, for sky_a 255.
    return (static_cast<std::uint32_t>(alpha) << 24) | (grey << 16) | (grey << 8) | grey;
}

void CloudSurface::Create()
{
    // Must come before device_serial is overwritten, since Release compares the old serial to
    // decide whether the handles may be given back.
    Release();
    RenderDevice* render = layer_render_device();
    if (!render || !gfx_device->IsDirect3D()) return;
    const float v = pixel_shader_version;
    pixel_version = v;
    if (v >= 1.4f && !fixed_function) {
        texture_name = "pte3\\ptetex\\cloudsP.tga";
    } else if (v >= 1.1f && !fixed_function) {
        texture_name = "pte3\\ptetex\\cloudsN.tga";
    } else {
        texture_name = "pte3\\ptetex\\clouds_fb.tga";
        fixed_function = 1;
    }
    texture = gfx_load_path_texture(*gfx_device, texture_name.c_str());
    device_serial = layer_device_serial();
    if (render_ok(render->CreateVertexBuffer(sizeof quad, kUsageWriteOnly, kFvfXyz | kFvfTex1, kPoolManaged,
                                             &vertex_buffer))) {
        void* data = nullptr;
        if (render_ok(render->LockVertexBuffer(vertex_buffer, 0, sizeof quad, &data, 0)) && data) {
            std::memcpy(data, quad, sizeof quad);
            render->UnlockVertexBuffer(vertex_buffer, sizeof quad);
        }
    } else {
        vertex_buffer = VertexBufferHandle();
    }
    const bool plain = v < 1.4f || fixed_function;
    vertex_program = layer_vertex_program(
        *render, plain ? cloud_vertex_program_text_plain : cloud_vertex_program_text, "Failed to set up Cloud Shader");
    // Made by version alone, whatever fixed_function says; Draw looks at the flag on each call
    // before binding it.
    if (v >= 1.4f)
        pixel_program = layer_pixel_program(*render, cloud_pixel_program_text, "Failed to set up Cloud Pixel Shader");
    if (render_failed(render->CreateVertexDeclaration(cloud_layout, &vertex_declaration)))
        vertex_declaration = VertexDeclHandle();
    for (int n = 0; n < 6; ++n)
        for (int i = 0; i < 256; ++i) cloud_ramps[n][i] = Ramp(n, i);
}

void CloudSurface::Release()
{
    if (gfx_device && texture >= 0) gfx_device->ReleaseTexture(texture);
    texture = -1;
    texture_name.clear();
    // The buffer and programs belong to the render device that made them.
    RenderDevice* render = layer_render_device();
    // After a device change the old handles mean nothing to the new device, so they are only
    // cleared.
    if (render && device_serial && device_serial == layer_device_serial()) {
        if (vertex_buffer) render->Release(vertex_buffer);
        if (vertex_program) render->Release(vertex_program);
        if (pixel_program) render->Release(pixel_program);
        if (vertex_declaration) render->Release(vertex_declaration);
    }
    vertex_buffer = VertexBufferHandle();
    vertex_program = VertexProgramHandle();
    pixel_program = PixelProgramHandle();
    vertex_declaration = VertexDeclHandle();
    device_serial = 0;
}

void CloudSurface::SetConstants(float height, float cover, float cell_x, float cell_z)
{
    RenderDevice* render = layer_render_device();
    if (!render) return;
    // Milliseconds become seconds at the default scale. At 100 s layer 0 stands at -0.5585, which
    // frc turns into 0.4415, and layer 1 at 0.0915. Working in double keeps small steps of a large
    // clock value that a float would round away.
    const double t = static_cast<double>(platform_clock_ms()) * time_scale;
    layer_set_vertex_constant(*render, 0, static_cast<float>(t * layer_speed_0), static_cast<float>(t * layer_speed_1),
                              0.0f, 0.0f);
    if (pixel_version >= 1.4f && !fixed_function) {
        // k reaches 256 at cover 0, one past the columns of cloud_ramps, but Ramp takes any index.
        // At cover 64, k is 192: the layers get colours 0.825 and 0.7 with alpha 0.575, the
        // background 0.5 and 0.525 with alpha -0.05.
        const int c = static_cast<int>(cover), k = 256 - c;
        // _bx2 spreads a sample to -1..1, so layer 0 shifts by up to 0.07 of a texture repeat and
        // layer 1 by up to 0.2.
        layer_set_pixel_constant(*render, 1, 0.07f, 0.07f, 0.0f, 0.0f);
        layer_set_pixel_constant(*render, 3, 0.2f, 0.2f, 0.0f, 0.0f);
        layer_set_pixel_constant(*render, 2, Ramp(5, k), Ramp(5, k), Ramp(5, k), Ramp(1, c));
        layer_set_pixel_constant(*render, 4, Ramp(4, k), Ramp(4, k), Ramp(4, k), Ramp(1, c));
        layer_set_pixel_constant(*render, 5, Ramp(3, k), Ramp(3, k), Ramp(3, k), Ramp(0, c));
        layer_set_pixel_constant(*render, 6, Ramp(2, k), Ramp(2, k), Ramp(2, k), Ramp(0, c));
    }
    layer_set_transform(*render, 4, layer_world_matrix(cell_x, height, -cell_z));
}

void CloudSurface::Draw(float cell_x, float cell_z, int weather_level, std::uint8_t sky_a, std::uint8_t sky_b)
{
    drew = drew_with_program = false;
    RenderDevice* render = layer_render_device();
    if (!render || device_serial != layer_device_serial()) return;
    GfxDevice& g = *gfx_device;
    SetConstants(10000.0f, static_cast<float>(weather_level), cell_x, cell_z);
    const auto bind = [&](int stage) {
        if (texture >= 0 && g.GetTextureRecord(texture))
            g.SetTexture(texture, stage);
        else
            render->SetTexture(static_cast<std::uint32_t>(stage), TextureHandle());
    };
    bind(0);
    bind(1);
    // These three pushed states are popped below in reverse order; blending and fog are set
    // without a push and keep their values after the return.
    g.PushState(kStateZEnable, 1);
    g.PushState(kStateCullMode, kCullNone);
    g.PushState(kStateLighting, 0);
    g.SetState(kStateAlphaBlend, 1);
    g.SetState(kStateSrcBlend, kBlendSrcAlpha);
    g.SetState(kStateDestBlend, kBlendInvSrcAlpha);
    render->SetRenderState(kRsAlphaTestEnable, 0);
    g.SetState(kStateFogEnable, 1);
    g.SetTextureFactor(TextureFactor(sky_a, sky_b));
    g.SetTextureStageState(0, kTssColorOp, kTopModulate);
    g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    g.SetTextureStageState(0, kTssColorArg2, kTaTFactor);
    g.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    g.SetTextureStageState(0, kTssAlphaArg2, kTaTFactor);
    const auto stage1 = [&g](int colour_arg1, int alpha_arg1) {
        g.SetTextureStageState(1, kTssColorOp, kTopModulate);
        g.SetTextureStageState(1, kTssColorArg1, static_cast<std::uint32_t>(colour_arg1));
        g.SetTextureStageState(1, kTssColorArg2, kTaCurrent);
        g.SetTextureStageState(1, kTssAlphaOp, kTopModulate);
        g.SetTextureStageState(1, kTssAlphaArg1, static_cast<std::uint32_t>(alpha_arg1));
        g.SetTextureStageState(1, kTssAlphaArg2, kTaCurrent);
    };
    if (fixed_function)
        stage1(kTaTexture, kTaTexture);
    else
        stage1(kTaTFactor, kTaDiffuse);
    g.SetTextureStageState(2, kTssColorOp, kTopDisable);
    g.SetTextureStageState(2, kTssAlphaOp, kTopDisable);
    g.FlushStates();

    // Bound even on the fixed path, because this program makes the scrolling coordinates.
    render->SetVertexProgram(vertex_program);
    render->SetVertexDeclaration(vertex_declaration);
    const bool with_program = !fixed_function && pixel_version >= 1.4f && pixel_program;
    if (with_program) render->SetPixelProgram(pixel_program);
    // Without a buffer only the draw is skipped; the cleanup below still has to run.
    if (vertex_buffer) {
        render->SetStreamSource(0, vertex_buffer, 0, sizeof(CloudVertex));
        render->DrawPrimitive(kPrimTriangleFan, 0, 2);
        terrain_triangles_drawn += 2;
        drew = true;
        drew_with_program = with_program;
    }
    if (with_program) render->SetPixelProgram(PixelProgramHandle());

    g.PopState(kStateLighting);
    g.PopState(kStateCullMode);
    g.PopState(kStateZEnable);
    render->SetVertexProgram(VertexProgramHandle());
    render->SetFVF(kFvfXyz | kFvfTex1);
    render->SetTexture(1, TextureHandle());
    stage1(kTaTFactor, kTaDiffuse);
}

void CloudPass::LoadTexture(const char* cloud_map)
{
    ReleaseTexture();
    // cloud_map must not be null, as a std::string is built from it.
    cloud_texture = TerrainLoadAlphaTexture((std::string(cloud_map) + ".tga").c_str(), 0);
}

void CloudPass::ReleaseTexture()
{
    if (cloud_texture > 0) TerrainReleaseTexture(cloud_texture);
    cloud_texture = -1;
}

void TerrainEngine::DrawClouds()
{
    cloud_pass.enabled = render_switches[SWITCH_PTE_CLOUD_PLANE];
    cloud_surface.fixed_function = render_switches[SWITCH_PTE_NO_CLOUD_SHADER];
    // Reset here as well, since the checks below can return before Draw does it.
    cloud_surface.drew = cloud_surface.drew_with_program = false;
    if (!terrain_visible || !current_planet || current_planet->gaseous || !current_planet->clouds) return;
    // A missing planet stops the clouds, a missing type does not.
    if ((current_planet_type && current_planet_type->gaseous) || !clouds_enabled || !cloud_pass.enabled) return;
    cloud_surface.Draw(viewer_cell_offset_x, viewer_cell_offset_z, weather_level, current_weather.sky_a,
                       current_weather.sky_b);
}

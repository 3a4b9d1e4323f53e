// The detail, tree and grass vertex programs and the shader-version probe.
#include "terrain/vertex_programs.h"

#include "core/debug_log.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "platform/render/shader_asm.h"
#include "terrain/cloud_layer.h"
#include "terrain/water_surface.h"

#include <cmath>
#include <numbers>
#include <string>

// Translates the vertex programs from assembly text, creates them on the current render device and
// loads the constant registers they read. The create functions build a program and its vertex
// declaration, and the Set functions must then run again whenever the view or projection changes,
// because both are folded into c0..c3. Tree and grass quads arrive with all corners at one base
// point; the program spreads them by the offset in the second uv pair, turned by billboard_angle.
// Grass adds a sway driven by the shared grass_time.
float pixel_shader_version = 0.0f;
float vertex_shader_version = 0.0f;
float view_projection_constants[16] = {};
float grass_time = 90.0f;
TerrainProgram detail_program, tree_program, grass_program;

// Alpha is the smaller of v3.w and v3.w - (d * c4.x - c4.y), where d is the position's w after
// projection. SetDetailConstants puts 5k and 2 in c4: with k = 0.01, a vertex of alpha 1 stays
// opaque up to d = 40 and is gone at 60.
const std::string_view detail_program_text =
    "vs_1_1\ndcl_position v0\ndcl_color v3\ndcl_texcoord v7\ndcl_texcoord1 v9\ndp4 r0.x, v0, c0 \ndp4 r0.y, v0, "
    "c1 \ndp4 r0.z, v0, c2 \ndp4 r0.w, v0, c3 \nmov oPos, r0\nmad r1.w, r0.w, c4.x, -c4.y\nadd r0.w, -r1.w, "
    "v3.w\nmin oD0.w, r0.w, v3.w\nmov oD0.xyz, v3\nmov oT0, v7\nmov oT1, v9\n";

// v9 is the corner offset o, read as (o.x, o.y, 0, 1); c6..c8 turn it about the vertical axis.
const std::string_view tree_program_text = R"(vs_1_1
dcl_position v0
dcl_color v3
dcl_texcoord v7
dcl_texcoord1 v9
; the corner: base point plus the turned offset
mov r1, c6
dp3 r1.x, v9, c6
dp3 r1.y, v9, c7
dp3 r1.z, v9, c8
mov r2, v0
add r2.xyz, v0, r1
; fade = c4.w - (d * c4.x - c4.y), d the distance in view
dp4 r0.w, r2, c3
mad r1.w, r0.w, c4.x, -c4.y
add r1.w, c4.w, -r1.w
min oD0.w, r1.w, v3.w
mov oD0.xyz, v3
dp4 oPos.x, r2, c0
dp4 oPos.y, r2, c1
dp4 oPos.z, r2, c2
dp4 oPos.w, r2, c3
mov oT0, v7
)";

// The steps up to the fade match the tree program. The phase uses the square of o.x, so corners
// equally far to the left and right sway together. The shift is o.y * sine * c9.z, so with 0.1 in
// c9.z a corner at height 1 moves by about 0.1 at most.
const std::string_view grass_program_text = R"(vs_1_1
dcl_position v0
dcl_color v3
dcl_texcoord v7
dcl_texcoord1 v9
; the corner: base point plus the turned offset
mov r1, c6
dp3 r1.x, v9, c6
dp3 r1.y, v9, c7
dp3 r1.z, v9, c8
mov r2, v0
add r2.xyz, v0, r1
; fade = c4.w - (d * c4.x - c4.y), d the distance in view
dp4 r0.w, r2, c3
mad r1.w, r0.w, c4.x, -c4.y
add r1.w, c4.w, -r1.w
min oD0.w, r1.w, v3.w
mov oD0.xyz, v3
; the wind's phase: sqrt(o.x^2 + 0.5^2) * c12.x, wrapped into -pi..pi
mul r3.x, v9.x, v9.x
mad r3.x, c12.y, c12.y, r3.x
rsq r3.y, r3.x
mul r3.x, r3.x, r3.y
mul r3.x, r3.x, c12.x
add r3.x, r3.x, c13.x
mul r3.x, r3.x, c13.y
frc r3.x, r3.x
mad r3.x, r3.x, c13.z, -c13.x
; sine by its series: (x, x^3, x^5, x^7) . c10
mul r3.z, r3.x, r3.x
mov r4.x, r3.x
mul r4.y, r4.x, r3.z
mul r4.z, r4.y, r3.z
mul r4.w, r4.z, r3.z
dp4 r3.y, r4, c10
; the top of the blade sways along x, the base stays
mul r3.w, v9.y, r3.y
mad r2.x, r3.w, c9.z, r2.x
dp4 oPos.x, r2, c0
dp4 oPos.y, r2, c1
dp4 oPos.z, r2, c2
dp4 oPos.w, r2, c3
mov oT0, v7
)";

namespace {

// Position, colour and two uv pairs: 32 bytes, the stride the passes draw with.
const VertexElement program_layout[] = {
    {0, 0, kDeclFloat3, kDeclMethodDefault, kDeclUsagePosition, 0},
    {0, 12, kDeclColor, kDeclMethodDefault, kDeclUsageColor, 0},
    {0, 16, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 0},
    {0, 24, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 1},
    render_decl_end(),
};

RenderDevice* current_render()
{
    return gfx_device ? gfx_device->render() : nullptr;
}

void report(const char* text)
{
    NullMessageSink::Log(text);
    debug_printf("%s\n", text);
}

void create_program(TerrainProgram& p, std::string_view text, const char* assembly_failed,
                    const char* creation_failed)
{
    RenderDevice* device = current_render();
    if (!device) return;
    // Handles are released only on the device that made them. Those of another device are simply
    // dropped by the reset below.
    if (p.device == device) {
        if (p.program) device->Release(p.program);
        if (p.declaration) device->Release(p.declaration);
    }
    p = TerrainProgram();
    p.device = device;
    AsmProgram program;
    std::string error;
    // Text that translates but isn't a vertex program counts as a failure too.
    if (!shader_asm_translate(text, &program, &error) || program.stage != AsmStage::Vertex) {
        report(assembly_failed);
        if (!error.empty()) debug_printf("%s\n", error.c_str());
    } else if (render_failed(device->CreateVertexProgram(program.glsl, &p.program))) {
        p.program = VertexProgramHandle();
        report(creation_failed);
    }
    // The declaration is made even when the program failed. A matching p.device therefore tells
    // which device the handles belong to, not that both exist.
    if (render_failed(device->CreateVertexDeclaration(program_layout, &p.declaration)))
        p.declaration = VertexDeclHandle();
}

// c0..c3 from the device's view and projection.
RenderDevice* set_view_projection()
{
    RenderDevice* device = current_render();
    if (!device) return nullptr;
    RenderMatrix view, projection;
    device->GetTransform(kTransformView, &view);
    device->GetTransform(kTransformProjection, &projection);
    const RenderMatrix vp = render_matrix_multiply(view, projection);
    // Each register takes a column of the combined matrix, so one dp4 with the position yields one
    // output component: c0 gives x and c3 gives w, which the fades use as distance.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) view_projection_constants[r * 4 + c] = vp.at(c, r);
    device->SetVertexProgramConstantF(0, view_projection_constants, 4);
    return device;
}

void set_constant(RenderDevice* device, int reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    device->SetVertexProgramConstantF(static_cast<std::uint32_t>(reg), v, 1);
}

// c4 and the rotation c6..c9 of the tree and grass programs.
RenderDevice* set_billboard_constants(float k)
{
    RenderDevice* device = set_view_projection();
    if (!device) return nullptr;
    // With k = 0.01 the fade of the tree and grass programs is 2 - 0.01 * d: opaque up to a
    // distance of 100 and gone at 200, never above the vertex's own alpha.
    set_constant(device, 4, k, 1.0f, 0.5f, 1.0f);
    RenderMatrix view;
    device->GetTransform(kTransformView, &view);
    const float a = billboard_angle(view);
    const float c = std::cos(a), s = std::sin(a);
    // These rows turn an offset (x, y, 0) into (x * cos, y, x * sin), so a billboard pivots about
    // its vertical axis and keeps its height.
    set_constant(device, 6, c, 0.0f, -s, 0.0f);
    set_constant(device, 7, 0.0f, 1.0f, 0.0f, 0.0f);
    set_constant(device, 8, s, 0.0f, c, 0.0f);
    set_constant(device, 9, 0.0f, 0.0f, 0.0f, 1.0f);
    return device;
}

} // namespace

void ProbeShaderVersions(float pixel_override, float vertex_override)
{
    if (!gfx_device || !gfx_device->render() || !gfx_device->IsDirect3D()) return;
    // An override of 0 means that the device is asked.
    pixel_shader_version = pixel_override != 0.0f ? pixel_override : gfx_device->GetPixelShaderVersion();
    vertex_shader_version = vertex_override != 0.0f ? vertex_override : gfx_device->GetVertexShaderVersion();
    // Below 1.1 the water and the clouds start on the fixed texture stages.
    if (pixel_shader_version < 1.1f) water_surface.fixed_function = cloud_surface.fixed_function = 1;
}

void CreateDetailProgram()
{
    create_program(detail_program, detail_program_text, "Failed to set up Vertex Shader1",
                   "Failed to set up Vertex Shader2");
}

void CreateTreeProgram()
{
    create_program(tree_program, tree_program_text, "Failed to set up Vertex Shader2",
                   "Failed to set up Billboard Shader2");
}

void CreateGrassProgram()
{
    create_program(grass_program, grass_program_text, "Failed to set up Vertex Shader2",
                   "Failed to set up Billboard Shader2");
}

void SetDetailConstants(float k)
{
    RenderDevice* device = set_view_projection();
    if (!device) return;
    set_constant(device, 4, 5.0f * k, 2.0f, 0.5f, 1.0f);
    // The constants are loaded either way, but a program made on another device is not bound.
    // Unlike this function, the tree and grass versions set constants only and leave binding to
    // their caller.
    if (detail_program.device != device) return;
    device->SetVertexDeclaration(detail_program.declaration);
    device->SetVertexProgram(detail_program.program);
}

void SetTreeConstants(float k)
{
    set_billboard_constants(k);
}

void SetGrassConstants(float k)
{
    // The wind advances by a fixed step with each call, even without a device, so its speed
    // follows how often this runs and not a clock.
    grass_time += 0.01f;
    RenderDevice* device = set_billboard_constants(k);
    if (!device) return;
    constexpr float pi = std::numbers::pi_v<float>;
    // This must come after set_billboard_constants, which writes its own c9.
    set_constant(device, 9, std::sin(grass_time) / 10.0f, 0.5f, 0.1f, 0.0f);
    set_constant(device, 12, 3.0f * grass_time, 0.5f, 0.5f, 1.0f);
    // These wrap the phase p as frac((p + pi) / 2pi) * 2pi - pi: p = 4 becomes about -2.28, which
    // is 4 - 2pi. The wrap is needed because the short sine series in c10 holds only near 0.
    set_constant(device, 13, pi, 1.0f / (2.0f * pi), 2.0f * pi, 0.05f);
    set_constant(device, 10, 1.0f, -1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f);
}

float FloatAtan(float x)
{
    return std::atan(x);
}

// Gives the turn about the vertical axis from the x and z parts of the view matrix's third row. An
// arctangent covers half a circle, so the sign of dx picks the half: dx 1 with dz 0 gives pi/2, dx
// -1 gives -pi/2, and dx 0 with dz 1 gives 0.
float billboard_angle(const RenderMatrix& view)
{
    const float dx = view.at(2, 0), dz = -view.at(2, 2);
    constexpr float half_pi = std::numbers::pi_v<float> / 2.0f;
    // Looking straight up or down leaves no direction in the ground plane: the ratio counts as 0 there.
    if (dx == 0.0f && dz == 0.0f) return -half_pi;
    // dx 0 gives an infinite ratio, whose arctangent is +-pi/2.
    const float ratio = dx != 0.0f ? dz / dx : (dz > 0.0f ? INFINITY : -INFINITY);
    return dx > 0.0f ? FloatAtan(ratio) + half_pi : FloatAtan(ratio) - half_pi;
}

void terrain_programs_forget()
{
    // The handles are dropped without being released on the device.
    detail_program = TerrainProgram();
    tree_program = TerrainProgram();
    grass_program = TerrainProgram();
}

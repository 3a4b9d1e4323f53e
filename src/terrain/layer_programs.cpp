/*
 * Gives the layers a device lookup, program creation and constant upload over the render device.
 * Programs are translated from assembly text to GLSL and then created on the device; a failure at
 * either step is reported and yields an empty handle, so callers must test what they get. The
 * transform helper reads view and projection from the device, so these must be set before it is
 * called.
 */
#include "terrain/layer_programs.h"

#include "core/debug_log.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "platform/render/shader_asm.h"

#include <string>

namespace {

void report(const char* failure, const std::string& why)
{
    NullMessageSink::Log(failure);
    debug_printf("%s\n", failure);
    if (!why.empty()) debug_printf("%s\n", why.c_str());
}

} // namespace

RenderDevice* layer_render_device()
{
    return gfx_device ? gfx_device->render() : nullptr;
}

unsigned layer_device_serial()
{
    return gfx_device && gfx_device->render() ? gfx_device->serial : 0u;
}

VertexProgramHandle layer_vertex_program(RenderDevice& device, std::string_view text, const char* failure)
{
    AsmProgram program;
    std::string error;
    VertexProgramHandle handle;
    // Text that translates but belongs to the other stage also counts as a failure.
    if (!shader_asm_translate(text, &program, &error) || program.stage != AsmStage::Vertex) {
        report(failure, error);
    } else if (render_failed(device.CreateVertexProgram(program.glsl, &handle))) {
        // Resets whatever the failed call may have left in the handle.
        handle = VertexProgramHandle();
        report(failure, "");
    }
    return handle;
}

PixelProgramHandle layer_pixel_program(RenderDevice& device, std::string_view text, const char* failure)
{
    AsmProgram program;
    std::string error;
    PixelProgramHandle handle;
    if (!shader_asm_translate(text, &program, &error) || program.stage != AsmStage::Pixel) {
        report(failure, error);
    } else if (render_failed(device.CreatePixelProgram(program.glsl, &handle))) {
        handle = PixelProgramHandle();
        report(failure, "");
    }
    return handle;
}

// Points are row vectors: with a move of (10, 2, 20), grid point (3, 5, 0) lands at (13, 2, 15).
RenderMatrix layer_world_matrix(float x, float y, float z)
{
    RenderMatrix m;
    m.at(1, 1) = 0.0f;
    m.at(1, 2) = -1.0f;
    m.at(2, 1) = 1.0f;
    m.at(2, 2) = 0.0f;
    m.at(3, 0) = x;
    m.at(3, 1) = y;
    m.at(3, 2) = z;
    return m;
}

void layer_set_transform(RenderDevice& device, int first, const RenderMatrix& world)
{
    RenderMatrix view, projection;
    device.GetTransform(kTransformView, &view);
    device.GetTransform(kTransformProjection, &projection);
    const RenderMatrix m = render_matrix_multiply(render_matrix_multiply(world, view), projection);
    float c[16];
    // Each constant receives one column of the matrix, so a program gets each output component
    // with a single four-part dot product.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) c[r * 4 + k] = m.at(k, r);
    device.SetVertexProgramConstantF(static_cast<std::uint32_t>(first), c, 4);
}

void layer_set_vertex_constant(RenderDevice& device, int reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    device.SetVertexProgramConstantF(static_cast<std::uint32_t>(reg), v, 1);
}

void layer_set_pixel_constant(RenderDevice& device, int reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    device.SetPixelProgramConstantF(static_cast<std::uint32_t>(reg), v, 1);
}

#pragma once
#include "platform/render/render_types.h"

#include <string_view>

// What the water and cloud layers share: their programs made from assembly text, and the transform of
// a flat grid laid on the ground plane around the viewer.

class RenderDevice;

// The render device of the graphics device; null without one.
RenderDevice* layer_render_device();
// The graphics device's serial (0 without one): device objects are released only on the device that
// made them.
unsigned layer_device_serial();
// Assembles and creates a program; a failure goes to the message sink and the debug log with `failure`
// and gives no program.
VertexProgramHandle layer_vertex_program(RenderDevice& device, std::string_view text, const char* failure);
PixelProgramHandle layer_pixel_program(RenderDevice& device, std::string_view text, const char* failure);
// The grid's world matrix: a turn of 270 degrees about x, which lays a point (x, y, 0) on the ground
// at (x, 0, -y), then a move by (x, y, z).
RenderMatrix layer_world_matrix(float x, float y, float z);
// The transpose of world x view x projection (the device's view and projection) into vertex constants
// first..first + 3.
void layer_set_transform(RenderDevice& device, int first, const RenderMatrix& world);
void layer_set_vertex_constant(RenderDevice& device, int reg, float x, float y, float z, float w);
void layer_set_pixel_constant(RenderDevice& device, int reg, float x, float y, float z, float w);

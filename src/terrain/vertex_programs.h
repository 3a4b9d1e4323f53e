#pragma once
#include "platform/render/render_types.h"

#include <string_view>

// The vertex programs of the near-ground passes: the detail program fades the detail layer and the
// terrain out with distance, the tree and grass programs turn their quads toward the camera about the
// vertical axis and fade them, and the grass program sways the top of each blade in a wind.
//
// Vertices of all three: position (3 floats), colour (ARGB), texture coordinate 0 and 1 (2 floats
// each), 32 bytes. For trees and grass texture coordinate 1 is the corner's offset from the quad's base
// point: sideways in x, upwards in y.

// The shader versions of the device (major + minor / 10), probed when the engine starts; 0 without a
// device.
extern float pixel_shader_version;
extern float vertex_shader_version;
// c0..c3 of all three programs: the transpose of view x projection.
extern float view_projection_constants[16];
// The grass wind's clock; it only grows.
extern float grass_time;

struct TerrainProgram {
    VertexProgramHandle program; // none when the text did not assemble or the device refused it
    VertexDeclHandle declaration;
    class RenderDevice* device = nullptr; // the render device that made them
};
extern TerrainProgram detail_program, tree_program, grass_program;

// Reads the device's shader versions; an override other than 0 replaces the version read.
void ProbeShaderVersions(float pixel_override, float vertex_override);

// The programs' texts.
extern const std::string_view detail_program_text;
extern const std::string_view tree_program_text;
extern const std::string_view grass_program_text;

// Make each program and its declaration on the graphics device. A text that does not assemble or a
// program the device refuses is reported to the message sink and the debug log and left out; the
// declaration is made in any case.
void CreateDetailProgram();
void CreateTreeProgram();
void CreateGrassProgram();

// Per-frame constants. The detail form also sets its program and declaration on the device.
void SetDetailConstants(float k);
void SetTreeConstants(float k);
void SetGrassConstants(float k);

// The angle about the vertical axis that turns a quad toward the camera of a view matrix (row-major,
// rows times the matrix).
float billboard_angle(const RenderMatrix& view);
float FloatAtan(float x);

// Forgets the programs of a render device that is going away.
void terrain_programs_forget();

#pragma once
#include "platform/render/constant_table.h"
#include "platform/render/render_device.h"

#include <cstdint>
#include <string>

// Program files: the game's shader programs, one text per program name (such as "dlight_2_0_hi.vsh"),
// holding both stages in GLSL 330 without a #version line. The loader compiles the whole text once
// per stage, each time after a prelude of its own:
//   ORVAX_VERTEX_STAGE or ORVAX_PIXEL_STAGE is defined, so that the text keeps each stage's code
//   under #ifdef (a vertex stage cannot name orvax_color, a pixel stage cannot write gl_Position);
//   the profile of the stage is defined in upper case (ORVAX_VS_1_1, ORVAX_PS_2_0) and as a number
//   (ORVAX_SHADER_MODEL: 11, 14 or 20);
//   line numbers in compiler messages are those of the file.
// The stage entry points are functions of the text ("vs_main" and "ps_main" unless the table of the
// caller names others). Everything the device declares around a stage (inputs, outputs, samplers,
// the device's uniforms) is described in gl_program.h; constants of the program's own are uniforms
// set by name through the stage's ConstantTable.

// How one program is built from its file.
struct ProgramEntry {
    std::string vertex_entry = "vs_main";
    std::string vertex_profile = "vs_1_1";
    bool has_pixel = true;
    std::string pixel_entry = "ps_main";
    std::string pixel_profile = "ps_1_1";
};

// A loaded program: its stages (the pixel stage may be absent) and their constant tables.
struct LoadedProgram {
    VertexProgramHandle vertex;
    PixelProgramHandle pixel;
    ConstantTable vertex_constants;
    ConstantTable pixel_constants;
};

// The version of a profile name ("vs_1_1", "vs_2_0", "ps_1_1" .. "ps_1_4", "ps_2_0"); false for any
// other name.
bool render_profile_version(const std::string& profile, bool* vertex, int* major, int* minor);
// Whether the device's capabilities reach a profile.
bool render_profile_supported(const DeviceCaps& caps, const std::string& profile);
// Forces the shader versions that `caps` reports from a setting: "1.1" (vertex and pixel 1.1), "1.4"
// (vertex 1.1, pixel 1.4) or "2.0"; null or any other text leaves them. The devices read the
// environment variable ORVAX_SHADER_MODEL through it, so that both program sets can be run.
void render_apply_shader_model(const char* setting, DeviceCaps* caps);

// The stage texts of a program file, ready for CreateVertexProgram / CreatePixelProgram (`pixel` is
// left empty without a pixel stage). False with a message for a bad entry name or profile.
bool program_file_stages(const std::string& text, const ProgramEntry& entry, std::string* vertex, std::string* pixel,
                         std::string* error);

// Builds a program from the text of its file on `device`. A profile above the device's capabilities,
// a bad entry and a text that does not compile are failures: the result is an error code, `error`
// says why, and nothing stays created.
RenderResult load_program_file(RenderDevice& device, const std::string& text, const ProgramEntry& entry,
                               LoadedProgram* out, std::string* error);
// Releases both stages and empties the record.
void release_program(RenderDevice& device, LoadedProgram* program);

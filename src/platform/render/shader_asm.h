#pragma once
#include <string>
#include <string_view>

// Shader assembly as game code embeds it, translated into program texts of the render device
// (CreateVertexProgram / CreatePixelProgram; gl_program.h describes the interface they use).
//
// The subset: vs_1_1 (registers v, r, c, oPos, oD0, oD1, oT0..oT7, oFog, oPts; dcl_* of the usages the
// device has; mov add sub mul mad dp3 dp4 m4x4 m4x3 m3x3 frc min max rcp rsq sge slt) and ps.1.0 to
// ps.1.4 (registers v, r, t, c; def before the instructions; tex texcoord for 1.0 to 1.3, texld texcrd
// phase for 1.4; mov add sub mul mad lrp dp3 cnd cmp nop, and dp4 from 1.2 on), with the instruction
// modifiers _sat _x2 _x4 _d2, the source modifiers negation, _bx2 and _bias, write masks, swizzles (in
// pixel programs one component for all four, or four), co-issue (+) and comments (";" or "//" to the
// end of the line, "/* */"). Statements may share a line. Anything else is an assembly failure.
//
// Registers keep their meaning: vertex constant c<n> is vertex constant register n of the device
// (SetVertexProgramConstantF), pixel constant c<n> is pixel constant register n (or the value a def
// of the program gives it), read clamped to -1..1 as pixel shaders 1.x read them; texture stage n is
// sampled through the device's orvax_sample<n>, whatever the kind of the bound texture. Vertex inputs
// follow their dcl_ usage (without any dcl_ statement, v<n> is the input of location n); colour
// outputs and the final pixel colour are saturated.
enum class AsmStage { Vertex, Pixel };

struct AsmProgram {
    AsmStage stage = AsmStage::Vertex;
    int major = 0, minor = 0;
    std::string glsl; // defines vs_main (vertex) or ps_main (pixel)
};

// Translates `text`. False, with a message naming the statement, when the text is outside the subset.
bool shader_asm_translate(std::string_view text, AsmProgram* out, std::string* error);

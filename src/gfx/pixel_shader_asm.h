#pragma once
#include <string>
#include <string_view>

// Pixel shaders of shader model 1.x written in the assembly form that game code embeds (for example
// "ps.1.1 tex t0 mov r0.rgb, t0 +mad_sat r0.a, v0.a, c0.b, c0.a"), turned into the GLSL pixel stage
// that the render device takes (a `ps_main` writing `orvax_color`).
//
// Instructions may be separated by blanks or new lines; ';' and "//" start comments. Supported: the
// version line ps.1.0 .. ps.1.3 (also written ps_1_1), def, tex, texcoord, mov, add, sub, mul, mad,
// lrp, dp3, dp4, cnd, cmp and nop; co-issued instructions ('+'); the result modifiers _x2, _x4, _d2
// and _sat; write masks; source negation, 1-x, _bias, _bx2 and the replicate selectors .r .g .b .a;
// registers r0..r1, t0..t3, v0..v1 and c0..c7. The result is r0.
// False, with the reason in `error` when given, for anything else.
bool pixel_shader_asm_to_glsl(std::string_view text, std::string& glsl, std::string* error);

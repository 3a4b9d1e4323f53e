#include "platform/render/gl_program.h"

#include <cstdio>
#include <vector>

namespace {

const char* kCommon = R"(#version 330 core
uniform mat4 orvax_world;
uniform mat4 orvax_view;
uniform mat4 orvax_proj;
uniform mat4 orvax_texm[8];
uniform vec4 orvax_viewport;
uniform vec2 orvax_depth_range;
uniform vec4 orvax_tfactor;
uniform vec4 orvax_stage_constant[8];
uniform float orvax_point_size;
uniform vec2 orvax_pixel_offset;
uniform vec4 orvax_vs_c[256];
uniform vec4 orvax_ps_c[32];
uniform sampler2D orvax_tex2d0, orvax_tex2d1, orvax_tex2d2, orvax_tex2d3,
                  orvax_tex2d4, orvax_tex2d5, orvax_tex2d6, orvax_tex2d7;
uniform samplerCube orvax_texcube0, orvax_texcube1, orvax_texcube2, orvax_texcube3,
                    orvax_texcube4, orvax_texcube5, orvax_texcube6, orvax_texcube7;
uniform sampler3D orvax_tex3d0, orvax_tex3d1, orvax_tex3d2, orvax_tex3d3,
                  orvax_tex3d4, orvax_tex3d5, orvax_tex3d6, orvax_tex3d7;
)";

const char* kVertexInterface = R"(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_blendweight;
layout(location = 2) in vec4 a_blendindices;
layout(location = 3) in vec4 a_normal;
layout(location = 4) in vec4 a_psize;
layout(location = 5) in vec4 a_color0;
layout(location = 6) in vec4 a_color1;
layout(location = 7) in vec4 a_texcoord0;
layout(location = 8) in vec4 a_texcoord1;
layout(location = 9) in vec4 a_texcoord2;
layout(location = 10) in vec4 a_texcoord3;
layout(location = 11) in vec4 a_texcoord4;
layout(location = 12) in vec4 a_texcoord5;
layout(location = 13) in vec4 a_texcoord6;
layout(location = 14) in vec4 a_texcoord7;
layout(location = 15) in vec4 a_tangent;
out vec4 v_color0;
out vec4 v_color1;
out vec4 v_texcoord[8];
out float v_fog;
void vs_main();
void main()
{
    v_color0 = vec4(1.0);
    v_color1 = vec4(0.0);
    for (int i = 0; i < 8; ++i) v_texcoord[i] = vec4(0.0, 0.0, 0.0, 1.0);
    v_fog = 1.0;
    gl_PointSize = orvax_point_size;
    vs_main();
    // Pixel centres sit on integer coordinates on the original and half-way between them here.
    gl_Position.xy += vec2(2.0 * orvax_pixel_offset.x / orvax_viewport.z,
                           -2.0 * orvax_pixel_offset.y / orvax_viewport.w) * gl_Position.w;
}
)";

const char* kPixelInterface = R"(
in vec4 v_color0;
in vec4 v_color1;
in vec4 v_texcoord[8];
in float v_fog;
layout(location = 0) out vec4 orvax_color;
uniform int orvax_alpha_func;
uniform float orvax_alpha_ref;
void ps_main();
void main()
{
    ps_main();
    if (orvax_alpha_func != 0) {
        float a = floor(clamp(orvax_color.a, 0.0, 1.0) * 255.0 + 0.5);
        float r = orvax_alpha_ref;
        bool pass = orvax_alpha_func == 2 ? a < r : orvax_alpha_func == 3 ? a == r : orvax_alpha_func == 4 ? a <= r
                  : orvax_alpha_func == 5 ? a > r : orvax_alpha_func == 6 ? a != r : orvax_alpha_func == 7 ? a >= r
                  : orvax_alpha_func == 8;
        if (!pass) discard;
    }
}
)";

std::string arg_text(std::uint8_t arg, int stage, bool alpha)
{
    std::string base;
    switch (arg & kTaSelectMask) {
    case kTaDiffuse:
        base = "v_color0";
        break;
    case kTaCurrent:
        base = "cur";
        break;
    case kTaTexture:
        base = "tex" + std::to_string(stage);
        break;
    case kTaTFactor:
        base = "orvax_tfactor";
        break;
    case kTaSpecular:
        base = "v_color1";
        break;
    case kTaTemp:
        base = "tmp";
        break;
    case kTaConstant:
        base = "orvax_stage_constant[" + std::to_string(stage) + "]";
        break;
    default:
        base = "vec4(1.0)";
        break;
    }
    if (arg & kTaAlphaReplicate) base = "vec4((" + base + ").a)";
    if (arg & kTaComplement) base = "(vec4(1.0) - " + base + ")";
    (void)alpha;
    return base;
}

// One texture operation on vec4 arguments; the caller keeps the channels it needs.
std::string op_text(std::uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, int stage)
{
    std::string tex = "tex" + std::to_string(stage);
    switch (op) {
    case kTopSelectArg1:
        return a1;
    case kTopSelectArg2:
        return a2;
    case kTopModulate:
        return a1 + " * " + a2;
    case kTopModulate2x:
        return "2.0 * " + a1 + " * " + a2;
    case kTopModulate4x:
        return "4.0 * " + a1 + " * " + a2;
    case kTopAdd:
        return a1 + " + " + a2;
    case kTopAddSigned:
        return a1 + " + " + a2 + " - vec4(0.5)";
    case kTopAddSigned2x:
        return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case kTopSubtract:
        return a1 + " - " + a2;
    case kTopAddSmooth:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case kTopBlendDiffuseAlpha:
        return "mix(" + a2 + ", " + a1 + ", v_color0.a)";
    case kTopBlendTextureAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case kTopBlendFactorAlpha:
        return "mix(" + a2 + ", " + a1 + ", orvax_tfactor.a)";
    case kTopBlendTextureAlphaPm:
        return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case kTopBlendCurrentAlpha:
        return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case kTopModulateAlphaAddColor:
        return "vec4(" + a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb, " + a1 + ".a)";
    case kTopModulateColorAddAlpha:
        return "vec4(" + a1 + ".rgb * " + a2 + ".rgb + vec3(" + a1 + ".a), " + a1 + ".a)";
    case kTopModulateInvAlphaAddColor:
        return "vec4((1.0 - " + a1 + ".a) * " + a2 + ".rgb + " + a1 + ".rgb, " + a1 + ".a)";
    case kTopModulateInvColorAddAlpha:
        return "vec4((vec3(1.0) - " + a1 + ".rgb) * " + a2 + ".rgb + vec3(" + a1 + ".a), " + a1 + ".a)";
    case kTopDotProduct3:
        return "vec4(clamp(dot(" + a1 + ".rgb * 2.0 - 1.0, " + a2 + ".rgb * 2.0 - 1.0), 0.0, 1.0))";
    case kTopMultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case kTopLerp:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: // premodulate and the bump-mapping operations pass their first argument on
        return a1;
    }
}

} // namespace

std::string ff_vertex_text(const FfVertexKey& key)
{
    std::string s = "void vs_main()\n{\n";
    if (key.pretransformed) {
        // Screen pixels to clip space through the current viewport, keeping 1/w for perspective.
        s += "    float w = a_position.w == 0.0 ? 1.0 : 1.0 / a_position.w;\n"
             "    vec2 ndc = vec2((a_position.x - orvax_viewport.x) / orvax_viewport.z * 2.0 - 1.0,\n"
             "                    1.0 - (a_position.y - orvax_viewport.y) / orvax_viewport.w * 2.0);\n"
             "    float span = orvax_depth_range.y - orvax_depth_range.x;\n"
             "    float z = span > 0.0 ? (a_position.z - orvax_depth_range.x) / span : 0.0;\n"
             "    gl_Position = vec4(ndc * w, z * w, w);\n";
    } else {
        s += "    gl_Position = vec4(a_position.xyz, 1.0) * orvax_world * orvax_view * orvax_proj;\n";
    }
    if (key.has_diffuse) s += "    v_color0 = a_color0;\n";
    if (key.has_specular) s += "    v_color1 = a_color1;\n";
    for (int i = 0; i < 8; ++i)
        if (key.tex_sets & (1 << i))
            s += "    v_texcoord[" + std::to_string(i) + "] = a_texcoord" + std::to_string(i) + ";\n";
    s += "}\n";
    return s;
}

std::string ff_pixel_text(const FfPixelKey& key)
{
    std::string s = "void ps_main()\n{\n    vec4 cur = v_color0;\n    vec4 tmp = vec4(0.0);\n";
    for (int i = 0; i < key.stage_count; ++i) {
        const FfStageKey& st = key.stages[i];
        std::string n = std::to_string(i);
        std::string coord = key.point_sprite ? "vec4(gl_PointCoord, 0.0, 1.0)"
                                             : "v_texcoord[" + std::to_string(st.tex_coord_index & 7) + "]";
        switch (st.texture_kind) {
        case 1:
            s += "    vec4 tex" + n + " = texture(orvax_tex2d" + n + ", " + coord + ".xy);\n";
            break;
        case 2:
            s += "    vec4 tex" + n + " = texture(orvax_texcube" + n + ", " + coord + ".xyz);\n";
            break;
        case 3:
            s += "    vec4 tex" + n + " = texture(orvax_tex3d" + n + ", " + coord + ".xyz);\n";
            break;
        default:
            s += "    vec4 tex" + n + " = vec4(1.0);\n"; // a stage without a texture reads white
            break;
        }
        std::string c = op_text(st.color_op, arg_text(st.color_arg0, i, false), arg_text(st.color_arg1, i, false),
                                arg_text(st.color_arg2, i, false), i);
        std::string a = st.alpha_op == kTopDisable
                            ? "cur"
                            : op_text(st.alpha_op, arg_text(st.alpha_arg0, i, true), arg_text(st.alpha_arg1, i, true),
                                      arg_text(st.alpha_arg2, i, true), i);
        std::string dst = (st.result_arg & kTaSelectMask) == kTaTemp ? "tmp" : "cur";
        s += "    {\n        vec4 c = clamp(" + c + ", 0.0, 1.0);\n        vec4 a = clamp(" + a +
             ", 0.0, 1.0);\n        " + dst + " = vec4(c.rgb, a.a);\n    }\n";
    }
    if (key.specular_add) s += "    cur.rgb = clamp(cur.rgb + v_color1.rgb, 0.0, 1.0);\n";
    s += "    orvax_color = cur;\n}\n";
    return s;
}

namespace {

GLuint compile(GLenum type, const std::string& text, std::string* error)
{
    GLuint sh = gl.CreateShader(type);
    const char* src = text.c_str();
    gl.ShaderSource(sh, 1, &src, nullptr);
    gl.CompileShader(sh);
    GLint ok = 0;
    gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl.GetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        gl.GetShaderInfoLog(sh, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex program: " : "pixel program: ") + log.data();
        gl.DeleteShader(sh);
        return 0;
    }
    return sh;
}

} // namespace

bool gl_build_program(const std::string& vertex_text, const std::string& pixel_text, GlProgram* out, std::string* error)
{
    GLuint vs = compile(GL_VERTEX_SHADER, std::string(kCommon) + kVertexInterface + vertex_text, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, std::string(kCommon) + kPixelInterface + pixel_text, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return false;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        gl.GetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("program link: ") + log.data();
        gl.DeleteProgram(p);
        return false;
    }
    *out = GlProgram();
    out->name = p;
    auto loc = [&](const char* n) { return gl.GetUniformLocation(p, n); };
    out->world = loc("orvax_world");
    out->view = loc("orvax_view");
    out->proj = loc("orvax_proj");
    out->texm = loc("orvax_texm");
    out->viewport = loc("orvax_viewport");
    out->depth_range = loc("orvax_depth_range");
    out->tfactor = loc("orvax_tfactor");
    out->stage_constant = loc("orvax_stage_constant");
    out->point_size = loc("orvax_point_size");
    out->pixel_offset = loc("orvax_pixel_offset");
    out->vs_c = loc("orvax_vs_c");
    out->ps_c = loc("orvax_ps_c");
    out->alpha_func = loc("orvax_alpha_func");
    out->alpha_ref = loc("orvax_alpha_ref");
    gl.UseProgram(p);
    for (int i = 0; i < 8; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "orvax_tex2d%d", i);
        if (GLint l = loc(n); l >= 0) gl.Uniform1i(l, i);
        std::snprintf(n, sizeof n, "orvax_texcube%d", i);
        if (GLint l = loc(n); l >= 0) gl.Uniform1i(l, i);
        std::snprintf(n, sizeof n, "orvax_tex3d%d", i);
        if (GLint l = loc(n); l >= 0) gl.Uniform1i(l, i);
    }
    return true;
}

void gl_set_named_uniform(GLuint program, const std::string& name, const float* data, std::uint32_t count)
{
    GLint location = gl.GetUniformLocation(program, name.c_str());
    if (location < 0) return;
    // Find the uniform's type (the name may carry an array index).
    GLint active = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    std::string base = name.substr(0, name.find('['));
    for (GLint i = 0; i < active; ++i) {
        char n[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof n, &len, &size, &type, n);
        std::string un(n, static_cast<std::size_t>(len));
        if (un.substr(0, un.find('[')) != base) continue;
        auto n_of = [&](std::uint32_t per) { return static_cast<GLsizei>(count / per); };
        switch (type) {
        case GL_FLOAT:
            gl.Uniform1fv(location, n_of(1), data);
            break;
        case GL_FLOAT_VEC2:
            gl.Uniform2fv(location, n_of(2), data);
            break;
        case GL_FLOAT_VEC3:
            gl.Uniform3fv(location, n_of(3), data);
            break;
        case GL_FLOAT_VEC4:
            gl.Uniform4fv(location, n_of(4), data);
            break;
        case GL_FLOAT_MAT3:
            gl.UniformMatrix3fv(location, n_of(9), GL_FALSE, data);
            break;
        case GL_FLOAT_MAT4:
            gl.UniformMatrix4fv(location, n_of(16), GL_FALSE, data);
            break;
        case GL_INT:
        case GL_BOOL: {
            std::vector<GLint> v(count);
            for (std::uint32_t k = 0; k < count; ++k)
                v[k] = static_cast<GLint>(data[k] >= 0 ? data[k] + 0.5f : data[k] - 0.5f);
            gl.Uniform1iv(location, static_cast<GLsizei>(count), v.data());
            break;
        }
        default:
            break;
        }
        return;
    }
}

/*
 * Builds linked GLSL programs from two stage texts and feeds their uniforms. A stage is put
 * together from the common uniforms, the interface of its kind with its own main, and then the
 * given text, so that main can set defaults before vs_main or ps_main and finish the work after
 * it. gl_build_program compiles both stages or takes them from a cache, links them, looks up the
 * locations and points the samplers at their texture units. The two upload functions then write to
 * whatever program is in use, so the right one has to be current. Build failures come back as
 * false with the driver's log in the error string.
 */
#include "platform/render/gl_program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The text starts with #version on its first character because GLSL allows nothing but blanks and
// comments before that line, so this string has to lead both stages. In orvax_fog_factor modes 1
// and 2 use the density in z, while mode 3 runs from x to y: with 10 and 20 a distance of 15 gives
// (20 - 15) / 10 = 0.5. Equal ends would divide by zero and become a step instead.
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
uniform vec4 orvax_fog;
uniform vec4 orvax_fog_mode;
uniform vec4 orvax_fog_color;
uniform sampler2D orvax_tex2d0, orvax_tex2d1, orvax_tex2d2, orvax_tex2d3,
                  orvax_tex2d4, orvax_tex2d5, orvax_tex2d6, orvax_tex2d7;
uniform samplerCube orvax_texcube0, orvax_texcube1, orvax_texcube2, orvax_texcube3,
                    orvax_texcube4, orvax_texcube5, orvax_texcube6, orvax_texcube7;
uniform sampler3D orvax_tex3d0, orvax_tex3d1, orvax_tex3d2, orvax_tex3d3,
                  orvax_tex3d4, orvax_tex3d5, orvax_tex3d6, orvax_tex3d7;
// The fog factor at a distance: 1 no fog, 0 all fog colour.
float orvax_fog_factor(int mode, float d)
{
    if (mode == 1) return exp(-orvax_fog.z * d);
    if (mode == 2) {
        float t = orvax_fog.z * d;
        return exp(-t * t);
    }
    if (mode == 3) {
        float span = orvax_fog.y - orvax_fog.x;
        return span != 0.0 ? clamp((orvax_fog.y - d) / span, 0.0, 1.0) : (d < orvax_fog.y ? 1.0 : 0.0);
    }
    return 1.0;
}
)";

// vs_main is only declared here; the text appended behind defines it. The flat copies are taken
// after vs_main so that they hold its final colours. The pixel offset is multiplied by w because
// the division by w comes later: at width 640 an offset of 0.5 adds 2 * 0.5 / 640 = 0.0015625 to
// the divided x, which is half a pixel. A positive y offset lowers y, towards the higher rows.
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
flat out vec4 v_flat_color0;
flat out vec4 v_flat_color1;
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
    v_flat_color0 = v_color0;
    v_flat_color1 = v_color1;
    // Pixel centres sit on integer coordinates on the original and half-way between them here.
    gl_Position.xy += vec2(2.0 * orvax_pixel_offset.x / orvax_viewport.z,
                           -2.0 * orvax_pixel_offset.y / orvax_viewport.w) * gl_Position.w;
}
)";

// The macros at the end rename the inputs only for the text that follows, so main itself still
// reads the real ones and the text sees the flat or sprite versions. Alpha is rounded to a whole
// number from 0 to 255 before the comparison: 0.5 becomes 128. Function 1 matches no case and
// discards every fragment, and 0 skips the test. Fog changes only rgb, so alpha reaches blending
// as ps_main left it.
const char* kPixelInterface = R"(
in vec4 v_color0;
in vec4 v_color1;
flat in vec4 v_flat_color0;
flat in vec4 v_flat_color1;
in vec4 v_texcoord[8];
in float v_fog;
layout(location = 0) out vec4 orvax_color;
uniform int orvax_alpha_func;
uniform float orvax_alpha_ref;
vec4 orvax_in_color0, orvax_in_color1, orvax_in_texcoord[8];
void ps_main();
void main()
{
#ifdef ORVAX_FLAT
    orvax_in_color0 = v_flat_color0;
    orvax_in_color1 = v_flat_color1;
#else
    orvax_in_color0 = v_color0;
    orvax_in_color1 = v_color1;
#endif
    for (int i = 0; i < 8; ++i) {
#ifdef ORVAX_SPRITE
        orvax_in_texcoord[i] = vec4(gl_PointCoord.x, ORVAX_SPRITE_T, 0.0, 1.0);
#else
        orvax_in_texcoord[i] = v_texcoord[i];
#endif
    }
    ps_main();
    if (orvax_alpha_func != 0) {
        float a = floor(clamp(orvax_color.a, 0.0, 1.0) * 255.0 + 0.5);
        float r = orvax_alpha_ref;
        bool pass = orvax_alpha_func == 2 ? a < r : orvax_alpha_func == 3 ? a == r : orvax_alpha_func == 4 ? a <= r
                  : orvax_alpha_func == 5 ? a > r : orvax_alpha_func == 6 ? a != r : orvax_alpha_func == 7 ? a >= r
                  : orvax_alpha_func == 8;
        if (!pass) discard;
    }
    if (orvax_fog_mode.x != 0.0) {
        float f = v_fog;
        if (orvax_fog_mode.x == 2.0)
            f = orvax_fog_factor(int(orvax_fog_mode.y), orvax_fog_mode.z != 0.0 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z);
        orvax_color.rgb = mix(orvax_fog_color.rgb, orvax_color.rgb, clamp(f, 0.0, 1.0));
    }
}
#define v_color0 orvax_in_color0
#define v_color1 orvax_in_color1
#define v_texcoord orvax_in_texcoord
)";

// The pixel interface for a key: its switches, then the sampling macros of the stages.
std::string pixel_interface(const ProgramKey& key)
{
    std::string s;
    // The switches have to stand before kPixelInterface, since its #ifdef lines are decided in the
    // order of the text.
    if (key.flat) s += "#define ORVAX_FLAT 1\n";
    // Point coordinates run from the top of the point, and rows are stored top first here.
    if (key.sprite) s += "#define ORVAX_SPRITE 1\n#define ORVAX_SPRITE_T (1.0 - gl_PointCoord.y)\n";
    s += kPixelInterface;
    // Kind 2 on stage 3, for example, defines orvax_sample3(c) as texture(orvax_texcube3,
    // (c).xyz). The macros come after main and before the program text, which is their only user.
    for (int i = 0; i < 8; ++i) {
        std::string n = std::to_string(i);
        switch (key.sampler_kind[i]) {
        case 1:
            s += "#define orvax_sample" + n + "(c) texture(orvax_tex2d" + n + ", (c).xy)\n";
            break;
        case 2:
            s += "#define orvax_sample" + n + "(c) texture(orvax_texcube" + n + ", (c).xyz)\n";
            break;
        case 3:
            s += "#define orvax_sample" + n + "(c) texture(orvax_tex3d" + n + ", (c).xyz)\n";
            break;
        // A stage without a texture still gets its macro, so a text that samples it compiles and
        // reads opaque black.
        default:
            s += "#define orvax_sample" + n + "(c) vec4(0.0, 0.0, 0.0, 1.0)\n";
            break;
        }
    }
    return s;
}

// Returns a shader that the receiver owns, or 0 after deleting the failed one. The message is
// prefixed with the stage, because the log alone does not say which of the two texts it is about.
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
        // At least one zeroed byte is kept, so log.data() is a terminated string even when the
        // driver reports an empty log.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        gl.GetShaderInfoLog(sh, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex program: " : "pixel program: ") + log.data();
        gl.DeleteShader(sh);
        return 0;
    }
    return sh;
}

// The type and array size of an active uniform (the name may carry an array index); false when the
// program has no such uniform.
bool uniform_type(GLuint program, const std::string& name, GLenum* type, GLint* size)
{
    GLint active = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    // GL reports an array as "name[0]", so both names are cut at the bracket: "x[3]" then finds
    // "x[0]". The type and size are overwritten for each uniform visited, so they mean something
    // only when the answer is true.
    std::string base = name.substr(0, name.find('['));
    for (GLint i = 0; i < active; ++i) {
        char n[256];
        GLsizei len = 0;
        gl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof n, &len, size, type, n);
        std::string un(n, static_cast<std::size_t>(len));
        if (un.substr(0, un.find('[')) == base) return true;
    }
    return false;
}

// Looks up the type and array size besides the location, as gl_upload chooses its GL call by them.
// A uniform without a usable type gets location -1, which gl_upload skips.
GlUniform find_uniform(GLuint program, const char* name)
{
    GlUniform u;
    u.location = gl.GetUniformLocation(program, name);
    if (u.location >= 0 && !uniform_type(program, name, &u.type, &u.size)) u.location = -1;
    return u;
}

} // namespace

// On success the caller owns out->name, and the program is left in use. `out` is replaced only
// after a successful link, and with a fresh GlProgram, so nothing recorded as sent to an earlier
// program can hold back an upload to this one.
bool gl_build_program(const std::string& vertex_text, const std::string& pixel_text, const ProgramKey& key,
                      GlProgram* out, std::string* error, GlShaderCache* cache)
{
    // A stage from the cache, or compiled (and kept there); a failed compile is not kept.
    auto stage = [&](GLenum type, std::string text) -> GLuint {
        if (!cache) return compile(type, text, error);
        auto& shaders = cache->shaders[type == GL_VERTEX_SHADER ? 0 : 1];
        // The key is the whole assembled text, interface included, so two pixel stages that differ
        // only in flat shading or sampler kinds get separate shaders.
        if (auto it = shaders.find(text); it != shaders.end()) return it->second;
        ++cache->compiles;
        GLuint sh = compile(type, text, error);
        if (sh) shaders.emplace(std::move(text), sh);
        return sh;
    };
    // Cached shaders stay alive for later programs; deleting one here would leave a dead name in
    // the map.
    auto release = [&](GLuint sh) {
        if (!cache) gl.DeleteShader(sh);
    };
    GLuint vs = stage(GL_VERTEX_SHADER, std::string(kCommon) + kVertexInterface + vertex_text);
    if (!vs) return false;
    GLuint fs = stage(GL_FRAGMENT_SHADER, std::string(kCommon) + pixel_interface(key) + pixel_text);
    if (!fs) {
        release(vs);
        return false;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    // A linked program no longer needs its shaders. Detaching them lets an uncached one go at once
    // in release, instead of living until the program is deleted.
    gl.DetachShader(p, vs);
    gl.DetachShader(p, fs);
    release(vs);
    release(fs);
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
    // A uniform that neither stage uses is dropped by the linker and gives -1, which the upload
    // code tests before it prepares a value.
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
    out->fog = find_uniform(p, "orvax_fog");
    out->fog_mode = find_uniform(p, "orvax_fog_mode");
    out->fog_color = find_uniform(p, "orvax_fog_color");
    out->normal_matrix = find_uniform(p, "orvax_normal_matrix");
    out->material = find_uniform(p, "orvax_material");
    out->ambient = find_uniform(p, "orvax_ambient");
    out->light = find_uniform(p, "orvax_light");
    out->point_scale = find_uniform(p, "orvax_point_scale");
    out->point_range = find_uniform(p, "orvax_point_range");
    out->bump = find_uniform(p, "orvax_bump");
    // glUniform calls act on the program in use, so this must come before the sampler loop. The
    // caller has to record the change of program.
    gl.UseProgram(p);
    // Samplers start out at unit 0. Without this the samplers of stages 1 to 7 would all read the
    // texture of stage 0.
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

void gl_upload(GlUniform& u, const float* data, std::uint32_t count)
{
    if (u.location < 0) return;
    // Compared as bytes, so a repeated NaN counts as unchanged. The count is in floats: 20 floats
    // for a vec4 array are 5 elements, cut below to the array size that GL reports.
    if (u.sent.size() == count && std::memcmp(u.sent.data(), data, count * sizeof(float)) == 0) return;
    u.sent.assign(data, data + count);
    switch (u.type) {
    case GL_FLOAT:
        gl.Uniform1fv(u.location,
                      static_cast<GLsizei>(std::min<std::uint32_t>(count, static_cast<std::uint32_t>(u.size))), data);
        break;
    case GL_FLOAT_VEC2:
        gl.Uniform2fv(u.location,
                      static_cast<GLsizei>(std::min<std::uint32_t>(count / 2, static_cast<std::uint32_t>(u.size))),
                      data);
        break;
    case GL_FLOAT_VEC4:
        gl.Uniform4fv(u.location,
                      static_cast<GLsizei>(std::min<std::uint32_t>(count / 4, static_cast<std::uint32_t>(u.size))),
                      data);
        break;
    case GL_FLOAT_MAT3:
        if (count >= 9) gl.UniformMatrix3fv(u.location, 1, GL_TRUE, data);
        break;
    default:
        break;
    }
}

void gl_set_named_uniform(GlProgram& program, GlProgram::Named& slot, const std::string& name, const float* data,
                          std::uint32_t count)
{
    if (count == 0) return;
    if (!slot.looked_up) {
        GlProgram::Named n;
        n.looked_up = true;
        GLint size = 0;
        n.location = gl.GetUniformLocation(program.name, name.c_str());
        if (n.location >= 0 && !uniform_type(program.name, name, &n.type, &size)) n.location = -1;
        // The elements left from the named one on (a name with an index starts inside an array).
        GLint first = 0;
        // The index in the name shortens what may be written: "x[2]" in an array of 8 leaves 6
        // elements.
        if (std::size_t b = name.find('['); b != std::string::npos) first = std::atoi(name.c_str() + b + 1);
        n.elements = static_cast<std::uint32_t>(size > first ? size - first : 1);
        // Kept even when nothing was found: location -1 with looked_up set saves the search on
        // later calls.
        slot = n;
    }
    GLint location = slot.location;
    GLenum type = slot.type;
    std::uint32_t elements = slot.elements;
    if (location < 0) return;
    std::uint32_t per = 1;
    switch (type) {
    case GL_FLOAT_VEC2:
        per = 2;
        break;
    case GL_FLOAT_VEC3:
        per = 3;
        break;
    case GL_FLOAT_VEC4:
        per = 4;
        break;
    case GL_FLOAT_MAT3:
        per = 9;
        break;
    case GL_FLOAT_MAT4:
        per = 16;
        break;
    default:
        break;
    }
    // Whole elements, at least one (padded with zeros), at most what the uniform holds.
    std::uint32_t n = std::min(std::max<std::uint32_t>(1, (count + per - 1) / per), elements);
    // Six floats for a vec4 array give n = (6 + 3) / 4 = 2, so v holds 8 floats and the last two
    // stay 0. If only one element is left, n is 1 and the first four floats are copied.
    std::vector<float> v(std::size_t{n} * per, 0.0f);
    std::memcpy(v.data(), data, std::min<std::size_t>(count, v.size()) * sizeof(float));
    auto gn = static_cast<GLsizei>(n);
    switch (type) {
    case GL_FLOAT:
        gl.Uniform1fv(location, gn, v.data());
        break;
    case GL_FLOAT_VEC2:
        gl.Uniform2fv(location, gn, v.data());
        break;
    case GL_FLOAT_VEC3:
        gl.Uniform3fv(location, gn, v.data());
        break;
    case GL_FLOAT_VEC4:
        gl.Uniform4fv(location, gn, v.data());
        break;
    case GL_FLOAT_MAT3:
        gl.UniformMatrix3fv(location, gn, GL_FALSE, v.data());
        break;
    case GL_FLOAT_MAT4:
        gl.UniformMatrix4fv(location, gn, GL_FALSE, v.data());
        break;
    case GL_INT:
    case GL_BOOL: {
        std::vector<GLint> iv(n);
        // Rounds halves away from zero, since the cast alone would cut towards zero: 1.5 gives 2
        // and -1.5 gives -2.
        for (std::uint32_t k = 0; k < n; ++k) iv[k] = static_cast<GLint>(v[k] >= 0 ? v[k] + 0.5f : v[k] - 0.5f);
        gl.Uniform1iv(location, gn, iv.data());
        break;
    }
    default:
        break;
    }
}

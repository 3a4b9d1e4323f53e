#pragma once
// Platform-internal: GLSL programs of the GL render device.
//
// Every program is two stages written against one shared interface, so that a program text of the
// game (CreateVertexProgram / CreatePixelProgram) can be paired with a generated fixed-function stage
// and the other way round. The device puts this around each text:
//
// Vertex stage (the text defines `void vs_main()` and writes gl_Position and any outputs):
//   inputs, by declaration usage:  a_position (location 0), a_blendweight (1), a_blendindices (2),
//     a_normal (3), a_psize (4), a_color0 (5, diffuse), a_color1 (6, specular), a_texcoord0..7 (7..14),
//     a_tangent (15), all vec4; missing colours read as white and black, missing coordinates as (0,0,0,1).
//   outputs, set to their defaults before vs_main runs: v_color0 (white), v_color1 (0), v_texcoord[8],
//     v_fog (1, the fog factor: 1 no fog, 0 all fog); gl_PointSize from the point-size state.
//   Afterwards the device moves gl_Position by the half-pixel difference between the two pipelines
//   (orvax_pixel_offset, in pixels), so that a program computes positions exactly as on the original.
// Pixel stage (the text defines `void ps_main()` and writes orvax_color):
//   inputs v_color0, v_color1, v_texcoord[8], v_fog (with flat shading the colours are those of the
//   first vertex; with point sprites every v_texcoord runs from (0, 0) at the top left of the point
//   to (1, 1)); orvax_sample<N>(vec4 coordinates) samples texture stage N whatever the kind of its
//   texture ((0, 0, 0, 1) without one). After ps_main the alpha test runs on orvax_color, then fog
//   blends its colour towards the fog colour.
// Both stages see these uniforms: orvax_world, orvax_view, orvax_proj (the device's transforms as
//   the mathematical matrices, to be applied to row vectors: `v * orvax_world`), orvax_texm[8],
//   orvax_viewport (x, y, width, height), orvax_depth_range (min z, max z), orvax_tfactor (the texture
//   factor as RGBA), orvax_stage_constant[8], orvax_point_size, the constant registers orvax_vs_c[256]
//   and orvax_ps_c[32], the fog state (orvax_fog, orvax_fog_mode, orvax_fog_color, see
//   ff_fog_uniforms) with orvax_fog_factor(mode, distance), and the samplers orvax_tex2d<N>,
//   orvax_texcube<N>, orvax_tex3d<N> bound to texture stage N (0..7).
#include "platform/render/ffp_generator.h"
#include "platform/render/gl_api.h"
#include "platform/render/render_codes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Identifies a linked program: a program text of the game (its handle) or a generated stage, and what
// the interface around the texts depends on.
struct ProgramKey {
    std::uint32_t vertex_program = 0; // 0: generated from `ff_vertex`
    std::uint32_t pixel_program = 0;  // 0: generated from `ff_pixel`
    FfVertexKey ff_vertex;
    FfPixelKey ff_pixel;
    // Kind of the texture on each stage (0 none, 1 2D, 2 cube, 3 volume), for pixel programs that
    // sample through orvax_sample<n>; all 0 otherwise.
    std::uint8_t sampler_kind[kMaxTextureStages];
    std::uint8_t flat = 0;     // flat shading: colours of the first vertex
    std::uint8_t sprite = 0;   // point sprites: texture coordinates across the point
    std::uint8_t reserved = 0; // keeps the key free of padding bytes

    ProgramKey() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
    bool operator==(const ProgramKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

static_assert(std::has_unique_object_representations_v<ProgramKey>, "keys are compared as bytes");

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& k) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&k);
        std::size_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
        return h;
    }
};

// A uniform and the floats last sent to it.
struct GlUniform {
    GLint location = -1;
    GLenum type = 0;
    GLint size = 0; // array elements
    std::vector<float> sent;
};

// A linked program with the locations of the device's uniforms.
struct GlProgram {
    GLuint name = 0;
    GLint world = -1, view = -1, proj = -1, texm = -1, viewport = -1, depth_range = -1, tfactor = -1;
    GLint stage_constant = -1, point_size = -1, pixel_offset = -1, vs_c = -1, ps_c = -1, alpha_func = -1,
          alpha_ref = -1;
    // Uniforms of the fog and of the generated stages, sent when their values change.
    GlUniform fog, fog_mode, fog_color, normal_matrix, material, ambient, light, point_scale, point_range, bump;
    // What was last uploaded (versions of the device state groups, and plain values).
    std::uint64_t transforms_version = 0, vs_const_version = 0, ps_const_version = 0;
    std::uint64_t vertex_named_version = 0, pixel_named_version = 0; // constants_version of each stage's program
    std::uint32_t tfactor_value = 0, point_size_bits = 0, alpha_func_value = 0xFFFFFFFF, alpha_ref_value = 0xFFFFFFFF;
    bool stage_constants_set = false;
    float pixel_offset_value[2] = {-1, -1};
    std::uint32_t stage_constant_values[kMaxTextureStages] = {};
    // Named uniforms of the game's programs, by the place of the constant in its stage's program
    // (location -1: the program has none).
    struct Named {
        bool looked_up = false;
        GLint location = -1;
        GLenum type = 0;
        std::uint32_t elements = 0; // from the named one to the end of its array
    };
    std::vector<Named> vertex_named, pixel_named;
};

// Compiled stages by their whole text, so that a stage that several programs share (a game program's
// stage, checked when it is created and linked again at its first draw; a generated stage) is compiled
// once. The device deletes the shaders with its context.
struct GlShaderCache {
    std::unordered_map<std::string, GLuint> shaders[2]; // vertex, pixel
    std::size_t compiles = 0;                          // stage texts compiled, failures included
};

// Compiles and links the two stage texts (each without the shared interface) with the interface that
// `key` asks for (flat shading, point sprites, sampler kinds); fills `out` and answers true, or answers
// false with the compiler's message in `error`. With a cache, stages compiled before are taken from it
// and new ones kept in it.
bool gl_build_program(const std::string& vertex_text, const std::string& pixel_text, const ProgramKey& key,
                      GlProgram* out, std::string* error, GlShaderCache* cache = nullptr);
// Sends `count` floats to a uniform of the kind GL reports for it, when they differ from what was sent
// last: vec2/vec4 (arrays), mat3 (row-major, sent transposed).
void gl_upload(GlUniform& u, const float* data, std::uint32_t count);
// Sets a named uniform from `count` floats (matrices column by column; integers and booleans from
// the values rounded); names the program lacks are ignored. A value shorter than the uniform fills
// its first components (the rest become 0), a longer one is cut to the uniform's size.
// `slot` keeps what was found of `name` in the program, looked up at its first use.
void gl_set_named_uniform(GlProgram& program, GlProgram::Named& slot, const std::string& name, const float* data,
                          std::uint32_t count);

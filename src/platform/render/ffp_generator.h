#pragma once
// Platform-internal: GLSL stages generated from the fixed-function state of the render device.
//
// The state that decides the shape of a stage is reduced to a compact key (the vertex key and the pixel
// key below); the values that only change numbers (matrices, lights, material, fog, texture factor,
// bump-mapping matrices) reach the stages as uniforms. The device compiles one program per key and
// keeps it. Both stages are written against the shared interface of gl_program.h, so a generated
// vertex stage can feed a pixel program of the game and the other way round.
#include "platform/render/render_device_core.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t kFfMaxLights = 8;
constexpr std::uint32_t kFfLightVectors = 7; // vec4s per light in orvax_light

// What the generated vertex stage depends on. Bytes only, so that keys compare as bytes.
struct FfVertexKey {
    std::uint8_t pretransformed = 0; // XYZRHW positions
    std::uint8_t has_normal = 0, has_diffuse = 0, has_specular = 0, has_psize = 0;
    std::uint8_t tex_size[8] = {}; // floats in each texture coordinate set (0: the set is absent)
    std::uint8_t lighting = 0, specular = 0, local_viewer = 0, normalize = 0, color_vertex = 0;
    std::uint8_t diffuse_source = 0, ambient_source = 0, specular_source = 0, emissive_source = 0;
    std::uint8_t lights[kFfMaxLights] = {}; // type of each light taking part, in index order; 0 ends the list
    std::uint8_t point_scale = 0;
    // Per texture stage: the coordinate set, its generation (the high bits of the coordinate index,
    // shifted down: 0 pass-through, 1 camera-space normal, 2 camera-space position, 3 reflection
    // vector, 4 sphere map) and the count of the texture transform (0 none).
    std::uint8_t tc_index[kMaxTextureStages] = {}, tc_gen[kMaxTextureStages] = {}, tc_count[kMaxTextureStages] = {};
};

struct FfStageKey {
    std::uint8_t color_op = 0, color_arg0 = 0, color_arg1 = 0, color_arg2 = 0;
    std::uint8_t alpha_op = 0, alpha_arg0 = 0, alpha_arg1 = 0, alpha_arg2 = 0;
    std::uint8_t result_arg = 0;
    std::uint8_t texture_kind = 0; // 0 none, 1 2D, 2 cube, 3 volume
    std::uint8_t coord = 0;        // which v_texcoord the stage samples with
    std::uint8_t projected = 0;    // divide by coordinate component (projected - 1); 0 not projected
};

// What the generated pixel stage depends on (stages from the first disabled one on are left out).
struct FfPixelKey {
    FfStageKey stages[kMaxTextureStages];
    std::uint8_t stage_count = 0;
    std::uint8_t specular_add = 0;
};

// The keys for a draw. `layout` is the draw's vertex declaration; `texture_kinds` holds, per stage, the
// kind of the bound texture (0 none, 1 2D, 2 cube, 3 volume); `vertex_generated` tells whether the
// vertex stage is a generated one (which already routes coordinates per stage).
FfVertexKey ff_vertex_key(const DeviceState& s, const std::vector<VertexElement>& layout);
FfPixelKey ff_pixel_key(const DeviceState& s, const std::uint8_t texture_kinds[kMaxTextureStages],
                        bool vertex_generated);

// The generated stages (texts for the interface of gl_program.h).
std::string ff_vertex_text(const FfVertexKey& key);
std::string ff_pixel_text(const FfPixelKey& key);

// Uniform values of the generated stages, computed on the CPU.
// orvax_light: per light taking part (as in the key), kFfLightVectors vec4s: diffuse, specular,
// ambient, position in camera space (w 1), direction in camera space (w 0), (range, falloff, cos of
// half the inner angle, cos of half the outer angle), (attenuation 0, 1, 2, 0). Answers the count.
std::uint32_t ff_pack_lights(const DeviceState& s, float out[kFfMaxLights * kFfLightVectors][4]);
// orvax_material: diffuse, ambient, specular, emissive, (power, 0, 0, 0).
void ff_pack_material(const RenderMaterial& m, float out[5][4]);
// orvax_normal_matrix: the inverse transpose of the upper 3x3 of world x view, row-major, for row
// vectors (n * M). A singular matrix is used as it is.
void ff_normal_matrix(const RenderMatrix& world, const RenderMatrix& view, float out[9]);
// orvax_fog (start, end, density, range fog) and orvax_fog_mode (0 no fog, 1 the interpolated factor,
// 2 per pixel; the pixel mode; 1 when per-pixel distance is w, else z; the vertex mode).
void ff_fog_uniforms(const DeviceState& s, bool vertex_generated, float fog[4], float mode[4]);
// orvax_bump: per stage (m00, m01, m10, m11) then (luminance scale, luminance offset, 0, 0).
void ff_pack_bump(const DeviceState& s, float out[2 * kMaxTextureStages][4]);

#pragma once
#include "platform/render/render_codes.h"

#include <cstdint>
#include <string>
#include <vector>

// Records passed to and from the render device. Field order and meaning follow what game code fills
// in; matrices are 16 floats, row-major, used with row vectors (translation in the fourth row).

// A resource of the device. Handles are never reused; 0 names nothing. Each kind has its own type so
// that a surface cannot be passed where a texture is wanted; AddRef and Release take any of them.
struct RenderHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RenderHandle a, RenderHandle b) { return a.id == b.id; }
};
// 2D, cube and volume textures alike (a texture stage takes any of them).
struct TextureHandle : RenderHandle {};
// A standalone surface (off-screen plain, render target, depth-stencil, the back buffer) or one level
// (and face) of a texture.
struct SurfaceHandle : RenderHandle {};
struct VertexBufferHandle : RenderHandle {};
struct IndexBufferHandle : RenderHandle {};
struct VertexDeclHandle : RenderHandle {};
struct VertexProgramHandle : RenderHandle {};
struct PixelProgramHandle : RenderHandle {};
struct StateBlockHandle : RenderHandle {};

struct RenderRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct RenderBox {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0, front = 0, back = 0;
};

struct RenderViewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float min_z = 0.0f, max_z = 1.0f;
};

struct RenderColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct RenderVector3 {
    float x = 0, y = 0, z = 0;
};

struct RenderMaterial {
    RenderColor diffuse, ambient, specular, emissive;
    float power = 0;
};

struct RenderLight {
    std::uint32_t type = kLightDirectional;
    RenderColor diffuse, specular, ambient;
    RenderVector3 position;
    RenderVector3 direction{0, 0, 1};
    float range = 0, falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct RenderMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[row * 4 + col]; }
    float at(int row, int col) const { return m[row * 4 + col]; }
};
RenderMatrix render_matrix_multiply(const RenderMatrix& a, const RenderMatrix& b); // a then b: a x b

// One element of a vertex declaration; a list ends with stream 0xFF (render_decl_end()).
struct VertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = kDeclFloat3;
    std::uint8_t method = kDeclMethodDefault;
    std::uint8_t usage = kDeclUsagePosition;
    std::uint8_t usage_index = 0;
};
constexpr VertexElement render_decl_end()
{
    return VertexElement{0xFF, 0, kDeclUnused, 0, 0, 0};
}

struct SurfaceDesc {
    int format = 0;
    std::uint32_t type = kResourceSurface;
    std::uint32_t usage = 0;
    std::uint32_t pool = kPoolDefault;
    std::uint32_t multisample = kMultisampleNone;
    std::uint32_t multisample_quality = 0;
    std::uint32_t width = 0, height = 0;
};

struct VolumeDesc {
    int format = 0;
    std::uint32_t usage = 0;
    std::uint32_t pool = kPoolDefault;
    std::uint32_t width = 0, height = 0, depth = 0;
};

struct BufferDesc {
    int format = kFormatVertexData; // index buffers: kFormatIndex16 or kFormatIndex32
    std::uint32_t usage = 0;
    std::uint32_t pool = kPoolDefault;
    std::uint32_t size = 0;
    std::uint32_t fvf = 0; // vertex buffers
};

// A locked rectangle: rows `pitch` bytes apart (for block-compressed formats a row of 4x4 blocks).
struct LockedRect {
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

struct LockedBox {
    std::int32_t row_pitch = 0;
    std::int32_t slice_pitch = 0;
    void* bits = nullptr;
};

// What the back buffer and its depth buffer are made of.
struct PresentParams {
    std::uint32_t back_buffer_width = 640;
    std::uint32_t back_buffer_height = 480;
    int back_buffer_format = 22; // X8R8G8B8
    std::uint32_t multisample = kMultisampleNone;
    bool windowed = true;
    bool auto_depth_stencil = true;
    int depth_stencil_format = kFormatD24S8;
};

struct DisplayMode {
    std::uint32_t width = 0, height = 0;
    std::uint32_t refresh_rate = 0;
    int format = 22;
};

struct AdapterInfo {
    std::string description;
    std::string driver;
    DisplayMode desktop;
};

struct GammaRamp {
    std::uint16_t red[256] = {}, green[256] = {}, blue[256] = {};
};

// What the device can do, with the capability codes of render_codes.h.
struct DeviceCaps {
    std::uint32_t device_type = kDeviceTypeHal;
    std::uint32_t dev_caps = kDevCapsHwTransformAndLight;
    std::uint32_t raster_caps = 0;
    std::uint32_t texture_caps = 0;
    std::uint32_t max_texture_width = 0, max_texture_height = 0, max_volume_extent = 0;
    std::uint32_t max_anisotropy = 1;
    std::uint32_t max_texture_blend_stages = kMaxTextureStages;
    std::uint32_t max_simultaneous_textures = kMaxTextureStages;
    std::uint32_t max_active_lights = 8;
    std::uint32_t max_streams = 1;
    std::uint32_t max_primitive_count = 0xFFFFF;
    std::uint32_t max_vertex_index = 0xFFFFFF;
    std::uint32_t max_vertex_shader_const = 256;
    float max_point_size = 64.0f;
    std::uint32_t vertex_shader_version = make_vertex_shader_version(2, 0);
    std::uint32_t pixel_shader_version = make_pixel_shader_version(2, 0);
};

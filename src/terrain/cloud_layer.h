#pragma once
#include "platform/render/render_types.h"

#include <cstdint>
#include <string>
#include <string_view>

// The clouds of a planet: one square 240000 units on a side at height 10000, centred on the viewer,
// with two cloud layers scrolling at their own speeds (the texture repeats 10 times across). With
// pixel shader version 1.4 or higher a pixel program perturbs each layer, tints both by the weather
// and blends them into a sky gradient; older hardware scrolls the layers through fixed texture stages.

class RenderDevice;

// Position and one uv pair: 20 bytes.
struct CloudVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(CloudVertex) == 20);

class CloudSurface {
  public:
    static constexpr float layer_speed_0_default = -0.005585f;
    static constexpr float layer_speed_1_default = 0.000915f;

    // Chooses and loads the texture by the probed pixel shader version and `fixed_function`, fills the
    // quad, makes the programs and the ramps. What it made before is released first. Nothing without
    // the graphics device.
    void Create();
    // Releases the quad's buffer, the texture and the programs, and forgets them.
    void Release();
    // The programs' constants for a layer at `height` with the cover (weather level) `cover`, the
    // viewer at (cell_x, cell_z) inside its cell.
    void SetConstants(float height, float cover, float cell_x, float cell_z);
    void Draw(float cell_x, float cell_z, int weather_level, std::uint8_t sky_a, std::uint8_t sky_b);

    // Ramp n at index i: i / 256 x a_n + b_n (any i).
    static float Ramp(int n, int i);
    // The texture factor of the weather: grey 256 - sky_b (at most 255) and alpha
    // (sky_a - 255) x 2.5 + 50 held to 0..255.
    static std::uint32_t TextureFactor(std::uint8_t sky_a, std::uint8_t sky_b);

    VertexBufferHandle vertex_buffer;
    int texture = -1;
    std::string texture_name; // the file chosen at creation
    VertexProgramHandle vertex_program;
    PixelProgramHandle pixel_program;
    float layer_speed_0 = layer_speed_0_default;
    float layer_speed_1 = layer_speed_1_default;
    float time_scale = 0.001f;
    VertexDeclHandle vertex_declaration;
    float cloud_ramps[6][256] = {};
    std::uint8_t fixed_function = 0;
    unsigned device_serial = 0;     // the graphics device the buffer and programs belong to
    float pixel_version = 0.0f;     // the version the layer was made for
    // What the last Draw did: drawn, and with the pixel program.
    bool drew = false, drew_with_program = false;
};

// The planet's cloud pass: the switch from the settings and the type's cloud map, which the loader
// loads and the drawing does not use.
struct CloudPass {
    std::uint8_t enabled = 1;
    int cloud_texture = -1;
    float speed_u = 0.0f, speed_v = 0.0f;
    std::int32_t value = 0;
    // Loads "NAME.tga" of the terrain set into cloud_texture.
    void LoadTexture(const char* cloud_map);
    void ReleaseTexture();
};

extern CloudSurface cloud_surface;
extern CloudPass cloud_pass;

extern const std::string_view cloud_vertex_program_text;
extern const std::string_view cloud_vertex_program_text_plain; // the form made for the stages alone
extern const std::string_view cloud_pixel_program_text;

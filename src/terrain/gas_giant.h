#pragma once
#include <cstdint>
#include <vector>

// The cloud bands of a gas giant, and the sky plane of a planet with a gas giant in its sky: flat
// planes 200 units apart, scrolling, flickering and cross-fading as the viewer rises and sinks, and
// the gas giant's map texture mixed from the two scrolling grey layers of "gasmap.ref".

class TerrainEngine;

// One band of the store.
struct SkyBand {
    std::int32_t texture = -1;
    std::uint8_t loader_byte = 0; // given by the planet loader; nothing reads it
    std::uint8_t alpha = 0;       // the band's base alpha
    std::uint32_t colour = 0;     // 0xRRGGBB
    std::int32_t flash = 0;       // the current flicker; 0 when calm
    std::int32_t flash_step = 0;
    float index = 0.0f;
    float speed_v = 0.0f, speed_u = 0.0f; // drift per frame
    float offset_v = 0.0f, offset_u = 0.0f; // texture offsets, -100..100
    std::int32_t scale = 0;                 // texture repeat
};

// A vertex of the band plane: position, colour 0xAARRGGBB, texture coordinates (24 bytes).
struct SkyPlaneVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t colour = 0;
    float tu = 0.0f, tv = 0.0f;
};
static_assert(sizeof(SkyPlaneVertex) == 24);

class GasGiant {
  public:
    static constexpr std::size_t map_size = 131072; // 256 rows of layer A (256 bytes) then layer B
    static constexpr int band_capacity = 255;
    static constexpr int band_spacing = 200;

    GasGiant() { InitPlane(); }

    // Reads "gasmap.ref" (ends the game when there is none; another length is copied as far as it goes).
    void LoadMap(const TerrainEngine& engine);
    // The plane template (an opaque centre square fading out to its border) and the scroll at 0.
    void InitPlane();
    // Band i with its texture "NAME.tga", drift, colour, alpha and repeat r (scale r / 5).
    void MakeBand(int i, const char* texture_name, float speed_v, float speed_u, std::uint32_t colour,
                  std::uint8_t alpha, std::uint8_t loader_byte, int repeat);
    // One frame of band b's drift with the viewer's last movement, and of the map scroll.
    void AnimateBand(int b, const float viewer_move[3]);
    // Mixes the two layers at the current scroll, tinted by the planet, into the map picture (256 x 256,
    // 0xAARRGGBB), and writes it into the texture when the id is valid.
    void UpdateMap(const TerrainEngine& engine, int texture);
    // Lets the band textures go (when the planet has bands) and forgets them.
    void ReleaseTexture(const TerrainEngine& engine);

    std::vector<std::uint8_t> map;
    static constexpr int faces[5][4] = {{0, 1, 3, 2}, {0, 2, 4, 6}, {2, 3, 5, 4}, {1, 7, 5, 3}, {4, 5, 7, 6}};
    SkyBand bands[band_capacity];
    std::int32_t band_count = 0; // the highest band index made
    std::int32_t flash_divisor = 300;
    SkyPlaneVertex plane[8];
    SkyPlaneVertex plane_template[8];
    float scroll_a = 0.0f, scroll_b = 0.0f;
    std::vector<std::uint32_t> map_pixels; // the last mixed map

    // What the last DrawGasGiant drew: the viewer's height, the four bands and their cross-faded alphas
    // (before the floor of 1).
    float drawn_height = 0.0f;
    int drawn_bands[4] = {};
    int drawn_alpha[4] = {};
};

// The one band store.
extern GasGiant gas_giant;

#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The sky of a planet surface: a shallow dome of triangles around the camera, tinted as one flat
// colour for the time of day from the planet type's fog table, with the brighter stars as points at
// night. The dome also picks the fog colours of the moment, which the next surface frame's fog uses.

class TerrainEngine;

// Position, diffuse colour and one uv pair: the device's vertex type 1 (24 bytes).
struct DomeVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(DomeVertex) == 24);

struct RawStar {
    float right_ascension = 0.0f; // hhmmss.s
    float declination = 0.0f;     // ddmmss, signed
    float magnitude = 0.0f;
};

class SkyDome {
  public:
    static constexpr int star_capacity = 10000;
    static constexpr int table_entries = 1024; // 512 time steps: fog colour, dome colour

    // Builds the dome for the engine's current planet: the star points, then (when the planet type has
    // a fog table) the table and the mesh with its buffers. Nothing without the graphics device. A
    // missing fog table or star file ends the game.
    void Create(const TerrainEngine& engine, int slices, float radius);
    // Releases the buffers (once: a released id is forgotten) and clears `created`.
    void Release();
    // Reads the star file into the raw table and keeps the stars bright enough to show.
    void LoadStars(const TerrainEngine& engine);
    // Takes the bytes of a fog table: at most 4096 of them, each whole or partial entry rewritten as
    // an opaque ARGB colour; entries past a short table keep their values.
    void SetColourTable(const std::uint8_t* bytes, std::size_t size);
    // Takes the text of a star file: up to 10000 lines of "%f %f %f"; lines without three numbers are
    // skipped.
    void SetStars(const char* text, std::size_t size);
    // The dome's vertices and triangles for `slices` columns and the sphere's `radius`.
    void BuildMesh();
    void DrawStars();
    // Picks the colours of the moment (the fog colours the next frame's fog uses and the dome's): false
    // for a plain sky (no fog table, or a gaseous type), which takes the planet's fog colour and tint.
    bool ChooseColours(const TerrainEngine& engine);

    std::uint32_t colour = 0; // written by the sky update; the drawing does not read it
    int vertex_count = 0;
    int triangle_count = 0;
    std::vector<DomeVertex> vertices;
    std::vector<std::uint16_t> indices;
    int slices = 0;
    float top_height = 0.0f;
    float radius = 0.0f;
    std::uint32_t fog_colour = 0;
    std::uint32_t dome_colour = 0;
    std::uint32_t underwater_fog_colour = 0;
    std::vector<DomeVertex> stars = std::vector<DomeVertex>(star_capacity);
    std::array<std::uint32_t, table_entries> colour_table{};
    std::uint8_t created = 0;
    int index_buffer = -1; // device ids; -1 for none
    int vertex_buffer = -1;

    std::vector<RawStar> raw_stars;
    int raw_star_count = 0;
    int star_count = 0;
    float sky_table_position = 0.0f;
    // Points handed to the device by the last DrawStars of a DrawSkyDome (0 when it drew none).
    int stars_drawn = 0;
};

extern SkyDome sky_dome;

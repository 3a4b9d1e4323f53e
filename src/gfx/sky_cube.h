#pragma once
#include "core/matrix.h"
#include "core/vector.h"
#include "platform/render/render_device.h"

#include <cstdint>
#include <memory>
#include <vector>

// A vertex of the device's vertex type 1: position, diffuse colour (ARGB), one texture-coordinate pair.
struct SkyVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;

    void Set(const Vector& position, float u_, float v_, std::uint32_t colour_)
    {
        x = position.x;
        y = position.y;
        z = position.z;
        u = u_;
        v = v_;
        colour = colour_;
    }
};
static_assert(sizeof(SkyVertex) == 24, "the device's vertex type 1");

// The corners of the sky cube's faces in drawing order: the signs of x, y and z (times the half-size)
// and the texture corner (u, v: 0 and 1, each used inset by a hundred-thousandth). Face 0 is the +z
// face "_BK", then "_FR" (-z), "_LF" (+x), "_RT" (-x), "_DN" (-y) and "_UP" (+y).
struct SkyFaceCorner {
    signed char x, y, z, u, v;
};
extern const SkyFaceCorner sky_cube_corners[6][4];
extern const char* const sky_cube_face_suffixes[6];

// One textured quad: its corners in drawing order and its own texture (not in the device's table).
struct ImageTile {
    SkyVertex corners[4];
    TextureHandle texture;
    RenderDevice* device = nullptr; // the render device that made the texture

    ImageTile() = default;
    ~ImageTile();
    ImageTile(const ImageTile&) = delete;
    ImageTile& operator=(const ImageTile&) = delete;
};

// A picture held as textured quads that it draws itself. Loading makes exactly one tile, the whole
// picture.
class TiledImage {
  public:
    // Reads the file (archive_main, then archive_fallback) into a texture of its own; false, with no
    // tile left, when that fails.
    bool Load(const char* file_name, int format);
    // Lays the tile on the quad c0..c3: their positions and texture coordinates, their colours made
    // opaque. Nothing without a tile.
    void BuildTiles(const SkyVertex& c0, const SkyVertex& c1, const SkyVertex& c2, const SkyVertex& c3);
    void Draw();
    void DrawTile(ImageTile& tile);
    int tile_count() const { return int(tiles.size()); }

    std::vector<std::unique_ptr<ImageTile>> tiles;
};

// Six pictures on a cube around the viewer, and the cube texture of the same sky that the shader
// manager uses as its environment map. While it lives it is the manager's environment map.
class SkyCube {
  public:
    // Registers itself as the environment map, then builds the corners.
    SkyCube(float half_size, std::uint32_t colour);
    virtual ~SkyCube();
    SkyCube(const SkyCube&) = delete;
    SkyCube& operator=(const SkyCube&) = delete;

    // The 24 corners of the faces, each face's tile laid on its four.
    virtual void Build(float half_size, std::uint32_t colour);
    // The turn of the cube; its translation is dropped, so the cube stays centred on the viewer.
    virtual void SetMatrix(const Matrix& matrix);
    // Draws the faces in view space, turned by the cube's matrix.
    virtual void Draw();
    // The faces NAME_BK, _FR, _LF, _RT, _DN, _UP with the extension, and the cube map NAME.dds.
    // A face that cannot be read is not drawn; a missing cube map leaves no environment map. True.
    virtual bool Load(const char* name, const char* extension, int format);

    TiledImage faces[6];
    float half_size = -1.0f;
    std::uint32_t colour = 0;
    Matrix orientation;
    TextureHandle cube_texture;
    RenderDevice* cube_device = nullptr; // the render device that made the cube texture

  private:
    void ReleaseCubeTexture();
};

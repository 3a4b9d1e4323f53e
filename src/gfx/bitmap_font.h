#pragma once
#include "platform/render/render_device.h"

#include <cstdint>

// A font descriptor as the game's code writes them: height (negative: character height, positive: cell
// height), average width, weight, styles and the face name.
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strike_out = 0;
    std::uint8_t charset = 0;
    std::uint8_t out_precision = 0;
    std::uint8_t clip_precision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;
    char face_name[32] = {};
};

// The vertex of text quads: pre-transformed position, colour and one texture pair (28 bytes, format 324).
struct FontVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
constexpr std::uint32_t kFontVertexFormat = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;
constexpr int kFontBufferVertices = 200;

// A font rasterised once into a 4-bit-alpha texture (the printable characters 32..126), drawn as batches
// of screen-space quads through its own dynamic vertex buffer and a quad index buffer shared by all
// fonts. The graphics device keeps its fonts by id, flushes their queued text at the end of the
// outermost scene, and has them give up and re-make their default-pool objects around a reset.
// Results: 0 success, kErrFail (E_FAIL) failure.
class BitmapFont {
  public:
    BitmapFont(const char* face, unsigned height, unsigned flags, const LogFont* descriptor);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Makes the glyph texture (and, for the first font, the shared index buffer).
    RenderResult Create(RenderDevice* device);
    // Makes the vertex buffer and the two state blocks.
    RenderResult RestoreDeviceObjects();
    RenderResult InvalidateDeviceObjects();
    RenderResult DeleteDeviceObjects();

    // Size of the first `count` printable characters (all of them for a negative count); rows split at
    // newlines. The scale is not applied.
    RenderResult GetTextExtent(const char* text, int count, int* width, int* height);
    // Queues the glyph quads of the text at (x, y), cut to the clip rectangle when one is given.
    RenderResult DrawText(float x, float y, std::uint32_t colour, const char* text, const RenderRect* clip);
    RenderResult LockVertices();
    RenderResult UnlockVertices();
    RenderResult Flush();
    // One line at once, in screen pixels or in the current 3D frame (with or without the depth test).
    RenderResult DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t colour);
    RenderResult DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour);
    RenderResult DrawLine3DNoDepth(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour);

    // Outcode of a point against a clip rectangle: 1 left, 2 right, 4 above, 8 below (edges inside).
    static int Outcode(float x, float y, const RenderRect& clip);
    // Cuts a glyph quad (corners and texture rectangle) to the clip rectangle; false when nothing is
    // left to draw.
    static bool ClipQuad(float& x0, float& y0, float& x1, float& y1, float& u0, float& v0, float& u1, float& v1,
                         const RenderRect& clip);

    char face_name[80] = {};
    unsigned height = 0;
    unsigned flags = 0; // bit 0 bold, bit 1 italic
    int triangles = 0;
    int vertices = 0;
    bool locked = false;
    FontVertex* write = nullptr;
    RenderDevice* device = nullptr;
    TextureHandle texture;
    VertexBufferHandle vertex_buffer;
    int texture_width = 0;
    int texture_height = 0;
    const LogFont* descriptor = nullptr;
    float scale = 1.0f;
    float glyphs[96][4] = {}; // left u, top v, right u, bottom v of characters 32..127
    StateBlockHandle saved_block;
    StateBlockHandle drawing_block;

  private:
    RenderResult DrawLine(const void* vertices, std::uint32_t fvf, std::uint32_t stride, int depth);
    bool counted_ = false;    // this font's Create raised font_count
    LogFont descriptor_copy_; // the descriptor given at construction, kept for the font's life
};

// Fonts whose glyphs were made, and the index buffer of 50 quads they share.
extern int font_count;
extern IndexBufferHandle font_quad_indices;

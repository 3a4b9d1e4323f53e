#pragma once
#include <cstdint>

struct Bitmap;
struct Vector;

// Screen-space 2D drawing collects its vertices in one shared dynamic buffer per vertex kind and draws
// each run of primitives that share primitive type, blend pair, depth test and texture with one call.
// A batcher is made on the stack by a drawing routine, filled, and draws what is left when destroyed.

// Pre-transformed vertices: kind 5 (flat) and kind 6 (textured).
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
};
struct ScreenTexVertex {
    float x, y, z = 0.9999f, rhw = 1.0f;
    std::uint32_t colour = 0x000000ffu;
    float u, v;
};

// World-space vertices, transformed by the device's matrices when drawn: kind 0 (flat) and kind 1
// (textured).
struct WorldVertex {
    float x, y, z;
    std::uint32_t colour;
};
struct WorldTexVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

constexpr int kBatchVertices = 1024;
constexpr std::uint32_t kBatchUsage = 520; // dynamic and write-only

// The shared state of one vertex kind.
struct BatchState {
    int vertex_type;
    int stride;
    int buffer_id = -1;
    int write_count = 0; // vertices written since the buffer was last restarted
    int drawn_count = 0; // first vertex not yet drawn
    bool locked = false;
    bool depth_test = false;
    std::uint8_t* write = nullptr;
    int source_blend = 5; // source alpha
    int dest_blend = 2;   // one: additive by default
    int primitive = 1;    // 1 points, 2 lines, 4 triangles
    Bitmap* bitmap = nullptr;
    int lock_write_count = 0; // write_count when the buffer was locked
};
extern BatchState screen_flat_batch;
extern BatchState screen_textured_batch;
extern BatchState world_flat_batch;
extern BatchState world_textured_batch;
// Forgets the buffers of the four kinds (their device is gone) and restores the initial state.
void screen_batches_reset();

// The 2D clip window, inclusive bounds, in the order x0, x1, y0, y1.
struct ClipWindow {
    int x0, x1, y0, y1;
};
extern ClipWindow clip_window;
void set_clip_window(int x0, int y0, int x1, int y1);
// The whole screen.
void reset_clip_window();
// The end points of the last clip_line, written at every call.
extern int clipped_x0, clipped_y0, clipped_x1, clipped_y1;
// Cohen-Sutherland clip against the clip window: 0 with the clipped end points, 1 when the line lies
// wholly outside.
int clip_line(int x0, int y0, int x1, int y1);

// Colours from the live palette or from channels.
struct Colour {
    static std::uint32_t FromPalette(int index, int alpha = 255);
    static std::uint32_t FromRGBA(int r, int g, int b, int a);
};

class VertexBatcher {
  public:
    VertexBatcher();
    virtual ~VertexBatcher() = default;
    VertexBatcher(const VertexBatcher&) = delete;
    VertexBatcher& operator=(const VertexBatcher&) = delete;
    virtual void Commit(int n);
    // The draw operation; the concrete class's Flush sets its texture states around Draw.
    virtual void Flush() { Draw(); }
    void Draw();
    void Lock();
    void Unlock();

  protected:
    int vertex_type = 5;
    bool was_locked = false;
};

class PrimitiveBatcher : public VertexBatcher {
  public:
    PrimitiveBatcher();
    ~PrimitiveBatcher() override;
    void Commit(int n) override;
    void Flush() override;

    void SetClip(bool on) { clip = on; }
    void SetColor(std::uint32_t argb) { colour = argb; }
    void SetDepth(float z) { depth = z; }
    void SetBlend(int source, int destination);
    void SetDepthTest(bool on);
    void AddPoint(int x, int y);
    void AddHLine(int x0, int x1, int y);
    void AddLine(int x1, int y1, int x2, int y2);
    void AddTriangle(int x0, int y0, int x1, int y1, int x2, int y2);

    std::uint32_t colour = 0xffffffffu;
    bool clip = false;
    float depth = 0.999f;
};

class TexturedBatcher {
  public:
    TexturedBatcher();
    virtual ~TexturedBatcher() = default;
    TexturedBatcher(const TexturedBatcher&) = delete;
    TexturedBatcher& operator=(const TexturedBatcher&) = delete;
    virtual void Commit(int n);
    virtual void Flush() { Draw(); }
    void Draw();
    void Lock();
    void Unlock();

  protected:
    int vertex_type = 6;
    bool was_locked = false;
};

class SpriteBatcher : public TexturedBatcher {
  public:
    SpriteBatcher();
    ~SpriteBatcher() override;
    void Flush() override;

    // An axis-aligned textured rectangle; texel coordinates of the current bitmap.
    void AddQuad(int x0, int y0, int x1, int y1, float tu0, float tv0, float tu1, float tv1, std::uint32_t colour);
    // A quadrilateral with corners A (top left), B (top right), C (bottom right), D (bottom left).
    void AddQuadCorners(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy, float tu0,
                        float tv0, float tu1, float tv1, std::uint32_t colour);
    // The same from twelve integers: the four corners, then the texel rectangle.
    void AddQuadColoured(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy, int tu0, int tv0, int tu1,
                         int tv1, std::uint32_t colour);
};

// The textured kind's blend pair and texture; each flushes first when it changes.
void g2d_set_blend(SpriteBatcher& batcher, int source, int destination);
void g2d_set_texture(SpriteBatcher& batcher, Bitmap* bitmap);
// One textured rectangle (y0, y1, x0, x1) of a texel rectangle (ty0, ty1, tx0, tx1): blend 2 (source alpha,
// zero), 3 (source alpha, inverse source alpha), 0 and 1 (source alpha, one); others keep the pair.
// Sees every sprite g2d_draw_sprite draws (its bitmap, screen and texel rectangles in the sprite's order,
// colour); null by default. Tools and tests log the HUD's icons through it.
using SpriteObserver = void (*)(const Bitmap* bitmap, int y0, int y1, int x0, int x1, int ty0, int ty1, int tx0,
                                int tx1, std::uint32_t colour);
extern SpriteObserver sprite_observer;
void g2d_draw_sprite(SpriteBatcher& batcher, int y0, int y1, int x0, int x1, Bitmap* bitmap, int ty0, int ty1, int tx0,
                     int tx1, int blend, std::uint32_t colour);

// The world kinds. Their vertices are drawn under the device's world, view and projection matrices of
// the moment of drawing. Like the screen kinds, a new batcher draws what an outer one left pending
// before it adds its own, and hands the buffer back locked when it ends.
class WorldBatcher {
  public:
    WorldBatcher();
    virtual ~WorldBatcher() = default;
    WorldBatcher(const WorldBatcher&) = delete;
    WorldBatcher& operator=(const WorldBatcher&) = delete;
    virtual void Commit(int n);
    virtual void Flush() { Draw(); }
    void Draw();
    void Lock();
    void Unlock();

  protected:
    int vertex_type = 0;
    bool was_locked = false;
};

class WorldLineBatcher : public WorldBatcher {
  public:
    WorldLineBatcher();
    ~WorldLineBatcher() override;
    void Commit(int n) override;
    void Flush() override;

    void SetColor(std::uint32_t argb) { colour = argb; }
    void AddLine(float x0, float y0, float z0, float x1, float y1, float z1);
    void AddLineVec(const Vector& a, const Vector& b);

    std::uint32_t colour = 0xffffffffu;
};

// Sees every batch of world lines a WorldLineBatcher sends to the device (its line count and the
// batcher's colour); null by default. Tools and tests log the wire overlays through it.
using WorldLineObserver = void (*)(int lines, std::uint32_t argb);
extern WorldLineObserver world_line_observer;

class WorldTexturedBatcher {
  public:
    WorldTexturedBatcher();
    virtual ~WorldTexturedBatcher() = default;
    WorldTexturedBatcher(const WorldTexturedBatcher&) = delete;
    WorldTexturedBatcher& operator=(const WorldTexturedBatcher&) = delete;
    virtual void Commit(int n);
    virtual void Flush() { Draw(); }
    void Draw();
    void Lock();
    void Unlock();

  protected:
    int vertex_type = 1;
    bool was_locked = false;
};

class WorldSpriteBatcher : public WorldTexturedBatcher {
  public:
    WorldSpriteBatcher();
    ~WorldSpriteBatcher() override;
    void Flush() override;

    // The picture of the following triangles; the pending ones are drawn first when it changes.
    void SetBitmap(Bitmap* bitmap);
    // One textured triangle; the records are copied as they are.
    void AddTriangle(const WorldTexVertex* a, const WorldTexVertex* b, const WorldTexVertex* c);
};

// Sees every triangle a WorldSpriteBatcher takes (the kind's bitmap then, and the three vertices); null
// by default. Tools log the view's overlays through it.
using WorldTriangleObserver = void (*)(const Bitmap* bitmap, const WorldTexVertex& a, const WorldTexVertex& b,
                                       const WorldTexVertex& c);
extern WorldTriangleObserver world_triangle_observer;

// Draws one textured triangle straight from the caller's memory, without a batcher.
void draw_world_triangle(const WorldTexVertex vertices[3]);

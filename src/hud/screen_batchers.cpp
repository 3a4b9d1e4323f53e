// The screen batchers: flat and textured vertices collected in shared dynamic buffers and drawn in runs.
#include "hud/screen_batchers.h"

#include "core/integer_math.h"
#include "core/display_state.h"
#include "core/vector.h"
#include "effects/palette.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"

#include <algorithm>
#include <cstdint>

// Each of the four records describes one vertex buffer that all batchers of its kind share, so
// blend, primitive, depth test and bitmap outlive the batcher that set them. An add call writes at
// the record's write pointer, Commit moves the pointer on, and Flush prepares the texture stage
// and has Draw send the vertices between drawn_count and write_count. What applies to a whole run
// may therefore change only after a Flush. Batchers nest: a constructor takes the buffer over, and
// the destructor draws the rest and gives the lock back to the outer one. Without a locked buffer
// the add calls do nothing.
BatchState screen_flat_batch{5, 20};
BatchState screen_textured_batch{6, 28};
// The second number is the vertex size by which batch_commit moves the write pointer: three
// coordinates and a colour take 16 bytes here, two texture coordinates more make 24 below.
BatchState world_flat_batch{0, 16};
BatchState world_textured_batch{1, 24};
WorldTriangleObserver world_triangle_observer = nullptr;
// Both ends are inside the window, and the order is x0, x1, y0, y1, unlike the arguments of
// set_clip_window.
ClipWindow clip_window{0, 639, 0, 479};
// The result of the last clip_line call; the next call overwrites it, so it is read straight away.
int clipped_x0 = 0, clipped_y0 = 0, clipped_x1 = 0, clipped_y1 = 0;

namespace {

// Once this many vertices are used, the next lock restarts the buffer.
constexpr int kRestartAbove = kBatchVertices - 5;

void batch_unlock(BatchState& s)
{
    if (!s.locked) return;
    // Only the vertices written since the lock are sent on.
    if (gfx_device) gfx_device->UnlockVertexBuffer(s.buffer_id, std::max(0, s.write_count - s.lock_write_count));
    // A null write pointer is what makes the add calls return early until the next lock.
    s.write = nullptr;
    s.locked = false;
}

// The constructor's share common to both kinds.
void batch_open(BatchState& s, bool& was_locked)
{
    // Noted before the unlock below clears it: the destructor relocks the buffer only for an outer
    // batcher that held it.
    was_locked = s.locked;
    if (s.locked) batch_unlock(s);
    // Created once per kind and reused by later batchers; with no device yet, the next constructor
    // tries again.
    if (s.buffer_id < 0 && gfx_device)
        s.buffer_id = gfx_device->CreateVertexBuffer(kBatchVertices, s.vertex_type, kBatchUsage);
}

template <class Batcher> void batch_lock(BatchState& s, Batcher& b)
{
    // The limit matches the flush in batch_commit, so a buffer that is nearly full is drawn there
    // and starts again at vertex 0 when batch_draw relocks it.
    if (s.write_count > kRestartAbove) {
        b.Flush();
        s.write_count = 0;
        s.drawn_count = 0;
    }
    void* p = nullptr;
    // The lock starts at drawn_count, not write_count, so vertices still pending would be
    // overwritten; this is why the constructors flush before anything is added. Discard asks for
    // fresh memory at the start of a buffer, while no-overwrite promises to leave alone the
    // vertices the device may still be reading.
    if (gfx_device && s.buffer_id >= 0)
        p = gfx_device->LockVertexBuffer(s.buffer_id, s.drawn_count, kBatchVertices - s.drawn_count,
                                         s.drawn_count != 0 ? kLockNoOverwrite : kLockDiscard);
    s.write = static_cast<std::uint8_t*>(p);
    s.locked = p != nullptr;
    s.lock_write_count = s.write_count;
}

template <class Batcher> void batch_commit(BatchState& s, Batcher& b, int n)
{
    if (s.write) s.write += std::ptrdiff_t(n) * s.stride;
    s.write_count += n;
    // Flushing this early leaves room for at least five more vertices after each commit, enough
    // for the largest single commit here, a triangle of three, so the add calls need no check of
    // their own.
    if (s.write_count + 4 >= kBatchVertices) b.Flush();
}

template <class Batcher> void batch_draw(BatchState& s, Batcher& b)
{
    // Vertices become primitives according to the record's current primitive: 6 pending vertices
    // are 6 points, 3 lines or 2 triangles. An odd vertex left over is dropped, as drawn_count
    // then moves to write_count.
    int n = s.write_count - s.drawn_count;
    switch (s.primitive) {
    case 1:
        break;
    case 2:
        n /= 2;
        break;
    case 4:
        n /= 3;
        break;
    default:
        return;
    }
    if (n <= 0 || !gfx_device) {
        s.drawn_count = s.write_count;
        return;
    }
    // The buffer must be unlocked while the device draws from it. It is locked again only if it
    // was locked on entry, which lets a destructor unlock first and flush without getting a new
    // lock.
    bool relock = s.locked;
    batch_unlock(s);
    gfx_device->PushState(kStateSrcBlend, s.source_blend);
    gfx_device->PushState(kStateDestBlend, s.dest_blend);
    gfx_device->PushState(kStateAlphaBlend, 1);
    gfx_device->PushState(kStateZEnable, s.depth_test ? 1 : 0);
    gfx_device->DrawVB(s.buffer_id, s.drawn_count, n, s.primitive);
    gfx_device->PopState(kStateDestBlend);
    gfx_device->PopState(kStateSrcBlend);
    gfx_device->PopState(kStateAlphaBlend);
    gfx_device->PopState(kStateZEnable);
    s.drawn_count = s.write_count;
    if (relock) b.Lock();
}

ScreenVertex* flat_vertices()
{
    // Null while the buffer is unlocked. The pointer holds only until the next Commit or Flush,
    // since either can move or relock the buffer.
    return reinterpret_cast<ScreenVertex*>(screen_flat_batch.write);
}

ScreenTexVertex* textured_vertices()
{
    return reinterpret_cast<ScreenTexVertex*>(screen_textured_batch.write);
}

WorldVertex* world_vertices()
{
    return reinterpret_cast<WorldVertex*>(world_flat_batch.write);
}

WorldTexVertex* world_textured_vertices()
{
    return reinterpret_cast<WorldTexVertex*>(world_textured_batch.write);
}

// The diffuse colour alone, untextured: stage 0 of the flat kinds.
void select_diffuse_stage()
{
    gfx_device->SetTexture(-1, 0);
    gfx_device->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    gfx_device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    gfx_device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    gfx_device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
}

} // namespace

void screen_batches_reset()
{
    // Pending vertices and a held lock are forgotten, not flushed, so no batcher may be alive
    // across this call.
    screen_flat_batch = BatchState{5, 20};
    screen_textured_batch = BatchState{6, 28};
    world_flat_batch = BatchState{0, 16};
    world_textured_batch = BatchState{1, 24};
}

// Clip window and line clipping.

void set_clip_window(int x0, int y0, int x1, int y1)
{
    clip_window = ClipWindow{x0, x1, y0, y1};
}

void reset_clip_window()
{
    clip_window = ClipWindow{0, screen_width - 1, 0, screen_height - 1};
}

namespace {

// A sum or difference of screen coordinates held to the int range: the far end of a projected line can
// lie anywhere, and the clipping below must not wrap around.
int clamped(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The coordinate `a0` moved along the line by the share `(edge - b0) / (b1 - b0)` of `a1 - a0`.
int moved_toward(int a0, int a1, int edge, int b0, int b1)
{
    // The divisor is not zero: clip_line comes here only when one end is beyond the edge and the
    // other is not, so b0 and b1 differ. For a line from (0, 0) to (100, 50) and the edge y = 20,
    // the step is 100 * 20 / 50 = 40, which gives x = 40.
    const std::int32_t step = muldiv_saturating(clamped(std::int64_t(a1) - a0), clamped(std::int64_t(edge) - b0),
                                                clamped(std::int64_t(b1) - b0));
    return clamped(std::int64_t(a0) + step);
}

} // namespace

// Returns 1 when nothing of the line is inside the window and 0 when the clipped_ variables hold
// the visible part. In a window of 0..639 by 0..479, the line (-100, 100) to (100, 200) has its
// first end moved to x = 0, y = 100 + 100 * 100 / 200 = 150, and the second pass accepts it.
int clip_line(int x0, int y0, int x1, int y1)
{
    const ClipWindow& w = clip_window;
    auto outcode = [&](int x, int y) {
        return (x < w.x0 ? 8 : 0) | (x > w.x1 ? 4 : 0) | (y < w.y0 ? 2 : 0) | (y > w.y1 ? 1 : 0);
    };
    clipped_x0 = x0, clipped_y0 = y0, clipped_x1 = x1, clipped_y1 = y1;
    // Each pass puts one end on an edge; a handful always suffices, and the bound keeps a rounding case
    // from looping.
    for (int pass = 0; pass < 16; ++pass) {
        int c0 = outcode(x0, y0), c1 = outcode(x1, y1);
        // A shared bit means that both ends lie beyond the same edge, so no part of the line can
        // be inside.
        if (c0 & c1) return 1;
        if ((c0 | c1) == 0) return 0;
        // The end outside is made the first one, so the branches below need to move only that end.
        // The result can come out reversed: a level line from x = -50 to 700 ends up running from
        // 639 to 0.
        if (c0 == 0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(c0, c1);
        }
        if (c0 & 1) {
            x0 = moved_toward(x0, x1, w.y1, y0, y1);
            y0 = w.y1;
        } else if (c0 & 2) {
            x0 = moved_toward(x0, x1, w.y0, y0, y1);
            y0 = w.y0;
        } else if (c0 & 4) {
            y0 = moved_toward(y0, y1, w.x1, x0, x1);
            x0 = w.x1;
        } else {
            y0 = moved_toward(y0, y1, w.x0, x0, x1);
            x0 = w.x0;
        }
        clipped_x0 = x0, clipped_y0 = y0, clipped_x1 = x1, clipped_y1 = y1;
    }
    return 1;
}

std::uint32_t Colour::FromPalette(int index, int alpha)
{
    const PaletteEntry& e = current_palette[index & 0xff];
    // Palette components are scaled by four, so 63 becomes 252, and 64 would wrap to 0. Alpha goes
    // in the top byte, then red, green and blue.
    return std::uint32_t(alpha & 0xff) << 24 | std::uint32_t(e.r << 2 & 0xff) << 16 |
           std::uint32_t(e.g << 2 & 0xff) << 8 | std::uint32_t(e.b << 2 & 0xff);
}

std::uint32_t Colour::FromRGBA(int r, int g, int b, int a)
{
    // Only alpha is masked: r, g and b must already be within 0..255, or their bits run into the
    // neighbouring component.
    return std::uint32_t(a & 0xff) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// The flat kind.

VertexBatcher::VertexBatcher()
{
    batch_open(screen_flat_batch, was_locked);
    Lock();
}

void VertexBatcher::Lock()
{
    batch_lock(screen_flat_batch, *this);
}

void VertexBatcher::Unlock()
{
    batch_unlock(screen_flat_batch);
}

void VertexBatcher::Commit(int n)
{
    batch_commit(screen_flat_batch, *this, n);
}

void VertexBatcher::Draw()
{
    batch_draw(screen_flat_batch, *this);
}

PrimitiveBatcher::PrimitiveBatcher()
{
    // Vertices an outer batcher left are drawn before this one adds any.
    Flush();
}

PrimitiveBatcher::~PrimitiveBatcher()
{
    // Unlocked first so that the Flush does not lock the buffer again; the lock is then taken only
    // if an outer batcher had it, behind the vertices just drawn.
    if (screen_flat_batch.locked) Unlock();
    Flush();
    if (was_locked) Lock();
}

void PrimitiveBatcher::Commit(int n)
{
    // Filled in before the base Commit, which moves the pointer past these vertices and may draw
    // them. The colour is stored per vertex, so it can change between primitives without a flush.
    if (ScreenVertex* v = flat_vertices()) {
        for (int i = 0; i < n; ++i) {
            v[i].colour = colour;
            v[i].z = depth;
            v[i].rhw = 1.0f;
        }
    }
    VertexBatcher::Commit(n);
}

void PrimitiveBatcher::Flush()
{
    // The cull mode is restored afterwards, but the texture stage settings stay as the diffuse
    // setup leaves them.
    if (screen_flat_batch.write_count <= screen_flat_batch.drawn_count || !gfx_device) return;
    gfx_device->PushState(kStateCullMode, 1);
    select_diffuse_stage();
    Draw();
    gfx_device->PopState(kStateCullMode);
}

void PrimitiveBatcher::SetBlend(int source, int destination)
{
    BatchState& s = screen_flat_batch;
    // Pending vertices are drawn with the blend in the record at that time, so they have to go out
    // before it changes. The new pair stays for later batchers of this kind too.
    if (source != s.source_blend || destination != s.dest_blend) Flush();
    s.source_blend = source;
    s.dest_blend = destination;
}

void PrimitiveBatcher::SetDepthTest(bool on)
{
    if (on != screen_flat_batch.depth_test) Flush();
    screen_flat_batch.depth_test = on;
}

void PrimitiveBatcher::AddPoint(int x, int y)
{
    BatchState& s = screen_flat_batch;
    // The flush must come before the new primitive is stored, because batch_draw would otherwise
    // count the pending vertices as the wrong shape.
    if (s.primitive != 1) Flush();
    s.primitive = 1;
    if (!s.write) return;
    if (clip) {
        if (x < clip_window.x0 || x > clip_window.x1 - 1 || y < clip_window.y0 || y > clip_window.y1 - 1) return;
    } else if (x < 0 || x > screen_width - 1 || y < 0 || y > screen_height - 1) {
        return;
    }
    ScreenVertex* v = flat_vertices();
    // Points and lines are shifted by half a pixel, so x = 10 is written as 9.5; triangles and
    // sprites keep their coordinates.
    v[0].x = float(x) - 0.5f;
    v[0].y = float(y) - 0.5f;
    Commit(1);
}

void PrimitiveBatcher::AddHLine(int x0, int x1, int y)
{
    BatchState& s = screen_flat_batch;
    if (s.primitive != 2) Flush();
    s.primitive = 2;
    if (!s.write) return;
    if (clip) {
        if (y < clip_window.y0 || y > clip_window.y1) return;
        if (clip_line(x0, y, x1, y)) return;
        // The ends may have changed places, which makes no difference to a line; y is the same at
        // both.
        x0 = clipped_x0;
        x1 = clipped_x1;
        y = clipped_y0;
    }
    ScreenVertex* v = flat_vertices();
    v[0].x = float(x0) - 0.5f;
    v[0].y = float(y) - 0.5f;
    v[1].x = float(x1) - 0.5f;
    v[1].y = float(y) - 0.5f;
    Commit(2);
}

void PrimitiveBatcher::AddLine(int x1, int y1, int x2, int y2)
{
    BatchState& s = screen_flat_batch;
    if (s.primitive != 2) Flush();
    s.primitive = 2;
    if (!s.write) return;
    if (clip) {
        if (clip_line(x1, y1, x2, y2)) return;
        x1 = clipped_x0, y1 = clipped_y0, x2 = clipped_x1, y2 = clipped_y1;
    }
    ScreenVertex* v = flat_vertices();
    v[0].x = float(x1) - 0.5f;
    v[0].y = float(y1) - 0.5f;
    v[1].x = float(x2) - 0.5f;
    v[1].y = float(y2) - 0.5f;
    Commit(2);
}

// Triangles ignore the clip flag and the clip window; the caller has to keep them inside.
void PrimitiveBatcher::AddTriangle(int x0, int y0, int x1, int y1, int x2, int y2)
{
    BatchState& s = screen_flat_batch;
    if (s.primitive != 4) Flush();
    s.primitive = 4;
    if (!s.write) return;
    ScreenVertex* v = flat_vertices();
    v[0].x = float(x0), v[0].y = float(y0);
    v[1].x = float(x1), v[1].y = float(y1);
    v[2].x = float(x2), v[2].y = float(y2);
    Commit(3);
}

// The textured kind.

TexturedBatcher::TexturedBatcher()
{
    // Flat and textured vertices wait in separate buffers, so what ends up on top depends on which
    // kind is flushed last, not on the order of the add calls.
    batch_open(screen_textured_batch, was_locked);
    Lock();
}

void TexturedBatcher::Lock()
{
    batch_lock(screen_textured_batch, *this);
}

void TexturedBatcher::Unlock()
{
    batch_unlock(screen_textured_batch);
}

void TexturedBatcher::Commit(int n)
{
    batch_commit(screen_textured_batch, *this, n);
}

void TexturedBatcher::Draw()
{
    batch_draw(screen_textured_batch, *this);
}

SpriteBatcher::SpriteBatcher()
{
    // Vertices an outer batcher left are drawn first, so that this one's cannot take their places.
    Flush();
    // Set once here, after the Flush, since the quads are made of triangles and AddQuadCorners
    // does not set it.
    screen_textured_batch.primitive = 4;
}

SpriteBatcher::~SpriteBatcher()
{
    if (screen_textured_batch.locked) Unlock();
    Flush();
    if (was_locked) Lock();
}

void SpriteBatcher::Flush()
{
    BatchState& s = screen_textured_batch;
    if (!s.bitmap || s.write_count <= s.drawn_count || !gfx_device) return;
    // The bitmap is bound only now, so a run can hold sprites of just one bitmap.
    bind_bitmap_texture(s.bitmap, g2d_default_material());
    gfx_device->PushState(kStateCullMode, 1);
    Draw();
    gfx_device->PopState(kStateCullMode);
}

// The corners go round the quad from a, which takes tu0 and tv0, to c opposite it, and are drawn
// as the triangles a-b-c and a-c-d. Without a bitmap of positive size nothing is added, as the
// texture coordinates are divided by that size.
void SpriteBatcher::AddQuadCorners(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy,
                                   float tu0, float tv0, float tu1, float tv1, std::uint32_t colour)
{
    BatchState& s = screen_textured_batch;
    if (!s.bitmap || s.bitmap->width <= 0 || s.bitmap->height <= 0) return;
    float w = float(s.bitmap->width), h = float(s.bitmap->height);
    // Texel positions are moved on by one before scaling: on a bitmap 64 wide, 0 to 63 becomes
    // 1/64 to 1.
    float su0 = (tu0 + 1) / w, sv0 = (tv0 + 1) / h, su1 = (tu1 + 1) / w, sv1 = (tv1 + 1) / h;
    auto put = [&](ScreenTexVertex* v, float x, float y, float u, float t) {
        *v = ScreenTexVertex{x, y, 0.99f, 1.0f, colour, u, t};
    };
    if (!s.write) return;
    ScreenTexVertex* v = textured_vertices();
    put(v, ax, ay, su0, sv0);
    put(v + 1, bx, by, su1, sv0);
    put(v + 2, cx, cy, su1, sv1);
    Commit(3);
    // The first Commit may have drawn and relocked the buffer. The pointer is therefore fetched
    // again, and the second triangle is left out if that lock failed.
    if (!s.write) return;
    v = textured_vertices();
    put(v, ax, ay, su0, sv0);
    put(v + 1, cx, cy, su1, sv1);
    put(v + 2, dx, dy, su0, sv1);
    Commit(3);
}

void SpriteBatcher::AddQuad(int x0, int y0, int x1, int y1, float tu0, float tv0, float tu1, float tv1,
                            std::uint32_t colour)
{
    AddQuadCorners(float(x0), float(y0), float(x1), float(y0), float(x1), float(y1), float(x0), float(y1), tu0, tv0,
                   tu1, tv1, colour);
}

void SpriteBatcher::AddQuadColoured(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy, int tu0, int tv0,
                                    int tu1, int tv1, std::uint32_t colour)
{
    AddQuadCorners(float(ax), float(ay), float(bx), float(by), float(cx), float(cy), float(dx), float(dy), float(tu0),
                   float(tv0), float(tu1), float(tv1), colour);
}

void g2d_set_blend(SpriteBatcher& batcher, int source, int destination)
{
    BatchState& s = screen_textured_batch;
    if (source != s.source_blend || destination != s.dest_blend) batcher.Flush();
    s.source_blend = source;
    s.dest_blend = destination;
}

void g2d_set_texture(SpriteBatcher& batcher, Bitmap* bitmap)
{
    BatchState& s = screen_textured_batch;
    // The old bitmap has to be in the record during the flush, or the sprites waiting would be
    // drawn with the new one.
    if (bitmap != s.bitmap && s.bitmap) batcher.Flush();
    s.bitmap = bitmap;
}

SpriteObserver sprite_observer = nullptr;

// Rectangles are passed y before x here, while AddQuad takes x0, y0, x1, y1. Blend kinds 0 and 1
// share one pair, and a kind outside 0..3 keeps the blend set last.
void g2d_draw_sprite(SpriteBatcher& batcher, int y0, int y1, int x0, int x1, Bitmap* bitmap, int ty0, int ty1, int tx0,
                     int tx1, int blend, std::uint32_t colour)
{
    switch (blend) {
    case 2:
        g2d_set_blend(batcher, 5, 1);
        break;
    case 3:
        g2d_set_blend(batcher, 5, 6);
        break;
    case 0:
    case 1:
        g2d_set_blend(batcher, 5, 2);
        break;
    default:
        break;
    }
    // Called before AddQuad can refuse the sprite, so an observer can be given a null bitmap.
    if (sprite_observer) sprite_observer(bitmap, y0, y1, x0, x1, ty0, ty1, tx0, tx1, colour);
    g2d_set_texture(batcher, bitmap);
    batcher.AddQuad(x0, y0, x1, y1, float(tx0), float(ty0), float(tx1), float(ty1), colour);
}

// The world flat kind.

WorldBatcher::WorldBatcher()
{
    batch_open(world_flat_batch, was_locked);
    Lock();
}

void WorldBatcher::Lock()
{
    batch_lock(world_flat_batch, *this);
}

void WorldBatcher::Unlock()
{
    batch_unlock(world_flat_batch);
}

void WorldBatcher::Commit(int n)
{
    batch_commit(world_flat_batch, *this, n);
}

void WorldBatcher::Draw()
{
    batch_draw(world_flat_batch, *this);
}

WorldLineBatcher::WorldLineBatcher()
{
    // Vertices an outer batcher left are drawn first, so that this one's cannot take their places.
    Flush();
}

WorldLineBatcher::~WorldLineBatcher()
{
    if (world_flat_batch.locked) Unlock();
    Flush();
    if (was_locked) Lock();
}

void WorldLineBatcher::Commit(int n)
{
    if (WorldVertex* v = world_vertices())
        for (int i = 0; i < n; ++i) v[i].colour = colour;
    WorldBatcher::Commit(n);
}

WorldLineObserver world_line_observer = nullptr;

void WorldLineBatcher::Flush()
{
    if (world_flat_batch.write_count <= world_flat_batch.drawn_count || !gfx_device) return;
    // The count is in lines, two vertices each; the colour is the batcher's present one, while
    // each vertex keeps the colour of its own commit.
    if (world_line_observer && world_flat_batch.primitive == 2)
        world_line_observer((world_flat_batch.write_count - world_flat_batch.drawn_count) / 2, colour);
    select_diffuse_stage();
    Draw();
}

void WorldLineBatcher::AddLine(float x0, float y0, float z0, float x1, float y1, float z1)
{
    BatchState& s = world_flat_batch;
    if (s.primitive != 2) Flush();
    s.primitive = 2;
    if (!s.write) return;
    WorldVertex* v = world_vertices();
    v[0].x = x0, v[0].y = y0, v[0].z = z0;
    v[1].x = x1, v[1].y = y1, v[1].z = z1;
    Commit(2);
}

void WorldLineBatcher::AddLineVec(const Vector& a, const Vector& b)
{
    AddLine(a.x, a.y, a.z, b.x, b.y, b.z);
}

// The world textured kind.

WorldTexturedBatcher::WorldTexturedBatcher()
{
    batch_open(world_textured_batch, was_locked);
    // The kind's draws test depth from its first batcher on.
    world_textured_batch.depth_test = true;
    Lock();
}

void WorldTexturedBatcher::Lock()
{
    batch_lock(world_textured_batch, *this);
}

void WorldTexturedBatcher::Unlock()
{
    batch_unlock(world_textured_batch);
}

void WorldTexturedBatcher::Commit(int n)
{
    batch_commit(world_textured_batch, *this, n);
}

void WorldTexturedBatcher::Draw()
{
    batch_draw(world_textured_batch, *this);
}

WorldSpriteBatcher::WorldSpriteBatcher()
{
    // Vertices an outer batcher left are drawn first, so that this one's cannot take their places.
    Flush();
}

WorldSpriteBatcher::~WorldSpriteBatcher()
{
    if (world_textured_batch.locked) Unlock();
    Flush();
    if (was_locked) Lock();
}

void WorldSpriteBatcher::Flush()
{
    BatchState& s = world_textured_batch;
    if (!s.bitmap || s.write_count <= s.drawn_count || !gfx_device) return;
    bind_bitmap_texture(s.bitmap, g2d_default_material());
    gfx_device->PushState(kStateCullMode, 1);
    Draw();
    gfx_device->PopState(kStateCullMode);
}

void WorldSpriteBatcher::SetBitmap(Bitmap* bitmap)
{
    BatchState& s = world_textured_batch;
    // Only a real change with vertices waiting costs a flush, so triangles that share a bitmap go
    // out in one draw.
    if (bitmap != s.bitmap && s.bitmap && s.write_count > s.drawn_count) Flush();
    s.bitmap = bitmap;
}

// SetBitmap has to come first: the triangle is stored without a check for a bitmap, and Flush
// draws nothing while there is none.
void WorldSpriteBatcher::AddTriangle(const WorldTexVertex* a, const WorldTexVertex* b, const WorldTexVertex* c)
{
    BatchState& s = world_textured_batch;
    if (s.primitive != 4) Flush();
    s.primitive = 4;
    if (!s.write) return;
    if (world_triangle_observer) world_triangle_observer(s.bitmap, *a, *b, *c);
    WorldTexVertex* v = world_textured_vertices();
    v[0] = *a;
    v[1] = *b;
    v[2] = *c;
    Commit(3);
}

// Bypasses the batch and draws at once with the texture and states in force, which the caller
// sets. Triangles still waiting in the world batch are drawn after it unless they are flushed
// first.
void draw_world_triangle(const WorldTexVertex vertices[3])
{
    if (!gfx_device) return;
    gfx_device->DrawPrimitiveUP(vertices, 1, sizeof(WorldTexVertex), kFvfXyz | kFvfDiffuse | kFvfTex1,
                                kPrimTriangleList);
}

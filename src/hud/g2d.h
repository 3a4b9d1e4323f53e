#pragma once
#include <cstdint>

#include "hud/screen_batchers.h"

struct Bitmap;
struct HudHotSpot;
struct LogFont;
struct Matrix;
struct RenderMaterial;
struct Transform;
struct Vector3d;

// The 2D drawing layer: text in four HUD fonts, lines, boxes, fills, markers, circles, static noise and
// bitmaps, in screen pixels (origin top left, y down), drawn through the screen batchers or the device.
// Palette colours are indices into the live palette (the base palette for text); device colours ARGB.
// The families take their arguments in different orders: boxes, lines and circles (x0, y0, x1, y1);
// fill_rect (x0, x1, y0, y1); bitmap rectangles (y0, y1, x0, x1) with texel rectangles (ty0, ty1, tx0,
// tx1); triangle points as (y, x, layer).

// Screen depths of the front and of the back.
constexpr float kDepthFront = 0.01f;
constexpr float kDepthBack = 0.99999899f;

// The colour of the screen flash as red, green, blue and alpha bytes from the top (0xRRGGBBAA); the
// flash fades out over screen_flash_ms.
extern std::uint32_t screen_flash_colour;

// Diagnostic switches: no text, no bitmaps.
extern bool hide_text;
extern bool hide_bitmaps;

// The four HUD fonts, each made on first use: fonts 0 and 1 from the face of "JXKFontName1", 2 and 3
// from "JXKFontName2".
struct HudFontSlot {
    int id = 0;
    int created = 0;
};
extern HudFontSlot hud_fonts[4];
extern const LogFont hud_font_descriptors[4];
const char* config_font_name1();
const char* config_font_name2();

// The scene light of the world pass (-1 when none); g2d_free deletes it.
extern int scene_light_id;

// Clears colour, depth and stencil of the current viewport: black, or the fading flash colour.
void clear_frame();
// Saves the screen as a PNG file of that name; a failure is reported as a fatal error, and the game
// goes on.
void capture_screenshot(const char* path);

// Text. Flags: bits 2..3 horizontal placement (1 right edge at x, 2 centred), bits 0..1 vertical (1
// centred, 2 bottom at y), 0x100 a box in the second colour behind the text. draw_text takes palette
// indices (low byte the text, bits 16..23 the second colour) and casts a shadow unless the text index is 0.
inline constexpr int kTextVCentre = 1;
inline constexpr int kTextBottom = 2;
inline constexpr int kTextRight = 4;
inline constexpr int kTextHCentre = 8;
inline constexpr int kPlaceCentred = kTextVCentre | kTextHCentre;
inline constexpr int kTextBox = 0x100;
void draw_text(const char* text, int x, int y, int flags, int font, int colours, bool clip);
// Colour words hold red in the low byte, green in the second and blue in the third.
void draw_text_rgb(const char* text, int x, int y, int flags, int font, std::uint32_t colour, std::uint32_t second,
                   bool clip, bool shadow);
int text_width(int font, const char* text);
// Sees every text the layer draws, with its position, placement flags and font (after the font's range
// check), its colour word and its palette index (-1 for a text drawn with a colour word); null by
// default. Tools and tests log the texts of a frame through it.
using TextObserver = void (*)(const char* text, int x, int y, int flags, int font, std::uint32_t colour, int palette);
extern TextObserver text_observer;

// Lines, points and outlines.
void draw_line(int x1, int y1, int x2, int y2, int colour, bool clip);
void draw_line_rgb(int x1, int y1, int x2, int y2, std::uint32_t argb, bool clip);
void draw_pixel(int x, int y, int colour);
void draw_box(int x0, int y0, int x1, int y1, int colour, bool clip);
void draw_bracket_box(int x0, int y0, int x1, int y1, int colour, bool clip);
void fill_bevel_box(int x0, int y0, int x1, int y1, int bevel, std::uint32_t argb);

// Fills.
void fill_rect(int x0, int x1, int y0, int y1, std::uint32_t argb);
void fill_rect_clipped(int x0, int y0, int x1, int y1, std::uint32_t argb, bool clip);
// Sees every rectangle fill_rect_clipped fills (after clipping, ends included) with its colour word; null
// by default. Tools and tests log the HUD's dots and bars through it.
using FillObserver = void (*)(int x0, int y0, int x1, int y1, std::uint32_t argb);
extern FillObserver fill_observer;
void fill_triangle(std::uint32_t argb, int y1, int x1, int layer1, int y2, int x2, int layer2, int y3, int x3,
                   int layer3);
void fill_quad(std::uint32_t argb, int y1, int x1, int layer1, int y2, int x2, int layer2, int y3, int x3, int layer3,
               int y4, int x4, int layer4);
void fill_triangles3(std::uint32_t argb, int y1, int x1, int layer1, int y2, int x2, int layer2, int y3, int x3,
                     int layer3, int y4, int x4, int layer4, int y5, int x5, int layer5);
void shade_screen(int level);

// Markers: filled triangles of `size` rows pointing that way; a marker held at the edge of lo..hi blinks.
void draw_marker_up(int x, int y, int lo, int hi, int colour, int size);
void draw_marker_down(int x, int y, int lo, int hi, int colour, int size);
void draw_marker_left(int x, int y, int lo, int hi, int colour, int size, bool clip);
void draw_marker_right(int x, int y, int lo, int hi, int colour, int size, bool clip);

// Circles, clipped to the clip window.
void fill_circle(int cx, int cy, int r, int colour, int alpha);
void draw_circle(int cx, int cy, int r, int colour, int alpha);
void draw_static_noise(int x0, int y0, int x1, int y1);

// Bitmaps.
// Makes the bitmap the texture of stage 0, uploading it into the bitmap texture cache when it has no
// texture of its own: 1, or 0 when it cannot be uploaded.
int bind_bitmap_texture(Bitmap* bitmap, const RenderMaterial* material);
void draw_bitmap(int y0, int y1, int x0, int x1, Bitmap* bitmap, int blend, std::uint32_t colour);
void draw_bitmap_part(int y0, int y1, int x0, int x1, Bitmap* bitmap, int ty0, int ty1, int tx0, int tx1, int blend,
                      std::uint32_t colour);
void draw_bitmap_quad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, float tx0, float ty0, float tx1,
                      float ty1, Bitmap* bitmap, int blend, std::uint32_t colour);
void draw_bitmap_quad_batched(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy, int tu0, int tv0, int tu1,
                              int tv1, Bitmap* bitmap, int blend, std::uint32_t colour);
// Frame n of an icon sheet of frames g texels across, rows h texels apart.
void draw_bitmap_frame(int x0, int y0, int x1, int y1, std::uint32_t colour, int n, int g, int h, int ty0, int ty1,
                       Bitmap* bitmap);
void split_bitmap_into_tiles(Bitmap* bitmap, int n);
void free_bitmap_texture_cache();
void reset_bitmap_texture_cache();
// The default material of the bitmap uploads.
const RenderMaterial* g2d_default_material();

// A node of the bitmap texture cache: a binary tree by name.
class BitmapCacheNode {
  public:
    BitmapCacheNode(BitmapCacheNode* parent, const RenderMaterial* material);
    ~BitmapCacheNode();
    BitmapCacheNode(const BitmapCacheNode&) = delete;
    BitmapCacheNode& operator=(const BitmapCacheNode&) = delete;
    // The node of the name below this one; with a material a missing name is inserted as a new leaf,
    // without one the answer is null.
    BitmapCacheNode* FindOrInsert(const char* name, const RenderMaterial* material);

    BitmapCacheNode* left = nullptr;
    BitmapCacheNode* right = nullptr;
    BitmapCacheNode* parent = nullptr;
    int byte_size = 0;
    char* name = nullptr;
    int texture_id = -1;
    const RenderMaterial* material = nullptr;
};
extern BitmapCacheNode* bitmap_texture_cache;

// Modes and states.
void g2d_begin_flat();
void g2d_end_flat();
void set_material(const RenderMaterial* material);
// The next set_material applies whatever material it is given.
void set_material_forget();
// Frees what the layer made: the bitmap texture cache, the world pass's scene light, the HUD fonts.
void g2d_free();

// Positions written for a 640 x 480 screen, scaled to the screen: trunc(v x screen size / 640 or 480).
int design_x(int v);
int design_y(int v);
// Whether a screen point lies inside a HUD layout entry's rectangle; group 1 entries keep their
// design size unscaled.
bool hot_spot_hit(const HudHotSpot& entry, int x, int y);

// The point that world positions are drawn relative to (the camera placement sets it).
extern Vector3d render_origin;
// A line between two world points in the 3D view of the camera; with `clamp`, lines beyond 50000 in
// depth are pulled toward the eye (same screen position) so that they stay inside the far plane.
void draw_world_line(const Transform& camera, const Vector3d& a, const Vector3d& b, std::uint32_t argb, bool clamp);
// A bitmap (its tiles, when it has them) on the parallelogram of a world position and corner points:
// corners[0] the position, corners[1] the end of the across edge, corners[3] the end of the down edge.
void draw_world_sprite(const Transform& camera, Bitmap* bitmap, const Vector3d corners[4]);

// World matrices from a transform: model x to minus the object's second axis, y to up, z to forward;
// the same without the negation; and the world-view matrix of a camera transform.
void matrix_from_orientation(Matrix& out, const Transform& t);
void matrix_from_orientation_plain(Matrix& out, const Transform& t);
void matrix_from_orientation_transposed(Matrix& out, const Transform& t);

// The 2D drawing layer: text in the HUD fonts, lines, boxes, fills, markers, circles, noise and bitmaps.
#include "hud/g2d.h"

#include "commands/hud_layout.h"
#include "core/config_file.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "core/display_state.h"
#include "core/fatal_error.h"
#include "core/transform.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "effects/palette.h"
#include "effects/scenery.h"
#include "gfx/bitmap_font.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/view_state.h"
#include "hud/world_pass.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// Gives the HUD its immediate 2D drawing: a shape helper fills a local batcher that is finished
// when it goes out of scope, while text and whole bitmaps go to gfx_device directly. Fonts are
// created on the first text drawn with them, and bitmap textures are uploaded on first bind into a
// tree keyed by bitmap name. The flat-mode flag and the last material mirror device state to spare
// repeated calls, so they must be kept in step with it. g2d_free gives up the fonts, lights and
// textures while the device still exists; later drawing creates fonts and textures again on
// demand.
bool hide_text = false;
bool hide_bitmaps = false;
// Indexed by the font argument, 0..3, in step with hud_font_descriptors.
HudFontSlot hud_fonts[4];
int scene_light_id = -1;
Vector3d render_origin;
// Root of the name tree, which it owns: deleting the root deletes the nodes below and releases
// their textures.
BitmapCacheNode* bitmap_texture_cache = nullptr;

namespace {

// The face name is cut to fit the descriptor's buffer and is always terminated.
LogFont hud_descriptor(const char* face, int height, int width, int pitch)
{
    LogFont f;
    f.height = height;
    f.width = width;
    f.quality = 2; // proof
    f.charset = 1; // default
    f.pitch_and_family = std::uint8_t(pitch);
    std::snprintf(f.face_name, sizeof f.face_name, "%s", face);
    return f;
}

} // namespace

const LogFont hud_font_descriptors[4] = {
    hud_descriptor("Tahoma Bold", 16, 0, 0),
    hud_descriptor("Tahoma Bold", 20, 0, 0),
    hud_descriptor("Arial", 12, 4, 1),
    hud_descriptor("Arial", 18, 6, 1),
};

namespace {

// True between g2d_begin_flat and g2d_end_flat, which makes repeated calls to either harmless.
bool flat_mode = false;
// Compared by address only: a material changed in place is not sent again until
// set_material_forget clears this or another material comes between.
const RenderMaterial* last_material = nullptr;

// A palette entry as a text colour word: red in the low byte.
std::uint32_t text_word(int index)
{
    // Palette components are scaled up by four, so 63 becomes 252; the index wraps to 0..255.
    const PaletteEntry& e = base_palette[std::size_t(index & 0xff)];
    return std::uint32_t(e.r << 2 & 0xff) | std::uint32_t(e.g << 2 & 0xff) << 8 | std::uint32_t(e.b << 2 & 0xff) << 16;
}

// Exchanges the low and third bytes of a colour word.
std::uint32_t swap_red_blue(std::uint32_t w)
{
    // Alpha and green stay put: 0x00112233 becomes 0x00332211. Applying it twice gives the word
    // back.
    return (w & 0xff00ff00u) | (w & 0xff) << 16 | (w >> 16 & 0xff);
}

// Each call needs one pop_bitmap_states. Blend 0 switches alpha blending off, though the blend
// factors are pushed all the same.
void push_bitmap_states(int blend)
{
    gfx_device->PushState(kStateSrcBlend, 5);
    gfx_device->PushState(kStateDestBlend, blend == 2 ? 6 : 2);
    gfx_device->PushState(kStateAlphaBlend, blend != 0 ? 1 : 0);
    gfx_device->PushState(kStateZEnable, 0);
    gfx_device->PushState(kStateCullMode, 1);
}

// Pops in the reverse order of the pushes, to keep the nesting of the saved states.
void pop_bitmap_states()
{
    gfx_device->PopState(kStateCullMode);
    gfx_device->PopState(kStateZEnable);
    gfx_device->PopState(kStateAlphaBlend);
    gfx_device->PopState(kStateDestBlend);
    gfx_device->PopState(kStateSrcBlend);
}

// A filled triangle through a flat batcher with alpha blending and no depth test.
void flat_triangle(std::uint32_t argb, float depth, int x1, int y1, int x2, int y2, int x3, int y3)
{
    PrimitiveBatcher b;
    b.SetBlend(5, 6);
    b.SetDepthTest(false);
    b.SetDepth(depth);
    b.SetColor(argb);
    b.AddTriangle(x1, y1, x2, y2, x3, y3);
}

} // namespace

const char* config_font_name1()
{
    return game_config.GetString("JXKFontName1");
}

const char* config_font_name2()
{
    return game_config.GetString("JXKFontName2");
}

// Text.

TextObserver text_observer = nullptr;
// Hears only of fill_rect_clipped's rectangles, with their corners already ordered and clipped;
// the other fills do not report.
FillObserver fill_observer = nullptr;

namespace {

void draw_text_common(const char* text, int x, int y, int flags, int font, std::uint32_t colour, std::uint32_t second,
                      bool clip, bool shadow, int palette)
{
    if (hide_text || !gfx_device || !text) return;
    if (font < 0 || font > 3) font = 0;
    // The observer gets the font index after the fallback to 0, and a palette of -1 when the
    // colour came as RGB. It is not called while text is hidden.
    if (text_observer) text_observer(text, x, y, flags, font, colour, palette);
    HudFontSlot& slot = hud_fonts[font];
    if (!slot.created) {
        // Marked before the device answers, so the font is asked for once, whatever id comes back,
        // until g2d_free clears the mark.
        slot.created = 1;
        const char* name = font < 2 ? config_font_name1() : config_font_name2();
        slot.id = gfx_device->CreateFontFromLogFont(name, &hud_font_descriptors[font]);
    }
    gfx_device->SelectFont(slot.id);
    // Bits 2 and 3 hold the horizontal placement and bits 0 and 1 the vertical. Horizontal values
    // pass through, but vertical 1 and 2 change places for the device and 3 counts as 0. Flags 9
    // therefore give horizontal 2 and vertical 2.
    int h = flags >> 2 & 3, v = flags & 3;
    int horizontal = h == 1 ? 1 : h == 2 ? 2 : 0;
    int vertical = v == 1 ? 2 : v == 2 ? 1 : 0;
    RenderRect rect{clip_window.x0, clip_window.y0, clip_window.x1, clip_window.y1};
    const RenderRect* r = clip ? &rect : nullptr;
    // The shadow goes first, one pixel right and down, so that the text itself lies over it.
    if (shadow) gfx_device->DrawText(text, x + 1, y + 1, 0xff000000u, horizontal, vertical, r, 0xff000000u);
    // The second colour is used only with flag 0x100; otherwise the background word is opaque
    // black.
    std::uint32_t background = (flags & 0x100) ? swap_red_blue(second) : 0xff000000u;
    // Colour words here carry red in the low byte while the device call takes it in the third,
    // hence the swap; alpha is forced to full.
    gfx_device->DrawText(text, x, y, 0xff000000u | swap_red_blue(colour), horizontal, vertical, r, background);
}

} // namespace

void draw_text(const char* text, int x, int y, int flags, int font, int colours, bool clip)
{
    // The low byte is the palette entry of the text and bits 16 to 23 that of the second colour.
    int index = colours & 0xff;
    int second_index = colours >> 16 & 0xff;
    std::uint32_t colour = text_word(index);
    // No second entry gives a near-black that is not 0, so ordinary text keeps its shadow. Text
    // entry 0 has none, nor does text whose second entry is itself black.
    std::uint32_t second = second_index != 0 ? text_word(second_index) : 0x010101u;
    draw_text_common(text, x, y, flags, font, colour, second, clip, index != 0 && second != 0, index);
}

void draw_text_rgb(const char* text, int x, int y, int flags, int font, std::uint32_t colour, std::uint32_t second,
                   bool clip, bool shadow)
{
    // The words have red in the low byte, as in draw_text; the caller decides on the shadow.
    draw_text_common(text, x, y, flags, font, colour, second, clip, shadow, -1);
}

int text_width(int font, const char* text)
{
    if (!text) return 0;
    // Measuring does not create a font. Until text has been drawn with it, the width is an
    // estimate of 8 pixels a character, 24 for three letters, so a layout may shift after the
    // first draw.
    if (font < 0 || font > 3 || !hud_fonts[font].created || !gfx_device) return 8 * int(std::strlen(text));
    gfx_device->SelectFont(hud_fonts[font].id);
    return gfx_device->GetTextWidth(text, int(std::strlen(text)));
}

// Lines, points and outlines.

void draw_line(int x1, int y1, int x2, int y2, int colour, bool clip)
{
    draw_line_rgb(x1, y1, x2, y2, Colour::FromPalette(colour), clip);
}

void draw_line_rgb(int x1, int y1, int x2, int y2, std::uint32_t argb, bool clip)
{
    PrimitiveBatcher b;
    b.SetClip(clip);
    b.SetColor(argb);
    b.AddLine(x1, y1, x2, y2);
}

void draw_pixel(int x, int y, int colour)
{
    PrimitiveBatcher b;
    b.SetColor(Colour::FromPalette(colour));
    b.AddPoint(x, y);
}

void draw_box(int x0, int y0, int x1, int y1, int colour, bool clip)
{
    PrimitiveBatcher b;
    b.SetClip(clip);
    b.SetColor(Colour::FromPalette(colour));
    b.AddLine(x0, y0, x1, y0);
    b.AddLine(x0, y1, x1, y1);
    b.AddLine(x0, y0, x0, y1);
    b.AddLine(x1, y0, x1, y1);
}

void draw_bracket_box(int x0, int y0, int x1, int y1, int colour, bool clip)
{
    // The ticks are a thirty-second of the width, 10 pixels for a box 320 wide, and at least 1 so
    // that narrow boxes still show them.
    int s = std::max((x1 - x0) >> 5, 1);
    PrimitiveBatcher b;
    b.SetClip(clip);
    b.SetColor(Colour::FromPalette(colour));
    b.AddLine(x0, y0, x0, y1);
    b.AddLine(x1, y0, x1, y1);
    for (int y : {y0, y1}) {
        b.AddLine(x0, y, x0 + s, y);
        b.AddLine(x1 - s, y, x1, y);
    }
}

void fill_bevel_box(int x0, int y0, int x1, int y1, int bevel, std::uint32_t argb)
{
    // Flat mode is ended first, which also unbinds the texture if the mode was on.
    g2d_end_flat();
    PrimitiveBatcher b;
    b.SetBlend(5, 2);
    b.SetColor(argb);
    // The first row is inset by the bevel on both sides; rows then widen by a pixel a side and
    // narrow again at the bottom. For x 0..10, y 0..5 and bevel 2 the rows run 2..8, 1..9, 0..10,
    // 0..10, 1..9, 2..8.
    int xl = x0 + bevel, xr = x1 - bevel;
    for (int y = y0; y <= y1; ++y) {
        b.AddHLine(xl, xr, y);
        if (y < y0 + bevel) {
            --xl;
            ++xr;
        } else if (y >= y1 - bevel) {
            ++xl;
            --xr;
        }
    }
}

// Fills.

void fill_rect(int x0, int x1, int y0, int y1, std::uint32_t argb)
{
    // The arguments are both x values and then both y values, unlike fill_rect_clipped. The edges
    // are used as given, with no extra pixel, and the fill lies at the back depth.
    PrimitiveBatcher b;
    b.SetBlend(5, 6);
    b.SetDepthTest(false);
    b.SetDepth(kDepthBack);
    b.SetColor(argb);
    b.AddTriangle(x0, y0, x1, y0, x1, y1);
    b.AddTriangle(x0, y0, x1, y1, x0, y1);
}

// Corners may come in either order and are inclusive. The fill lies at the front depth.
void fill_rect_clipped(int x0, int y0, int x1, int y1, std::uint32_t argb, bool clip)
{
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (clip) {
        const ClipWindow& w = clip_window;
        // A rectangle wholly outside must leave here, since the clamping below would turn its
        // corners inside out.
        if (x1 < w.x0 || x0 > w.x1 || y1 < w.y0 || y0 > w.y1) return;
        x0 = std::max(x0, w.x0);
        x1 = std::min(x1, w.x1);
        y0 = std::max(y0, w.y0);
        y1 = std::min(y1, w.y1);
    }
    if (fill_observer) fill_observer(x0, y0, x1, y1, argb);
    PrimitiveBatcher b;
    b.SetBlend(5, 6);
    b.SetDepthTest(false);
    b.SetDepth(kDepthFront);
    b.SetColor(argb);
    // One is added because the far corner belongs to the rectangle: 0..9 fills ten pixels.
    b.AddTriangle(x0, y0, x1 + 1, y0, x1 + 1, y1 + 1);
    b.AddTriangle(x0, y0, x1 + 1, y1 + 1, x0, y1 + 1);
}

// Points come as y before x. Only the first point's layer is used: above 6 the triangle goes to
// the back depth, else to the front. The points are handed on in reverse order.
void fill_triangle(std::uint32_t argb, int y1, int x1, int layer1, int y2, int x2, int, int y3, int x3, int)
{
    flat_triangle(argb, layer1 > 6 ? kDepthBack : kDepthFront, x3, y3, x2, y2, x1, y1);
}

// Two triangles share the diagonal from point 1 to point 3, so the points must go round the
// outline in order.
void fill_quad(std::uint32_t argb, int y1, int x1, int layer1, int y2, int x2, int, int y3, int x3, int, int y4, int x4,
               int)
{
    fill_triangle(argb, y1, x1, layer1, y2, x2, layer1, y3, x3, layer1);
    fill_triangle(argb, y1, x1, layer1, y3, x3, layer1, y4, x4, layer1);
}

// A fan of three triangles from point 1 covers a five-point outline. Since point 1 leads each
// triangle, layer1 sets the depth of the whole shape.
void fill_triangles3(std::uint32_t argb, int y1, int x1, int layer1, int y2, int x2, int layer2, int y3, int x3,
                     int layer3, int y4, int x4, int layer4, int y5, int x5, int layer5)
{
    fill_triangle(argb, y1, x1, layer1, y2, x2, layer2, y3, x3, layer3);
    fill_triangle(argb, y1, x1, layer1, y3, x3, layer3, y4, x4, layer4);
    fill_triangle(argb, y1, x1, layer1, y4, x4, layer4, y5, x5, layer5);
}

void shade_screen(int level)
{
    level = std::min(level, 255);
    PrimitiveBatcher b;
    b.SetDepth(kDepthBack);
    // The level sets how light the grey is, not how strong the cover is: alpha stays at 127.
    b.SetColor(Colour::FromRGBA(level & 0xff, level & 0xff, level & 0xff, 127));
    b.AddTriangle(0, 0, screen_width, 0, screen_width, screen_height);
    b.AddTriangle(0, 0, screen_width, screen_height, 0, screen_height);
}

// Markers.

namespace {

// Clamps v into lo..hi; false when it had to be clamped while the blink phase hides such markers.
bool marker_place(int& v, int lo, int hi)
{
    // The upper bound is raised to lo when hi is smaller, because std::clamp needs ordered bounds.
    // With 0..639 a marker at 700 moves to 639 and is hidden while blink_fast is set.
    int clamped = std::clamp(v, lo, std::max(lo, hi));
    bool moved = clamped != v;
    v = clamped;
    return !(moved && blink_fast);
}

// Stacks columns that grow from the tip at x, y: column g runs from y - g to y + g. Direction 1
// spreads to the right, so the tip points left; -1 mirrors it.
void vertical_marker(int x, int y, int colour, int size, int direction, bool clip)
{
    PrimitiveBatcher b;
    b.SetClip(clip);
    // A black shadow one pixel right and down, then the marker.
    for (int pass = 0; pass < 2; ++pass) {
        int off = pass == 0 ? 1 : 0;
        b.SetColor(Colour::FromPalette(pass == 0 ? 0 : colour));
        for (int g = 0; g < size; ++g) {
            int cx = x + direction * g + off;
            b.AddLine(cx, y - g + off, cx, y + g + off);
        }
    }
}

// The same shape lying on rows: direction 1 widens downwards, so the tip points up. This one has
// neither shadow nor clipping.
void horizontal_marker(int x, int y, int colour, int size, int direction)
{
    PrimitiveBatcher b;
    b.SetColor(Colour::FromPalette(colour));
    for (int g = 0; g < size; ++g) b.AddHLine(x - g, x + g, y + direction * g);
}

} // namespace

void draw_marker_up(int x, int y, int lo, int hi, int colour, int size)
{
    if (marker_place(x, lo, hi)) horizontal_marker(x, y, colour, size, 1);
}

void draw_marker_down(int x, int y, int lo, int hi, int colour, int size)
{
    if (marker_place(x, lo, hi)) horizontal_marker(x, y, colour, size, -1);
}

// For the sideways markers lo and hi bound y, not x.
void draw_marker_left(int x, int y, int lo, int hi, int colour, int size, bool clip)
{
    if (marker_place(y, lo, hi)) vertical_marker(x, y, colour, size, 1, clip);
}

void draw_marker_right(int x, int y, int lo, int hi, int colour, int size, bool clip)
{
    if (marker_place(y, lo, hi)) vertical_marker(x, y, colour, size, -1, clip);
}

// Circles and noise.

void fill_circle(int cx, int cy, int r, int colour, int alpha)
{
    if (r < 0) return;
    PrimitiveBatcher b;
    b.SetClip(true);
    b.SetColor(Colour::FromPalette(colour, alpha));
    // An integer midpoint circle: d tells whether the next step also moves j inwards. For r = 3
    // the rows reach 3 at offset 0 and 1, 2 at offset 2 and 1 at offset 3.
    int i = 0, j = r, d = 3 - 2 * r;
    while (j >= i) {
        b.AddHLine(cx - j, cx + j, cy - i);
        // Row cy is skipped the second time, and the break at i == j stops before rows repeat.
        // Each row is thus filled once, which matters when alpha is below full, as an overlap
        // would show darker or brighter.
        if (i != 0) b.AddHLine(cx - j, cx + j, cy + i);
        if (i == j) break;
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            // The outer rows at cy + j and cy - j are drawn only as j is about to shrink, when
            // their half-width i has reached its final value.
            b.AddHLine(cx - i, cx + i, cy + j);
            b.AddHLine(cx - i, cx + i, cy - j);
            d += 4 * (i - j) + 10;
            --j;
        }
        ++i;
    }
}

void draw_circle(int cx, int cy, int r, int colour, int alpha)
{
    if (r < 0) return;
    PrimitiveBatcher b;
    b.SetClip(true);
    b.SetColor(Colour::FromPalette(colour, alpha));
    int i = 0, j = r, d = 3 - 2 * r;
    while (j >= i) {
        // One step covers an eighth of the circle; swapping i and j and mirroring the signs gives
        // the other seven.
        for (auto [px, py] : {std::pair{i, j}, {j, i}}) {
            b.AddPoint(cx + px, cy + py);
            b.AddPoint(cx - px, cy + py);
            b.AddPoint(cx + px, cy - py);
            b.AddPoint(cx - px, cy - py);
        }
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            d += 4 * (i - j) + 10;
            --j;
        }
        ++i;
    }
}

void draw_static_noise(int x0, int y0, int x1, int y1)
{
    // The dots are bits of random_table, starting at a random one of its 97 words, so that few
    // random numbers are drawn.
    int word = game_rand() % 97;
    unsigned mask = 1;
    bool run = true;
    PrimitiveBatcher b;
    b.SetColor(Colour::FromPalette(255, 255));
    for (int y = y0; y < y1; ++y) {
        // On average one row in eight gets noise; the others stay untouched.
        if ((game_rand() & 7) != 0) continue;
        int x = x0;
        while (x < x1) {
            // The length is taken modulo the right bound; a bound below 2 would never move on.
            int length = x1 > 1 ? game_rand() % x1 : 1;
            // Cuts the run at the right edge, so the loop ends exactly at x1. A length of 0 only
            // flips between dots and gap.
            if (length > x1 - x) length = x1 - x;
            if (run) {
                for (int i = 0; i < length; ++i, ++x) {
                    if (unsigned(random_table[word]) & mask) b.AddPoint(x, y);
                    mask <<= 1;
                    // Only the low 16 bits of a word are used; after them the next word follows,
                    // wrapping from 96 to 0.
                    if (mask > 0x8000) {
                        mask = 1;
                        word = (word + 1) % 97;
                    }
                }
            } else {
                x += length;
            }
            run = !run;
        }
    }
}

// The bitmap texture cache.

BitmapCacheNode::BitmapCacheNode(BitmapCacheNode* p, const RenderMaterial* m) : parent(p), material(m) {}

// Unlinks itself from its parent before deleting its children, so a subtree can be deleted alone
// without leaving the parent a stale pointer.
BitmapCacheNode::~BitmapCacheNode()
{
    if (parent) {
        if (parent->left == this) parent->left = nullptr;
        if (parent->right == this) parent->right = nullptr;
    }
    delete left;
    delete right;
    // Unbinds whatever texture is set before this node's own texture is released.
    if (gfx_device) gfx_device->SetTexture(-1, 0);
    delete[] name;
    name = nullptr;
    if (gfx_device && texture_id >= 0) gfx_device->ReleaseTexture(texture_id);
    texture_id = -1;
}

namespace {

// The node of the name below `root`; a missing name gets a new leaf that records the material (null
// included) when `insert` is set, else the answer is null.
BitmapCacheNode* bitmap_cache_walk(BitmapCacheNode* root, const char* key, const RenderMaterial* m, bool insert)
{
    if (!key) return nullptr;
    BitmapCacheNode* node = root;
    for (;;) {
        // A node without a name compares as an empty string.
        int order = std::strcmp(node->name ? node->name : "", key);
        if (order == 0) return node;
        // Larger names go left: below "b", "c" is on the left and "a" on the right. The reference
        // to the child pointer lets the new leaf be linked in by plain assignment.
        BitmapCacheNode*& child = order < 0 ? node->left : node->right;
        if (!child) {
            if (!insert) return nullptr;
            // The leaf is made without a name; bind_bitmap_texture fills it in.
            child = new (std::nothrow) BitmapCacheNode(node, m);
            if (!child) out_of_memory("g2d", __LINE__);
            return child;
        }
        node = child;
    }
}

} // namespace

BitmapCacheNode* BitmapCacheNode::FindOrInsert(const char* key, const RenderMaterial* m)
{
    // A null material turns this into a plain lookup that adds nothing.
    return bitmap_cache_walk(this, key, m, m != nullptr);
}

void free_bitmap_texture_cache()
{
    delete bitmap_texture_cache;
    bitmap_texture_cache = nullptr;
}

void reset_bitmap_texture_cache()
{
    free_bitmap_texture_cache();
}

const RenderMaterial* g2d_default_material()
{
    // Built once and kept at one address, so set_material can recognise it and skip the repeat.
    static const RenderMaterial m = [] {
        RenderMaterial r;
        r.diffuse = RenderColor{1, 1, 1, 1};
        r.ambient = RenderColor{1, 1, 1, 1};
        return r;
    }();
    return &m;
}

namespace {

void put16(std::uint8_t* p, unsigned v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    // Copied as bytes because the destination need not be aligned to four.
    std::memcpy(p, &v, 4);
}

// Uploads the bitmap's rows into a locked texture of `format`; false for a format it cannot write.
bool upload_rows(const Bitmap* b, std::uint8_t* dst, int pitch, int format)
{
    int size = b->PixelSize();
    bool dst32 = format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8;
    bool dst1555 = format == kFormatA1R5G5B5 || format == kFormatX1R5G5B5;
    if (!dst32 && !dst1555 && format != kFormatR5G6B5) return false;
    const std::uint8_t* src = nullptr;
    std::size_t row_bytes = std::size_t(b->width) * std::size_t(size);
    for (int y = 0; y < b->height; ++y) {
        // A missing row pointer continues with the bytes after the previous row.
        const std::uint8_t* row = y < int(b->rows.size()) ? b->rows[std::size_t(y)] : nullptr;
        // The first row needs a pointer of its own; without one there is nothing to continue from
        // and the upload fails.
        src = row ? row : src ? src + row_bytes : nullptr;
        if (!src) return false;
        // Rows are stepped by the locked pitch, in bytes, which may be wider than the picture's
        // own rows.
        std::uint8_t* out = dst + std::ptrdiff_t(y) * pitch;
        for (int x = 0; x < b->width; ++x) {
            std::uint32_t argb;
            if (size == 4) {
                std::memcpy(&argb, src + 4 * x, 4);
                if (dst32)
                    put32(out + 4 * x, argb);
                else
                    put16(out + 2 * x, pixel_pack_colour(dst1555 ? kFormatA1R5G5B5 : kFormatR5G6B5, argb));
                continue;
            }
            unsigned word;
            bool is1555 = false;
            if (size == 2) {
                word = unsigned(src[2 * x] | src[2 * x + 1] << 8);
                is1555 = (b->flags & kBitmap1555) != 0;
            } else {
                int i = src[x];
                const PaletteEntry& e = current_palette[std::size_t(i)];
                // Packs palette components as 5, 6 and 5 bits, so 63, 63, 63 gives 0xFFFF; index
                // 16 gets a fixed word instead. Colours are taken from current_palette now, so a
                // later palette change does not reach a texture already cached.
                word = i == 16 ? 0x0821u : unsigned(e.r >> 1) << 11 | unsigned(e.g) << 5 | unsigned(e.b >> 1);
            }
            // 16-bit words go in as they are when the texture has their layout; otherwise they are widened.
            bool same = is1555 ? dst1555 : format == kFormatR5G6B5;
            if (same)
                put16(out + 2 * x, word);
            else if (dst32)
                put32(out + 4 * x, pixel_unpack_colour(is1555 ? kFormatA1R5G5B5 : kFormatR5G6B5, word));
            else
                put16(out + 2 * x,
                      pixel_pack_colour(format, pixel_unpack_colour(is1555 ? kFormatA1R5G5B5 : kFormatR5G6B5, word)));
        }
    }
    return true;
}

} // namespace

// Answers 1 when the texture is bound and 0 when nothing can be drawn. The cache goes by name
// alone: bitmaps of the same name share the first upload, and changed pixels show only after the
// cache is reset.
int bind_bitmap_texture(Bitmap* bitmap, const RenderMaterial* material)
{
    if (!bitmap || !gfx_device) return 0;
    // A bitmap standing for a device texture binds it directly (any valid id, 0 included).
    if ((bitmap->flags & kBitmapTexture) && bitmap->texture_id >= 0) {
        set_material(material);
        gfx_device->SetTexture(bitmap->texture_id, 0);
        return 1;
    }
    // A missing name gets its node whatever the material: callers without one (models, the cockpit)
    // bind bitmaps too.
    BitmapCacheNode* node;
    if (!bitmap_texture_cache) {
        // The first bitmap becomes the root itself, with its name set further down like that of a
        // new leaf.
        bitmap_texture_cache = new (std::nothrow) BitmapCacheNode(nullptr, material);
        if (!bitmap_texture_cache) out_of_memory("g2d", __LINE__);
        node = bitmap_texture_cache;
    } else {
        node = bitmap_cache_walk(bitmap_texture_cache, bitmap->name.c_str(), material, true);
    }
    if (node->texture_id >= 0) {
        gfx_device->SetTextureStageState(0, kTssColorOp, kTopModulate);
        gfx_device->SetTexture(node->texture_id, 0);
        return 1;
    }

    // Palette bitmaps carry none of the format flags and fall to the last case, matching the 5, 6,
    // 5 words upload_rows builds for them.
    int format = (bitmap->flags & kBitmap1555)   ? kFormatA1R5G5B5
                 : (bitmap->flags & kBitmap565)  ? kFormatR5G6B5
                 : (bitmap->flags & kBitmap8888) ? kFormatA8R8G8B8
                                                 : kFormatR5G6B5;
    // The node is named at once, so that a bitmap that fails to upload finds the same node next time
    // instead of leaving a nameless node behind on every try.
    if (!node->name) {
        // The node keeps its own copy, since the bitmap may go before the cache does; the
        // destructor frees it.
        node->name = new (std::nothrow) char[bitmap->name.size() + 1];
        if (!node->name) out_of_memory("g2d", __LINE__);
        std::memcpy(node->name, bitmap->name.c_str(), bitmap->name.size() + 1);
    }
    // A bitmap with nothing to upload fails on its own; the other textures of the cache stay.
    if (bitmap->width <= 0 || bitmap->height <= 0 || bitmap->rows.empty()) return 0;
    int locked_format = 0, pitch = 0;
    int id = gfx_device->CreateTexture(bitmap->width, bitmap->height, bitmap->name.c_str(), format, 1);
    void* bits = id >= 0 ? gfx_device->LockTexture(id, &locked_format, &pitch) : nullptr;
    if (!bits) {
        // The device cannot make or lock textures: every texture of the cache goes.
        if (id >= 0) gfx_device->ReleaseTexture(id);
        // This deletes node as well, so nothing may touch it afterwards.
        free_bitmap_texture_cache();
        return 0;
    }
    // Rows are written in the format the lock reports, which may differ from the one asked for.
    bool ok = upload_rows(bitmap, static_cast<std::uint8_t*>(bits), pitch, locked_format);
    gfx_device->UnlockTexture(id);
    if (!ok) {
        // Rows that cannot be converted (a missing row, a locked format without a writer) lose only
        // this bitmap's texture.
        gfx_device->ReleaseTexture(id);
        return 0;
    }
    node->byte_size = bitmap->width * bitmap->height * ((bitmap->flags & kBitmap8888) ? 4 : 2);
    // The id is recorded only after a full upload; until then the node counts as not loaded and
    // the next bind tries again.
    node->texture_id = id;
    set_material(node->material);
    gfx_device->SetTextureStageState(0, kTssColorOp, kTopModulate);
    gfx_device->SetTextureStageState(1, kTssColorOp, kTopDisable);
    gfx_device->SetTexture(id, 0);
    return 1;
}

void draw_bitmap(int y0, int y1, int x0, int x1, Bitmap* bitmap, int blend, std::uint32_t colour)
{
    if (!bitmap || hide_bitmaps || !gfx_device) return;
    push_bitmap_states(blend);
    bool tiled = bitmap->tile_count > 0 && !bitmap->tiles.empty();
    // A tiled picture is drawn at its own size, in steps of the first tile's size, and x1 and y1
    // are ignored. An untiled one is stretched over the inclusive rectangle, so 0..99 is 100
    // pixels wide.
    int cw = tiled ? bitmap->tiles[0]->width : x1 - x0 + 1;
    int ch = tiled ? bitmap->tiles[0]->height : y1 - y0 + 1;
    int across = tiled ? bitmap->tiles_across : 1, down = tiled ? bitmap->tiles_down : 1;
    for (int row = 0; row < down; ++row) {
        for (int col = 0; col < across; ++col) {
            Bitmap* cell = tiled ? bitmap->tiles[std::size_t(row * across + col)] : bitmap;
            if (!cell || cell->width <= 0 || cell->height <= 0) continue;
            float l = float(x0 + col * cw), t = float(y0 + row * ch), r = l + float(cw), b = t + float(ch);
            // Texture coordinates start one texel in and end just short of 1, which keeps them off
            // the border of the picture.
            float u0 = 1.0f / float(cell->width), v0 = 1.0f / float(cell->height), u1 = 0.998f, v1 = 0.998f;
            ScreenTexVertex v[6] = {
                {l, t, kDepthFront, 1.0f, colour, u0, v0}, {r, t, kDepthFront, 1.0f, colour, u1, v0},
                {r, b, kDepthFront, 1.0f, colour, u1, v1}, {l, t, kDepthFront, 1.0f, colour, u0, v0},
                {r, b, kDepthFront, 1.0f, colour, u1, v1}, {l, b, kDepthFront, 1.0f, colour, u0, v1},
            };
            if (bind_bitmap_texture(cell, g2d_default_material()))
                gfx_device->DrawPrimitiveUP(v, 2, sizeof(ScreenTexVertex), 0x144, kPrimTriangleList);
        }
    }
    pop_bitmap_states();
}

void draw_bitmap_part(int y0, int y1, int x0, int x1, Bitmap* bitmap, int ty0, int ty1, int tx0, int tx1, int blend,
                      std::uint32_t colour)
{
    if (!bitmap || hide_bitmaps) return;
    SpriteBatcher b;
    // Texel bounds are passed on in the order y, then x, like the screen bounds.
    g2d_draw_sprite(b, y0, y1, x0, x1, bitmap, ty0, ty1, tx0, tx1, blend, colour);
}

void draw_bitmap_quad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, float tx0, float ty0, float tx1,
                      float ty1, Bitmap* bitmap, int blend, std::uint32_t colour)
{
    if (!bitmap || hide_bitmaps || !gfx_device || bitmap->width <= 0 || bitmap->height <= 0) return;
    push_bitmap_states(blend);
    float w = float(bitmap->width), h = float(bitmap->height);
    // Points go round the quad: the first takes tx0, ty0 and the third tx1, ty1. Texel positions
    // are divided by the bitmap's size to give 0..1.
    ScreenTexVertex c[4] = {
        {float(x1), float(y1), kDepthFront, 1.0f, colour, tx0 / w, ty0 / h},
        {float(x2), float(y2), kDepthFront, 1.0f, colour, tx1 / w, ty0 / h},
        {float(x3), float(y3), kDepthFront, 1.0f, colour, tx1 / w, ty1 / h},
        {float(x4), float(y4), kDepthFront, 1.0f, colour, tx0 / w, ty1 / h},
    };
    ScreenTexVertex v[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
    if (bind_bitmap_texture(bitmap, g2d_default_material()))
        gfx_device->DrawPrimitiveUP(v, 2, sizeof(ScreenTexVertex), 0x144, kPrimTriangleList);
    pop_bitmap_states();
}

void draw_bitmap_quad_batched(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy, int tu0, int tv0, int tu1,
                              int tv1, Bitmap* bitmap, int blend, std::uint32_t colour)
{
    if (!bitmap || hide_bitmaps || !gfx_device) return;
    if (blend != 0) gfx_device->PushState(kStateAlphaBlend, 1);
    gfx_device->PushState(kStateZEnable, 0);
    gfx_device->PushState(kStateCullMode, 1);
    {
        // The batcher lives in its own block so that it is finished while the pushed states still
        // hold; the pops come after.
        SpriteBatcher b;
        // The blend numbers differ from those of push_bitmap_states: there 2 selects destination
        // factor 6, here 3 does and 2 selects factor 1.
        if (blend == 2)
            g2d_set_blend(b, 5, 1);
        else if (blend == 3)
            g2d_set_blend(b, 5, 6);
        else if (blend == 0 || blend == 1)
            g2d_set_blend(b, 5, 2);
        g2d_set_texture(b, bitmap);
        b.AddQuadColoured(ax, ay, bx, by, cx, cy, dx, dy, tu0, tv0, tu1, tv1, colour);
    }
    gfx_device->PopState(kStateCullMode);
    gfx_device->PopState(kStateZEnable);
    if (blend != 0) gfx_device->PopState(kStateAlphaBlend);
}

void draw_bitmap_frame(int x0, int y0, int x1, int y1, std::uint32_t colour, int n, int g, int h, int ty0, int ty1,
                       Bitmap* bitmap)
{
    if (!bitmap || g <= 0 || n < 0) return;
    int per_row = bitmap->width / g;
    if (per_row <= 0) return;
    // Frames are numbered along rows of the sheet. With a 256-wide sheet and g = 64, frame 5 is
    // row 1, column 1, so f is 64; the draw takes texels 65..126, leaving a pixel off either side.
    int row = n / per_row, f = g * (n % per_row);
    draw_bitmap_part(y0, y1, x0, x1, bitmap, ty0 + row * h, ty1 + row * h, f + 1, f + g - 2, 3, colour);
}

// Replaces earlier tiles. Tiles that lie inside the width point into the source's own rows, so
// those pixels must stay in place as long as the tiles are used.
void split_bitmap_into_tiles(Bitmap* bitmap, int n)
{
    if (!bitmap || n <= 0 || bitmap->rows.empty() || bitmap->width <= 0 || bitmap->height <= 0) return;
    for (Bitmap* t : bitmap->tiles) delete t;
    bitmap->tiles.clear();
    // Rounded up so that a remainder gets a tile: 600 x 480 with n = 256 makes 3 across and 2
    // down.
    int across = (bitmap->width + n - 1) / n, down = (bitmap->height + n - 1) / n;
    bitmap->tiles_across = across;
    bitmap->tiles_down = down;
    bitmap->tile_count = across * down;
    if (bitmap->tile_count == 0) return;
    int bpp = bitmap->PixelSize();
    bitmap->tiles.reserve(std::size_t(bitmap->tile_count));
    for (int k = 0; k < bitmap->tile_count; ++k) {
        int tile_row = k / across, column = k % across;
        char name[300];
        // The index in the name keeps the tiles apart in the texture cache, which goes by name.
        std::snprintf(name, sizeof name, "%s:%d", bitmap->name.c_str(), k);
        bool past_right = (column + 1) * n > bitmap->width;
        // A tile that reaches past the right edge gets pixels of its own, padded with the edge pixel, so
        // that nothing beyond the source rows is read.
        Bitmap* tile = bitmap_alloc(n, n, name, bitmap->flags, !past_right);
        tile->rows.assign(std::size_t(n), nullptr);
        for (int j = 0; j < n; ++j) {
            // Rows below the picture repeat its last row, so tiles at the bottom are filled to
            // their full height.
            int src_row = std::min(tile_row * n + j, bitmap->height - 1);
            std::uint8_t* src = bitmap->rows[std::size_t(src_row)];
            if (!src) continue;
            if (!past_right) {
                // No pixels are copied here; the tile's row is an address inside the source row.
                tile->rows[std::size_t(j)] = src + std::size_t(column) * std::size_t(n) * std::size_t(bpp);
                continue;
            }
            std::uint8_t* dst = tile->pixels.data() + std::size_t(j) * std::size_t(n) * std::size_t(bpp);
            tile->rows[std::size_t(j)] = dst;
            for (int x = 0; x < n; ++x) {
                // Columns past the right edge repeat the last pixel of the row.
                int sx = std::min(column * n + x, bitmap->width - 1);
                std::memcpy(dst + std::size_t(x) * std::size_t(bpp), src + std::size_t(sx) * std::size_t(bpp),
                            std::size_t(bpp));
            }
        }
        bitmap->tiles.push_back(tile);
    }
}

// Modes and states.

void g2d_begin_flat()
{
    // Without a device the flag stays off, so a later call still sets the states.
    if (flat_mode || !gfx_device) return;
    flat_mode = true;
    gfx_device->SetTexture(-1, 0);
    gfx_device->SetTextureStageState(0, kTssColorOp, kTopModulate);
}

// Does nothing unless flat mode is on, so callers may call it without checking.
void g2d_end_flat()
{
    if (!flat_mode) return;
    flat_mode = false;
    if (gfx_device) gfx_device->SetTexture(-1, 0);
}

void set_material(const RenderMaterial* material)
{
    // View mode 32 draws with the default material whatever the caller passes, null included.
    if (view_mode == 32) material = g2d_default_material();
    // In other modes a null material leaves the current one in force.
    if (!material || material == last_material) return;
    last_material = material;
    if (gfx_device) gfx_device->SetMaterial(*material);
}

void set_material_forget()
{
    // Needed when the device's material may have changed by another path; the next set_material
    // then sends even the same one.
    last_material = nullptr;
}

// Must run while gfx_device is still valid, because textures, lights and fonts are released
// through it.
void g2d_free()
{
    free_bitmap_texture_cache();
    if (gfx_device && scene_light_id >= 0) {
        gfx_device->DeleteLight(scene_light_id);
        scene_light_id = -1;
    }
    if (gfx_device && fill_light >= 0) {
        gfx_device->DeleteLight(fill_light);
        fill_light = -1;
    }
    for (HudFontSlot& slot : hud_fonts) {
        if (!slot.created) continue;
        if (gfx_device) gfx_device->DeleteFont(slot.id);
        slot.id = -1;
        // Clearing the mark makes the next text drawn in this font create it again.
        slot.created = 0;
    }
    last_material = nullptr;
    // The sky cube's pictures are device objects too: the next space frame builds it again.
    skybox_release();
}

// Design space and HUD hot zones.

int design_x(int v)
{
    // Design 320 on a screen 1280 wide gives 640.
    return muldiv_float(float(v), float(screen_width), 640.0f);
}

int design_y(int v)
{
    return muldiv_float(float(v), float(screen_height), 480.0f);
}

// Type 1 spots scale their position but keep their size in pixels; the others scale both. On a
// 1280-wide screen x 100..140 is hit from 200 to 240 for type 1 and from 200 to 280 otherwise. The
// edges count as hits.
bool hot_spot_hit(const HudHotSpot& e, int x, int y)
{
    int left = design_x(e.x0), top = design_y(e.y0);
    if (e.type == 1) return left <= x && x <= left + (e.x1 - e.x0) && top <= y && y <= top + e.height;
    return left <= x && x <= design_x(e.x1) && top <= y && y <= design_y(e.y0 + e.height);
}

// Helpers that draw into the 3D view.

namespace {

Vector3d to_view(const Transform& camera, const Vector3d& p)
{
    // The render origin is subtracted before rotating, so the rotation works on small differences
    // instead of large world coordinates.
    Vector3d v = camera.RotateVector(Vector3d(p.x - render_origin.x, p.y - render_origin.y, p.z - render_origin.z));
    return Vector3d(v.x + camera.translation.x, v.y + camera.translation.y, v.z + camera.translation.z);
}

} // namespace

void draw_world_line(const Transform& camera, const Vector3d& a, const Vector3d& b, std::uint32_t argb, bool clamp)
{
    if (!gfx_device) return;
    gfx_device->PushMWM();
    gfx_device->LoadIdentityMWM();
    Vector3d va = to_view(camera, a), vb = to_view(camera, b);
    double za = va.z < 0 ? -va.z : va.z, zb = vb.z < 0 ? -vb.z : vb.z;
    // The larger depth of the two ends, capped at 2e9 first so that the conversion to int cannot
    // overflow.
    double d = double(std::max(int(std::min(za, 2e9)), int(std::min(zb, 2e9))));
    // Scaling both ends by one factor about the eye leaves the line where it was on the screen
    // while bringing it nearer. A depth of 200000 gives 0.25, which puts the farther end at 50000.
    double s = clamp && d > 50000.0 ? 50000.0 / d : 1.0;
    gfx_device->DrawLine3D(float(va.x * s), float(va.y * s), float(va.z * s), float(vb.x * s), float(vb.y * s),
                           float(vb.z * s), argb);
    gfx_device->PopMWM();
}

void draw_world_sprite(const Transform& camera, Bitmap* bitmap, const Vector3d corners[4])
{
    if (!gfx_device || !bitmap || !corners) return;
    // A flat picture shows from either side: the tactical map looks at its planet picture from the side
    // whose winding the usual culling would drop.
    gfx_device->PushState(kStateCullMode, 1);
    gfx_device->PushState(12, 0); // lighting
    gfx_device->PushState(kStateAlphaBlend, 0);
    gfx_device->PushState(kStateZEnable, 0);
    gfx_device->PushState(2, 0); // depth writes
    gfx_device->PushMWM();
    gfx_device->LoadIdentityMWM();
    if (!flat_mode) g2d_begin_flat();
    // The states pushed above are sent before the triangles are drawn.
    gfx_device->FlushStates();

    bool tiled = bitmap->tile_count > 0 && !bitmap->tiles.empty();
    int across = tiled ? bitmap->tiles_across : 1, down = tiled ? bitmap->tiles_down : 1;
    // Only corners 0, 1 and 3 are read: the picture is laid out as a parallelogram, so the
    // position of corner 2 follows from them.
    Vector3d p = to_view(camera, corners[0]), c1 = to_view(camera, corners[1]), c3 = to_view(camera, corners[3]);
    Vector3d step_a((c1.x - p.x) / across, (c1.y - p.y) / across, (c1.z - p.z) / across);
    Vector3d step_d((c3.x - p.x) / down, (c3.y - p.y) / down, (c3.z - p.z) / down);
    std::size_t k = 0;
    // Tiles in list order; their rows are laid from the last cell row back to the first.
    for (int row = down - 1; row >= 0; --row) {
        for (int col = 0; col < across; ++col, ++k) {
            Bitmap* cell = tiled ? (k < bitmap->tiles.size() ? bitmap->tiles[k] : nullptr) : bitmap;
            if (!cell) continue;
            // A bind that fails because the device cannot create or lock a texture empties the
            // whole cache, so the second try starts with those textures released.
            if (!bind_bitmap_texture(cell, g2d_default_material()) &&
                !bind_bitmap_texture(cell, g2d_default_material()))
                continue;
            auto corner = [&](int i, int j) {
                return Vector3d(p.x + step_a.x * (col + i) + step_d.x * (row + j),
                                p.y + step_a.y * (col + i) + step_d.y * (row + j),
                                p.z + step_a.z * (col + i) + step_d.z * (row + j));
            };
            // The v coordinate is flipped to match the reversed rows: the edge nearer corner 0
            // takes the bottom of the picture.
            auto vertex = [&](int i, int j) {
                Vector3d c = corner(i, j);
                return WorldTexVertex{float(c.x),  float(c.y),        float(c.z),
                                  0xffffffffu, i ? 0.998f : 0.0f, j ? 0.0f : 0.998f};
            };
            WorldTexVertex t1[3] = {vertex(0, 0), vertex(1, 0), vertex(1, 1)};
            WorldTexVertex t2[3] = {vertex(0, 0), vertex(1, 1), vertex(0, 1)};
            draw_world_triangle(t1);
            draw_world_triangle(t2);
        }
    }
    gfx_device->PopMWM();
    gfx_device->PopState(2);
    gfx_device->PopState(kStateZEnable);
    gfx_device->PopState(kStateAlphaBlend);
    gfx_device->PopState(12);
    gfx_device->PopState(kStateCullMode);
}

// Matrices.

void matrix_from_orientation(Matrix& out, const Transform& t)
{
    const auto& r = t.rotation;
    // Each output row is a column of the rotation: the negated second, then the third, then the
    // first. An identity rotation gives 0, -1, 0 then 0, 0, 1 then 1, 0, 0.
    float rows[3][3] = {{-r[0][1], -r[1][1], -r[2][1]}, {r[0][2], r[1][2], r[2][2]}, {r[0][0], r[1][0], r[2][0]}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = rows[i][j];
        out.m[i][3] = 0;
    }
    // The translation goes in the fourth row, so the matrix is meant for row vectors.
    out.m[3][0] = float(t.translation.x);
    out.m[3][1] = float(t.translation.y);
    out.m[3][2] = float(t.translation.z);
    out.m[3][3] = 1;
}

void matrix_from_orientation_plain(Matrix& out, const Transform& t)
{
    matrix_from_orientation(out, t);
    // Undoes the negation of the first row, which also flips the handedness; the translation row
    // is left alone.
    for (int j = 0; j < 3; ++j) out.m[0][j] = -out.m[0][j];
}

void matrix_from_orientation_transposed(Matrix& out, const Transform& t)
{
    const auto& r = t.rotation;
    for (int i = 0; i < 3; ++i) {
        // A plain transpose, without the axis reordering or the negation of
        // matrix_from_orientation.
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[j][i];
        out.m[i][3] = 0;
    }
    out.m[3][0] = float(t.translation.x);
    out.m[3][1] = float(t.translation.y);
    out.m[3][2] = float(t.translation.z);
    out.m[3][3] = 1;
}

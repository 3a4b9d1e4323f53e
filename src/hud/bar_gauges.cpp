// Bar gauges and seven-segment characters of the HUD.
#include "hud/bar_gauges.h"

#include "core/integer_math.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"

#include <algorithm>
#include <cstdio>

// Row 0 serves style 0 and row 1 the other styles. The 21 columns are steps of 5 percent, from 0
// to 100.
std::uint32_t gauge_colours[2][21] = {};
GaugeObserver gauge_observer = nullptr;

namespace {

// Folding every nonzero style onto 1 keeps the palette index in range whatever the caller passes.
int style_index(int style)
{
    return style == 0 ? 0 : 1;
}

// Passes on the caller's raw arguments before anything is drawn. For a segment character, xb and
// yb carry its width and height, value the character and style the thickness.
void observe(GaugeDrawn::Kind kind, int xa, int ya, int xb, int yb, int value, int style, int fine, int filled)
{
    if (gauge_observer) gauge_observer(GaugeDrawn{kind, xa, ya, xb, yb, value, style, fine, filled});
}

} // namespace

void init_gauge_colours()
{
    // The first entry doubles as the "already filled" mark: once computed it is 0x404040FF, so it
    // cannot be zero again.
    if (gauge_colours[0][0] != 0) return;
    for (int i = 0; i <= 20; ++i) {
        const auto c = static_cast<std::uint32_t>(64 + muldiv_saturating(i, 176, 21));
        gauge_colours[0][i] = c << 24 | c << 16 | c << 8 | 0xFFu;
        std::uint32_t r, g;
        // Green climbs quickly while red rises a little, then red falls with green held at 240.
        // Step 0 gives 0xFFC01010, step 5 0xFFD88010 and step 10 0xFFF0F010, so the two halves
        // meet without a jump.
        if (i < 10) {
            r = static_cast<std::uint32_t>(192 + muldiv_saturating(i, 48, 10));
            g = static_cast<std::uint32_t>(16 + muldiv_saturating(i, 224, 10));
        } else {
            r = static_cast<std::uint32_t>(240 + muldiv_saturating(i - 10, -224, 11));
            g = 240;
        }
        gauge_colours[1][i] = 0xFF000000u | r << 16 | g << 8 | 16u;
    }
}

int gauge_step(int value)
{
    // Values outside 0..100 keep their bar and number but take the colour of the nearest end.
    return std::clamp(muldiv_saturating(20, value, 100), 0, 20);
}

// Swaps the lowest and third bytes and drops the top one, since the text call takes red in the low
// byte. For style 1 and value 0, 0xFFC01010 becomes 0x001010C0.
std::uint32_t gauge_text_colour(int style, int value)
{
    init_gauge_colours();
    const std::uint32_t w = gauge_colours[style_index(style)][gauge_step(value)];
    return (w >> 16 & 0xFFu) | (w & 0xFF00u) | (w & 0xFFu) << 16;
}

// The scale starts at xa and runs towards xb, so the order of the two sets the direction. The
// unnamed parameter has no effect, and a given text replaces just the printed number: colour and
// position still follow value.
void draw_bar_gauge(int xa, int ya, int xb, int yb, int value, int, int style, int fine_ticks, int show_value,
                    const char* text, int filled)
{
    observe(GaugeDrawn::Bar, xa, ya, xb, yb, value, style, fine_ticks, filled);
    init_gauge_colours();
    const std::uint32_t* colours = gauge_colours[style_index(style)];
    g2d_end_flat();
    PrimitiveBatcher batcher;
    batcher.SetDepthTest(false);
    batcher.SetDepth(0.0f);
    const int span = xa - xb + 1;
    // With xa = 200 and xb = 101 the span is 100 and the 50 mark lands on x = 150.
    const auto x_at = [&](int p) { return xa - muldiv_saturating(span, p, 100); };
    // Signed length of a short tick, one pixel past half way towards yb: ya = 10 and yb = 20 give
    // 6, swapped they give -6.
    const int q = ya < yb ? (yb - ya) / 2 + 1 : (yb - ya) / 2 - 1;
    // Values above 100 stop at the last colour step, and negative ones draw no bar at all, though
    // the number can still appear.
    for (int p = 0; p <= 100 && p <= value; p += 5) {
        batcher.SetColor(colours[p / 5]);
        const int x = x_at(p);
        if (filled) {
            const int end = x_at(p + 5);
            const int width = end > x ? end - x : x - end;
            const int dir = end >= x ? 1 : -1;
            // One line per pixel column, going whichever way the scale runs. The value also limits
            // k: with value 12, the step at p = 10 draws at most columns k = 0, 1 and 2.
            for (int k = 0; k < width && p + k <= value; ++k) batcher.AddLine(x + dir * k, ya, x + dir * k, yb);
            continue;
        }
        if (p % 10 == 0) {
            if (fine_ticks || p == 0 || p == 100)
                batcher.AddLine(x, ya, x, yb);
            else
                batcher.AddLine(x, ya, x, ya + q);
            // A second line thickens the end marks. When the scale runs leftwards, both extra
            // lines fall inside the gauge.
            if (p == 0) batcher.AddLine(x - 1, ya, x - 1, yb);
            if (p == 100) batcher.AddLine(x + 1, ya, x + 1, yb);
        } else if (fine_ticks) {
            batcher.AddLine(x, ya, x, ya + q);
        }
        // The base line reaches ten ahead but is cut at the value: with value 37, the piece from
        // 35 ends at 37 rather than 45. Pieces overlap, so a later step's colour covers the
        // earlier one.
        batcher.AddLine(x, ya, x_at(std::min(p + 10, value)), ya);
    }
    if (show_value) {
        char number[16];
        if (!text) {
            std::snprintf(number, sizeof number, "%d", value);
            text = number;
        }
        const int y = filled ? (ya + yb) / 2 : std::min(ya, yb);
        draw_text_rgb(text, x_at(value) + design_x(4), y, filled ? kTextVCentre : 0, filled ? 0 : 2,
                      gauge_text_colour(style, value), 0x010101u, false, true);
    }
    g2d_begin_flat();
    batcher.Flush();
}

// The upright counterpart of draw_bar_gauge: the scale starts at ya and runs towards yb. Marks at
// tens span the full width and those at fives about half, with no option to hide them, and the
// number is always shown.
void draw_vertical_gauge(int xa, int ya, int xb, int yb, int value, int, int style, int filled)
{
    observe(GaugeDrawn::Vertical, xa, ya, xb, yb, value, style, 1, filled);
    init_gauge_colours();
    const std::uint32_t* colours = gauge_colours[style_index(style)];
    PrimitiveBatcher batcher;
    batcher.SetDepthTest(false);
    batcher.SetDepth(0.0f);
    const int span = ya - yb + 1;
    const auto y_at = [&](int p) { return ya - muldiv_saturating(span, p, 100); };
    const int q = xa < xb ? (xb - xa) / 2 + 1 : (xb - xa) / 2 - 1;
    for (int p = 0; p <= 100 && p <= value; p += 5) {
        batcher.SetColor(colours[p / 5]);
        const int y = y_at(p);
        if (filled) {
            const int end = y_at(p + 5);
            const int height = end > y ? end - y : y - end;
            const int dir = end >= y ? 1 : -1;
            for (int k = 0; k < height && p + k <= value; ++k) batcher.AddHLine(xa, xb, y + dir * k);
            continue;
        }
        if (p % 10 == 0) {
            batcher.AddHLine(xa, xb, y);
            if (p == 0) batcher.AddHLine(xa, xb, y - 1);
            if (p == 100) batcher.AddHLine(xa, xb, y + 1);
        } else {
            batcher.AddHLine(xa, xa + q, y);
        }
        batcher.AddLine(xa, y, xa, y_at(std::min(p + 10, value)));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    // The number sits at the xb end, level with the value, and is right-aligned when the gauge
    // extends leftwards, so that it grows away from the marks.
    draw_text_rgb(number, xb, y_at(value), xb <= xa ? kTextRight | kTextVCentre : kTextVCentre, 2,
                  gauge_text_colour(style, value), 0x010101u, false, true);
    batcher.Flush();
}

// Builds a flat bar with pointed ends from two tip triangles and two for the body. Here y is the
// top edge: x1 = 0, x2 = 20, y = 0, t = 2 put the tips at (0, 2) and (20, 2) and the body from 2
// to 17 across and 0 to 5 down.
void draw_segment_horizontal(PrimitiveBatcher& b, int x1, int x2, int y, int t)
{
    b.AddTriangle(x1, y + t, x1 + t, y + 2 * t + 1, x1 + t, y);
    b.AddTriangle(x2, y + t, x2 - t - 1, y + 2 * t + 1, x2 - t - 1, y);
    b.AddTriangle(x1 + t, y, x2 - t - 1, y, x2 - t - 1, y + 2 * t + 1);
    b.AddTriangle(x1 + t, y, x2 - t - 1, y + 2 * t + 1, x1 + t, y + 2 * t + 1);
}

// Here x is the centre line, not an edge, and the shape is shifted down from y1 and y2: with y1 =
// 0, y2 = 20 and t = 2 the tips lie at 3 and 22, which leaves room for the horizontal bars.
void draw_segment_vertical(PrimitiveBatcher& b, int y1, int y2, int x, int t)
{
    const int s = y1 + 2 * t + 1;
    b.AddTriangle(x - t, s, x + t, s, x, s - t);
    b.AddTriangle(x - t, s, x + t, s, x + t, y2);
    b.AddTriangle(x - t, s, x + t, y2, x - t, y2);
    b.AddTriangle(x - t, y2, x, y2 + t, x + t, y2);
}

// The vertical segment with its lower end moved to x2. The width is measured horizontally, 2 * t
// at both ends, so steep and shallow strokes join the uprights alike.
void draw_segment_diagonal(PrimitiveBatcher& b, int y1, int y2, int x1, int x2, int t)
{
    const int s = y1 + 2 * t + 1;
    b.AddTriangle(x1 - t, s, x1 + t, s, x1, s - t);
    b.AddTriangle(x1 - t, s, x1 + t, s, x2 + t, y2);
    b.AddTriangle(x1 - t, s, x2 + t, y2, x2 - t, y2);
    b.AddTriangle(x2 - t, y2, x2, y2 + t, x2 + t, y2);
}

namespace {

// Segments a (top) to g (middle) as bits 0..6, and the extra strokes of the letters drawn with them.
enum : unsigned {
    SEG_A = 1,
    SEG_B = 2,
    SEG_C = 4,
    SEG_D = 8,
    SEG_E = 16,
    SEG_F = 32,
    SEG_G = 64,
    STROKE_LEFT = 128,
    STROKE_RIGHT = 256,
    STROKE_CENTRE = 512,
    STROKE_FULL_DIAGONAL = 1024,
    STROKE_HALF_DIAGONALS = 2048,
};

unsigned segments_of(int c)
{
    switch (c) {
    case '0': return SEG_A | SEG_B | SEG_C | SEG_D | SEG_E | SEG_F;
    case '1': return SEG_B | SEG_C;
    case '2': return SEG_A | SEG_B | SEG_D | SEG_E | SEG_G;
    case '3': return SEG_A | SEG_B | SEG_C | SEG_D | SEG_G;
    case '4': return SEG_B | SEG_C | SEG_F | SEG_G;
    case '5':
    case 'S': return SEG_A | SEG_C | SEG_D | SEG_F | SEG_G;
    case '6': return SEG_A | SEG_C | SEG_D | SEG_E | SEG_F | SEG_G;
    case '7': return SEG_A | SEG_B | SEG_C;
    case '8':
    case 'B': return SEG_A | SEG_B | SEG_C | SEG_D | SEG_E | SEG_F | SEG_G;
    case '9': return SEG_A | SEG_B | SEG_C | SEG_D | SEG_F | SEG_G;
    case 'A': return SEG_A | SEG_B | SEG_C | SEG_E | SEG_F | SEG_G;
    case 'C': return SEG_A | SEG_D | SEG_E | SEG_F;
    case 'F': return SEG_A | SEG_E | SEG_F | SEG_G;
    case 'M': return STROKE_LEFT | STROKE_RIGHT | STROKE_HALF_DIAGONALS;
    case 'N': return STROKE_LEFT | STROKE_RIGHT | STROKE_FULL_DIAGONAL;
    case 'P': return SEG_A | SEG_B | SEG_E | SEG_F | SEG_G;
    case 'T': return SEG_A | STROKE_CENTRE;
    // Lower-case letters and other characters not listed give no segments, which draw_segment_char
    // takes as nothing to draw.
    default: return 0;
    }
}

// The height h is that of one half, not of the character. With h = 10 and t = 1 the horizontal
// bars start at y, y + 10 and y + 21, and the ink ends at y + 24; uprights also reach t beyond x
// and x + w.
void draw_segments(PrimitiveBatcher& b, unsigned s, int x, int y, int w, int h, int t)
{
    if (s & SEG_A) draw_segment_horizontal(b, x, x + w, y, t);
    if (s & SEG_G) draw_segment_horizontal(b, x, x + w, y + h, t);
    if (s & SEG_D) draw_segment_horizontal(b, x, x + w, y + 2 * h + 1, t);
    if (s & SEG_F) draw_segment_vertical(b, y, y + h - 1, x, t);
    if (s & SEG_B) draw_segment_vertical(b, y, y + h - 1, x + w, t);
    if (s & SEG_E) draw_segment_vertical(b, y + h, y + 2 * h, x, t);
    if (s & SEG_C) draw_segment_vertical(b, y + h, y + 2 * h, x + w, t);
    if (s & STROKE_CENTRE) draw_segment_vertical(b, y, y + 2 * h + 1, x + w / 2, t);
    if (s & STROKE_LEFT) draw_segment_vertical(b, y, y + 2 * h + 1, x, t);
    if (s & STROKE_RIGHT) draw_segment_vertical(b, y, y + 2 * h + 1, x + w, t);
    if (s & STROKE_FULL_DIAGONAL) draw_segment_diagonal(b, y + 1, y + 2 * h, x, x + w, t);
    if (s & STROKE_HALF_DIAGONALS) {
        // Both strokes run from the top corners to the same point at mid height, forming the V of
        // the M.
        draw_segment_diagonal(b, y, y + h, x, x + w / 2, t);
        draw_segment_diagonal(b, y, y + h, x + w, x + w / 2, t);
    }
}

} // namespace

void draw_segment_char(int x, int y, int w, int h, int t, int character)
{
    // Reported before the lookup, so the observer also hears of characters that draw nothing. The
    // early return comes before g2d_end_flat, which keeps the end and begin calls paired.
    observe(GaugeDrawn::Segment, x, y, w, h, character, t, 0, 0);
    const unsigned segments = segments_of(character);
    if (!segments) return;
    g2d_end_flat();
    {
        PrimitiveBatcher batcher;
        batcher.SetBlend(5, 6);
        batcher.SetDepth(kDepthFront);
        batcher.SetDepthTest(false);
        // A black copy one pixel right and down goes first as a shadow. With the depth test off,
        // drawing order alone puts the coloured character on top.
        batcher.SetColor(0xFF000000u);
        draw_segments(batcher, segments, x + 1, y + 1, w, h, t);
        batcher.SetColor(0xFFFFC000u);
        draw_segments(batcher, segments, x, y, w, h, t);
        batcher.Flush();
    }
    g2d_begin_flat();
}

void format_gauge_drawn(const GaugeDrawn& g, char* out, int size)
{
    // A negative size becomes 0, for which snprintf writes nothing; a short buffer gets cut,
    // terminated text.
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    switch (g.kind) {
    case GaugeDrawn::Bar:
        std::snprintf(out, n, "gauge bar xa=%d ya=%d xb=%d yb=%d value=%d style=%d fine=%d filled=%d", g.xa, g.ya, g.xb,
                      g.yb, g.value, g.style, g.fine_ticks, g.filled);
        break;
    case GaugeDrawn::Vertical:
        std::snprintf(out, n, "gauge vertical xa=%d ya=%d xb=%d yb=%d value=%d style=%d filled=%d", g.xa, g.ya, g.xb,
                      g.yb, g.value, g.style, g.filled);
        break;
    case GaugeDrawn::Segment:
        // Spaces, control codes and values beyond 126 print as '?', so the line stays readable.
        std::snprintf(out, n, "segment '%c' x=%d y=%d w=%d h=%d t=%d",
                      g.value > 32 && g.value < 127 ? static_cast<char>(g.value) : '?', g.xa, g.ya, g.xb, g.yb,
                      g.style);
        break;
    }
}

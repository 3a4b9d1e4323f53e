#pragma once
#include <cstdint>

class PrimitiveBatcher;

// Bar gauges coloured from 21-step gradients (one word per 5 %), and seven-segment characters. Positions
// are screen pixels; callers scale them.

// The two gradients: style 0 a grey ramp, style 1 red through yellow to green. Device colour words.
extern std::uint32_t gauge_colours[2][21];
// Fills both tables once (while the first word is still 0).
void init_gauge_colours();
// The gradient step of a value (5 % each), held within 0..20.
int gauge_step(int value);
// A gauge's text colour at that value, in draw_text_rgb's order (red in the low byte, blue in the third).
std::uint32_t gauge_text_colour(int style, int value);

// A horizontal gauge: 0 % at xa, 100 % next to xb (xb left of xa grows left); the ticks and the bar run
// along ya, filled gauges fill down to yb. `text` replaces the number shown with show_value. Style 0 or
// 1; fine_ticks adds the minor ticks and makes the major ones full height. value2 is not used.
void draw_bar_gauge(int xa, int ya, int xb, int yb, int value, int value2, int style, int fine_ticks, int show_value,
                    const char* text, int filled);
// The same gauge standing upright: 0 % at ya, ticks from xa toward xb; its number always shows at xb.
void draw_vertical_gauge(int xa, int ya, int xb, int yb, int value, int value2, int style, int filled);
// One amber seven-segment character with a black shadow: width w, segment half height h, stroke half
// thickness t. Digits, A B C F M N P S T; anything else draws nothing.
void draw_segment_char(int x, int y, int w, int h, int t, int character);
// The stroke shapes of the characters, as filled triangles: a bar 2t + 1 thick with pointed ends.
void draw_segment_horizontal(PrimitiveBatcher& batcher, int x1, int x2, int y, int t);
void draw_segment_vertical(PrimitiveBatcher& batcher, int y1, int y2, int x, int t);
void draw_segment_diagonal(PrimitiveBatcher& batcher, int y1, int y2, int x1, int x2, int t);

// Sees every gauge and character drawn, with the arguments it was given; null by default. Tools and
// tests log the HUD's gauges through it.
struct GaugeDrawn {
    enum Kind { Bar, Vertical, Segment } kind;
    int xa, ya, xb, yb; // a character: x, y, w, h
    int value;          // a character: the character
    int style;          // a character: t
    int fine_ticks;
    int filled;
};
using GaugeObserver = void (*)(const GaugeDrawn& gauge);
extern GaugeObserver gauge_observer;
// The observer's line for a gauge: "gauge bar xa=.. ya=.. xb=.. yb=.. value=V style=S fine=F filled=L",
// "gauge vertical ..." or "segment 'C' x=.. y=.. w=.. h=.. t=..".
void format_gauge_drawn(const GaugeDrawn& gauge, char* out, int size);

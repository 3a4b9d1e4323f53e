#pragma once
// The 2D test card: every family of the 2D layer drawn once, placed in 640 x 480 design units scaled to
// the screen. Its bitmaps are made by code.
#include "core/game_random.h"
#include "core/frame_state.h"
#include "core/display_state.h"
#include "effects/palette.h"
#include "gfx/bitmap_readers.h"
#include "gfx/bitmaps.h"
#include "hud/g2d.h"

#include <cstring>

struct TestCardBitmaps {
    Bitmap* plain = nullptr;    // 64 x 64, 32-bit: a gradient with a diagonal band
    Bitmap* tiled = nullptr;    // 80 x 50, 32-bit, split into 32-pixel tiles
    Bitmap* paletted = nullptr; // 48 x 32, 8-bit palette indices
    Bitmap* sheet = nullptr;    // 128 x 32 icon sheet, 1555: four 32-texel frames

    TestCardBitmaps()
    {
        plain = bitmap_alloc(64, 64, "card_plain", kBitmap8888, false);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                std::uint32_t p = 0xff000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 4) << 8 |
                                  (std::abs(x - y) < 6 ? 0xffu : 0x40u);
                std::memcpy(plain->rows[std::size_t(y)] + 4 * x, &p, 4);
            }
        tiled = bitmap_alloc(80, 50, "card_tiled", kBitmap8888, false);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x) {
                std::uint32_t p = ((x / 10 + y / 10) & 1) ? 0xffe0c040u : 0x80305090u;
                std::memcpy(tiled->rows[std::size_t(y)] + 4 * x, &p, 4);
            }
        split_bitmap_into_tiles(tiled, 32);
        paletted = bitmap_alloc(48, 32, "card_paletted", 0, false);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) paletted->rows[std::size_t(y)][x] = std::uint8_t(64 + (x / 3) % 32 + 0 * y);
        sheet = bitmap_alloc(128, 32, "card_sheet", kBitmap1555, false);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 128; ++x) {
                int frame = x / 32, fx = x % 32 - 16, fy = y - 16;
                bool in = frame == 0   ? fx * fx + fy * fy < 150
                          : frame == 1 ? std::abs(fx) + std::abs(fy) < 13
                          : frame == 2 ? std::abs(fx) < 12 && std::abs(fy) < 4
                                       : std::abs(fx) < 4 || std::abs(fy) < 4;
                std::uint32_t argb = in ? 0xff40e0ffu : 0;
                std::uint8_t out[2];
                bitmap_pack_row(&argb, 1, out, kBitmapFormat1555);
                std::memcpy(sheet->rows[std::size_t(y)] + 2 * x, out, 2);
            }
    }
    ~TestCardBitmaps()
    {
        for (Bitmap* b : {plain, tiled, paletted, sheet}) bitmap_free(b);
    }
    TestCardBitmaps(const TestCardBitmaps&) = delete;
    TestCardBitmaps& operator=(const TestCardBitmaps&) = delete;
};

inline void draw_test_card(const TestCardBitmaps& bm)
{
    const int W = screen_width, H = screen_height;
    auto X = [W](int v) { return v * W / 640; };
    auto Y = [H](int v) { return v * H / 480; };

    // Backgrounds: a full fill at the back and a half-transparent panel at the front.
    fill_rect(0, W, 0, H, 0xff101820u);
    fill_rect_clipped(X(300), Y(150), X(8), Y(8), 0x80406080u, false);

    // The four fonts, with shadows, a box, alignments.
    draw_text("Font 0 Tahoma Bold", X(16), Y(14), 0, 0, 15, false);
    draw_text("Font 1 on a box", X(16), Y(38), 0x100, 1, 14 | 1 << 16, false);
    draw_text("Font 2 narrow 0123456789", X(16), Y(68), 0, 2, 10, false);
    draw_text("Font 3 right", X(292), Y(86), 4 | 2, 3, 12, false);
    draw_text("no shadow", X(150), Y(128), 2 | 8, 2, 0 | 15 << 16, false);

    // Text cut by the clip window, its glyphs halved at the edges.
    set_clip_window(X(24), Y(118), X(120), Y(132));
    draw_box(X(24) - 1, Y(118) - 1, X(120) + 1, Y(132) + 1, 8, false);
    draw_text("Clipped glyphs", X(10), Y(114), 0, 1, 11, true);
    reset_clip_window();

    // Boxes: outline, bracket, bevel.
    draw_box(X(320), Y(16), X(420), Y(80), 10, false);
    draw_bracket_box(X(440), Y(16), X(620), Y(80), 12, false);
    fill_bevel_box(X(320), Y(96), X(420), Y(150), X(10), 0xff3060a0u);
    draw_line(X(440), Y(96), X(620), Y(150), 13, false);
    draw_line_rgb(X(440), Y(150), X(620), Y(96), 0xff80ff80u, false);
    for (int i = 0; i < 20; ++i) draw_pixel(X(440) + 9 * i, Y(123), 15);

    // Circles.
    fill_circle(X(60), Y(220), X(36), 9, 255);
    draw_circle(X(160), Y(220), X(36), 15, 255);
    fill_circle(X(230), Y(220), X(20), 100, 255);

    // Markers in both blink phases: a marker held at its range's edge shows only while the phase is clear.
    int saved_blink = blink_fast;
    blink_fast = 0;
    draw_marker_up(X(10), Y(270), X(40), X(120), 14, 8);
    draw_marker_down(X(80), Y(300), X(40), X(120), 10, 8);
    blink_fast = 1;
    draw_marker_up(X(10), Y(310), X(140), X(200), 14, 8);
    draw_marker_down(X(170), Y(300), X(140), X(200), 10, 8);
    draw_marker_left(X(230), Y(280), Y(260), Y(300), 12, 8, false);
    blink_fast = 0;
    draw_marker_right(X(280), Y(400), Y(260), Y(300), 13, 8, false);
    blink_fast = saved_blink;

    // Static noise from a fixed seed.
    game_srand(7);
    for (int& w : random_table) w = game_rand();
    draw_static_noise(X(320), Y(170), X(620), Y(300));

    // Bitmaps: plain, tiled, paletted, sheet frames, a part and a quad.
    draw_bitmap(Y(330), Y(393), X(16), X(79), bm.plain, 0, 0xffffffffu);
    draw_bitmap(Y(330), Y(393), X(96), X(175), bm.tiled, 3, 0xffffffffu);
    draw_bitmap(Y(330), Y(361), X(192), X(239), bm.paletted, 0, 0xffffffffu);
    for (int n = 0; n < 4; ++n)
        draw_bitmap_frame(X(260 + 40 * n), Y(330), X(291 + 40 * n), Y(361), 0xffffffffu, n, 32, 32, 0, 31, bm.sheet);
    draw_bitmap_part(Y(400), Y(463), X(16), X(143), bm.plain, 0, 31, 32, 63, 1, 0xffff8080u);
    draw_bitmap_quad(X(420), Y(330), X(620), Y(350), X(600), Y(460), X(440), Y(440), 0, 0, 63, 63, bm.plain, 2,
                     0xffffffffu);
    draw_bitmap_quad_batched(X(200), Y(400), X(300), Y(400), X(300), Y(463), X(200), Y(463), 0, 0, 31, 31, bm.sheet, 3,
                             0xffffffffu);
}

// Bar gauges and segment characters: the gradients, the ticks and bar of a gauge, its number, the
// upright gauge and the characters' strokes.
#include "hud/bar_gauges.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Drawn = FlatPrimitive;

// Draws gauges and segment characters on a recording device and checks them in three ways: by the
// primitives recovered from the device's log, by the texts that text_observer catches and by the
// calls that gauge_observer reports. The observers capture nothing, so what they see goes into
// static storage; texts are gathered in one shared list, emptied around each test. Tests that
// examine primitives clear the log before drawing, so earlier drawing is not counted.
struct SeenText {
    std::string text;
    int x, y, flags, font;
    std::uint32_t colour;
};
std::vector<SeenText> seen;

class BarGauges : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        seen.clear();
        text_observer = [](const char* text, int x, int y, int flags, int font, std::uint32_t colour, int) {
            seen.push_back({text, x, y, flags, font, colour});
        };
    }
    void TearDown() override
    {
        // The observer goes before the list is emptied, so nothing can be added afterwards. Flat
        // drawing is left before the base fixture is torn down, because leaving it sends calls to
        // the device.
        text_observer = nullptr;
        seen.clear();
        g2d_end_flat();
        HudTest::TearDown();
    }

    // The primitives drawn, lines and points moved to their pixels.
    std::vector<Drawn> Primitives()
    {
        // Triangles (type 4) keep their positions. The half pixel added to the others turns their
        // coordinates into whole pixel numbers, which the tests compare exactly.
        std::vector<Drawn> out = flat_primitives(rec());
        for (Drawn& d : out)
            if (d.type != 4)
                for (ScreenVertex& v : d.v) {
                    v.x += 0.5f;
                    v.y += 0.5f;
                }
        return out;
    }
    std::vector<Drawn> Lines()
    {
        std::vector<Drawn> out;
        for (const Drawn& d : Primitives())
            if (d.type == 2) out.push_back(d);
        return out;
    }
    // The colours of the lines in the order they come, each once.
    static std::vector<std::uint32_t> Colours(const std::vector<Drawn>& lines)
    {
        std::vector<std::uint32_t> out;
        // Only neighbouring repeats are merged: red, red, yellow gives two entries, but red,
        // yellow, red gives three. A step drawn out of order therefore shows up in the comparison.
        for (const Drawn& d : lines)
            if (out.empty() || out.back() != d.v[0].colour) out.push_back(d.v[0].colour);
        return out;
    }
};

std::uint32_t as_text_order(std::uint32_t w)
{
    // Swaps the red and blue bytes and drops the top one: 0xFFDCF010 becomes 0x0010F0DC.
    return (w >> 16 & 0xFFu) | (w & 0xFF00u) | (w & 0xFFu) << 16;
}

TEST_F(BarGauges, TheGradientsAndTheTextColourHeldToTheTable)
{
    // Fills the table that the checks below read. Each style has 21 steps of 5 %, so a value of 55
    // uses step 11.
    init_gauge_colours();
    EXPECT_EQ(gauge_colours[1][0], 0xFFC01010u);
    EXPECT_EQ(gauge_colours[1][9], 0xFFEBD910u);
    EXPECT_EQ(gauge_colours[1][10], 0xFFF0F010u);
    EXPECT_EQ(gauge_colours[1][11], 0xFFDCF010u);
    EXPECT_EQ(gauge_colours[1][20], 0xFF25F010u);
    EXPECT_EQ(gauge_colours[0][10], 0x939393FFu);
    EXPECT_EQ(gauge_text_colour(1, 55), as_text_order(0xFFDCF010u));
    EXPECT_EQ(gauge_text_colour(1, 55), 0x10F0DCu);
    // Values beyond either end take the end's colour instead of reading past the table.
    EXPECT_EQ(gauge_text_colour(1, 250), as_text_order(gauge_colours[1][20]));
    EXPECT_EQ(gauge_text_colour(1, -40), as_text_order(gauge_colours[1][0]));
    // Step numbers are held to 0 to 20, the valid indices of a style's colours.
    EXPECT_EQ(gauge_step(-1), 0);
    EXPECT_EQ(gauge_step(101), 20);
}

TEST_F(BarGauges, TicksBarAndColourRunOfATickGauge)
{
    init_gauge_colours();
    // At 37 % the colours of steps 0 to 7 are drawn, as 37 / 5 = 7, which makes 8. The last case
    // swaps xa and xb, so the bar grows towards smaller x.
    struct Case {
        const char* what;
        int xa, xb, value, fine;
        int steps;          // colour steps drawn, 0 up
        int bar_end;        // where the bar along ya stops
        int lines;          // lines drawn, -1: not counted
        int outer_tick;     // the x of the extra full line (at 0 % or, reached, 100 %)
    } cases[] = {
        {"37 %", 100, 199, 37, 0, 8, 136, -1, 99},
        {"0 %: the 0 % tick, its extra line and a bar piece to x(0)", 100, 199, 0, 0, 1, 100, 3, 99},
        {"100 %: every step and the extra line beyond", 100, 199, 100, 1, 21, 198, -1, 199},
        {"growing left", 199, 100, 37, 0, 8, 162, -1, 198},
    };
    for (const Case& c : cases) {
        rec().ClearLog();
        draw_bar_gauge(c.xa, 50, c.xb, 60, c.value, c.value, 1, c.fine, 0, nullptr, 0);
        const std::vector<Drawn> lines = Lines();
        // The first entries of the table, in order: a missing, extra or misplaced step makes the
        // two lists differ.
        std::vector<std::uint32_t> want(gauge_colours[1], gauge_colours[1] + c.steps);
        EXPECT_EQ(Colours(lines), want) << c.what;
        if (c.lines >= 0) {
            EXPECT_EQ(static_cast<int>(lines.size()), c.lines) << c.what;
        }
        // The bar runs along ya; its farthest end is x(value).
        float far = static_cast<float>(c.xa);
        bool outer = false;
        for (const Drawn& d : lines) {
            // Only lines lying wholly on ya belong to the bar. Its far end is the largest x when
            // the gauge grows right and the smallest when it grows left.
            if (d.v[0].y == 50.0f && d.v[1].y == 50.0f)
                for (const ScreenVertex& v : d.v)
                    far = c.xb > c.xa ? std::max(far, v.x) : std::min(far, v.x);
            // The extra line is upright at the expected x and spans the full height from 50 to 60;
            // one such line is enough.
            outer |= d.v[0].x == static_cast<float>(c.outer_tick) && d.v[1].x == d.v[0].x &&
                     std::abs(d.v[1].y - d.v[0].y) == 10.0f;
        }
        EXPECT_EQ(far, static_cast<float>(c.bar_end)) << c.what;
        EXPECT_TRUE(outer) << c.what;
    }
}

TEST_F(BarGauges, MajorTicksAreShortWithoutFineTicksAndMinorTicksOnlyWithThem)
{
    for (int fine : {0, 1}) {
        rec().ClearLog();
        // A value of 20 lies beyond the ticks at 5, 10 and 15 %, so all three are within reach of
        // the drawing.
        draw_bar_gauge(100, 50, 199, 60, 20, 20, 1, fine, 0, nullptr, 0);
        std::set<std::pair<int, int>> ticks; // x and length of the upright lines
        for (const Drawn& d : Lines())
            if (d.v[0].x == d.v[1].x)
                ticks.insert({static_cast<int>(d.v[0].x), static_cast<int>(std::abs(d.v[1].y - d.v[0].y))});
        // x(10) = 109, x(5) = 104, x(15) = 114; q = 10 / 2 + 1.
        if (fine) {
            EXPECT_TRUE(ticks.count({109, 10}));
            EXPECT_TRUE(ticks.count({104, 6}));
            EXPECT_TRUE(ticks.count({114, 6}));
        } else {
            // Without fine ticks the 10 % tick shrinks from the full 10 to 6 pixels, and the one
            // at 5 % is left out.
            EXPECT_TRUE(ticks.count({109, 6}));
            EXPECT_FALSE(ticks.count({104, 6}));
        }
    }
}

TEST_F(BarGauges, AFilledGaugeFillsItsColumnsAndCentresItsText)
{
    rec().ClearLog();
    draw_bar_gauge(100, 50, 199, 60, 10, 10, 0, 0, 1, nullptr, 1);
    const std::vector<Drawn> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // A filled gauge consists of full-height columns alone; a bar along ya or a short tick would
    // break one of these checks.
    for (const Drawn& d : lines) {
        EXPECT_EQ(d.v[0].x, d.v[1].x);
        EXPECT_EQ(std::abs(d.v[1].y - d.v[0].y), 10.0f);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "10");
    // The number starts a scaled 4 units beyond the end of the fill, x(10) = 109, and halfway
    // between 50 and 60.
    EXPECT_EQ(seen[0].x, 109 + design_x(4));
    EXPECT_EQ(seen[0].y, 55);
    EXPECT_EQ(seen[0].flags, kTextVCentre);
    EXPECT_EQ(seen[0].font, 0);
    EXPECT_EQ(seen[0].colour, gauge_text_colour(0, 10));

    // A tick gauge's text sits at its upper edge in the small font; a given text replaces the number.
    seen.clear();
    // Here ya is below yb, so the upper edge is yb = 50. The value 130 is beyond the scale and
    // takes the colour of 100 %.
    draw_bar_gauge(100, 60, 199, 50, 130, 130, 1, 0, 1, "12:34", 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "12:34");
    EXPECT_EQ(seen[0].y, 50);
    EXPECT_EQ(seen[0].flags, 0);
    EXPECT_EQ(seen[0].font, 2);
    EXPECT_EQ(seen[0].colour, gauge_text_colour(1, 100));
}

TEST_F(BarGauges, TheUprightGaugeAlwaysShowsItsNumberAndKeepsFlatDrawing)
{
    struct Case {
        // The number is right-aligned when xb is left of xa or equal to it; only an xb further
        // right gives left alignment.
        int xa, xb, flags;
    } cases[] = {{200, 190, kTextRight | kTextVCentre}, {200, 200, kTextRight | kTextVCentre}, {190, 200, kTextVCentre}};
    for (const Case& c : cases) {
        seen.clear();
        // Flat drawing must be off beforehand, otherwise ending it further down would log calls
        // that the gauge did not cause.
        g2d_end_flat();
        rec().ClearLog();
        draw_vertical_gauge(c.xa, 300, c.xb, 201, 50, 50, 1, 1);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "50");
        EXPECT_EQ(seen[0].x, c.xb);
        EXPECT_EQ(seen[0].y, 250); // y(50) = 300 - 100 * 50 / 100
        EXPECT_EQ(seen[0].flags, c.flags) << c.xa << " " << c.xb;
        // Filled with rows from 300 up to y(50).
        float top = 300.0f;
        // Rows are level lines, and the smallest y among them is the top of the fill. Starting
        // from 300 means that a gauge with no rows fails the check below.
        for (const Drawn& d : Lines()) {
            EXPECT_EQ(d.v[0].y, d.v[1].y);
            top = std::min(top, d.v[0].y);
        }
        EXPECT_EQ(top, 250.0f);
        // Flat drawing was not entered (leaving it now changes nothing).
        rec().ClearLog();
        g2d_end_flat();
        EXPECT_TRUE(rec().log().empty());
    }
    // The bar gauge, by contrast, enters flat drawing when it is done.
    draw_bar_gauge(100, 50, 199, 60, 10, 10, 1, 0, 0, nullptr, 0);
    // Cleared after the gauge is drawn, so whatever is logged next comes from leaving flat
    // drawing.
    rec().ClearLog();
    g2d_end_flat();
    EXPECT_FALSE(rec().log().empty());
}

TEST_F(BarGauges, SegmentCharactersDrawTheirStrokesShadowFirst)
{
    // The counts include both passes: '8' has 28 triangles of shadow and 28 of amber. Characters
    // without strokes, such as 'a' and 'Z', draw nothing.
    struct Case {
        int character, triangles;
    } cases[] = {{'8', 56}, {'B', 56}, {'1', 16}, {'M', 32}, {'N', 24}, {'T', 16}, {'a', 0}, {'Z', 0}};
    for (const Case& c : cases) {
        rec().ClearLog();
        draw_segment_char(20, 30, 10, 8, 1, c.character);
        std::vector<Drawn> triangles;
        for (const Drawn& d : Primitives())
            if (d.type == 4) triangles.push_back(d);
        ASSERT_EQ(static_cast<int>(triangles.size()), c.triangles) << char(c.character);
        if (triangles.empty()) continue;
        // The black shadow, one pixel right and down, then the same strokes in amber.
        const std::size_t half = triangles.size() / 2;
        // All of the shadow comes before any amber, so no shadow can cover a stroke. Both halves
        // keep the same order, which lets triangle i be paired with half + i.
        for (std::size_t i = 0; i < half; ++i) {
            EXPECT_EQ(triangles[i].v[0].colour, 0xFF000000u);
            EXPECT_EQ(triangles[half + i].v[0].colour, 0xFFFFC000u);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(triangles[i].v[k].x, triangles[half + i].v[k].x + 1.0f);
                EXPECT_EQ(triangles[i].v[k].y, triangles[half + i].v[k].y + 1.0f);
            }
        }
    }
}

TEST_F(BarGauges, TheObserverSeesEachCallAsGiven)
{
    // Static because the observer below captures nothing; it outlives the test body, hence the
    // clear.
    static std::vector<std::string> logged;
    logged.clear();
    gauge_observer = [](const GaugeDrawn& g) {
        char line[160];
        format_gauge_drawn(g, line, sizeof line);
        logged.push_back(line);
    };
    // The argument after the value 55 is 0 and does not appear in the logged line, which reports
    // only the first of the two.
    draw_bar_gauge(1, 2, 3, 4, 55, 0, 1, 1, 0, nullptr, 0);
    draw_vertical_gauge(5, 6, 7, 8, 9, 0, 0, 1);
    draw_segment_char(10, 11, 12, 13, 2, 'T');
    // Removed here because TearDown() resets only the text observer; left in place, it would go on
    // logging the gauges of later tests.
    gauge_observer = nullptr;
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "gauge bar xa=1 ya=2 xb=3 yb=4 value=55 style=1 fine=1 filled=0",
                          "gauge vertical xa=5 ya=6 xb=7 yb=8 value=9 style=0 filled=1",
                          "segment 'T' x=10 y=11 w=12 h=13 t=2",
                      }));
}

} // namespace

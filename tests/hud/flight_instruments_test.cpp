// The flying instruments: the flight-path marker and the ladder's pivot, the vertical-rate chevrons and
// their voice, the ladder's labels and dashes, the altitude and speed tapes and the launch envelope.
#include "hud/flight_instruments.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include "support/call_log.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SeenText {
    std::string text;
    int x, y, flags;
};
std::vector<SeenText> texts;
// The sounds asked for since the calls were last cleared (the test main records them).
std::vector<std::string> Sounds()
{
    std::vector<std::string> out;
    for (const LoggedCall& c : logged_calls())
        if (c.name == "sound_play") out.push_back(c.text);
    return out;
}

struct Line {
    int x0, y0, x1, y1;
};

class FlightInstruments : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fill_sine_table();
        texts.clear();
        text_observer = [](const char* text, int x, int y, int flags, int, std::uint32_t, int) {
            texts.push_back({text, x, y, flags});
        };
        logged_calls().clear();
        call_logging = true;
        saved_projection = view_projection;
        view_projection = Matrix{};
        view_projection.m[0][0] = view_projection.m[1][1] = 1.0f;
        screen_centre_x = screen_half_width = 320;
        screen_centre_y = screen_half_height = 240;
        region.planet_surface = 1;
        definition.flags = 0x20;
        player = std::make_unique<ShipRecord>();
        player->definition = &definition;
        player->region = &region;
        player->is_fighter = 1;
        player->view_roll[0] = 0x40000000;
        player->hold_altitude = -1.0f;
        player_object = player.get();
        blink = blink_fast = 0;
        device->BeginScene();
    }
    void TearDown() override
    {
        device->EndScene();
        text_observer = nullptr;
        view_projection = saved_projection;
        screen_centre_x = screen_half_width = screen_centre_y = screen_half_height = 0;
        player_object = nullptr;
        call_logging = false;
        logged_calls().clear();
        hud_vertical_rate = 0.0f;
        vertical_rate_voice_ms = 0;
        ladder_centre_x = ladder_centre_y = 0;
        blink = blink_fast = 0;
        frame_ms = 0;
        HudTest::TearDown();
    }
    // The lines drawn since the log was last cleared, at their pixel ends.
    std::vector<Line> Lines()
    {
        std::vector<Line> out;
        for (const FlatPrimitive& p : flat_primitives(rec()))
            if (p.type == 2)
                out.push_back({int(std::lround(p.v[0].x + 0.5f)), int(std::lround(p.v[0].y + 0.5f)),
                               int(std::lround(p.v[1].x + 0.5f)), int(std::lround(p.v[1].y + 0.5f))});
        return out;
    }
    int Points()
    {
        int n = 0;
        for (const FlatPrimitive& p : flat_primitives(rec())) n += p.type == 1;
        return n;
    }
    bool HasLine(const std::vector<Line>& lines, Line l)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& m) {
            return (m.x0 == l.x0 && m.y0 == l.y0 && m.x1 == l.x1 && m.y1 == l.y1) ||
                   (m.x0 == l.x1 && m.y0 == l.y1 && m.x1 == l.x0 && m.y1 == l.y0);
        });
    }
    const SeenText* Text(const std::string& t)
    {
        for (const SeenText& s : texts)
            if (s.text == t) return &s;
        return nullptr;
    }

    Matrix saved_projection;
    Region region;
    ObjectDefinition definition;
    std::unique_ptr<ShipRecord> player;
};

TEST_F(FlightInstruments, TheMarkerShowsTheFlightPathAndTheLadderPivotsOnIt)
{
    // Forward and a little up and aside: circle and three lines at the marker, which the ladder takes.
    player->velocity = Vector3d(100.0, 10.0, 5.0);
    draw_pitch_ladder(0, 639, 0, 479);
    const int mx = 320 + int(320.0 * 10.0 / 100.0), my = 240 - int(320.0 * 5.0 / 100.0);
    EXPECT_EQ(ladder_centre_x, mx);
    EXPECT_EQ(ladder_centre_y, my);
    EXPECT_GT(Points(), 0);
    const std::vector<Line> lines = Lines();
    EXPECT_TRUE(HasLine(lines, {mx + 4, my, mx + 10, my}));
    EXPECT_TRUE(HasLine(lines, {mx - 4, my, mx - 10, my}));
    EXPECT_TRUE(HasLine(lines, {mx, my - 8, mx, my - 4}));

    // Straight backward: the reversed direction (the centre) without the circle.
    rec().ClearLog();
    screen_batches_reset();
    player->velocity = Vector3d(-100.0, 0.0, 0.0);
    draw_pitch_ladder(0, 639, 0, 479);
    EXPECT_EQ(Points(), 0);
    EXPECT_TRUE(HasLine(Lines(), {324, 240, 330, 240}));

    // Off the clip window: the marker and the ladder's pivot go to the screen centre.
    player->velocity = Vector3d(100.0, 90.0, 0.0);
    draw_pitch_ladder(200, 400, 100, 300);
    EXPECT_EQ(ladder_centre_x, 320);
    EXPECT_EQ(ladder_centre_y, 240);
}

TEST_F(FlightInstruments, ChevronsShowTheVerticalRateAndTheVoiceWarnsAtMostTwiceASecond)
{
    hud_set_vertical_rate(60.0f);
    draw_pitch_ladder(0, 639, 0, 479);
    EXPECT_EQ(hud_vertical_rate, 0.0f);
    std::vector<Line> lines = Lines();
    for (int k = 20; k <= 22; ++k)
        for (int side : {-1, 1}) {
            EXPECT_TRUE(HasLine(lines, {320 + k, 240, 320 + 9 + k, 240 + side * 9})) << k;
            EXPECT_TRUE(HasLine(lines, {320 - k, 240, 320 - 9 - k, 240 + side * 9})) << k;
        }
    EXPECT_TRUE(Sounds().empty());

    // Beyond 100 the arms double at t = -1 and the voice plays; held for a second it plays twice.
    frame_ms = 20;
    for (int frame = 0; frame < 50; ++frame) {
        rec().ClearLog();
        screen_batches_reset();
        hud_set_vertical_rate(120.0f);
        draw_pitch_ladder(0, 639, 0, 479);
        if (frame == 0) {
            lines = Lines();
            EXPECT_TRUE(HasLine(lines, {319, 240, 319 + 18, 258}));
            EXPECT_TRUE(HasLine(lines, {321, 240, 321 + 18, 222}));
            EXPECT_EQ(Sounds(), std::vector<std::string>{"JXV15.WAV"});
        }
    }
    EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(FlightInstruments, TheLadderLabelsItsStepsAndMarksTheVertical)
{
    player->velocity = Vector3d(100.0, 0.0, 0.0);
    // y = (pitch + D x 182) x 2 x 320 / 19656 from the centre; the screen shows about 40 degrees each way.
    int pitch = 0;
    const auto row = [&](int d) { return 240 + int(double(pitch + d * 182) * 640.0 / 19656.0); };
    const auto labelled = [&](const char* text, int d) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const SeenText& t) { return t.text == text && std::abs(t.y - row(d)) <= 1; });
    };
    draw_pitch_ladder(0, 639, 0, 479);
    EXPECT_TRUE(labelled("0", 0));
    EXPECT_TRUE(labelled("10", -10));
    EXPECT_TRUE(labelled("10", 10));
    // The labels stand on both sides at +-(20 + 24 + 16).
    const SeenText* zero = Text("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(std::abs(zero->x - 320), 60);

    // Nose straight up: the -90 line crosses the centre with its label and a solid cross bar; the
    // line beyond it, -100, is labelled 80.
    for (int up : {1, -1}) {
        texts.clear();
        rec().ClearLog();
        screen_batches_reset();
        pitch = up * 90 * 182;
        player->view_pitch = std::int16_t(pitch);
        draw_pitch_ladder(0, 639, 0, 479);
        EXPECT_TRUE(labelled(up > 0 ? "HUD_PL_UP" : "HUD_PL_DOWN", -90 * up));
        EXPECT_TRUE(labelled("80", -100 * up));
        // Solid upward, dashed downward.
        const std::vector<Line> lines = Lines();
        EXPECT_EQ(HasLine(lines, {320, 216, 320, 264}), up > 0);
        EXPECT_EQ(HasLine(lines, {320, 216, 320, 219}), up < 0);
    }

    // The armed capital ship draws no ladder.
    texts.clear();
    player->is_capital_ship = 1;
    draw_pitch_ladder(0, 639, 0, 479);
    EXPECT_EQ(Text("80"), nullptr);
}

TEST_F(FlightInstruments, LadderLinesAreDashedInFiveAndSkippedBeyondOneEdge)
{
    ladder_centre_x = 100;
    ladder_centre_y = 100;
    set_clip_window(0, 0, 639, 479);
    draw_ladder_line(0, 0, 160, 0, 0x40000000, 0, true);
    std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    const int from[5] = {0, 30, 70, 110, 150}, to[5] = {10, 50, 90, 130, 160};
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(HasLine(lines, {100 + from[k], 100, 100 + to[k], 100})) << k;

    // A quarter turn: the line stands up.
    rec().ClearLog();
    screen_batches_reset();
    draw_ladder_line(0, 0, 40, 0, 0, 0x40000000, false);
    EXPECT_TRUE(HasLine(Lines(), {100, 100, 100, 140}));

    // Both ends beyond the right edge: nothing; one end inside: drawn, clipped.
    rec().ClearLog();
    screen_batches_reset();
    set_clip_window(0, 0, 200, 479);
    draw_ladder_line(120, 0, 160, 50, 0x40000000, 0, false);
    EXPECT_TRUE(Lines().empty());
    draw_ladder_line(50, 0, 160, 0, 0x40000000, 0, false);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(FlightInstruments, TheAltitudeTapeCountsFromItsBottomEdge)
{
    // Half height 80 shows 20000 of the value; the label tick lies on the multiple of 10000 at or below
    // the bottom edge, labels every tenth tick, none below zero.
    struct Case {
        double feet;
        int first_label_y; // y of the lowest label drawn, 0 for none
        const char* first_label;
        int base_end;      // lower end of the base line
    } cases[] = {
        // bottom edge at 5000: the label tick of 0 lies at 340, below the tape; 1 at 300
        {25000.0, 300, "1", 320},
        // zero 500 ft below the centre (241) falls inside the readout box: the lowest label is 1
        {500.0, 201, "1", 241},
        // zero 3000 ft above the centre: the base line still reaches down to y
        {-3000.0, 227, "0", 240},
    };
    for (const Case& c : cases) {
        texts.clear();
        rec().ClearLog();
        screen_batches_reset();
        player->position = Vector3d(0.0, 0.0, c.feet * 0.3048);
        reset_clip_window();
        draw_altitude_scale(400, 240, 80, 0);
        const SeenText* lowest = nullptr;
        for (const SeenText& t : texts)
            if (t.flags == (kTextRight | kTextVCentre) && (!lowest || t.y > lowest->y)) lowest = &t;
        if (c.first_label) {
            ASSERT_NE(lowest, nullptr) << c.feet;
            EXPECT_EQ(lowest->text, c.first_label) << c.feet;
            EXPECT_EQ(lowest->y, c.first_label_y) << c.feet;
        } else {
            EXPECT_EQ(lowest, nullptr) << c.feet;
        }
        for (const SeenText& t : texts) EXPECT_FALSE(t.flags == (kTextRight | kTextVCentre) && std::abs(t.y - 240) <= 7);
        const int a = 400 + 24 + 4;
        EXPECT_TRUE(HasLine(Lines(), {a, 160, a, c.base_end})) << c.feet;
    }
}

TEST_F(FlightInstruments, TheCeilingMarkIsHeldOnTheTape)
{
    // The fighter's ceiling, 4267.2 m, lies 13672 ft above: 54 pixels up, or held on a shorter tape.
    player->position = Vector3d(0.0, 0.0, 100.0);
    for (int c : {80, 40}) {
        texts.clear();
        draw_altitude_scale(400, 240, c, 1);
        const SeenText* o = Text("O ");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->y, c == 80 ? 186 : 200);
        EXPECT_EQ(o->x, 400 + 10 + 8);
        EXPECT_EQ(o->flags, kTextBox | kTextVCentre);
    }
    // The commanded height: "H" in feet at its own level.
    texts.clear();
    player->hold_altitude = 30.5f;
    draw_altitude_scale(400, 240, 80, 1);
    ASSERT_NE(Text("H 100"), nullptr);
    // Outside planet regions there is no tape.
    texts.clear();
    region.planet_surface = 0;
    draw_altitude_scale(400, 240, 80, 0);
    EXPECT_TRUE(texts.empty());
}

TEST_F(FlightInstruments, TheSpeedReadoutIsCutFlaggedAndBlinks)
{
    struct Case {
        double speed;
        int pulse;
        const char* readout; // nullptr: hidden
    } cases[] = {
        {1234.0, 1, "1234"},
        {-250.0, 0, "250"},   // flagged, shown while the pulse is clear
        {-250.0, 1, nullptr}, // and blinks
        {100000.0, 0, "99999"},
        {100000.0, 1, nullptr},
    };
    for (const Case& c : cases) {
        texts.clear();
        blink = c.pulse;
        player->velocity = Vector3d(c.speed, 0.0, 0.0);
        draw_speed_scale(200, 240, 80, 0);
        const bool centred = std::any_of(texts.begin(), texts.end(), [&](const SeenText& t) {
            return t.flags == kPlaceCentred && t.x == 200 && t.y == 239 && c.readout && t.text == c.readout;
        });
        const bool any_centred = std::any_of(texts.begin(), texts.end(), [](const SeenText& t) {
            return t.flags == kPlaceCentred && t.x == 200 && t.y == 239;
        });
        EXPECT_EQ(centred, c.readout != nullptr) << c.speed << " " << c.pulse;
        EXPECT_EQ(any_centred, c.readout != nullptr) << c.speed << " " << c.pulse;
    }
}

TEST_F(FlightInstruments, TheThrustPointerCarriesTheMissileTagOrTheFlightMode)
{
    definition.thrust = 1000;
    player->thrust_setting = 50;
    player->velocity = Vector3d(500.0, 0.0, 0.0);
    DynamicObject target;
    player->locked_object = &target;
    draw_speed_scale(200, 240, 80, 0);
    const SeenText* m = Text(" M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->y, 240); // t = 500 = the value
    EXPECT_EQ(m->x, 200 - 24 - 4 - 8);
    EXPECT_EQ(m->flags, kTextBox | kTextRight | kTextVCentre);
    player->locked_object = nullptr;
}

TEST_F(FlightInstruments, TheLaunchReachSpansTheBandAndSurvivesAnEmptyOne)
{
    struct Case {
        float low, high, floor, ceiling, dz;
        bool banded;
        float reach;
    } cases[] = {
        {4000, 8000, 0, 1000, 500, false, 4000}, {4000, 8000, 0, 1000, 500, true, 6000},
        {4000, 8000, 200, 1000, 100, true, 4000}, // below the floor: the first value
        {4000, 8000, 500, 500, 500, true, 4000},  // empty band
        {4000, 8000, 900, 100, 500, true, 4000},  // band turned over
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(launch_reach(c.low, c.high, c.floor, c.ceiling, c.dz, c.banded), c.reach) << c.dz;
}

TEST_F(FlightInstruments, TheLaunchEnvelopeMarksEachConditionThatHolds)
{
    ObjectDefinition site;
    site.kind = 2;
    site.ceiling = 3000.0f;
    site.engage_range_low = 8000.0f;
    DynamicObject target;
    target.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    target.definition = &site;
    target.radius = 0.0f;
    player->radius = 0.0f;
    player->hud_target = &target;
    // Markers' rows: a right marker is vertical lines to the left of its tip, and so on.
    const auto count = [&](int x, int y, int c, int d) {
        rec().ClearLog();
        screen_batches_reset();
        draw_launch_envelope(x, y, c, d);
        return Lines().size();
    };
    // The box and its shadow are 8 lines; the side markers 12 (with their shadow), the top and bottom 6.
    struct Case {
        double gap, dz;
        int scanner;
        bool near, far, high;
    } cases[] = {
        {1000.0, 100.0, 3, true, true, true},   // 1000 <= 8000 / 4
        {3000.0, 100.0, 3, false, true, true},  // beyond a quarter of the reach
        {3000.0, 100.0, 2, true, true, true},   // the full reach with scanner mode 2
        {100.0, 100.0, 3, true, false, true},   // too close
        {1000.0, -100.0, 3, true, true, false}, // below the target
    };
    for (const Case& c : cases) {
        player->position = Vector3d(0.0, 0.0, c.dz);
        target.position = Vector3d(std::sqrt(std::max(0.0, c.gap * c.gap - c.dz * c.dz)), 0.0, 0.0);
        player->scanner_mode = std::uint8_t(c.scanner);
        const std::size_t lines = 8 + 6 + (c.near ? 12 : 0) + (c.far ? 12 : 0) + (c.high ? 6 : 0);
        EXPECT_EQ(count(190, 140, 12, 6), lines) << c.gap << " " << c.dz << " " << c.scanner;
    }
    // All four with the pulse set: the whole box blinks.
    player->position = Vector3d(0.0, 0.0, 100.0);
    target.position = Vector3d(995.0, 0.0, 0.0);
    player->scanner_mode = 3;
    blink = 1;
    EXPECT_EQ(count(190, 140, 12, 6), 0u);
    player->hud_target = nullptr;
}

} // namespace

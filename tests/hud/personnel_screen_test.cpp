// The personnel screen and the person status panel over a new career's crew, drawn on the recording
// device with the 2D layer's text observer and the recorder of the gauge calls.
#include "hud_fixture.h"

#include "crew/crew_fixture.h"

#include "core/input_queues.h"
#include "crew/crew_messages.h"
#include "hud/bar_gauges.h"
#include "hud/personnel_screen.h"
#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"
#include "world/fleet_records.h"

#include <cstring>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// One text as the observer receives it, less the font. The colour is in text order, with red and
// blue swapped against ARGB; as_text_colour makes the value to compare it with.
struct SeenText {
    std::string text;
    int x, y, flags;
    std::uint32_t colour;
    int palette;
};
// Both lists live at namespace scope because the observers that fill them capture nothing. They
// only grow until cleared: frame() empties seen before each draw, while gauges is emptied by
// SetUp, TearDown or the test itself.
std::vector<SeenText> seen;
std::vector<GaugeDrawn> gauges;
void observe(const char* text, int x, int y, int flags, int, std::uint32_t colour, int palette)
{
    seen.push_back({text, x, y, flags, colour, palette});
}

// A new career on the test carrier, in a scratch game directory.
struct CrewAboard {
    // The members are built before this body runs, so the career is already created inside the
    // scratch directory. The random state is saved before the fixed seed goes in, so that the
    // destructor can put the earlier sequence back.
    CrewAboard()
    {
        saved = game_rand_state();
        game_srand(1);
        asset_list.Parse(crew_test_classes);
        gamer = new Gamer;
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        gamer->new_game(0);
    }
    // The career goes before the asset list is freed. The members follow after this body in
    // reverse order, cwd before dir, so the working directory is given up before its directory
    // object is destroyed.
    ~CrewAboard()
    {
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
        game_rand_set_state(saved);
    }
    // Must stay declared above cwd, whose initialiser reads dir.path().
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    std::uint32_t saved = 0;
};

// Swaps the red and blue bytes and keeps alpha and green: 0xFF204080 becomes 0xFF804020.
std::uint32_t as_text_colour(std::uint32_t argb)
{
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

// Runs the screen on a fresh career. Mouse, screen state, lists and observers are globals, so
// SetUp gives them known values and TearDown clears what a later test could trip over.
class PersonnelScreen : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        crew = std::make_unique<CrewAboard>();
        personnel_screen = PersonnelScreenState{};
        build_personnel_lists();
        seen.clear();
        text_observer = observe;
        // A point off the screen, so no line is under the mouse until a test moves it there.
        mouse_x = mouse_y = -1;
        mouse_buttons = 0;
        portrait_drawn = false;
        gauges.clear();
        gauge_observer = [](const GaugeDrawn& g) { gauges.push_back(g); };
        // The log is emptied and switched on last, so that it holds nothing from building the
        // career and the lists.
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        text_observer = nullptr;
        gauge_observer = nullptr;
        gauges.clear();
        personnel_screen_open = 0;
        portrait_drawn = false;
        mouse_buttons = 0;
        crew.reset();
        HudTest::TearDown();
    }
    CrewMember* person(int i) { return gamer->crew_member(i); }
    // The screen opened on a class of ten marines with five guests and twenty intruders aboard and
    // nobody in detention, and its first frame.
    void open()
    {
        // Entry 5 belongs to the same list as personnel_rows[5], the marines. The count has to be
        // in place before the screen is opened and its lists are laid out.
        gamer->ship_asset()->crew_entries[5][0] = 10;
        for (int i = 117; i < 122; ++i) person(i)->refresh();
        for (int i = 197; i < 217; ++i) person(i)->refresh();
        for (int i = 157; i < 197; ++i) person(i)->make_vacant();
        open_personnel_screen();
        personnel_screen_open = 1;
        // This frame lays the rows out. The boxes and rectangles that the tests aim the mouse at
        // are read from personnel_rows only after it.
        frame();
    }
    void frame()
    {
        seen.clear();
        draw_personnel_screen();
    }
    // Input reaches the screen as the state held during one frame, so a click takes two calls, one
    // with the button down and one with it up.
    void mouse(int x, int y, int buttons)
    {
        mouse_x = x;
        mouse_y = y;
        mouse_buttons = buttons;
        frame();
    }
    bool drawn(const std::string& text) const
    {
        return std::any_of(seen.begin(), seen.end(), [&](const SeenText& t) { return t.text == text; });
    }
    // The texts keep their drawing order, which lets a test look for labels straight after a
    // heading.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const SeenText& t : seen) out.push_back(t.text);
        return out;
    }

    std::unique_ptr<CrewAboard> crew;
};

TEST(LogGaugePercent, WholeDecadesOfTheHeldValue)
{
    // The expected values fit the whole part of log10 times 100 / digits, with the value held
    // between 0 and maximum. 99 has one whole decade, 100 / 4 = 25; 999999 has five of six, 500 /
    // 6 = 83; 123456 is held at 10000 and gives 100. Zero and negative values give 0.
    struct Case {
        int value, maximum, digits, percent;
    } cases[] = {{0, 10000, 4, 0},         {9, 10000, 4, 0},      {99, 10000, 4, 25},
                 {1000, 10000, 4, 75},     {123456, 10000, 4, 100}, {1000000, 1000000, 6, 100},
                 {999999, 1000000, 6, 83}, {-5, 10000, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(log_gauge_percent(c.value, c.maximum, c.digits), c.percent) << c.value << " " << c.maximum;
}

TEST_F(PersonnelScreen, ListsInHeadedColumns)
{
    open();
    const std::vector<std::string> t = texts();
    // The first heading, then the column labels on its line.
    auto officers = std::find(t.begin(), t.end(), "OFFICERS (9)");
    // Stops the test here if the heading is missing, since the next line steps on from this
    // iterator.
    ASSERT_NE(officers, t.end());
    const std::vector<std::string> labels(officers + 1, officers + 7);
    EXPECT_EQ(labels, (std::vector<std::string>{"LF", "FF", "AI", "HF", "LOCATION", "ASSIGNMENT"}));
    EXPECT_TRUE(drawn("PILOTS (8)"));
    EXPECT_TRUE(drawn("GUESTS (5)"));
    EXPECT_TRUE(drawn("END OF LOG"));
    // Ten marines of the forty posts: the list ends at the class's count.
    EXPECT_TRUE(drawn("MARINES (10)"));
    EXPECT_EQ(personnel_rows[5].shown, 10);
    // One past the last post shown: the marines' posts start at 77, and 77 + 10 = 87. All forty
    // would run up to 117, where the guests begin.
    EXPECT_EQ(personnel_rows[5].end, 87);
    // Nobody in detention: no prisoners' heading at all.
    EXPECT_FALSE(std::any_of(t.begin(), t.end(), [](const std::string& s) { return s.rfind("PRISONERS", 0) == 0; }));
    // The length test keeps size() - 7 from wrapping below zero for short texts, and asks for some
    // heading in front of the suffix.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& s) {
        return s.size() > 7 && s.compare(s.size() - 7, 7, " (MORE)") == 0;
    }));
    EXPECT_GT(personnel_screen.column_breaks, 1);
    EXPECT_TRUE(drawn("DRAG HEADING BOXES TO VIEW MORE ENTRIES"));
    const auto exit = std::find_if(seen.begin(), seen.end(), [](const SeenText& s) { return s.text == "EXIT"; });
    ASSERT_NE(exit, seen.end());
    EXPECT_LT(exit->x, 40);
    EXPECT_GT(exit->y, 460);
}

TEST_F(PersonnelScreen, FewListsAreCentredWithoutAHint)
{
    // Posts 0 to 16, the nine officers and eight pilots, are left alone. The class counts of lists
    // 2 to 5 are zeroed as well, because a list's length follows its count and not only who holds
    // the posts.
    for (int i = 17; i < 117; ++i) person(i)->make_vacant();
    gamer->ship_asset()->crew_entries[2][0] = gamer->ship_asset()->crew_entries[3][0] = 0;
    gamer->ship_asset()->crew_entries[4][0] = gamer->ship_asset()->crew_entries[5][0] = 0;
    open_personnel_screen();
    frame();
    EXPECT_EQ(personnel_screen.column_breaks, 0);
    // With no column break the lists stand in one column. Starting at 160 on a 640-pixel screen, a
    // centred column is 320 wide with 160 left on either side.
    EXPECT_EQ(personnel_screen.origin_x, 160);
    EXPECT_GT(personnel_screen.origin_y, 0);
    EXPECT_FALSE(drawn("DRAG HEADING BOXES TO VIEW MORE ENTRIES"));
}

// Each drag is a press frame, then move frames with the button held, then release frames.
// Distances count from the press, at nine pixels a line: 27 pixels are three lines and 45 are
// five.
TEST_F(PersonnelScreen, DraggingHeadingsListsAndExit)
{
    open();
    ASSERT_EQ(personnel_rows[0].shown, 9);
    // The pilots' heading dragged up 27 pixels: three officers fewer.
    const ScreenRow& pilots = personnel_rows[1];
    // The centre is copied out first, because pilots refers to the live row and its box moves
    // along with the drag.
    const int hx = (pilots.box[0] + pilots.box[2]) / 2, hy = (pilots.box[1] + pilots.box[3]) / 2;
    mouse(hx, hy, 1);
    mouse(hx, hy - 27, 1);
    EXPECT_EQ(personnel_rows[0].shown, 6);
    EXPECT_EQ(personnel_rows[0].scroll, 0);
    // Two frames with the button up let the drag finish before the state is checked and the next
    // press begins.
    mouse(hx, hy - 27, 0);
    mouse(hx, hy - 27, 0);
    EXPECT_EQ(personnel_screen.drag, PERSCAN_IDLE);

    // Half the marines shown (the guests' heading dragged up), then the marines' list scrolled.
    const ScreenRow& guests = personnel_rows[6];
    // Read only now, from the layout left by the first drag, which may have shifted the rows
    // further down.
    const int gx = (guests.box[0] + guests.box[2]) / 2, gy = (guests.box[1] + guests.box[3]) / 2;
    mouse(gx, gy, 1);
    mouse(gx, gy - 45, 1);
    mouse(gx, gy - 45, 0);
    mouse(gx, gy - 45, 0);
    ScreenRow& marines = personnel_rows[5];
    // The scroll limits below rest on this: ten marines with five shown leave a largest scroll of
    // 10 - 5 = 5.
    ASSERT_EQ(marines.shown, 5);
    ASSERT_GE(marines.rectangles, 1);
    const int lx = marines.Left(0) + 100, ly = marines.Top(0) + 2;
    mouse(lx, ly, 1);
    mouse(lx, ly - 27, 1);
    EXPECT_EQ(marines.scroll, 3);
    // 900 pixels would be a hundred lines and puts the mouse off the screen. The drag still
    // follows it, and the scroll stops at its limit in either direction.
    mouse(lx, ly - 900, 1);
    EXPECT_EQ(marines.scroll, 5); // count - shown
    mouse(lx, ly + 900, 1);
    EXPECT_EQ(marines.scroll, 0);
    mouse(lx, ly + 900, 0);
    mouse(lx, ly + 900, 0);

    // A press in EXIT and its release close the screen.
    mouse(10, 475, 1);
    // The press alone must leave the screen open; it closes on the release.
    EXPECT_EQ(personnel_screen_open, 1);
    mouse(10, 475, 0);
    EXPECT_EQ(personnel_screen_open, 0);
}

TEST_F(PersonnelScreen, HoverSelectsTheMarineUnderTheMouse)
{
    open();
    const ScreenRow& marines = personnel_rows[5];
    ASSERT_GE(marines.rectangles, 1);
    // One pixel into the third line, so the post is 77 + 2 = 79. At the bottom edge the choice is
    // held to the last line, 77 + 10 - 1 = 86. Away from the list, selected falls back to 0.
    mouse(marines.Left(0) + 100, marines.Top(0) + 2 * PERSONNEL_LINE_HEIGHT + 1, 0);
    EXPECT_EQ(marines.selected, 79);
    EXPECT_STREQ(marines.picture, speaker_portrait_file(79));
    // Below the last line shown the last one is taken, never a post past the list.
    mouse(marines.Left(0) + 100, marines.Bottom(0), 0);
    EXPECT_EQ(marines.selected, 86);
    mouse(0, 0, 0);
    EXPECT_EQ(marines.selected, 0);
}

TEST(PersonnelAssignment, ShortTexts)
{
    // The width is the screen's. CORRIDOR stays whole at 1024, becomes CRDR at 800 and is dropped
    // at 640, where the space before it remains. A text that is nothing but CORRIDOR is kept even
    // at 640, so the result is not left empty.
    struct Case {
        const char* in;
        int width;
        const char* out;
    } cases[] = {
        {"PREP FOR COMBAT", 1024, "COMBAT PREP"},
        {"READY TO DEPLOY", 640, "READY"},
        {"PERSONNEL QTRS 1", 640, "QUARTERS 1"},
        {"PERSONNEL QTRS 2", 640, "QUARTERS 2"},
        {"DETENTION HOLD", 640, "DETENTION"},
        {"TROOP DEPLOYMENT BAY", 640, "DEPLOYMENT"},
        {"DECK 2 AFT CORRIDOR", 800, "DECK 2 AFT CRDR"},
        {"DECK 2 AFT CORRIDOR", 640, "DECK 2 AFT "},
        {"DECK 2 AFT CORRIDOR", 1024, "DECK 2 AFT CORRIDOR"},
        {"CORRIDOR", 640, "CORRIDOR"},
        {"ON-STATION", 640, "ON-STATION"},
    };
    for (const Case& c : cases) EXPECT_STREQ(personnel_assignment_text(c.in, c.width), c.out) << c.in << " " << c.width;
}

TEST_F(PersonnelScreen, LineTexts)
{
    // The lines are drawn here without draw_personnel_screen, so the test sets the drawing flag
    // itself.
    personnel_screen.drawing = true;
    // An officer off duty: the post's label, values in the person's colours, "OFF DUTY" in grey.
    CrewMember* ce = person(1);
    ce->location_code = LOCATION_OFF_DUTY;
    ce->life = 20;
    ASSERT_TRUE(draw_personnel_line(0, true, 0, 0, 1, 1, 0));
    // The post's label comes first, then the columns in heading order: LF, FF, AI, HF, LOCATION,
    // ASSIGNMENT. The count is asserted because the checks below index up to 6.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].text, "CE");
    EXPECT_EQ(seen[0].palette, 15);
    // Values are padded to three digits, so a life of 20 reads 020.
    EXPECT_EQ(seen[1].text, "020");
    EXPECT_EQ(seen[1].colour, as_text_colour(ce->life_colour()));
    EXPECT_EQ(seen[2].colour, as_text_colour(ce->fatigue_colour()));
    EXPECT_EQ(seen[3].colour, as_text_colour(ce->state_colour()));
    EXPECT_EQ(seen[6].text, "OFF DUTY");
    EXPECT_EQ(seen[6].colour, 0x808080u);

    // The commander's label; a pilot's name; a marine by number, or by post when under the mouse.
    seen.clear();
    draw_personnel_line(0, true, 0, 0, 0, 0, 0);
    EXPECT_EQ(seen[0].text, "CMDR");
    seen.clear();
    draw_personnel_line(1, true, 0, 0, 9, 0, 0);
    EXPECT_EQ(seen[0].text, gamer->crew_slot_name(9));
    seen.clear();
    // The sixth argument is the line's index from 0, here 3, so the number shown is 4. The last
    // argument is the selected post: 0 leaves the marine numbered, while 80 matches this post and
    // brings its name.
    draw_personnel_line(5, false, 0, 0, 80, 3, 0);
    EXPECT_EQ(seen[0].text, "4");
    seen.clear();
    draw_personnel_line(5, false, 0, 0, 80, 3, 80);
    EXPECT_EQ(seen[0].text, gamer->crew_slot_name(80));

    // A dead marine no longer aboard: greyed, "DEAD" for room and assignment.
    person(81)->kill();
    ASSERT_FALSE(person(81)->is_aboard());
    seen.clear();
    // A marine who is gone still gets a line, with dashes for the four values. The officers' list
    // instead returns false for a missing person, as the last check shows.
    ASSERT_TRUE(draw_personnel_line(5, false, 0, 0, 81, 4, 0));
    ASSERT_EQ(seen.size(), 7u);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(seen[i].text, "-----");
        EXPECT_EQ(seen[i].colour, 0x808080u);
    }
    EXPECT_EQ(seen[5].text, "DEAD");
    EXPECT_EQ(seen[6].text, "DEAD");
    // An officer not aboard gets no line.
    person(2)->kill();
    EXPECT_FALSE(draw_personnel_line(0, true, 0, 0, 2, 2, 0));
}

TEST_F(PersonnelScreen, StatusPanelGauges)
{
    ShipRecord own;
    // 754000 ms are 754 seconds, which is 12:34. Against 1800 seconds the gauge stands at 75400 /
    // 1800 = 41 in whole percent.
    own.oxygen_ms = 754000;
    ShipRecord* kept = player_object;
    player_object = &own;
    gamer->career = 1; // a pilot career: the commander flies with ratings
    draw_crew_portrait(0, 1, 0, 0, 0, 32, 8, 0x0f, 15);
    // Put back straight after the draw and before any assertion can leave the test, since own
    // lives on this stack frame.
    player_object = kept;

    std::vector<std::pair<int, std::string>> labels;
    for (const SeenText& t : seen)
        if (t.text.size() <= 2 && !std::isdigit(static_cast<unsigned char>(t.text[0]))) // not the gauges' numbers
            labels.emplace_back(t.y, t.text);
    // Larger y first, so the order reads from the bottom of the panel upward. The sort is stable,
    // so labels at the same height keep their drawing order.
    std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> order;
    for (const auto& l : labels) order.push_back(l.second);
    EXPECT_EQ(order, (std::vector<std::string>{"CK", "CM", "BA", "DF", "EP", "AI", "FF", "LF", "HF", "O"}));
    EXPECT_TRUE(drawn("2"));
    // The air left as minutes and seconds of the half hour's allowance.
    ASSERT_FALSE(gauges.empty());
    // The air gauge is the last one drawn, hence back().
    EXPECT_EQ(gauges.back().value, 754 * 100 / 1800);
    EXPECT_TRUE(drawn("12:34"));
    EXPECT_TRUE(portrait_drawn);
}

TEST_F(PersonnelScreen, StatusPanelOfAPilotAndOfAnEmptyPost)
{
    auto* pilot = dynamic_cast<Pilot*>(person(9));
    // The cast gives null when the post's member is not a Pilot, and the next line writes through
    // the pointer.
    ASSERT_NE(pilot, nullptr);
    pilot->kills = 150;
    draw_crew_portrait(9, 1, 1, 0, 0, 32, 8, 0xff, 15);
    // Gauge values in drawing order. A pilot has eight gauges, without the EP and O that the
    // commander's panel shows.
    std::vector<std::int64_t> fills;
    for (const GaugeDrawn& g : gauges) fills.push_back(g.value);
    // CK, CM, BA, DF, AI, FF, LF, HF; no value texts with 0x10.
    ASSERT_EQ(fills.size(), 8u);
    EXPECT_EQ(fills[0], 50);
    EXPECT_EQ(fills[1], 0);
    EXPECT_EQ(fills[2], pilot->ba);
    EXPECT_EQ(fills[3], pilot->df);
    // No numbers beside the gauges.
    for (const SeenText& t : seen) EXPECT_FALSE(!t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0]))) << t.text;
    char name[80];
    EXPECT_TRUE(drawn(roster_name(name, 9)));
    EXPECT_TRUE(portrait_drawn);

    // An empty post: nothing at all.
    portrait_drawn = false;
    // The observers append and the pilot's panel has just set portrait_drawn, so all four records
    // are emptied. Whatever is found afterwards could only come from the empty post.
    seen.clear();
    gauges.clear();
    logged_calls().clear();
    draw_crew_portrait(140, 1, 0, 0, 0, 32, 8, 0xff, 15);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(gauges.empty());
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_FALSE(portrait_drawn);
}

TEST_F(PersonnelScreen, PortraitFiles)
{
    // An empty name makes the commander's picture depend on sex. Once a name is set it wins, even
    // though sex is still 0. Post 140 has nobody in it and yields a null pointer, not an empty
    // string.
    gamer->portrait[0] = 0;
    gamer->sex = 1;
    EXPECT_STREQ(crew_portrait_file(0), "FCMDR.BMP");
    gamer->sex = 0;
    EXPECT_STREQ(crew_portrait_file(0), "MCMDR.BMP");
    set_text(gamer->portrait, "ME.BMP");
    EXPECT_STREQ(crew_portrait_file(0), "ME.BMP");
    EXPECT_STREQ(crew_portrait_file(9), speaker_portrait_file(9));
    EXPECT_STREQ(crew_portrait_file(60), "MEDIC.BMP");
    EXPECT_EQ(crew_portrait_file(140), nullptr);
}

// The screen and the panel drawn headless on the OpenGL device at 640 x 480, against references.
class PersonnelPictures : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        // The factory is set before make(), so that the device comes up with a renderer; the
        // assertion after it confirms that one exists.
        render_device_factory = platform_create_render_device;
        GfxDevice& d = make(640, 480);
        ASSERT_NE(d.render(), nullptr);
        gfx_device = &d;
        screen_width = 640;
        screen_height = 480;
        screen_batches_reset();
        reset_clip_window();
        palette_load(nullptr, 0);
        crew = std::make_unique<CrewAboard>();
        personnel_screen = PersonnelScreenState{};
        build_personnel_lists();
        mouse_x = mouse_y = -1;
        mouse_buttons = 0;
        portrait_drawn = false;
        // Pictures named as the lists and the pilot's portrait ask for them, in other letter cases.
        const char* names[] = {"MEDIC.BMP", "SENGINEER.BMP", "fengineer.bmp", speaker_portrait_file(9),
                               speaker_portrait_file(79)};
        for (int n = 0; n < 5; ++n) {
            Bitmap* b = bitmap_alloc(64, 64, names[n], kBitmap8888, false);
            // Each picture goes to the front of the global list, which holds it until
            // bitmap_free_all in TearDown.
            b->next = bitmap_list;
            bitmap_list = b;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Red is shifted by 50 for each picture to tell the five apart, and blue makes
                    // a checkerboard of 8-pixel squares. In the last picture red reaches 63 * 3 +
                    // 200 = 389. The extra bit lands in the alpha byte, which is already full, so
                    // alpha stays 255 and red wraps to 133.
                    const std::uint32_t p = 0xff000000u | std::uint32_t(x * 3 + n * 50) << 16 |
                                            std::uint32_t(y * 3) << 8 | std::uint32_t(((x / 8 + y / 8) & 1) * 160);
                    std::memcpy(b->rows[std::size_t(y)] + 4 * x, &p, 4);
                }
        }
    }
    void TearDown() override
    {
        personnel_screen_open = 0;
        portrait_drawn = false;
        crew.reset();
        bitmap_free_all();
        // The cached textures and the 2D layer are released while gfx_device still points at the
        // device; the pointer is cleared only after that.
        free_bitmap_texture_cache();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
    template <class F> void scene(F draw)
    {
        GfxDevice& d = *device;
        begin_black_frame(d);
        draw();
        d.EndScene();
        EXPECT_EQ(d.GetLastErrorText(), nullptr);
    }
    // Draws one scene, copies the back buffer into a tightly packed image and compares that with
    // the stored reference. The surface is unlocked and released before the comparison.
    template <class F> void check(const char* name, F draw)
    {
        scene(draw);
        RenderDevice& r = *device->render();
        SurfaceHandle back;
        ASSERT_EQ(r.GetBackBuffer(&back), kRenderOk);
        LockedRect locked;
        ASSERT_EQ(r.LockRect(back, nullptr, &locked, kLockReadOnly), kRenderOk);
        std::vector<std::uint8_t> bgra(std::size_t(640) * 480 * 4);
        // Copied row by row because the surface's pitch may be larger than the 640 * 4 = 2560
        // bytes of a packed row.
        for (int y = 0; y < 480; ++y)
            std::memcpy(&bgra[std::size_t(y) * 640 * 4], static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch,
                        std::size_t(640) * 4);
        r.UnlockRect(back);
        r.Release(back);
        const ReferenceResult result = compare_test_reference("hud", name, bgra.data(), 640, 480, 8, 200);
        EXPECT_TRUE(result.ok) << result.message;
    }
    CrewMember* person(int i) { return gamer->crew_member(i); }
    std::unique_ptr<CrewAboard> crew;
};

TEST_F(PersonnelPictures, TheScreen)
{
    gamer->ship_asset()->crew_entries[5][0] = 10;
    for (int i = 117; i < 122; ++i) person(i)->refresh();
    for (int i = 157; i < 197; ++i) person(i)->make_vacant();
    // Post 81 is the fifth marine, so the picture includes a greyed DEAD line, and officer 3 adds
    // an off-duty one.
    person(81)->kill();
    person(3)->location_code = LOCATION_OFF_DUTY;
    open_personnel_screen();
    personnel_screen_open = 1;
    scene([] { draw_personnel_screen(); }); // the measuring frame
    // The marines' list under the mouse: the third marine is named and its picture shown.
    const ScreenRow& marines = personnel_rows[5];
    ASSERT_GE(marines.rectangles, 1);
    // The position comes from the rectangles the first frame measured. It falls on post 79, whose
    // portrait is among the pictures made in SetUp.
    mouse_x = marines.Left(0) + 100;
    mouse_y = marines.Top(0) + 2 * PERSONNEL_LINE_HEIGHT + 1;
    check("personnel_screen_640x480", [] { draw_personnel_screen(); });
}

TEST_F(PersonnelPictures, ThePanel)
{
    check("person_panel_640x480", [] { draw_crew_portrait(9, 1, 0, 0, 0, 64, 12, 0x0f, 15); });
}

} // namespace

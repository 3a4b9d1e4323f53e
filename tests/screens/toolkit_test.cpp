// The screen toolkit without a graphics device: text-field editing, the permission rows, the hover box,
// the status line, the reveal's passes and the input helpers.
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "crew/gamer.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "platform/keyboard_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The toolkit keeps its state in globals, so whatever a test sets here would reach the next one.
// TearDown frees the zones and puts back the observer, text colour, flip hook, commander, buttons
// and queued characters.
class Toolkit : public ::testing::Test {
  protected:
    void SetUp() override { screen_loop_reset(); }
    void TearDown() override
    {
        zones_clear(0, true);
        screen_loop_reset();
        frontend_text_observer = nullptr;
        text_colour(0xffffffffu);
        frame_flip = nullptr;
        // Some tests never create a commander, and deleting null is harmless. The null written
        // afterwards keeps the next TearDown from deleting the same object again.
        delete gamer;
        gamer = nullptr;
        mouse_buttons = 0;
        char_queue.clear();
    }
};

TEST_F(Toolkit, TextFieldFollowsItsTemplateAndEditing)
{
    char buffer[8] = {};
    TextField field;
    // Four template places plus the terminator fit in the eight bytes. A 9 place takes a digit and
    // an A place a letter.
    text_field_init(field, "99AA", buffer, 10, 10);
    // Refused and accepted keys both return 0. '1' and '2' fill the digit places, 'B' and 'c' the
    // letter places with their case kept; the other four keys leave the text as it was.
    for (int key : {'A', '1', 'A', '2', '3', 'B', 'c', 'D'}) EXPECT_EQ(text_field_key(field, key), 0);
    EXPECT_STREQ(buffer, "12Bc") << "a letter refused at a digit, a digit at a letter, a fifth character refused";
    EXPECT_EQ(text_field_key(field, 8), 0);
    EXPECT_STREQ(buffer, "12B");
    EXPECT_EQ(field.length, 3);
    // Enter (13) returns 1 and keeps the text, while Escape (27) returns -1 and empties it, so a
    // caller that needs the old text after Escape must have its own copy.
    EXPECT_EQ(text_field_key(field, 13), 1);
    EXPECT_STREQ(buffer, "12B");
    EXPECT_EQ(text_field_key(field, 27), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(field.length, 0);
    EXPECT_EQ(text_field_key(field, 8), 0) << "backspace in an empty field";
    // Editing goes on after Escape from the first template place, so a digit is accepted again.
    EXPECT_EQ(text_field_key(field, '7'), 0);
    EXPECT_STREQ(buffer, "7");
    char any[4] = {};
    TextField wide;
    text_field_init(wide, "XXX", any, 0, 0);
    // The refused tab uses up no place: '~' lands directly after the space.
    for (int key : {' ', '\t', '~'}) text_field_key(wide, key);
    EXPECT_STREQ(any, " ~") << "X takes printable characters only";
}

TEST_F(Toolkit, TextFieldsFollowLayerAndListOrder)
{
    char a[4] = {}, b[4] = {}, c[4] = {};
    // The fields are created last to first, which shows that the order comes from the numbers
    // passed in and not from the order of creation.
    HotZone* late = zone_add_text_field(50, 0, "XX", c, 3, 3, nullptr);
    HotZone* second = zone_add_text_field(20, 0, "XX", b, 1, 2, nullptr);
    HotZone* first = zone_add_text_field(10, 0, "XX", a, 1, 1, nullptr);
    EXPECT_EQ(active_text_field, first);
    // text_field_next only looks up the following field. The caller has to store it in
    // active_text_field, as the next line does, and null after the last field means there is no
    // wrap to the first.
    EXPECT_EQ(text_field_next(), second);
    active_text_field = second;
    EXPECT_EQ(text_field_next(), late);
    active_text_field = late;
    EXPECT_EQ(text_field_next(), nullptr);
    // The active field is the one being freed, so the pointer late is dead from here on. The
    // choice falls on first, not on the nearer neighbour second.
    zones_clear(3, false);
    EXPECT_EQ(active_text_field, first) << "freeing the active field picks the first one left";
    zones_clear(1, true);
    EXPECT_EQ(active_text_field, nullptr);
}

TEST_F(Toolkit, PermissionRowsBySituation)
{
    EXPECT_EQ(permission_row(false), 0) << "no commander";
    gamer = new Gamer;
    // situation, docked, assignment, instant-action flag, asset class -> key row, pop-up row
    const std::vector<std::tuple<int, bool, int, int, const char*, int, int>> cases = {
        {0, false, 0, 0, "", 0, 0}, {0, true, 0, 0, "", 1, 1},    {1, true, 0, 0, "", 2, 2},
        {1, false, 0, 0, "", 4, 4}, {2, true, 0, 0, "", 3, 3},    {2, false, 0, 0, "", 2, 2},
        {3, true, 0, 0, "", 2, 3},  {3, false, 0, 0, "", 2, 2},   {4, true, 0, 0, "", 4, 4},
        {7, true, 0, 0, "", 1, 1},  {0, true, 0, 0, "nOnE", 4, 4}, {0, false, 2, 1, "", 5, 0},
        {0, false, 2, 0, "", 0, 5},
    };
    for (const auto& [situation, docked, assignment, flag, asset, key_row, popup_row] : cases) {
        gamer->player_craft_class = situation;
        // Any non-empty location counts as docked.
        std::strcpy(gamer->dock_location, docked ? "X" : "");
        gamer->assignment = std::int16_t(assignment);
        gamer->instant_action_kind = flag;
        std::strcpy(gamer->asset_class, asset);
        EXPECT_EQ(permission_row(false), key_row) << situation << docked << assignment << flag << asset;
        EXPECT_EQ(permission_row(true), popup_row) << situation << docked << assignment << flag << asset;
    }
    for (int row = 0; row < 6; ++row) {
        EXPECT_TRUE(screen_permitted(row, 20));
        EXPECT_FALSE(screen_permitted(row, 98)) << "the quit confirmation is in no row";
        // Screen 0 would match the unused cells behind a shorter row, so the search has to stop at
        // the end mark.
        EXPECT_FALSE(screen_permitted(row, 0)) << "cells after the end mark do not count";
    }
    EXPECT_FALSE(screen_permitted(1, 11));
    EXPECT_TRUE(screen_permitted(0, 11));
    // The setter returns the lock it replaces. The second call therefore both checks the 3 and
    // leaves the lock at 0 for later tests.
    EXPECT_EQ(set_screen_switch_lock(3), 0);
    EXPECT_EQ(set_screen_switch_lock(0), 3);
}

// At namespace scope the observer can reach the list without a capture. It outlives the test,
// hence the clear at the start.
std::vector<std::string> boxes;

TEST_F(Toolkit, HoverHighlightDrawsOncePerZoneAndStaysOnScreen)
{
    boxes.clear();
    screen_loop_observer.hover_box = [](int top, int left, int bottom, int right, bool on) {
        boxes.push_back((on ? "on " : "off ") + std::to_string(top) + "," + std::to_string(left) + "," +
                        std::to_string(bottom) + "," + std::to_string(right));
    };
    HotZone a;
    a.top = 10, a.left = 20, a.bottom = 30, a.right = 40, a.value = 5;
    EXPECT_EQ(hover_highlight(&a), 5);
    // The zone is already highlighted, so the second call returns its value again but adds no box
    // to the list.
    EXPECT_EQ(hover_highlight(&a), 5);
    HotZone none = a;
    // The "off" entry must carry the coordinates of the box drawn before, 10 to 30, and not the 50
    // to 60 of this zone.
    none.top = 50, none.bottom = 60, none.value = -1;
    EXPECT_EQ(hover_highlight(&none), -1);
    HotZone past = a;
    past.left = 640, past.right = 650;
    hover_highlight(&past);
    HotZone wide = a;
    // Columns 0 to 639 inclusive make 640, the full width.
    wide.left = 0, wide.right = 639;
    hover_highlight(&wide);
    hover_highlight(nullptr);
    hover_highlight(&a);
    const std::vector<std::string> expected = {"on 10,20,30,40", "off 10,20,30,40", "on 10,20,30,40"};
    EXPECT_EQ(boxes, expected) << "value -1 removes the box and draws none; a zone left of x 640 or 640 wide draws nothing; "
                                  "forgetting the record draws nothing";
}

std::vector<std::pair<std::string, std::uint32_t>> texts;

TEST_F(Toolkit, StatusLineByCondition)
{
    gamer = new Gamer;
    gamer->clock = 0;
    frontend_text_observer = [](int, int, const char* text, std::uint32_t colour) { texts.emplace_back(text, colour); };
    const std::vector<std::tuple<int, const char*, std::uint32_t>> cases = {
        {1, "GREEN", 0xff00aa00u}, {2, "YELLOW", 0xffffff00u}, {3, "RED", 0xffaa0000u}, {4, "EVACUATE", 0xffaa0000u}};
    for (const auto& [code, name, colour] : cases) {
        texts.clear();
        gamer->condition = std::int16_t(code);
        screen_status_line(450, 470);
        // An assertion that ends the test is needed here, because the next lines index the first
        // entry.
        ASSERT_EQ(texts.size(), 1u) << code;
        // rfind with position 0 matches only at the start, so this tests a prefix; the text after
        // the two spaces is left open.
        EXPECT_EQ(texts[0].first.rfind(std::string("CONDITION: ") + name + "  ", 0), 0u) << texts[0].first;
        EXPECT_EQ(texts[0].second, colour);
    }
    // Codes on both sides of 1 to 4 draw no text at all, not even the "CONDITION: " part.
    for (int code : {0, 5, -1}) {
        texts.clear();
        gamer->condition = std::int16_t(code);
        screen_status_line(450, 470);
        EXPECT_TRUE(texts.empty()) << code;
    }
}

int flips = 0;

TEST_F(Toolkit, RevealPassesByStep)
{
    frame_flip = [] { ++flips; };
    ScreenImage image;
    image.height = 10;
    image.width = 10;
    // Each pass ends in one flip, so counting flips counts passes: the size of the step plus one,
    // whatever its sign. Step -3 gives 4 and step 0 gives 1.
    for (const auto& [step, passes] : std::vector<std::pair<int, int>>{{-3, 4}, {-1, 2}, {3, 4}, {0, 1}}) {
        flips = 0;
        image_reveal_interlaced(image, 0, 0, false, step, false);
        EXPECT_EQ(flips, passes) << "step " << step;
    }
}

TEST_F(Toolkit, MouseClickReportsEachPressOnce)
{
    // Released first: a press another screen left reported is forgotten.
    mouse_buttons = 0;
    mouse_click();
    std::vector<int> seen;
    // Button value 1 reports 13 and 2 reports 32, the codes of Enter and Space. A held button
    // reports 0, but going from 1 straight to 2 counts as a new press without a release between.
    for (int buttons : {1, 1, 0, 1, 2, 0, 2}) {
        mouse_buttons = buttons;
        seen.push_back(mouse_click());
    }
    EXPECT_EQ(seen, (std::vector<int>{13, 0, 0, 13, 32, 0, 32}));
}

TEST_F(Toolkit, FirstPressedKeyLeavesOutTheModifiers)
{
    // The numbers are USB keyboard usages, in which the letters start at 4 for A, while
    // first_pressed_vkey answers with the character code.
    platform_test_key(225, true); // left shift
    EXPECT_EQ(first_pressed_vkey(), 0);
    EXPECT_TRUE(shift_held());
    platform_test_key(7, true); // D
    EXPECT_EQ(first_pressed_vkey(), 'D');
    // A goes down after D and is still the one reported, so the order of pressing does not matter.
    platform_test_key(4, true); // A
    EXPECT_EQ(first_pressed_vkey(), 'A') << "the lowest key held";
    // The fixture does not reset the keyboard, so the test has to release what it pressed.
    for (int usage : {225, 7, 4}) platform_test_key(usage, false);
    EXPECT_EQ(first_pressed_vkey(), 0);
    EXPECT_FALSE(shift_held());
}

} // namespace

// The in-flight menus: menu text, item growth, layout, sorting, and mouse frames over the menu chain
// drawn on the recording device.
#include "hud/hud_fixture.h"

#include "commands/menus.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "hud/view_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows of a menu in a short form: "T TEXT" title, "-" separator, "N TEXT" item of number N with
// " sub", " marked", " toggle" and " cC" for a colour other than 90, joined by ','.
std::string rows(const Menu& m)
{
    std::string out;
    for (int i = 0; i < m.used_count; ++i) {
        const MenuItem& item = m.items[std::size_t(i)];
        if (i) out += ",";
        if (item.kind == MENU_SEPARATOR) {
            out += "-";
            continue;
        }
        out += (item.kind == MENU_TITLE ? std::string("T") : std::to_string(item.number)) + " " + item.text;
        if (item.submenu) out += " sub";
        if (item.marked) out += " marked";
        if (item.toggle) out += " toggle";
        if (item.colour != 90) out += " c" + std::to_string(item.colour);
    }
    return out;
}

std::vector<int> chosen;
Menu* (*after_choice)() = nullptr;

Menu* recording_handler(Menu* menu, int choice)
{
    chosen.push_back(choice);
    return after_choice ? after_choice() : menu;
}

Menu* close_everything()
{
    menu_close_all();
    return nullptr;
}

Menu* open_submenu()
{
    Menu* sub = menu_from_text(nullptr, menu_new(1), "SUB|ONE|TWO", menu_anchor.x, menu_anchor.y, 1, 0);
    sub->handler = recording_handler;
    return sub;
}

class Menus : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        hide_text = true; // texts measure 8 pixels a character throughout
        frame_ms = 100;
        chosen.clear();
        after_choice = nullptr;
    }
    void TearDown() override
    {
        menu_close_all();
        EXPECT_EQ(open_menu_count, 0);
        open_menu_count = 0;
        current_menu = nullptr;
        info_menu = nullptr;
        menus_open_rightwards = 0;
        menu_click_armed = 0;
        menu_anchor = MenuAnchor();
        menu_buttons = 0;
        mouse_x = mouse_y = mouse_buttons = 0;
        frame_ms = 100;
        hide_text = false;
        after_choice = nullptr;
        HudTest::TearDown();
    }

    Menu* open(const std::string& text, int x, int y, int sort = 0, int flags = 1)
    {
        Menu* m = menu_from_text(nullptr, menu_new(flags), text.c_str(), x, y, 1, sort);
        m->handler = recording_handler;
        return m;
    }

    // One frame of the game's menu work: the mouse over the chain, then drawing and choosing.
    void frame(int x, int y, int buttons)
    {
        begin_black_frame(*device);
        mouse_x = x;
        mouse_y = y;
        mouse_buttons = buttons;
        menu_mouse_chain(x, y, buttons, last_buttons_);
        menus_frame();
        device->EndScene();
        last_buttons_ = buttons;
    }
    // A click in the middle of a row: the cursor arrives, presses, releases.
    void click(const MenuItem& item)
    {
        const int x = (item.x0 + item.x1) / 2, y = (item.y0 + item.y1) / 2;
        frame(x, y, 0);
        frame(x, y, 1);
        frame(x, y, 0);
    }

    int last_buttons_ = 0;
};

TEST_F(Menus, MenuTextBecomesRows)
{
    struct Case {
        const char* text;
        int flags;
        const char* rows;
    } cases[] = {
        {"Title|-|A|-|B", 1, "T TITLE,-,1 A,-,2 B"},
        {"-|Title|A", 1, "-,T TITLE,1 A"},
        {"T|-X|--", 1, "T T,1 -X,2 --"},
        {"T|A~|A*~|A@x|x*y@z", 1, "T T,1 A toggle,2 A marked toggle,3 A sub,4 X sub marked"},
        {"T|\x1b" "cOEnemy|\x1b" "cx|\x1b" "c\xff" "Far", 1, "T T,1 ENEMY c79,2 \x1b" "CX,3 FAR c255"},
        {"T|A\xdd" "B", 1, "T T,1 A,2 B"},
        {"T\xdd" "A|B", 1, "T T\xdd" "A,1 B"},
        {"T||", 1, "T T,1 ,2 "},
        {"", 1, "T "},
        {"Mixed|lower caps", 3, "T Mixed,1 lower caps"},
        {"Mixed|\xe9t\xe9", 1, "T MIXED,1 \xe9T\xe9"},
    };
    for (const Case& c : cases) {
        Menu* m = open(c.text, 320, 240, 0, c.flags);
        EXPECT_EQ(rows(*m), c.rows) << c.text;
        menu_close_all();
    }
}

TEST_F(Menus, ColumnsFollowTheCaseRuleAndDropMarkers)
{
    Menu* m = open("T|ab\tcd*|x@\ty", 320, 240);
    const MenuItem& item = m->items[1];
    EXPECT_EQ(item.text, "AB\tCD");
    EXPECT_TRUE(item.marked);
    ASSERT_EQ(item.column_count, 2);
    EXPECT_EQ(item.columns[0], "AB");
    EXPECT_EQ(item.columns[1], "CD");
    EXPECT_EQ(m->items[2].column_count, 0) << "the tab lies behind the marker";
    // The columns start 6 pixels in and are as wide as their widest text plus 8, the last one of a
    // check-box row wider.
    ASSERT_EQ(m->column_x.size(), 3u);
    EXPECT_EQ(m->column_x[0], 12) << "the anchor is in the right half";
    EXPECT_EQ(m->column_x[1], 12 + 16 + 8);
    EXPECT_EQ(m->column_x[2], 12 + 16 + 8 + 16 + 8);
    menu_close_all();

    Menu* kept = open("T|ab\tcd", 320, 240, 0, 3);
    EXPECT_EQ(kept->items[1].columns[1], "cd");
}

TEST_F(Menus, ItemsGrowByTenAndKeepTheSelection)
{
    Menu* m = menu_new(1);
    m->AddItem(MENU_TITLE, "T", 0, 0);
    for (int i = 1; i <= 9; ++i) m->AddItem(MENU_ITEM, "I" + std::to_string(i), i, 0);
    EXPECT_EQ(m->slot_count, 10);
    ASSERT_EQ(m->SelectByNumber(5), 5);
    m->AddItem(MENU_ITEM, "I10", 10, 0);
    EXPECT_EQ(m->slot_count, 20);
    EXPECT_EQ(m->used_count, 11);
    ASSERT_EQ(m->IndexOf(m->selected), 5);
    EXPECT_EQ(m->selected->number, 5);
    for (int i = 11; i < 99; ++i) m->AddItem(MENU_ITEM, "I", i, 0);
    EXPECT_EQ(m->scrolling, 0);
    m->AddItem(MENU_ITEM, "I", 99, 0);
    EXPECT_EQ(m->scrolling, 1) << "the 100th row scrolls before any layout";
    EXPECT_EQ(m->SelectByNumber(0), -1);
    EXPECT_EQ(m->SelectByNumber(1000), -1);
}

TEST_F(Menus, LongMenusScrollWithTheRowsThatFit)
{
    struct Case {
        int w, h, max_rows, y0, y1;
    } cases[] = {{640, 480, 36, 4, 474}, {1024, 768, 38, 0, 762}};
    std::string text = "LIST|-";
    for (int i = 1; i <= 118; ++i) text += "|ITEM " + std::to_string(i);
    for (const Case& c : cases) {
        screen_width = c.w;
        screen_height = c.h;
        Menu* m = open(text, c.w / 4, c.h / 2);
        EXPECT_EQ(m->max_rows, c.max_rows) << c.w;
        EXPECT_EQ(m->scrolling, 1);
        EXPECT_EQ(m->y0, c.y0) << c.w;
        EXPECT_EQ(m->y1, c.y1) << c.w;
        EXPECT_EQ(m->x1 - m->x0, 8 * 8 + c.w * 12 / 640 + c.w * 14 / 640) << "widest text, margin and the bar";
        menu_close_all();
    }
}

TEST_F(Menus, MenusOpenTowardTheRoomAndStayBelowTheTopEdge)
{
    // Left half: the menu stands right of the anchor, bottom row at the anchor.
    Menu* left = open("TITLE|A|B", 100, 300);
    EXPECT_EQ(menus_open_rightwards, 1);
    EXPECT_EQ(left->x0, 99);
    EXPECT_EQ(left->y1, 302);
    menu_close_all();
    // Right half: it stands left of the anchor.
    Menu* right = open("TITLE|A|B", 500, 300);
    EXPECT_EQ(menus_open_rightwards, 0);
    EXPECT_EQ(right->x1, 499);
    menu_close_all();
    // Near the top: held at 2 x (W x 18 / 640).
    for (int w : {640, 1024}) {
        screen_width = w;
        screen_height = w * 3 / 4;
        Menu* top = open("TITLE|A|B", 100, 10);
        EXPECT_EQ(top->y0, 2 * (w * 18 / 640)) << w;
        menu_close_all();
    }
    // Near the right and bottom edges: kept 6 pixels in.
    screen_width = 640;
    screen_height = 480;
    Menu* corner = open("A LONG TITLE FOR THE CORNER|A", 639, 479);
    EXPECT_LE(corner->x1, 640 - 6);
    EXPECT_GE(corner->x0, 0);
}

TEST_F(Menus, SortedMenusListByTextAndChooseByNumber)
{
    Menu* m = open("PICK|SC 10|SC 2|ALPHA|sc 2x", 100, 300, 1);
    EXPECT_EQ(rows(*m), "T PICK,3 ALPHA,2 SC 2,4 SC 2X,1 SC 10");
    EXPECT_EQ(m->selected->number, 3) << "the first slot's item after sorting";
    click(m->items[4]); // SC 10, the fifth row
    EXPECT_EQ(chosen, (std::vector<int>{1}));

    // Separators sort ahead of the items: the selection stays on an item, the first one.
    menu_close_all();
    Menu* parted = open("PICK|-|B|-|A", 100, 300, 1);
    ASSERT_NE(parted->selected, nullptr);
    EXPECT_EQ(parted->selected->kind, MENU_ITEM);
    EXPECT_EQ(parted->selected->text, "A");

    MenuItem a, b;
    a.kind = b.kind = MENU_ITEM;
    struct Pair {
        const char* a;
        const char* b;
        int sign;
    } pairs[] = {{"FIGHTER 2", "FIGHTER 10", -1}, {"FIGHTER 10", "fighter 2", -1}, {"B", "a", 1},
                 {"A 99999999999999999999", "A 1", 1}, {"X", "X", 0}};
    for (const Pair& p : pairs) {
        a.text = p.a;
        b.text = p.b;
        const int r = menu_item_compare(a, b);
        EXPECT_EQ((r > 0) - (r < 0), p.sign) << p.a << " / " << p.b;
    }
    // A text past 39 characters compares whole.
    a.text = std::string(45, 'Q') + "A";
    b.text = std::string(45, 'Q') + "B";
    EXPECT_LT(menu_item_compare(a, b), 0);
}

TEST_F(Menus, AHeldButtonChoosesOnceAndTitlesChooseNothing)
{
    Menu* m = open("TITLE|-|ONE|TWO", 100, 300);
    const MenuItem title = m->items[0], separator = m->items[1], two = m->items[3];
    for (const MenuItem* row : {&title, &separator}) {
        click(*row);
        EXPECT_TRUE(chosen.empty());
        EXPECT_EQ(current_menu, m);
    }
    const int x = (two.x0 + two.x1) / 2, y = (two.y0 + two.y1) / 2;
    frame(x, y, 0);
    frame(x, y, 1);
    frame(x, y, 1);
    frame(x, y, 1);
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    frame(x, y, 0);
    frame(x, y, 1);
    EXPECT_EQ(chosen, (std::vector<int>{2, 2}));
    // The choice moved the anchor beside the menu.
    EXPECT_EQ(menu_anchor.x, m->x1 + 5);
    EXPECT_EQ(menu_anchor.y, m->y1);
    EXPECT_EQ(root_menu, m);
}

TEST_F(Menus, TheChainOpensClosesAndRestoresFromTheStrip)
{
    after_choice = open_submenu;
    Menu* root = open("PRIORITY LIST|-|REMOVE ONE@|REMOVE ALL@", 100, 300);
    click(root->items[2]);
    ASSERT_NE(root->child, nullptr);
    Menu* sub = root->child;
    EXPECT_TRUE(root->minimised);
    EXPECT_EQ(open_menu_count, 1);
    // The submenu stands 8 pixels right of the strip, its bottom at the strip's.
    EXPECT_EQ(sub->x0, root->strip_x1 + 8);
    EXPECT_EQ(sub->y1, root->strip_y1);
    EXPECT_EQ(root->strip_x1 - root->strip_x0, 10 * 8 + 24);

    // A press on the strip closes the submenu and shows the root again.
    frame(root->strip_x0 + 2, root->strip_y1 - 2, 1);
    frame(root->strip_x0 + 2, root->strip_y1 - 2, 0);
    EXPECT_EQ(root->child, nullptr);
    EXPECT_FALSE(root->minimised);
    EXPECT_EQ(current_menu, root);

    // Open again, then press outside everything: the chain closes.
    click(root->items[3]);
    ASSERT_NE(root->child, nullptr);
    after_choice = nullptr;
    frame(630, 10, 1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(current_menu, nullptr);
    EXPECT_EQ(open_menu_count, 0);
}

TEST_F(Menus, SubmenusOpenLeftwardsOrAreLiftedAtTheScreenEdge)
{
    after_choice = open_submenu;
    Menu* root = open("ORDERS|-|MOVE@", 500, 300);
    click(root->items[2]);
    ASSERT_NE(root->child, nullptr);
    EXPECT_EQ(root->child->x1, root->strip_x0 - 8);
    menu_close_all();

    // A wide root at the left edge opening rightwards leaves no room for a wide submenu beside its strip.
    Menu* wide = open("A VERY LONG TITLE OF THE ROOT MENU|-|A VERY LONG ITEM OF THE ROOT MENU@", 5, 300);
    after_choice = [] {
        Menu* sub = menu_from_text(nullptr, menu_new(1), "A SUBMENU WITH A LONG TITLE OF ITS VERY OWN TOO|X", menu_anchor.x,
                                   menu_anchor.y, 1, 0);
        sub->handler = recording_handler;
        return sub;
    };
    click(wide->items[2]);
    Menu* sub = wide->child;
    ASSERT_NE(sub, nullptr);
    EXPECT_LE(sub->x1, 640 - 4);
    EXPECT_EQ(sub->y1, wide->strip_y1 - (menu_row_height() + 7)) << "lifted above the strip";
}

TEST_F(Menus, TheDownArrowRepeatsAndStopsAtTheLastRow)
{
    std::string text = "LIST|-";
    for (int i = 1; i <= 118; ++i) text += "|ITEM " + std::to_string(i);
    Menu* m = open(text, 100, 300);
    frame(0, 0, 0); // drawn once: the bar is placed
    const int r = menu_row_height();
    const int x = (m->bar_x0 + m->bar_x1) / 2, y = (m->down_y0 + m->down_y1) / 2;
    frame_ms = 50;
    frame(x, y, 1);
    EXPECT_EQ(m->scroll_offset, r) << "a row at the press";
    for (int i = 0; i < 9; ++i) frame(x, y, 1);
    EXPECT_EQ(m->scroll_offset, r) << "nothing more for 450 ms";
    frame(x, y, 1);
    EXPECT_EQ(m->scroll_offset, 2 * r) << "the next after 500 ms";
    frame(x, y, 1);
    EXPECT_EQ(m->scroll_offset, 3 * r) << "then one every 50 ms";
    for (int i = 0; i < 200; ++i) frame(x, y, 1);
    const int last = m->used_count - m->head_rows - m->visible_rows;
    EXPECT_EQ(m->scroll_offset, last * r);
    const MenuItem& bottom = m->items[std::size_t(m->used_count - 1)];
    EXPECT_LE(bottom.y1, m->y1) << "the last row is in view at the bottom";
    EXPECT_GT(bottom.y1, m->y1 - r);
    EXPECT_TRUE(chosen.empty());

    // The thumb dragged from one end of the menu to the other stops at the first and the last row.
    frame(x, y, 0);
    const int tx = x;
    frame(tx, (m->thumb_y0 + m->thumb_y1) / 2, 1);
    frame(tx, m->y0, 1);
    EXPECT_EQ(m->scroll_offset, 0);
    EXPECT_EQ(m->items[2].y0, m->items[1].y1 + 1) << "the first item back under the head";
    frame(tx, m->y0, 0);
    frame(tx, (m->thumb_y0 + m->thumb_y1) / 2, 1);
    frame(tx, m->y1, 1);
    EXPECT_EQ(m->scroll_offset, last * r);
    frame(tx, m->y1, 0);
    // A page down at the end moves nothing; the up arrow scrolls back a row.
    frame(x, (m->thumb_y1 + m->down_y0) / 2, 1);
    EXPECT_EQ(m->scroll_offset, last * r);
    frame(x, (m->thumb_y1 + m->down_y0) / 2, 0);
    frame(x, (m->up_y0 + m->up_y1) / 2, 1);
    EXPECT_EQ(m->scroll_offset, (last - 1) * r);
    EXPECT_LE(m->thumb_y1, m->down_y0);
}

TEST_F(Menus, AScrollingMenuWithoutSeparatorKeepsItsTitleFixed)
{
    std::string text = "CRAFT";
    for (int i = 1; i <= 50; ++i) text += "|FIGHTER " + std::to_string(i);
    Menu* m = open(text, 100, 300);
    frame(0, 0, 0);
    EXPECT_EQ(m->head_rows, 1);
    EXPECT_EQ(m->scroll_rows, 50);
    EXPECT_GT(m->visible_rows, 0);
    EXPECT_GT(m->thumb_y1, m->thumb_y0);
    const int x = (m->bar_x0 + m->bar_x1) / 2;
    frame(x, (m->down_y0 + m->down_y1) / 2, 1);
    EXPECT_EQ(m->scroll_offset, menu_row_height());
    EXPECT_EQ(m->items[0].y0, m->y0 + 1) << "the title does not move";

    // A short menu marked as scrolling has every row in view: the thumb fills the track and a drag
    // moves nothing.
    menu_close_all();
    Menu* tall = menu_new(1);
    tall->AddItem(MENU_TITLE, "T", 0, 0);
    for (int i = 1; i <= 5; ++i) tall->AddItem(MENU_ITEM, "I", i, 0);
    tall->scrolling = 1;
    tall->LayoutColumns(100, 300, 479);
    tall->handler = recording_handler;
    frame(0, 0, 0);
    const int track = tall->down_y0 - tall->up_y1 - 2;
    EXPECT_EQ(tall->thumb_y1 - tall->thumb_y0, track + 1);
    const int tx = (tall->bar_x0 + tall->bar_x1) / 2, ty = (tall->thumb_y0 + tall->thumb_y1) / 2;
    frame(tx, ty, 1);
    frame(tx, ty + 40, 1);
    frame(tx, ty - 40, 1);
    EXPECT_EQ(tall->scroll_offset, 0);
    EXPECT_EQ(tall->scroll_part, 3);
}

TEST_F(Menus, AHandlerMayCloseTheChainWhileChoosing)
{
    after_choice = close_everything;
    Menu* m = open("TITLE|GO|STAY", 100, 300);
    click(m->items[1]);
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(open_menu_count, 0);
    frame(10, 10, 1); // nothing left to look at
}

TEST_F(Menus, MarksToggleOnCheckBoxRowsOnly)
{
    Menu* m = open("T|A~|B*|C", 100, 300);
    m->SetAllMarks(1);
    EXPECT_EQ(rows(*m), "T T,1 A marked toggle,2 B marked,3 C");
    ASSERT_EQ(m->SelectByNumber(1), 1);
    m->ToggleSelected();
    m->SelectByNumber(3);
    m->ToggleSelected();
    EXPECT_EQ(rows(*m), "T T,1 A toggle,2 B marked,3 C");
}

TEST_F(Menus, AnInfoMenuIsDrawnOnceAndClosed)
{
    info_menu = menu_from_text(nullptr, menu_new(1), "STATUS|SHIELDS 100", 100, 300, 1, 0);
    EXPECT_EQ(open_menu_count, 1);
    frame(0, 0, 0);
    EXPECT_EQ(info_menu, nullptr);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(open_menu_count, 0);
}

TEST_F(Menus, DrawingTheMenuLeavesTheHudStateAsItWas)
{
    Menu* m = open(std::string("T|") + std::string(300, 'W'), 100, 300);
    (void)m;
    hud_hidden = 1;
    const ClipWindow before = clip_window;
    frame(0, 0, 0);
    EXPECT_EQ(hud_hidden, 1);
    EXPECT_EQ(clip_window.x0, before.x0);
    EXPECT_EQ(clip_window.y1, before.y1);
    hud_hidden = 0;
}

} // namespace

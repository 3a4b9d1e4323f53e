#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Region;

// Number of open in-flight menu trees; the world pauses while it is not 0.
extern int open_menu_count;
// The command-menu mode; the game loop clears it when a flight starts.
extern int command_menu_mode;
// The region the menus show: the region of the fleet-command view and the tactical-operations screen
// (hud/contact_list.h), null when neither shows one.
extern Region* command_view_region;
inline Region*& menu_selected_region = command_view_region;
// The personnel screen is open over the flight view; in the capital ship's front view the world is
// not drawn then.
extern int personnel_screen_open;

struct Menu;
struct MenuItem;

// A menu function. Called with a null menu it builds its menu at menu_anchor, chained below the open
// menus, and returns it (null when there is nothing to show). Called with its menu and a choice (the
// item's ordinal, or its number in a sorted menu) it acts and returns the menu (kept open) or null (the
// chain was closed).
using MenuHandler = Menu* (*)(Menu* menu, int choice);

enum MenuItemKind { MENU_FREE = 0, MENU_TITLE = 1, MENU_ITEM = 2, MENU_SEPARATOR = 3 };

// One row of a menu.
struct MenuItem {
    // Fills the slot from one field of menu text: colour prefix, case rule, markers (unless `raw`) and
    // tab-separated columns; a selectable item becomes the menu's selection when it has none.
    void Set(Menu* owner, int item_kind, const std::string& field, int item_number, int raw);
    void Free();
    int Width() const;
    int Height() const;
    int ScrollBarWidth() const;
    // Selects the item when (x, y) lies on it and it is selectable; the menu notes its number.
    bool HitTest(int x, int y);
    void Select();
    // Draws the row: all columns with -1, else only that column.
    void Draw(int column) const;

    int menu_flags = 0;
    int font = 2;
    std::string text;
    std::vector<std::string> columns; // column_count texts, or none
    int column_count = 0;
    int number = 0; // 1.. for the items of a menu text; 0 for the title and separators
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint8_t submenu = 0; // '@'
    std::uint8_t marked = 0;  // '*'
    std::uint8_t toggle = 0;  // '~'
    int colour = 90;          // colour code 0..255
    Menu* menu = nullptr;
    int kind = MENU_FREE;
};

// Makes a slot free.
void menu_item_clear(MenuItem& item, int menu_flags);
// Sort order of two slots: free slots last, the title first, separators next, then items by text (a
// common prefix followed by numbers in numeric order).
int menu_item_compare(const MenuItem& a, const MenuItem& b);

// One open menu level. Constructing it links it into the chain: it becomes the root (and raises
// open_menu_count) or the child of the deepest open menu, and the current menu. Close unlinks it and
// frees its items; deleting it afterwards frees the record.
struct Menu {
    explicit Menu(int flag_word);
    ~Menu() = default;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    MenuItem* AddItem(int item_kind, const std::string& field, int item_number, int raw);
    // Vertical list with aligned columns, placed above the anchor on the side menus open to.
    void LayoutColumns(int x, int y, int limit);
    // One row of items side by side.
    void Layout(int x, int y);
    void Sort();
    void Centre(int keep_x, int keep_y);
    void Move(int dx, int dy);
    void ToggleSelected();
    void SetAllMarks(int value);
    // Selects the selectable item of that number: its ordinal (from 1), or -1 when none has it.
    int SelectByNumber(int item_number);
    // Draws this menu, or its strip and its child.
    void Draw();
    // The mouse over the chain from this menu down: false for a new left press outside all of it.
    bool Mouse(int x, int y, int buttons, int previous);
    // Chooses the pressed item once per press and calls the handler.
    void MouseRelease(int buttons);
    // The scroll bar under the mouse: true when the cursor is on it (or a thumb drag goes on).
    bool Scroll(int x, int y, int buttons, int previous);
    // Closes this menu and everything below it.
    void Close();
    // Slot index of an item of this menu.
    int IndexOf(const MenuItem* item) const;

    int flags = 0;
    std::uint8_t bar_layout = 0; // laid out by Layout as a bar
    std::uint8_t sorted = 0;
    std::uint8_t minimised = 0;
    std::uint8_t anchored = 1;
    int strip_column = 0;
    int slot_count = 0;
    int used_count = 0;
    int anchor_x = 0, anchor_y = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int strip_x0 = 0, strip_y0 = 0, strip_x1 = 0, strip_y1 = 0;
    int noted_number = 0;
    int* result = nullptr;
    std::vector<int> column_x; // column_count + 1 offsets, or none
    int column_count = 0;
    int repeat_timer = 0;
    int max_rows = 99;
    Menu* child = nullptr;
    Menu* parent = nullptr;
    std::unique_ptr<MenuItem[]> items;
    MenuItem* selected = nullptr;
    int scroll_offset = 0;
    int scrolling = 0;
    int head_rows = 0;
    int scroll_rows = 0;
    int scroll_part = 0; // 1 up arrow, 2 track above the thumb, 3 thumb, 4 track below, 5 down arrow
    int drag_x = 0, drag_y = 0;
    int drag_offset = 0;
    int visible_rows = 0;
    int bar_x0 = 0, bar_x1 = 0;
    int up_y0 = 0, up_y1 = 0;
    int thumb_y0 = 0, thumb_y1 = 0;
    int down_y0 = 0, down_y1 = 0;
    MenuHandler handler = nullptr;

  private:
    void DrawDeepest();
    void DrawWithChild();
    void PlaceChild();
};

// A new menu record chained as Menu::Menu does; an allocation failure ends the game.
Menu* menu_new(int flags);
// Builds the items of an empty menu from a menu text and lays it out at (x, y): '|' separates the
// fields (the byte 0xDD once no '|' is left); "-" is a separator, the first other field the title,
// every further one an item numbered from 1.
Menu* menu_from_text(int* result, Menu* menu, const char* text, int x, int y, int columns, int sort);
// The order menus' shared steps: a language text by key (the key itself when the text is missing or
// empty); closing every open menu (null, for a handler that ends the chain); a menu built from a text at
// the anchor with its handler, its sort and, when above 0, its row limit.
std::string menu_text_or_key(const char* key);
Menu* menu_close_chain();
Menu* menu_build(int* result, const std::string& text, MenuHandler handler, int sort = 0, int max_rows = 0);
int menu_scrollbar_width(const Menu* menu);
// Notes a menu that was laid out in the debug log: its title and its item count.
void menu_note_open(const Menu* menu);
// A filled box with a one-pixel outline, both opaque colour words.
void draw_menu_box(int x0, int y0, int x1, int y1, std::uint32_t fill, std::uint32_t outline);
// The row height of the menus.
int menu_row_height();

struct MenuAnchor {
    int x = 0, y = 0;
};

// The root of the open menu chain, null when no menu is open.
extern Menu* root_menu;
// The deepest menu, which receives the choices.
extern Menu* current_menu;
// Where the next menu opens.
extern MenuAnchor menu_anchor;
extern std::uint8_t menus_open_rightwards;
// Set while the left button is up: a press chooses once.
extern std::uint8_t menu_click_armed;
// The mouse buttons of this frame's menu work.
extern int menu_buttons;
// A one-shot menu drawn and closed by the next menus_frame.
extern Menu* info_menu;
// Palette index of each item colour code.
extern const std::uint8_t menu_colours[256];

void open_menu_count_inc();
void open_menu_count_dec();
// Closes the whole menu chain.
void menu_close_all();
// The mouse of a frame over the open chain: a new left press outside every menu closes the chain.
void menu_mouse_chain(int x, int y, int buttons, int previous);
// Each cockpit frame: draws the chain and chooses the pressed item.
void menus_frame();

struct WorldObject;
// The menus forget an object: the ordered object and the target menus' object table (`leaving` 1 when
// it leaves the world for good).
void menus_forget_object(WorldObject* object, int leaving);

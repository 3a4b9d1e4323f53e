#pragma once
// Temporary: the shape of the in-flight pop-up menus that the on-foot installations open, until the
// menu system is built. A stand-in menu keeps its text, the number of items and its links; nothing is
// drawn, and a choice is made by calling the menu's handler with the item number (from 1).
#include <string>

struct Menu;
// Called with a null menu: builds the menu and returns it (null when there is nothing to show). Called
// with its menu and a choice: acts, and returns the menu (it stays open) or null (the chain was closed).
using MenuHandler = Menu* (*)(Menu* menu, int choice);

struct Menu {
    explicit Menu(int flags);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    // Moves the menu to the screen's centre on each axis whose keep flag is 0.
    void Centre(int keep_x, int keep_y);

    int flags = 0;
    MenuHandler handler = nullptr;
    Menu* child = nullptr; // owned: closing a menu closes its child first
    std::string text;      // the menu text as given to menu_from_text
    int item_count = 0;    // items after the title (the first item is EXIT or LEAVE)
    int x = 0, y = 0;
    int anchored = 1;
};

// Fills an empty menu from a menu text ("TITLE|ITEM|ITEM..."), laid out at (x, y); the menu.
Menu* menu_from_text(void* result, Menu* menu, const char* text, int x, int y, int columns, int sort);
// The menu system's closing of the chain for the stand-in: deletes the chain under root_menu when the
// stand-in made it.
void menu_stand_in_close_all();
// The deepest open menu of the chain, null when none.
Menu* menu_deepest();

#pragma once
// The menus of the HUD's information and display panels: the map page's target and zoom menu, the
// route menu of the waypoint page, and the detail choices of the support-craft and officers pages.

struct Menu;

// "NID MAP": the navigation target (the target menus), the map's zoom factor and clearing the route.
Menu* menu_nid_map(Menu* menu, int choice);
// "NID WTS": plotting a route on the Navitron screen, or clearing it.
Menu* menu_nid_wts(Menu* menu, int choice);
// The fleet craft the support-craft page shows in detail.
Menu* menu_craft(Menu* menu, int choice);
// Officers or pilots on the officers page, then the one shown in detail.
Menu* menu_person_class(Menu* menu, int choice);
Menu* menu_officer(Menu* menu, int choice);
Menu* menu_pilot(Menu* menu, int choice);

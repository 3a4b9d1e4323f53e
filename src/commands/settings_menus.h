#pragma once
// The small menus that set one value of the player's craft or of the Commlink message display: the
// mission page, the IOD and PTA levels, the message settings, the shield power, and the cloak, reactor
// and engine switches. Each builds at menu_anchor when called with a null menu and closes the whole
// chain once an item is chosen.

struct Menu;

Menu* menu_mission(Menu* menu, int choice);
Menu* menu_iod_set(Menu* menu, int choice);
Menu* menu_pta_set(Menu* menu, int choice);
Menu* menu_commlink(Menu* menu, int choice);
Menu* menu_com_delay(Menu* menu, int choice);
Menu* menu_com_lines(Menu* menu, int choice);
Menu* menu_com_icons(Menu* menu, int choice);
Menu* menu_shield_set(Menu* menu, int choice);
Menu* menu_cloak(Menu* menu, int choice);
Menu* menu_reactor(Menu* menu, int choice);
Menu* menu_engine(Menu* menu, int choice);

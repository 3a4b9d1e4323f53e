#pragma once

// The names of an object's mission, AI state and navigation state as the HUD, menus and trace lines
// print them. Navigation names are padded with blanks to 15 characters.

struct DynamicObject;

const char* mission_name(const DynamicObject* object);
const char* ai_state_name(const DynamicObject* object);
const char* nav_state_name(const DynamicObject* object);

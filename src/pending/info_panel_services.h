#pragma once
// Temporary: what the information panel needs of areas that are not built yet: the planet map bitmap
// of the terrain area and the weather conditions of the surface weather. Their placeholders live in
// pending/info_panel.cpp; each moves to its area's header when that area lands.

// Draws the planet map bitmap into the panel rectangle (its alpha mask refreshed first when the map's
// texture is loaded).
void draw_planet_map_window(int x0, int x1, int y0, int y1);

// The seven weather conditions of planet surfaces in ascending level: a name and the climate level at
// which the condition begins.
constexpr int kWeatherConditionCount = 7;
const char* weather_condition_name(int index);
int weather_condition_level(int index);

#pragma once
// The planet's day clock and the sky colours that follow from it (TerrainEngine's clock operations live
// in terrain/day_clock.cpp, climate and weather in terrain/climate_weather.cpp).

struct Region;

// The day length in game minutes of the planet whose surface the region is: the `planet_day` of the
// planet definition named like the region (whole name, case ignored); 0 when there is none.
int planet_day_length(const Region* region);

// The darkness 0..255 at a minute of a 1440-minute day (midnight dark, noon 40).
int terrain_darkness_at(int minute);

// The latitude 0..255 of a terrain z coordinate on a map `extent` units across: 0 at both z edges,
// 255 in the middle.
int terrain_latitude(double z, int extent);

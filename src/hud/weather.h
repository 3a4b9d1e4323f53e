#pragma once
#include "core/matrix.h"
#include "core/vector.h"

#include <cstdint>

// The weather of planet surfaces: one of seven conditions sets the terrain's climate level, which gives
// the rain and snow amounts; a rain or snow effect hangs around the camera, rain and wind ambience loops
// play, and storms and gaseous planets thunder with lightning. The surface pass runs draw_weather once a
// frame; the world pass holds the effect in space.

class WeatherEffect;

// One row of the condition table.
struct WeatherCondition {
    const char* name;
    std::uint8_t level;     // climate level 0..255 at which the condition begins
    float reserved;
    float wind_volume;      // of the wind ambience
    float rain_volume;      // of the rain ambience
    std::int32_t thunder_min; // shortest pause between thunder claps, s (0: no thunder)
    std::int32_t thunder_max; // longest pause, s
};
constexpr int WEATHER_CONDITION_COUNT = 7;
// The conditions in ascending level; weather_condition_index picks one.
extern const WeatherCondition weather_conditions[WEATHER_CONDITION_COUNT];
// The condition of planet surfaces, 0..6 (out of range: the first); the cheat keys and the mission
// scripts set it.
extern int weather_condition_index;

// The live rain or snow effect (null before the first surface frame); the effect list owns it.
extern WeatherEffect* weather_effect;
// Kind of the live effect: 0 none, 1 rain, 2 snow.
extern std::int32_t weather_kind;
// The camera position in render axes where the weather was anchored, and whether it is valid.
extern Vector weather_origin;
extern bool weather_origin_set;
// The matrix the effect hangs from: the surface pass's view matrix.
extern Matrix weather_matrix;
// Clock (ms) of the next thunder of a gaseous planet and of a storm, with their started flags; the
// clocks start at the first frame that needs them and are never reset.
extern std::uint32_t planet_thunder_time;
extern bool planet_thunder_started;
extern std::uint32_t storm_thunder_time;
extern bool storm_thunder_started;
// What the last step chose: the condition row reached and the ambience volumes it set.
extern std::int32_t weather_row;
extern float weather_rain_volume;
extern float weather_wind_volume;

// The per-frame weather step of a planet surface.
void draw_weather();
// Holds the live effect (in space) or lets it run again (on a planet surface); holding it also forgets
// where the weather was anchored, so it is taken again after the stay in space.
void weather_suspend(bool suspended);
// A lightning bolt above and ahead of the player, hanging from the player's model.
void weather_lightning_flash();
// Back to the state of a new process (the effect, if any, is left to the effect list).
void weather_reset();

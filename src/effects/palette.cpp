// The palette of the 2D layer.
#include "effects/palette.h"

#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "terrain/day_clock.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <array>

namespace {

// Builds a fixed 256-colour table at compile time and keeps a current copy whose sky entries
// follow the time of day. Colour components run from 0 to 63. palette_load fills the current
// palette from the fixed one, and update_sky_palette then rewrites entries 240 to 254 whenever the
// light level changes. The last level used is remembered in sky_light_level, which spares the work
// while the light stays the same.
constexpr PaletteEntry vga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                  {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr std::uint8_t red_ramp[16] = {10, 13, 17, 20, 24, 27, 31, 34, 38, 41, 45, 48, 52, 56, 59, 63};
constexpr std::uint8_t yellow_ramp[16] = {9, 12, 17, 21, 24, 29, 33, 36, 41, 45, 48, 53, 57, 60, 63, 63};
constexpr PaletteEntry greens[8] = {{0, 21, 0}, {0, 24, 0}, {1, 28, 1}, {1, 31, 1},
                                    {3, 35, 3}, {4, 38, 4}, {6, 42, 6}, {8, 46, 8}};
constexpr PaletteEntry blue_greys[8] = {{5, 11, 8},   {6, 10, 14},  {8, 12, 18},  {10, 15, 21},
                                        {11, 16, 25}, {13, 18, 28}, {14, 20, 32}, {16, 22, 36}};
constexpr PaletteEntry browns[16] = {{23, 6, 2},   {25, 8, 2},   {28, 9, 3},   {31, 11, 5},  {33, 14, 6},  {36, 16, 9},
                                     {39, 19, 11}, {41, 24, 17}, {44, 27, 18}, {47, 31, 23}, {49, 34, 27}, {52, 37, 30},
                                     {55, 41, 33}, {57, 44, 37}, {60, 48, 40}, {63, 52, 45}};
constexpr PaletteEntry grey_greens[16] = {
    {7, 12, 13},  {9, 15, 13},  {11, 17, 12}, {15, 19, 14}, {20, 21, 17}, {24, 23, 20}, {27, 26, 23}, {31, 29, 25},
    {34, 32, 28}, {38, 35, 31}, {41, 38, 33}, {45, 40, 36}, {48, 43, 39}, {52, 46, 41}, {55, 48, 44}, {59, 51, 47}};
constexpr PaletteEntry grey_violets[16] = {
    {8, 8, 11},   {11, 10, 14}, {15, 13, 18}, {18, 17, 21}, {22, 20, 24}, {26, 23, 28}, {30, 26, 31}, {35, 30, 35},
    {38, 33, 38}, {42, 37, 41}, {45, 41, 44}, {49, 45, 47}, {52, 49, 50}, {56, 53, 54}, {59, 57, 57}, {63, 62, 62}};

constexpr std::array<PaletteEntry, 256> make_base_palette()
{
    std::array<PaletteEntry, 256> e{};
    for (int i = 0; i < 16; ++i) e[i] = vga[i];
    // Entries 16 to 63 are a grey ramp from 0 to 47.
    for (int i = 16; i < 64; ++i) e[i] = {std::uint8_t(i - 16), std::uint8_t(i - 16), std::uint8_t(i - 16)};
    for (int i = 0; i < 16; ++i) e[64 + i] = {red_ramp[i], 0, 0};
    // Red is 63 throughout this ramp except in entry 94, where it is 61.
    for (int i = 0; i < 16; ++i) e[80 + i] = {std::uint8_t(80 + i == 94 ? 61 : 63), yellow_ramp[i], 0};
    for (int i = 0; i < 8; ++i) e[96 + i] = greens[i];
    for (int i = 0; i < 8; ++i) e[104 + i] = blue_greys[i];
    for (int i = 0; i < 16; ++i) e[112 + i] = browns[i];
    for (int i = 0; i < 16; ++i) e[128 + i] = grey_greens[i];
    for (int i = 0; i < 16; ++i) e[144 + i] = grey_violets[i];
    // Entries 160 to 254 are not assigned and stay black from the initialiser; the last entry is
    // full white.
    e[255] = {63, 63, 63};
    return e;
}

} // namespace

constinit const std::array<PaletteEntry, 256> base_palette = make_base_palette();
PaletteEntry current_palette[256] = {};
// Levels lie between 10 and 60, so -1 matches none of them and the first update always writes the
// sky.
int sky_light_level = -1;

// A null name selects the base palette. With a name, entries 0 to 254 stay as they are and the
// last one is set to white.
int palette_load(const char* name, int)
{
    if (!name) std::copy(std::begin(base_palette), std::end(base_palette), std::begin(current_palette));
    current_palette[255] = {63, 63, 63};
    return 63;
}

// Gives the time of day from 0 to 999. With a day of 1440 minutes, minute 2000 is minute 560 of
// its day, which gives 388. The day length must not be zero; update_sky_palette checks that before
// calling.
int sky_day_thousandths(int game_minutes, int day_length)
{
    const std::uint32_t minute = std::uint32_t(game_minutes) % std::uint32_t(day_length);
    return int(std::uint16_t(minute * 1000u / std::uint32_t(day_length)));
}

void update_sky_palette()
{
    if (!player_object) return;
    const Region* region = player_object->region;
    // Only planet surfaces with a day cycle have a sky.
    if (!region || !region->planet_surface || !(region->planet_surface & 2) || !planet_content_of_region(region))
        return;
    // A planet without a day length has no time of day.
    const int day = planet_day_length(region);
    if (day <= 0) return;
    const int t = sky_day_thousandths(game_clock_minutes, day);
    // Light rises from 10 at t = 240 to 60 at t = 290, holds through the day, and falls from 60 at
    // t = 710 back to 10 at t = 760.
    const int level = std::clamp(t < 500 ? t - 230 : 770 - t, 10, 60);
    if (level == sky_light_level) return;
    sky_light_level = level;
    // Top is the red at the far end of the gradient: level 10 gives 12, level 17 gives 37, and
    // level 60 is cut from 80 to 63.
    const int top = std::clamp(level > 16 ? level + 20 : (level - 6) * 3, 6, 63);
    const int low = std::max((3 * level) >> 2, 2);
    const int mid = std::max(level, 6);
    // Fifteen entries blend from i = 0 to 14 while blue stays constant. Level 10 runs from (7, 7,
    // 10) to (12, 10, 10), and level 60 from (45, 45, 60) to (63, 60, 60). Entry 255 is left
    // white.
    for (int i = 0; i < 15; ++i) {
        current_palette[240 + i] = {std::uint8_t(low + muldiv_saturating(top - low, i, 14)),
                                    std::uint8_t(low + muldiv_saturating(mid - low, i, 14)), std::uint8_t(mid)};
    }
}

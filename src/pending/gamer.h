#pragma once
// Temporary: the shape of the commander record that the outer loop uses, until the commander area is
// built. Its operations are placeholders in pending/crew.cpp.
#include <cstdint>
#include <string>

enum : std::int16_t { GAME_MODE_ROAM = 0, GAME_MODE_CAMPAIGN = 1, GAME_MODE_INSTANT_ACTION = 2 };

class Gamer {
  public:
    Gamer();
    ~Gamer();
    Gamer(const Gamer&) = delete;
    Gamer& operator=(const Gamer&) = delete;

    void new_game(int value);
    // 0 when the profile's saved game was loaded.
    std::int16_t load_last_game();

    std::int16_t status = 0;
    std::int16_t game_mode = GAME_MODE_ROAM;
    std::string ship_model_file;
    int no_save = 0;
};

#pragma once
// Temporary: the shape of the commander record that the outer loop uses, until the commander area is
// built. Its operations are placeholders in pending/crew.cpp.
#include <cstdint>
#include <string>

struct AssetClass;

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
    // Reloads weapon pod i with its item after its probe was lost.
    void reload_weapon_pod(int i);

    const char* Name();
    void add_service_points(int n);
    // The queue of crew reports waiting to be shown: count rewinds it, drop removes the current one.
    int crew_report_count();
    int crew_report_speaker();
    const char* crew_report_text();
    const char* crew_report_voice1();
    const char* crew_report_voice2();
    void drop_crew_report();
    // Puts an intruder aboard at a ship-interior place: its roster index, 255 when no post was free.
    int take_aboard_intruders(int location);

    std::int16_t status = 0; // 0 ACTIVE, 1 court-martialled, 2 KILLED IN ACTION, 3 retired, 4 MISSING
    std::int16_t game_mode = GAME_MODE_ROAM;
    std::int16_t career = 0;    // 0 COMMANDER
    std::int16_t tow_order = 0; // 1: a tow to a station is under way
    int tow_due_minute = 0;     // the game minute the tow arrives
    std::string ship_model_file;
    std::string texture_text; // texture of the commander's person model
    int no_save = 0;
};

// The commander record, null when none exists.
extern Gamer* gamer;

// The ship class of the player's capital ship, null when it has none.
AssetClass* player_asset_record();

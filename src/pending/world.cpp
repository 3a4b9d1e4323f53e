// Placeholders of the world.
#include "world/waypoints.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "world/probes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/mission_files.h"
#include "world/placement.h"
#include "world/saved_game.h"
#include "world/script_interpreter.h"
#include "world/scenario.h"
#include "world/waypoints.h"

// Holds the one definition of a few global variables, and no functions. Static initialisation sets
// them to zero or null before main runs, so a reader tests the two object pointers and each text
// slot before use.
std::uint8_t key_command_display_toggle = 0;
std::uint8_t alternative_control_mode = 0;
int planet_time_offset = 0;
WorldObject* camera_second_object = nullptr;
WorldObject* camera_third_object = nullptr;
char* commlink_speaker_texts[15] = {};


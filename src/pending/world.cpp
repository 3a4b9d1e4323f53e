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

void anomaly_update(Region*, int)
{
    ORVAX_PENDING();
}
int save_game()
{
    ORVAX_PENDING();
    return 0;
}
// Until the saved game exists no game is restored; the first steps of every restore still run: the
// script flags are cleared and, with a commander, the profile number is taken from the configuration.
int restore_game()
{
    ORVAX_PENDING();
    std::memset(script_id_flags, 0, sizeof script_id_flags);
    if (gamer) loaded_profile = game_config.GetPlayerProfile();
    return 0;
}
void probes_sync()
{
    ORVAX_PENDING();
}

char probe_report_text[PROBE_REPORT_TEXT_SIZE] = {};
void probe_report_in_region(int code, Region*)
{
    ORVAX_PENDING();
    pending_record("probe_report_in_region", nullptr, nullptr, code, probe_report_text);
}

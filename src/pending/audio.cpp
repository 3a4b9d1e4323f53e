// Placeholders of sound, music and the cut-scenes, and the profile and configuration screens.
#include "audio/cutscene.h"
#include "audio/sound.h"
#include "core/frame_state.h"
#include "world/fleet_records.h"
#include "core/input_queues.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "pending/music_stream.h"
#include "audio/sound_system.h"
#include "screens/options_screen.h"
#include "screens/profiles.h"

void music_play()
{
    ORVAX_PENDING();
}
void music_stop()
{
    ORVAX_PENDING();
}
void music_update()
{
    ORVAX_PENDING();
}
void music_previous_track()
{
    ORVAX_PENDING();
    pending_record("music_previous_track", nullptr);
}
void music_next_track()
{
    ORVAX_PENDING();
    pending_record("music_next_track", nullptr);
}
void music_build_playlist()
{
    ORVAX_PENDING();
}
int MusicStream::Open(const char*, SoundBuffer*)
{
    ORVAX_PENDING();
    return 0;
}
int SoundBuffer::Refill()
{
    ORVAX_PENDING();
    return 1;
}

int PlayCutscene(const char*, PlatformWindow*, void*, int)
{
    ORVAX_PENDING();
    return 0;
}


// Until the front end exists the player goes straight back to flight; a new commander starts the demo
// scenario as the new-commander screen would: its scenario, region, ship, start place and the station the
// ship is docked at, a Terran of EarthCom.
int frontend_from_game()
{
    ORVAX_PENDING();
    pending_record("frontend_from_game", nullptr);
    if (window_close_requested()) return 1;
    constexpr std::int16_t screen_new_commander = 10;
    if (active_screen == screen_new_commander && gamer) {
        // The demo carrier as the new commander's ship: the record set up anew for it, with its crew.
        set_text(gamer->asset_model, "KSTRIDER.3D");
        set_text(gamer->asset_class, "KAVRENSTRIDER");
        const std::int32_t instant_action_kind = gamer->instant_action_kind;
        default_gamer();
        gamer->instant_action_kind = instant_action_kind;
        set_text(gamer->scenario_file, "cmdr_R0000");
        set_text(gamer->start_region, "Tarsis");
        set_text(gamer->asset_class, "KAVRENSTRIDER");
        set_text(gamer->primary_launch_base, "Tarsis");
        set_text(gamer->dock_location, "Tarsis Dock");
        gamer->race = 1;
        gamer->caste = 0;
    }
    active_screen = SCREEN_FLIGHT;
    return 0;
}
void post_restart_step()
{
    ORVAX_PENDING();
}

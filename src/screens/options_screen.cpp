/*
 * Runs the configuration screen over a game in progress and carries its changes into the running
 * program; it also saves the player's profile. options_screen takes one snapshot of the settings
 * before the screen and one after, and restarts or resets just the parts whose values differ,
 * except for shader quality, which is set on each return. save_profile notes the player's
 * location, optionally runs a strategic step, and then writes the save slot and the configuration.
 */
#include "screens/options_screen.h"

#include "audio/sound.h"
#include "commands/controls.h"
#include "commands/keyboard.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "crew/gamer.h"
#include "crew/strategic_step.h"
#include "data/connect.h"
#include "effects/palette.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "screens/config_screen.h"
#include "screens/frontend_dispatch.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/game_options.h"
#include "screens/profiles.h"
#include "screens/screen_image.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

void (*options_applied_observer)(const char* what) = nullptr;

namespace {

constexpr std::int16_t kConfigScreen = 7;

void applied(const char* what)
{
    if (options_applied_observer) options_applied_observer(what);
}

// The settings whose change the game has to act on.
struct AppliedSettings {
    // A difference in one of the first four fields restarts the sound, one in antialias resizes
    // the window, and the last two each have a step of their own.
    bool effects = false;
    bool music = false;
    int effects_volume = 0;
    int music_volume = 0;
    int antialias = 0;
    float gamma = 1.0f;
    bool environment_map = false;
};

AppliedSettings current_settings()
{
    AppliedSettings s;
    s.effects = game_config.GetBool("Effects");
    s.music = game_config.GetBool("Music");
    s.effects_volume = game_config.GetInt("SoundFXVolume");
    s.music_volume = game_config.GetInt("MusicVolume");
    s.antialias = game_config.GetFullScreenAA();
    const char* gamma = game_config.GetGamma();
    // A missing gamma or "OFF" in any case counts as 1.0, so switching between "OFF" and "1.0" is
    // no change.
    s.gamma = !gamma || strcasecmp(gamma, "OFF") == 0 ? 1.0f : float(std::atof(gamma));
    s.environment_map = game_config.GetEnvironmentMap();
    return s;
}

// "WxH": 640 and 480 when the setting is missing, a height of 480 without an 'x'.
void resolution_setting(int& width, int& height)
{
    width = 640;
    height = 480;
    const char* text = game_config.GetResolution();
    if (!text || !*text) return;
    width = std::atoi(text);
    // For "1024x768", atoi stops at the 'x' and gives 1024, and the height is read from the
    // character after it.
    const char* x = std::strchr(text, 'x');
    height = x ? std::atoi(x + 1) : 480;
}

} // namespace

void options_screen(int in_game)
{
    config_in_game = in_game;
    // The size in use on entry. The end of the function compares it with the resolution setting,
    // not with the earlier setting, so a window that already differed from its setting is resized
    // too.
    const int width = screen_width, height = screen_height;
    const Region* region = player_object ? player_object->region : nullptr;

    game_config.Write();
    flush_keys();
    // Has to be taken before frontend_enter, while the settings still hold the values the game is
    // running with.
    const AppliedSettings before = current_settings();

    // The flag and the render target stay set for the whole of frontend_enter and are both undone
    // after it. Without a device the screen still runs; only the drawing calls are skipped.
    virtual_screen_active = 1;
    if (gfx_device) {
        gfx_device->Clear(1);
        gfx_device->BeginRenderToTexture(virtual_back_buffer);
        gfx_device->Clear(1);
        gfx_device->ShowCursor(1);
    }
    active_screen = kConfigScreen;
    frontend_enter(kConfigScreen);
    if (gfx_device) gfx_device->EndRenderToTexture();
    virtual_screen_active = 0;

    // The click that left the screen is let go of first; each wait is a frame.
    for (;;) {
        pump_messages();
        // The mask tests the three lowest button bits. A request to close the window ends the wait
        // even while a button is held.
        if ((mouse_buttons & 7) == 0 || window_close_requested()) break;
        screen_flip();
    }

    planet_texture_cache_clear();
    palette_load(nullptr, 0);
    // A region without a planet surface passes a null palette name; with no region, the plain load
    // above is the last word.
    if (region) palette_load(region->planet_surface ? region->palette_name : nullptr, region->planet_surface);

    keyboard_open();
    const AppliedSettings after = current_settings();
    // One difference among the four is enough for a full restart of the sound, and the observer
    // hears of it once.
    if (after.effects != before.effects || after.music != before.music ||
        after.effects_volume != before.effects_volume || after.music_volume != before.music_volume) {
        sound_shutdown();
        sound_init();
        applied("sound-restart");
    }
    control_open();

    int resolution_width = 0, resolution_height = 0;
    resolution_setting(resolution_width, resolution_height);

    if (player_object) {
        sound_update_engine(player_object);
        applied_view_mode = -1;
    }

    char line[48];
    ShaderManager* shaders = ShaderManager::Instance();
    if (after.environment_map != before.environment_map) {
        shaders->SetEnvironmentMapping(after.environment_map);
        std::snprintf(line, sizeof line, "envmap %d", after.environment_map ? 1 : 0);
        applied(line);
    }
    const char* quality = option_lighting_quality();
    // The comparison is case-sensitive, and any text other than "LOW" or "MEDIUM" gives level 2.
    const int level = std::strcmp(quality, "LOW") == 0 ? 0 : std::strcmp(quality, "MEDIUM") == 0 ? 1 : 2;
    shaders->SetQuality(level);
    std::snprintf(line, sizeof line, "quality %d", level);
    applied(line);

    if (after.gamma != before.gamma) {
        if (gfx_device) gfx_device->SetGamma(after.gamma);
        std::snprintf(line, sizeof line, "gamma %.1f", double(after.gamma));
        applied(line);
    }

    // A change of antialiasing alone also goes through the resize, with the size unchanged. The
    // cached bitmap textures are released before the window is resized.
    if (width != resolution_width || height != resolution_height || after.antialias != before.antialias) {
        free_bitmap_texture_cache();
        if (window_resize) window_resize(resolution_width, resolution_height);
        std::snprintf(line, sizeof line, "resize %dx%d", resolution_width, resolution_height);
        applied(line);
    }
}

// Answers 0 on every path, so the result does not tell whether anything was saved. Without a
// commander record, or in instant action, nothing is done at all.
int save_profile(int run_step)
{
    if (!gamer || gamer->assignment == GAME_MODE_INSTANT_ACTION || gamer->instant_action_kind != 0) return 0;
    // Comes before the strategic step and the save, so both work with the present location. This
    // test reads the current slot, while the save below goes by the profile number in the
    // configuration.
    if (current_save_slot >= 0 && current_save_slot <= 9) player_store_location();
    if (run_step) {
        strategic_prepare();
        elapse_time();
        strategic_finish();
    }
    return_screen = active_screen;
    const std::int32_t profile = game_config.GetPlayerProfile();
    // Profiles 0..9 have a save slot; any other number (99 for none) saves no slot.
    if (profile >= 0 && profile <= 9) {
        char text[48];
        std::snprintf(text, sizeof text, "Save Game Profile %d", profile);
        gamer->write_captains_log("System: ", text);
        gamer->save_current_slot();
        if (debug_log_is_open()) debug_printf("Player profile %d saved status(%d) \n", profile, gamer->status);
    }
    if (debug_log_is_open()) debug_printf("Writing qxconfig.ini with index %d\n", profile);
    // Written even when no slot was saved: profile 99 skips the block above but still reaches
    // this.
    game_config.Write();
    return 0;
}

void player_store_location()
{
    if (!player_object || !player_object->region) return;
    const Region* record = player_object->region;
    // The index is checked against the table before the name is read; outside it, the stored
    // location stays as it was.
    if (record->index < 0 || record->index >= region_count) return;
    const char* name = regions[record->index].name;
    if (!name) return;
    char text[20];
    std::snprintf(text, sizeof text, "%s", name);
    // Measured on the cut copy, so the index used below stays inside the buffer. The test for a
    // length above 0 matters because 0 - 1 would wrap round in an unsigned type.
    const std::size_t length = std::strlen(text);
    // A region in space is named after its place with a final Z ("TARSISZ" is TARSIS's space): the place
    // is the name less its last letter.
    if (record->planet_surface == 0 && length > 0) text[length - 1] = 0;
    if (gamer) gamer->set_location_text(text);
}

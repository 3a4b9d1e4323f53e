/*
 * Builds the process-wide tables and devices, runs the loop that alternates the main menu with the
 * game, and takes everything down again. game_main calls init once; each turn of its loop then
 * picks a screen from the menu's result, hands control to game_update, and afterwards saves and
 * frees the world. The turns share gamer, active_screen with return_screen, and frame_scope, whose
 * object brackets one rendered frame. Order matters at both ends: init opens the resource sets
 * before it loads the data files, and shutdown clears the frame and window hooks before it
 * releases the tables.
 */
#include "game/game_main.h"
#include "game/test_hooks.h"

#include "audio/sound.h"
#include "commands/controls.h"
#include "commands/keyboard.h"
#include "core/debug_log.h"
#include "core/angles.h"
#include "core/fatal_error.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "game/game_update.h"
#include "game/graphics_kernel.h"
#include "core/input_devices.h"
#include "game/process_start.h"
#include "core/resource_set.h"
#include "game/start_menu.h"
#include "game/test_hooks.h"
#include "core/start_switches.h"
#include "core/working_dir.h"
#include "crew/crew_messages.h"
#include "data/alliance.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/routes.h"
#include "data/definition_files.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "data/string_intern.h"
#include "dynamics/explosion_files.h"
#include "effects/scenery.h"
#include "gfx/bitmaps.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "gfx/gfx_device.h"
#include "audio/sound_system.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "screens/profiles.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/mission_files.h"
#include "world/world_random.h"

#include "core/program_shutdown.h"
#include "data/resource_access.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>

FrameScope* frame_scope = nullptr;
int shutdown_done = 0;
int resources_opened = 0;
std::string working_dir;

namespace {

// Front-end screen ids that the outer loop sets.
constexpr std::int16_t screen_new_commander = 10;
constexpr std::int16_t screen_flight = 20;
constexpr std::int16_t screen_returning = 25;
constexpr std::int16_t screen_restore = 26;
constexpr std::int16_t screen_career = 27;



// A Resolution text as width and height, 640x480 when there is none.
void configured_resolution(int& width, int& height)
{
    width = 640;
    height = 480;
    parse_resolution(game_config.GetString("Resolution"), width, height);
}

} // namespace

void init()
{
    set_program_shutdown(shutdown);
    // The loading screens draw whole frames of their own.
    frame_scope_open = [] {
        // An open frame is kept, because constructing a second FrameScope would end and present
        // the first one.
        if (frame_scope) return;
        frame_scope = new (std::nothrow) FrameScope;
        if (!frame_scope) out_of_memory("jxmain", __LINE__);
    };
    // The global is null before the destructor runs, so code reached from its message pump finds
    // no open frame. Closing without an open frame does nothing.
    frame_scope_close = [] { delete std::exchange(frame_scope, nullptr); };
    // The front end's loops present through the top's flip and size the window through it.
    frame_flip = flip_frame;
    window_resize = WindowResize;
    if (language_index != 0) language_select(language_index + 1);
    save_working_dir();

    const char* names[5];
    resource_set_names(names);
    for (int i = 0; i < 5; ++i) {
        resource_handles[i] = resource_open(names[i]);
        if (resource_handles[i] == 0) {
            char text[512];
            std::snprintf(text, sizeof text, "%s %s", message_text("JXFLIGHT_MFS_ERR1"), names[i]);
            fatal_error(text);
            shutdown();
            // resources_opened is still 0 here, so this shutdown call skips resource_close_all
            // before the process exits.
            std::exit(1);
        }
    }
    resource_main = resource_handles[0];
    debug_printf("Resource files loaded ok\n");

    asset_list.Load("assets.ini");
    debug_printf("assets.ini parsed ok\n");
    resources_opened = 1;

    game_srand(static_cast<std::uint32_t>(platform_time_seconds()));
    language_set(0);

    class_load("objclass.dat");
    debug_printf("objclass.dat loaded ok\n");
    objdefs_load("objdefs.dat");
    debug_printf("objdefs.dat loaded ok\n");
    class_verify();
    debug_printf("classes verified ok\n");
    connect_load("connect.dat");
    debug_printf("connect.dat loaded ok\n");

    debug_printf("randomising\n");
    int a = 0, b = 0;
    randomise_start(&a, &b);
    randomise(a);
    for (int& r : random_table) r = game_rand();

    debug_printf("Misc allocations\n");
    contact_list_init();
    bitmap_reset_clock();

    debug_printf("Setup sin() table\n");
    fill_sine_table();

    debug_printf("Allocate mtd states\n");
    fleet_records_init();

    debug_printf("Init new player object\n");
    gamer = new (std::nothrow) Gamer;
    if (!gamer) out_of_memory("jxmain", __LINE__);

    // The settings are read before the steps that depend on them: the input devices, the window
    // resolution and the player portrait are taken from game_config further down.
    game_config.Read();
    debug_printf("System files loaded ok\n");

    directinput_create(nullptr);
    game_config.OpenInputDevices(main_window, directinput);

    alliance_init();
    debug_printf("Race/Caste alliances loaded ok\n");

    debug_printf("WindowResize()\n");
    int width, height;
    configured_resolution(width, height);
    WindowResize(width, height);

    gfx_device = new (std::nothrow) GfxDevice(0);
    if (!gfx_device) out_of_memory("jxmain", __LINE__);
    graphics_init(main_window);

    debug_printf("palette_load()\n");
    palette_load(nullptr, 0);
    debug_printf("Initialise Commlink\n");
    commlink_init();
    debug_printf("Initialise pte\n");
    pte_init();
    debug_printf("sound_init()\n");
    sound_init();
    debug_printf("keyboard_open()\n");
    keyboard_open();
    debug_printf("Initialise debris\n");
    debris_init();
    debug_printf("Initialise stars\n");
    stars_init();
    debug_printf("Initialise planet\n");
    planet_init();
    debug_printf("control_open()\n");
    control_open();
    debug_printf("init() completed\n");

    if (gfx_device) {
        gfx_device->SetTextureSources(resource_main, resource_handles[2]);
        gfx_device->SetCursorImage("cursor01.tga", 0, 0);
        gfx_device->ShowCursor(1);
    }
    game_config.FindPlayerPortrait();
}

// The menu's result steers each turn: 1 leaves the program, 5 starts an instant action, 7 opens
// the career screen and 8 the restore screen. Another result resumes the loaded career, or opens
// the career screen when there is none. The codes of game_update are a separate set, in which 1
// also ends the program and 3 skips the saves.
int game_main()
{
    std::error_code ec;
    working_dir = std::filesystem::current_path(ec).string();
    // Unbuffered output appears at once, so the last lines are not lost when the process ends
    // abruptly.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    message_tree_reset();
    language_set(0);
    player_object = nullptr;

    init();
    path_remove(save_path("player.sav"));
    path_remove(save_path("player.log"));

    for (;;) {
        if (gfx_device) {
            // Set again on each turn, so settings changed during the previous turn reach the
            // device.
            gfx_device->SetHardwareTL(game_config.GetHardwareTL());
            gfx_device->SetCompressedTextures(game_config.GetCompressedTextures());
            gfx_device->SetSpecularLighting(game_config.GetSpecularLighting());
        }
        // Goes with a null gamer: it is set when there was none or when load_last_game returned
        // nonzero and the object was discarded.
        bool new_career = false;
        if (!gamer) {
            new_career = true;
        } else if (gamer->load_last_game() != 0) {
            delete gamer;
            gamer = nullptr;
            new_career = true;
        } else {
            // A career that stopped on screen 25 resumes in flight, screen 20.
            if (return_screen == screen_returning) return_screen = screen_flight;
            active_screen = return_screen;
        }

        music_play();
        int result = main_menu();
        music_stop();
        if (result == 1) {
            test_hooks_write_audio_capture();
            break;
        }

        if (result == 5) {
            // An instant action replaces the loaded career's object with a fresh one. Clearing
            // new_career keeps the branches below from deleting it again; they then set
            // active_screen to 10, while return_screen stays at 20.
            delete gamer;
            gamer = new (std::nothrow) Gamer;
            if (!gamer) out_of_memory("jxmain", __LINE__);
            set_text(gamer->asset_model, "icmk2.3d");
            gamer->new_game(33);
            gamer->assignment = GAME_MODE_INSTANT_ACTION;
            new_career = false;
            active_screen = return_screen = screen_flight;
        }
        if (result == 7 || result == 8) {
            // The career screen of the ten profiles: a new career on an empty one, or a profile (or one of
            // its slots) restored. Left, it loads the current profile's career again and ends the game.
            if (new_career) {
                delete gamer;
                gamer = nullptr;
            }
            active_screen = result == 7 ? screen_career : screen_restore;
        } else if (new_career) {
            delete gamer;
            gamer = nullptr;
            active_screen = screen_career;
        } else if (result == 5) {
            active_screen = screen_new_commander;
            gamer->instant_action_kind = 1;
        } else {
            active_screen = return_screen;
        }

        // From here result holds the code of game_update, no longer the menu's.
        result = game_update();
        test_hooks_game_done();
        sound_shutdown();
        // The save comes before free_world, while the world still exists. Result 3, a missing
        // gamer and an instant action leave the saved career as it was.
        if (result != 3 && gamer && gamer->assignment != GAME_MODE_INSTANT_ACTION) {
            save_game();
            save_profile(0);
        }
        // The value -1 makes the next game_update call restart before it flies.
        loaded_profile = -1;
        free_world();
        // On this path free_world and sound_shutdown run a second time in shutdown, so both have
        // to accept a repeated call.
        if (result == 1) break;
        sound_init();
    }
    return shutdown();
}

int shutdown()
{
    explosion_settings_close();
    if (shutdown_done) return 0;
    // Set before the releases begin, so a nested call made from one of them returns at once.
    shutdown_done = 1;
    debug_printf("-- Game shutting down --\n");
    // The loading screens and the front end's loops reach this code through these four hooks;
    // cleared, they start no new frame during the releases.
    frame_scope_open = nullptr;
    frame_scope_close = nullptr;
    frame_flip = nullptr;
    window_resize = nullptr;
    sound_shutdown();
    if (resources_opened) resource_close_all();
    flush_keys();
    if (gamer) {
        definitions_free();
        delete gamer;
        gamer = nullptr;
    }
    // The terrain engine stops before the world goes: the world's flush would otherwise restart it and
    // read its files from the resource sets closed above.
    pte_free();
    free_world();
    free_static_data();
    class_free_all();
    free_working_dir();
    debug_log_close();
    if (sound_system) {
        delete sound_system;
        sound_system = nullptr;
    }
    return 0;
}

void free_static_data()
{
    planet_textures_free();
    g2d_free();
    contact_list_free();
    objdefs_free();
    route_cache_free();
    regions_free();
    fleet_records_free_designations();
    intern_tree_free();
    bitmap_free_all();
    mission_texts_free();
    message_tree_free();
    // The frame loop passes frame_ms and 0 to these two; here no time passes and the second
    // argument is 1.
    bitmap_age(0, 1);
    expire_debris(0, 1);
}

FrameScope::FrameScope()
{
    // The global still names the old frame at this point, since callers assign the new one only
    // after the constructor returns. It is cleared first so the old frame is deleted once.
    if (frame_scope) {
        FrameScope* previous = frame_scope;
        frame_scope = nullptr;
        delete previous;
    }
    if (gfx_device) gfx_device->BeginScene();
    clear_frame();
    if (gfx_device) {
        gfx_device->LoadIdentityMWM();
        // Each frame sets these states afresh, so changes made to them by the previous frame's
        // drawing do not carry over.
        gfx_device->SetState(8, 0);
        gfx_device->SetState(12, 0);
        gfx_device->SetState(0, 0);
        gfx_device->SetState(2, 1);
        gfx_device->SetState(13, -2);
        gfx_device->SetState(5, 3);
        gfx_device->SetState(7, 1);
        gfx_device->FlushText();
    }
    g2d_end_flat();
    reset_clip_window();
}

FrameScope::~FrameScope()
{
    if (gfx_device) gfx_device->EndScene();
    pump_messages();
    flip_frame();
}

// The graphics start-up: the device in the configured display mode, the settings that shape its
// drawing, and the 640 x 480 virtual screen into which the front end draws.
#include "game/graphics_kernel.h"

#include "core/fatal_error.h"
#include "core/config_file.h"
#include "core/game_config.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "core/start_switches.h"
#include "core/vector.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "hud/g2d.h"
#include "models/model_preload.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "terrain/planets.h"
#include "models/tag_effects.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace {

[[noreturn]] void graphics_fatal(const char* text)
{
    fatal_error(text);
    gfx_device = nullptr;
    shutdown();
    std::exit(1);
}

} // namespace

int texture_filtering_mode(const char* text)
{
    if (!text) return 2;
    if (std::strcmp(text, "BILINEAR") == 0 || std::strcmp(text, "TRILINEAR") == 0) return 0;
    if (std::strcmp(text, "ANISO NORMAL") == 0) return 1;
    return 2;
}

float gamma_setting(const char* text)
{
    if (!text || strcasecmp(text, "OFF") == 0) return 1.0f;
    // The leading number in the "C" rules; text without one gives 0, as the setting always did.
    return float(setting_parse_float(text));
}

int graphics_init(PlatformWindow* window)
{
    back_buffer_depth = 32;
    if (display_mode == 0)
        gfx_device->SetDisplaySettings(0, back_buffer_width, back_buffer_height, 32, 2, 0);
    else
        gfx_device->SetDisplaySettings(1, 0, 0, 0, 2, 0);
    ShaderManager::RegisterDeviceClient();
    effect_list_register_device_client();
    if (gfx_device->Create(window) == -1) graphics_fatal("Graphics Kernel Init Failed!");
    if (gfx_device->GetVertexShaderVersion() < 1.1f || gfx_device->GetPixelShaderVersion() < 1.1f)
        graphics_fatal("FATAL: Video card does not support pixel and vertex shader 1.1");
    gfx_device->default_texture_format = 21;
    texture_size_probe = gfx_texture_size;

    gfx_device->SetCompressedTextures(game_config.GetCompressedTextures());
    gfx_device->SetSpecularLighting(game_config.GetSpecularLighting());
    gfx_device->SetHardwareTL(game_config.GetHardwareTL());
    ShaderManager::Instance()->SetTextureFiltering(texture_filtering_mode(game_config.GetTextureFiltering()));
    gfx_device->SetMultiSampleType(game_config.GetFullScreenAA());
    gfx_device->SetGamma(gamma_setting(game_config.GetGamma()));
    ShaderManager::Instance()->SetEnvironmentMapping(game_config.GetEnvironmentMap());

    // A plain effect added and removed at once makes the global effect list the current one.
    effect_list.Remove(effect_list.Add(create_plain_effect(Vector(0.0f, 0.0f, 0.0f), "", 0)));
    {
        // Read from the game directory, never from the resource sets; a missing file leaves the
        // effects with the settings they are made with.
        std::ifstream sfx(path_resolve("qxsfx.ini"));
        EffectDefinitionStore::Load(sfx);
    }

    // Resident before the first explosion: the fireball volume textures.
    gfx_device->LoadTexture("explosion.dds", 0, 1025, 0, 0);
    gfx_device->LoadTexture("explosion2.dds", 0, 1025, 0, 0);
    gfx_device->LoadTexture("explosion3.dds", 0, 1025, 0, 0);
    if (game_config.GetPreloadModels()) preload_all_models();
    if (game_config.GetPreloadSkelModels()) preload_crew_models();

    platform_window_show(window);
    window_recentre(window);
    gfx_device->Clear(1);
    virtual_back_buffer = gfx_device->CreateTexture(640, 480, "Virtual Backbuffer", 0, 4);
    if (virtual_back_buffer < 0) fatal_error("Can't create virtual framebuffer!");
    return 0;
}

void graphics_shutdown()
{
    free_preloaded_models();
    free_crew_models();
    free_tag_picture_tables();
    free_bitmap_texture_cache();
    texture_size_probe = nullptr;
    if (!gfx_device) return;
    gfx_device->EndScene();
    gfx_device->ReleaseTexture(virtual_back_buffer);
    pte_free();
    gfx_device->Shutdown();
}

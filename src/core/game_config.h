#pragma once
#include "core/config_file.h"

#include <optional>
#include <string>

// The game's configuration: "qxconfig.ini" with the game's 62 default key bindings and 98 settings,
// and the player's portrait picture.

inline constexpr int game_binding_count = 62;
inline constexpr int game_setting_count = 98;
extern const KeyBindingRow game_key_bindings[game_binding_count];
extern const SettingDescriptor game_settings[game_setting_count];

class GameConfig : public ConfigFile {
  public:
    // Builds the tables and opens "qxconfig.ini" in the current directory.
    GameConfig();
    // The process-wide object before the program builds it: no tables, nothing read.
    struct Unbuilt {};
    explicit GameConfig(Unbuilt) {}
    ~GameConfig() override;

    // What the first constructor does, for the process-wide object.
    void Build();

    bool GetSpecularLighting() { return GetBool("SpecularLighting"); }
    bool GetCompressedTextures() { return GetBool("CompressedTextures"); }
    bool GetHardwareTL() { return GetBool("HardwareTL"); }
    std::int32_t GetPlayerProfile() { return GetInt("PlayerProfile"); }
    const char* GetResolution() { return GetString("Resolution"); }
    bool GetPreloadModels() { return GetBool("PreloadModels"); }
    bool GetOptimizeModels() { return GetBool("OptimizeModels"); }
    bool GetPreloadSkelModels() { return GetBool("PreloadSkelModels"); }
    std::int32_t GetFullScreenAA() { return GetInt("FullScreenAA"); }
    const char* GetGamma() { return GetString("Gamma"); }
    bool GetEnvironmentMap() { return GetBool("EnvironmentMap"); }
    const char* GetTextureFiltering() { return GetString("TextureFiltering"); }
    const char* GetNpcCraftGunSounds() { return GetString("NpcCraftGunSounds"); }
    // 1 when impact damage is shown. The setting is a switch (TRUE/FALSE), so it is read as one.
    std::int32_t GetImpactDamageFX() { return GetBool("ImpactDamageFX") ? 1 : 0; }

    // The effect and terrain detail switches, read again every frame.
    bool option_flight_path_trails() { return GetBool("FlightPathTrails"); }
    bool option_hyperspace_fx() { return GetBool("HyperspaceFX"); }
    bool option_hyper_jump_fx() { return GetBool("HyperJumpFX"); }
    bool option_cloak_fx() { return GetBool("CloakFX"); }
    bool option_non_player_fx() { return GetBool("NonPlayerFX"); }
    bool option_dynamic_stars_fx() { return GetBool("DynamicStarsFX"); }
    bool option_leak_damage_fx() { return GetBool("LeakDamageFX"); }
    bool option_exploding_child_particle_fx() { return GetBool("ExplodingChildParticleFX"); }
    bool option_explosion_fragments() { return GetBool("ExplosionFragments"); }
    bool option_pte_grass() { return GetBool("PteGrass"); }
    bool option_pte_trees() { return GetBool("PteTrees"); }
    bool option_pte_tree_models() { return GetBool("PteTreeModels"); }
    bool option_pte_flocks() { return GetBool("PteFlocks"); }
    bool option_pte_ocean_detail_mesh() { return GetBool("PteOceanDetailMesh"); }
    bool option_pte_ocean_detail_texture() { return GetBool("PteOceanDetailTexture"); }
    bool option_pte_ground_detail_mesh() { return GetBool("PteGroundDetailMesh"); }
    bool option_pte_ground_detail_texture() { return GetBool("PteGroundDetailTexture"); }
    bool option_pte_cloud_plane() { return GetBool("PteCloudPlane"); }
    bool option_pte_no_cloud_shader() { return GetBool("PteNoCloudShader"); }
    bool option_pte_no_ocean_shader() { return GetBool("PteNoOceanShader"); }

    // Looks for the player's portrait (a 128 x 128 picture) once per run, through texture_size_probe.
    void FindPlayerPortrait();
    // The portrait's file name, null until one is found.
    const char* PortraitName() const { return portrait_name ? portrait_name->c_str() : nullptr; }

    std::optional<std::string> portrait_name;
};

// The one game configuration. The program builds it first thing (game_config_build), before anything
// else runs; until then it has no bindings or settings.
extern GameConfig game_config;

// How the portrait search learns a picture's size: the graphics device loads it as a texture. The
// graphics start-up sets it; while it is null (no device) no portrait is looked for. False when the
// picture cannot be loaded.
extern bool (*texture_size_probe)(const char* name, int& width, int& height);
void game_config_build();

// The setting OptimizeModels of the game configuration.
bool config_optimize_models();

/*
 * Defines two parallel tables and the storage for the current switch values. A RenderSwitch value
 * indexes the key, the getter and the stored byte alike: SWITCH_PTE_GRASS is 4 and selects
 * "PteGrass", option_pte_grass and render_switches[4].
 */
#include "core/render_switches.h"

#include "core/game_config.h"

const char* const render_switch_keys[RENDER_SWITCH_COUNT] = {
    "DynamicStarsFX",
    "LeakDamageFX",
    "ExplodingChildParticleFX",
    "ExplosionFragments",
    "PteGrass",
    "PteTrees",
    "PteTreeModels",
    "PteFlocks",
    "PteOceanDetailMesh",
    "PteOceanDetailTexture",
    "PteGroundDetailMesh",
    "PteGroundDetailTexture",
    "PteCloudPlane",
    "PteNoCloudShader",
    "PteNoOceanShader",
    "NonPlayerFX",
    "HyperspaceFX",
    "HyperJumpFX",
    "CloakFX",
    "FlightPathTrails",
};

// Too many entries fail to compile, but a forgotten one only shifts those after it and leaves a
// null pointer at the end. Add a switch at the same position in the enum and both tables.
const RenderSwitchGetter render_switch_getters[RENDER_SWITCH_COUNT] = {
    &GameConfig::option_dynamic_stars_fx,
    &GameConfig::option_leak_damage_fx,
    &GameConfig::option_exploding_child_particle_fx,
    &GameConfig::option_explosion_fragments,
    &GameConfig::option_pte_grass,
    &GameConfig::option_pte_trees,
    &GameConfig::option_pte_tree_models,
    &GameConfig::option_pte_flocks,
    &GameConfig::option_pte_ocean_detail_mesh,
    &GameConfig::option_pte_ocean_detail_texture,
    &GameConfig::option_pte_ground_detail_mesh,
    &GameConfig::option_pte_ground_detail_texture,
    &GameConfig::option_pte_cloud_plane,
    &GameConfig::option_pte_no_cloud_shader,
    &GameConfig::option_pte_no_ocean_shader,
    &GameConfig::option_non_player_fx,
    &GameConfig::option_hyperspace_fx,
    &GameConfig::option_hyper_jump_fx,
    &GameConfig::option_cloak_fx,
    &GameConfig::option_flight_path_trails,
};

// Every switch reads as 0 until the configuration is first copied in.
std::uint8_t render_switches[RENDER_SWITCH_COUNT] = {};
std::uint8_t specular_switch = 0;

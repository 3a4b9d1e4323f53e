#pragma once
#include <cstdint>

// The renderers' option switches, copied from the configuration at the start of every render step, so
// a change in the options screen shows from the next frame on.

enum RenderSwitch {
    SWITCH_DYNAMIC_STARS_FX,
    SWITCH_LEAK_DAMAGE_FX,
    SWITCH_EXPLODING_CHILD_PARTICLE_FX,
    SWITCH_EXPLOSION_FRAGMENTS,
    SWITCH_PTE_GRASS,
    SWITCH_PTE_TREES,
    SWITCH_PTE_TREE_MODELS,
    SWITCH_PTE_FLOCKS,
    SWITCH_PTE_OCEAN_DETAIL_MESH,
    SWITCH_PTE_OCEAN_DETAIL_TEXTURE,
    SWITCH_PTE_GROUND_DETAIL_MESH,
    SWITCH_PTE_GROUND_DETAIL_TEXTURE,
    SWITCH_PTE_CLOUD_PLANE,
    SWITCH_PTE_NO_CLOUD_SHADER,
    SWITCH_PTE_NO_OCEAN_SHADER,
    SWITCH_NON_PLAYER_FX,
    SWITCH_HYPERSPACE_FX,
    SWITCH_HYPER_JUMP_FX,
    SWITCH_CLOAK_FX,
    SWITCH_FLIGHT_PATH_TRAILS,
    RENDER_SWITCH_COUNT
};

// The configuration key of each switch, in the order above.
extern const char* const render_switch_keys[RENDER_SWITCH_COUNT];

class GameConfig;
// The getter of each switch, in the order above.
using RenderSwitchGetter = bool (GameConfig::*)();
extern const RenderSwitchGetter render_switch_getters[RENDER_SWITCH_COUNT];
extern std::uint8_t render_switches[RENDER_SWITCH_COUNT];
extern std::uint8_t specular_switch; // the SpecularLighting setting

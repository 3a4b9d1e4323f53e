#include "core/render_switches.h"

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

std::uint8_t render_switches[RENDER_SWITCH_COUNT] = {};
std::uint8_t specular_switch = 0;

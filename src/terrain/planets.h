#pragma once

void pte_init();
void pte_free();
void planet_init();
void planet_textures_free();
// Forgets the most recently used planet texture names.
void planet_texture_cache_clear();
// The configuration value OptimizeModels.
bool config_optimize_models();

#pragma once

void pte_init();
void pte_free();
void planet_init();
void planet_textures_free();
// The configuration value OptimizeModels.
bool config_optimize_models();

#pragma once

// Models loaded once at graphics start-up so that their first use costs nothing.
void preload_all_models();
void preload_crew_models();
void free_preloaded_models();
void free_crew_models();

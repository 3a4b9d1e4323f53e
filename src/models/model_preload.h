#pragma once
#include <vector>

class ModelNode;

// Models loaded once at graphics start-up so that their first use costs little: every object model of
// the game directory's "Models" folder (keyed by their full path), and the crew, officer and marine
// models of persons on foot (by the names the person code loads them with, so their meshes are shared).
// The roots are never drawn; they are freed at shutdown.
extern std::vector<ModelNode*> preloaded_models;
extern std::vector<ModelNode*> crew_models;

void preload_all_models();
void preload_crew_models();
void free_preloaded_models();
void free_crew_models();

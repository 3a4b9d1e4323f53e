#pragma once
#include "core/matrix.h"

class ExplosionEmitter;
class Mesh;
class ModelNode;

// What the model drawing asks of the special effects for whole-model effects and break-ups.

// Glow callbacks queued with the cloaked and hyperjumping materials: each sets up its effect program for
// the mesh (the matrix is not used).
void draw_cloaked_mesh(float progress, Mesh* mesh, Matrix model_view);
void draw_hyperjump_mesh(float signed_progress, Mesh* mesh, Matrix model_view);
// The hyperjump program's "direction" constant (true: reversed).
void hyperjump_set_direction(bool reverse);
// The manager's flare texture drawn over a hyperjumping model; -1 while it has none.
int hyperjump_flare_texture();
// The fireball and the smoke emitter of a part that separates from a breaking model (null when none
// can be made); the caller registers them with the special-effects manager.
ExplosionEmitter* make_breakup_fireball(ModelNode* node);
ExplosionEmitter* make_node_emitter(ModelNode* node, int rate, int kind);

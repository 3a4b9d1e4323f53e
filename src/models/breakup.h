#pragma once

class ModelNode;

// A destroyed object's model falls apart: scaled, with its parts falling at the given acceleration (0 in
// space); its current frame is kept below its frame count.
void model_start_breakup(ModelNode* model, float scale, float fall_acceleration);

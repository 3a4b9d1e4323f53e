#pragma once
#include "core/matrix.h"

// The base of the emitters that the special-effects manager runs (fire and spark effects). The
// graphics device draws the emitters queued into a viewport when the viewport is left, with the
// captured matrix switched off for the call.
class ExplosionEmitter {
  public:
    virtual ~ExplosionEmitter();
    void Draw();
    // Keeps the device's current model-world and world-view matrices and the current viewport, and sets
    // use_captured_matrix.
    void CaptureWorldMatrix();

    // Draw with the matrix captured in the model pass, and only in the viewport of the capture.
    bool use_captured_matrix = false;
    // The model drawing clears it around a direct Draw and sets it again afterwards.
    bool deferred_draw = true;
    // Set by the model drawing when the node the emitter belongs to was culled this frame.
    bool hidden_this_frame = false;
    Matrix captured_world;
    Matrix captured_view;
    int captured_viewport = 0;
};

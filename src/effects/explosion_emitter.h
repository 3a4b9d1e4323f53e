#pragma once

// The base of the emitters that the special-effects manager runs (fire and spark effects). The
// graphics device draws the emitters queued into a viewport when the viewport is left, with the
// captured matrix switched off for the call.
class ExplosionEmitter {
  public:
    virtual ~ExplosionEmitter();
    void Draw();

    // Draw with the matrix captured in the model pass, and only in the viewport of the capture.
    bool use_captured_matrix = false;
};

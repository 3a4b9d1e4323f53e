#pragma once
#include "core/matrix.h"

class ModelNode;
struct ModelNodeTag;

// The base of the emitters that the special-effects manager runs (fire and spark effects). The
// graphics device draws the emitters queued into a viewport when the viewport is left, with the
// captured matrix switched off for the call.
class ExplosionEmitter {
  public:
    ExplosionEmitter() = default;
    ExplosionEmitter(const ExplosionEmitter&) = delete;
    ExplosionEmitter& operator=(const ExplosionEmitter&) = delete;
    // An emitter made for a tag lets the tag go: the tag's `emitter` is cleared and it is `finished`.
    virtual ~ExplosionEmitter();
    // Builds the vertices and draws them with the emitter's texture and blending in the current
    // viewport: placed (use_captured_matrix), only in the viewport of the capture with the captured
    // matrices, otherwise with the device's current ones.
    void Draw();
    // Keeps the device's current model-world and world-view matrices and the current viewport, and sets
    // use_captured_matrix.
    void CaptureWorldMatrix();
    // Builds the emitter's vertices for its next draw.
    virtual void BuildVertices();
    // False once the emitter has nothing left to draw.
    bool IsAlive() const { return alive; }

    // Draw with the matrix captured in the model pass, and only in the viewport of the capture.
    bool use_captured_matrix = false;
    // The model drawing clears it around a direct Draw and sets it again afterwards.
    bool deferred_draw = true;
    // Set by the model drawing when the node the emitter belongs to was culled this frame.
    bool hidden_this_frame = false;
    bool alive = true;
    Matrix captured_world;
    Matrix captured_view;
    int captured_viewport = 0;
    // The tag the emitter was made for (it holds the emitter), or null.
    ModelNodeTag* tag = nullptr;
};

// The emitter bound to a model node: (node, 250, 0) the node's own emitter, (node, 25, 1) the smoke of
// a separating part. It keeps a link to the node, which the node clears before deleting it.
class NodeEmitter : public ExplosionEmitter {
  public:
    NodeEmitter(ModelNode* node, int particles, int mode);
    ModelNode* node = nullptr;
    int particles = 0;
    int mode = 0;
};

// The fireball of an explosion point (node, tag, 1), or of a separating part (node).
class FireballEmitter : public ExplosionEmitter {
  public:
    FireballEmitter(ModelNode* node, ModelNodeTag* tag, int mode);
    explicit FireballEmitter(ModelNode* node);
    ModelNode* node = nullptr;
    int mode = 0;
    int life_ms = 0; // 1250 for a node with large_explosion, else 100
};

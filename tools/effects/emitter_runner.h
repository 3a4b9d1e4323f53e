#pragma once
// Runs one explosion emitter as the game does: on a box node, registered with the special-effects
// manager, its matrix captured each step as the model drawing does, then the manager's update on a
// manual clock; on the recording device or on the GL device (headless with SDL_VIDEODRIVER=offscreen).
// orvax-tool emitter, the emitters' reference picture and the effect list benchmark use it.
#include "core/vector.h"

#include <cstdint>
#include <string>
#include <vector>

class ExplosionEmitter;
class ModelNode;

struct EmitterRunOptions {
    // fireball, breakup-fireball, burst0, burst1, node, destruction, shockwave, tag
    std::string kind;
    bool large = false;  // the node's large_explosion and large_sparks
    bool timed = false;  // a node emitter's 2-second emission
    int capacity = 250;  // a node emitter's particles
    Vector box{8.6314f, 7.083f, 11.38256f};
    int frames = 0;
    int frame_ms = 100;
    float eye_distance = 200.0f;
    bool particles = false; // each step's written quads and their colours
    int copies = 1;         // emitters run together (benchmarks)
    bool gl = false;        // the GL device, with the last step's picture
    int width = 640, height = 480;
    bool quiet = false;     // no per-step lines (benchmarks)
};

struct EmitterRunResult {
    std::vector<std::string> lines;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra; // the last step on the GL device: B, G, R, A rows top down
};

// The emitter of the kind on the node, as its creator makes it; null with the reason in `error` for an
// unknown kind. The caller registers it.
ExplosionEmitter* emitter_run_make(const EmitterRunOptions& options, ModelNode* node, std::string& error);

// Runs the emitters on a device of its own (the game directory's textures when one is here); false with
// the reason in `error`.
bool emitter_run(const EmitterRunOptions& options, EmitterRunResult& result, std::string& error);

#pragma once
// Runs particle effects as the game does, frame by frame on a manual clock, on the recording device or
// on the GL device (headless with SDL_VIDEODRIVER=offscreen). orvax-tool effect, the effects' reference
// pictures and the effect list benchmark use it.
#include "core/vector.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ParticleEffect;

struct EffectRunOptions {
    std::string kind;           // "plain", "sparks", "smoke", "laser", "spiral", "shockwave", "shockwave3d",
                                // "electricity", "light" or "shield"; "weather", "lightning",
                                // "sparkring", "blood", "decal" or "rising"
    int count = -1;             // -1: the kind's creator's own count
    Vector at{0.0f, 0.0f, 0.0f};
    std::string texture;        // empty: the creator's own
    bool texture_given = false;
    int blend = 0;
    int copies = 1;
    bool end_given = false;     // the laser's or the arc's end point (--end)
    Vector end{0.0f, 0.0f, 0.0f};
    bool move_given = false;    // a parent node moved by `move` each frame (--move)
    Vector move{0.0f, 0.0f, 0.0f};
    // Fields of the kind's settings record by their names, and keys of the section [orvax.KIND.tool].
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::pair<std::string, std::string>> sets;
    int frames = 0;
    int frame_ms = 100;
    Vector eye{0.0f, 0.0f, -100.0f};
    bool particles = false;     // each frame's particles of the first effect
    bool draws = false;         // each chunk drawn
    int lose_at = 0;            // the device is lost and reset before this frame (0: never)
    std::string write;          // OWNER.INSTANCE: the section written after the last frame
    bool gl = false;            // the GL device, with the last frame's picture
    int width = 640, height = 480;
    bool quiet = false;         // no per-frame lines (benchmarks)
    struct Hit {
        Vector point{0.0f, 0.0f, 0.0f};
        float spread = 0.5f;
        int mode = 0;
        int frame = 1; // given before this frame's passes
    };
    std::vector<Hit> hits;      // hits on a shield
    int remove_at = 0;          // the first effect is removed from the list before this frame (0: never)
    int suspend_at = 0;         // the weather is suspended before this frame (0: never)
    int resume_at = 0;          // and resumed before this one
};

struct EffectRunResult {
    std::vector<std::string> lines;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra; // the last frame on the GL device: B, G, R, A rows top down
};

// Makes the effect of the kind with the options, as its creator makes it; null with a reason in `error`
// for an unknown kind, field or value.
ParticleEffect* effect_run_make(const EffectRunOptions& options, std::string& error);

// Runs the effects on a device of its own (the game directory's textures when one is here); false with
// the reason in `error`.
bool effect_run(const EffectRunOptions& options, EffectRunResult& result, std::string& error);

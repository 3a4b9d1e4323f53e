#pragma once
// The effect runner's weather, lightning, spark ring, blood, decal and rising particle kinds: made from
// their settings records' defaults (changed by --field), and what a frame left of them.
#include "tools/effects/effect_runner.h"

#include <string>
#include <vector>

// True for the kinds of this file.
bool extra_effect_kind(const std::string& kind);
// The effect of such a kind; null with the reason in `error` for a bad field.
ParticleEffect* make_extra_effect(const EffectRunOptions& options, std::string& error);
// Before frame `frame`'s passes: the weather suspended or resumed as asked.
void extra_effect_before_frame(const EffectRunOptions& options, int frame, ParticleEffect* first);
// The frame's line of such an effect; false for the other kinds.
bool describe_extra_effect(const ParticleEffect* effect, std::vector<std::string>& lines);

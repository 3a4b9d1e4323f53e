#pragma once

class ParticleEffect;

// The live particle effects. The list owns what it is given: Remove deletes the effect.
class EffectList {
  public:
    // Appends the effect and returns it.
    ParticleEffect* Add(ParticleEffect* effect);
    // Deletes the effect when it is in the list and erases it; nothing happens otherwise.
    void Remove(ParticleEffect* effect);
};

extern EffectList effect_list;

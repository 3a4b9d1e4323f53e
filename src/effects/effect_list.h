#pragma once
#include <cstddef>
#include <vector>

struct Vector;
class ParticleEffect;

// A plain particle effect (the base kind, without particles) at a position, with a name and a value;
// the caller owns it until it adds it to a list.
ParticleEffect* create_plain_effect(const Vector& position, const char* name, int value);

// The live particle effects. The list owns what it is given: Remove deletes the effect.
class EffectList {
  public:
    EffectList() = default;
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;
    // Deletes the effects still live.
    ~EffectList();
    // Appends the effect and returns it.
    ParticleEffect* Add(ParticleEffect* effect);
    // Deletes the effect when it is in the list and erases it; nothing happens otherwise.
    void Remove(ParticleEffect* effect);
    // The per-frame passes over the live effects, run in this order.
    void AnimateAll();
    void FollowParents();
    void UpdateAll();
    void BuildAll();
    void DrawAll();

    bool Contains(const ParticleEffect* effect) const;
    std::size_t Count() const { return live_.size(); }
    const std::vector<ParticleEffect*>& Effects() const { return live_; }

  private:
    std::vector<ParticleEffect*> live_;
};

extern EffectList effect_list;

#pragma once

// The base of the emitters that the special-effects manager runs (fire and spark effects).
class ExplosionEmitter {
  public:
    virtual ~ExplosionEmitter();
};

#pragma once

class ExplosionEmitter;

// Runs the live emitters. Owners register their emitters and remove them again before deleting them.
class SpecialFxManager {
  public:
    static SpecialFxManager* Instance();
    void AddEmitter(ExplosionEmitter* emitter);
    // Removes every occurrence of the emitter; the caller deletes it.
    void RemoveEmitter(ExplosionEmitter* emitter);
};

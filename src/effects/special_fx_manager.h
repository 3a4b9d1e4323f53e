#pragma once

class ExplosionEmitter;

// Runs the live emitters. Owners register their emitters and remove them again before deleting them.
class SpecialFxManager {
  public:
    static SpecialFxManager* Instance();
    void AddEmitter(ExplosionEmitter* emitter);
    // Removes every occurrence of the emitter; the caller deletes it.
    void RemoveEmitter(ExplosionEmitter* emitter);
    // The cloak and hyperjump programs and the effect textures.
    void CreateShaders();
    void ReleaseShaders();
    // The device buffers of every live emitter, released before a device reset and made again after it.
    void ReleaseEmitterBuffers();
    void RestoreEmitterBuffers();
};

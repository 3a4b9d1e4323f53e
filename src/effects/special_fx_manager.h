#pragma once

class ExplosionEmitter;
class Mesh;
struct Transform;

// Runs the live emitters. Owners register their emitters and remove them again before deleting them.
class SpecialFxManager {
  public:
    // The one manager, made on first use; null when it cannot be allocated (the next call tries again).
    static SpecialFxManager* Instance();
    void AddEmitter(ExplosionEmitter* emitter);
    // Removes every occurrence of the emitter; the caller deletes it.
    void RemoveEmitter(ExplosionEmitter* emitter);
    // Puts the emitter on the finished list (once); the manager deletes it at the end of its update.
    void RetireEmitter(ExplosionEmitter* emitter);
    // The texture of the bolt arc over a model ("bolt.png"), -1 while there is none.
    int BoltTexture();
    // The cloak and hyperjump programs and the effect textures.
    void CreateShaders();
    void ReleaseShaders();
    // The device buffers of every live emitter, released before a device reset and made again after it.
    void ReleaseEmitterBuffers();
    void RestoreEmitterBuffers();
    // Activates the cloak (hyperjump) program with its constants for drawing the mesh.
    void SetCloakConstants(Mesh* mesh, float amount);
    void SetHyperjumpConstants(Mesh* mesh, float value);
    // The two texture stages of a glow material drawn over its base texture: the glow map on stage 0,
    // the base texture on stage 1; no pixel program, clockwise culling.
    void SetGlowTextureStages();
    // Draws the queued beams and flares into the current render target (mode 1: the glow passes, with
    // their render states set).
    void DrawBeams(int mode);
    // Whether beams are queued, so that DrawBeams has something to draw.
    bool HasBeams();
    // Forgets the beams queued for the glow passes.
    void ClearBeamQueue();
    // The hyperspace tunnel while it is requested; otherwise only its time stamps move on.
    void DrawHyperspaceTunnel();
    // Has the tunnel drawn around the object of that model matrix in this frame.
    void ShowTunnel(const Transform& matrix);
};

#pragma once

#include "core/matrix.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ExplosionEmitter;
class Mesh;
struct Transform;

// Runs the live emitters. Owners register their emitters and remove them again before deleting them.
class SpecialFxManager {
  public:
    // The one manager, made on first use; null when it cannot be allocated (the next call tries again).
    static SpecialFxManager* Instance();
    // Registers an emitter (an emitter already registered stays there once).
    void AddEmitter(ExplosionEmitter* emitter);
    // Removes every occurrence of the emitter from both lists; the caller deletes it.
    void RemoveEmitter(ExplosionEmitter* emitter);
    // Puts the emitter on the finished list (once); the manager deletes it at the end of its update.
    ExplosionEmitter* RetireEmitter(ExplosionEmitter* emitter);
    // One step of every live emitter on the wall clock (update, draw, retire), then the finished ones
    // are deleted.
    void Update();
    // Deletes the finished emitters.
    void PurgeFinished();
    // Forgets the previous update's time (tests and tools start their clocks afresh).
    void ResetClock() { previous_time = -1; }
    // Counts an emitter made, by kind name (the effects dump).
    void CountMade(const char* kind);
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
    // Queues a beam weapon's beam: its start, its end and a third point in view space, with the
    // camera's matrix.
    void AddBeam(const Vector& start, const Vector& end, const Vector& third, const Matrix& view);
    // The hyperspace tunnel while it is requested; otherwise only its time stamps move on.
    void DrawHyperspaceTunnel();
    // Has the tunnel drawn around the object of that model matrix in this frame.
    void ShowTunnel(const Transform& matrix);

    bool tunnel_requested = false;
    Matrix tunnel_orientation;
    // Registered emitters in registration order, and the retired ones awaiting deletion.
    std::vector<ExplosionEmitter*> live_emitters;
    std::vector<ExplosionEmitter*> finished_emitters;
    // The previous update's time in milliseconds (-1 before the first update).
    std::int64_t previous_time = -1;
    // The tunnel request of the previous frame and the flash frames left.
    bool tunnel_was_requested = false;
    int flash_counter = 0;
    // Emitters made by kind name, and retired emitters deleted (the effects dump).
    std::map<std::string, int> made_by_kind;
    int made_total = 0;
    int retired_total = 0;
    // Shown each retired emitter just before the manager deletes it (tools; null: nothing).
    void (*retire_observer)(const ExplosionEmitter* emitter) = nullptr;
};

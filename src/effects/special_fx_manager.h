#pragma once

#include "core/matrix.h"

#include "core/vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ExplosionEmitter;
class Mesh;
class ShaderProgram;

// One beam queued for this frame: start and end in view space, a third point kept with it (not read by
// the drawing) and the camera matrix whose inverse gives the eye the ribbon turns towards.
struct Beam {
    Vector start, end, third;
    Matrix view;
};

// Runs the live emitters. Owners register their emitters and remove them again before deleting them.
class SpecialFxManager {
  public:
    SpecialFxManager();
    ~SpecialFxManager();
    SpecialFxManager(const SpecialFxManager&) = delete;
    SpecialFxManager& operator=(const SpecialFxManager&) = delete;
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
    // The cloak and hyperjump programs, the three effect textures and the beam buffers: made after the
    // device exists and after every reset; whatever is missing is reported and the rest is still made.
    void CreateShaders();
    // Releases all of them (before a device reset).
    void ReleaseShaders();
    // The device buffers of every live emitter, released before a device reset and made again after it.
    void ReleaseEmitterBuffers();
    void RestoreEmitterBuffers();
    // Activates the cloak (hyperjump) program with the common constants and those of the mesh's size and
    // the effect's progress.
    void SetCloakConstants(Mesh* mesh, float progress);
    void SetHyperjumpConstants(Mesh* mesh, float progress);
    // The fixed-function states after a draw through an effect program: no pixel program, clockwise
    // culling, stage 0 texture colour with diffuse alpha, stage 1 modulating the colour.
    void ResetShaderStates();
    // Queues a beam for this frame's drawing (main scene and glow passes).
    void AddBeam(const Vector& start, const Vector& end, const Vector& third, const Matrix& view);
    // Forgets the queued beams (with the shader manager's queues, each frame).
    void ClearBeams();
    // Draws the queued beams as ribbons, then their flares; the glow pass draws them narrower and leaves
    // out beams starting beyond depth 10000.
    void DrawBeams(bool glow_pass);
    // Whether beams are queued.
    bool HasBeams() const { return !beams.empty(); }
    // The frame entry of the manager: the hyperspace tunnel while it is requested, the white flash as it
    // starts and stops, the emitters' step and the beams of the main scene.
    void DrawHyperspaceTunnel();
    // Has the tunnel drawn around the camera in this frame, turned by the orientation's rotation.
    void RequestHyperspaceTunnel(const Matrix& orientation);
    // The three tunnel layers with the current matrices and states (advances the scroll).
    void DrawTunnel();
    // The tunnel's clock starts afresh (tools and tests).
    void ResetTunnelClock();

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
    // The grey level the last frame entry shaded the screen with (0: none; tools).
    int last_flash_shade = 0;
    // The tunnel clock: the previous frame entry's time (-1 before the first), this frame's time, and
    // the scroll in milliseconds, which grows by the frame time at every tunnel vertex written.
    std::int64_t tunnel_previous_ms = -1;
    std::int64_t tunnel_now_ms = 0;
    double tunnel_scroll_ms = 0.0;
    // Beams queued for this frame, and the buffers they are drawn through (-1: none).
    std::vector<Beam> beams;
    int beam_vertex_buffer = -1;
    int beam_index_buffer = -1;
    int beam_capacity = 0; // quads per batch, 100 once the buffers exist
    // "hspace.png", "hjFlare.png" and "bolt.png" on the graphics device (-1: not loaded).
    int tunnel_texture = -1;
    int flare_texture = -1;
    int bolt_texture = -1;
    // The serial of the graphics device the textures and buffers above belong to (0: none).
    std::uint32_t device_serial = 0;
    std::unique_ptr<ShaderProgram> cloak_program;
    std::unique_ptr<ShaderProgram> hyperjump_program;
    // Emitters made by kind name, and retired emitters deleted (the effects dump).
    std::map<std::string, int> made_by_kind;
    int made_total = 0;
    int retired_total = 0;
    // Shown each retired emitter just before the manager deletes it (tools; null: nothing).
    void (*retire_observer)(const ExplosionEmitter* emitter) = nullptr;
};

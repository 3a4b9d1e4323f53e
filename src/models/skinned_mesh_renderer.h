#pragma once
#include "platform/render/render_device.h"

#include <cstdint>
#include <memory>

class Mesh;
class ShaderProgram;

// Draws skinned meshes with the bone-blending programs; it owns those programs and the dissolve
// textures. Made on first use.
class SkinnedMeshRenderer {
  public:
    // The constant arrays of the programs hold this many bones; a mesh with more draws with the first.
    static constexpr int max_bones = 30;

    static SkinnedMeshRenderer* Instance();
    // Makes the programs that are missing and loads the dissolve textures.
    void CreateShaders();
    // Releases the programs and the dissolve textures.
    void ReleaseShaders();

    // Set-ups for one draw; each leaves its program activated.
    // A normal draw: the matrix palette when lit on a palette card, else the quaternion form.
    void Draw(Mesh& mesh);
    void DrawMatrixPalette(Mesh& mesh);
    // The depth program with the matrix palette (the glow occluder pass).
    void DrawBoneMatrices(Mesh& mesh);
    void DrawDissolve(Mesh& mesh, float amount);
    // The alpha-test reference of a dissolve: the integer part of amount x scale, 0..255.
    static std::uint32_t alpha_reference(float amount, float scale);

    std::unique_ptr<ShaderProgram> dissolve, unlit, depth, main;
    TextureHandle decay_texture, death_texture;
    // The main program is the matrix-palette program; once set it stays set.
    bool palette = false;

    // The program file of the last set-up and the bones it uploaded (tools and tests).
    const ShaderProgram* last_program = nullptr;
    int last_bone_count = 0;

  private:
    SkinnedMeshRenderer() = default;
    ~SkinnedMeshRenderer();
};

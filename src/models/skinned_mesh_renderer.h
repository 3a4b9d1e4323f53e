#pragma once

// Draws skinned meshes with the bone-blending programs; it owns those programs and the dissolve
// textures. Made on first use.
class SkinnedMeshRenderer {
  public:
    static SkinnedMeshRenderer* Instance();
    // Makes the programs that are missing and loads the dissolve textures.
    void CreateShaders();
    // Releases the programs and the dissolve textures.
    void ReleaseShaders();
};

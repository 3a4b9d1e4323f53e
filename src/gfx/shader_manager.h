#pragma once

// The one shader manager: the programs of the lighting, environment-map, planet and glow passes, and
// the switches the configuration sets for them.
class ShaderManager {
  public:
    // Made on first use.
    static ShaderManager* Instance();
    // 0 linear, 1 anisotropic at half the device's maximum, 2 anisotropic at the maximum.
    void SetTextureFiltering(int mode);
    void SetEnvironmentMapping(bool on);
};

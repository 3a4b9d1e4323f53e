#pragma once
// Temporary: the shape of the configuration file and the game configuration that start-up uses, until
// the configuration area lands. Its operations are placeholders in pending/core.cpp.

struct PlatformWindow;

class ConfigFile {
  public:
    virtual ~ConfigFile() = default;
    int Read();
    // The text of a setting, null when the table has no such key.
    const char* GetString(const char* key);
    int OpenInputDevices(PlatformWindow* window, void* directinput);
};

class GameConfig : public ConfigFile {
  public:
    bool GetSpecularLighting();
    bool GetCompressedTextures();
    bool GetHardwareTL();
    const char* GetResolution();
    void FindPlayerPortrait();
};

extern GameConfig game_config;

#pragma once
// Temporary: the shape of the sound system object that the message pump services.

class SoundSystem {
  public:
    ~SoundSystem();
    void Update();
};

// Null while no sound system exists.
extern SoundSystem* sound_system;

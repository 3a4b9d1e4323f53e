#pragma once
// Temporary: the decoding state of a streaming sound, until the music player is built.

class SoundBuffer;

class MusicStream {
  public:
    virtual ~MusicStream() = default;
    // Opens a music file for the sound; 0 when it cannot.
    int Open(const char* name, SoundBuffer* sound);
};

#pragma once
#include "audio/stream/stream.h"

#include <cstdio>

// A stream over a C stdio file.
class FileStream : public Stream {
  public:
    FileStream() = default;
    ~FileStream() override;

    // Open flags: 1 write, 2 read, 4 append, 8 create. The path follows the game's path rules
    // (backslashes, letter case ignored). 0, or -1 when the flags make no mode or the file cannot be
    // opened.
    int Open(const char* path, int open_flags);

    int Close() override;
    int ReadRaw(void* buffer, int n) override;
    int PeekRaw(void* buffer, int n) override;
    int WriteRaw(const void* buffer, int n) override;
    int SeekRaw(int position) override;

  private:
    // stdio wants a seek between a read and a write on one file; the raw operations put one in.
    void switch_direction(int to);

    std::FILE* file = nullptr;
    int last_direction = 0; // 0 none or after a seek, 1 read, 2 write
};

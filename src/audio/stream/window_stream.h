#pragma once
#include "audio/stream/stream.h"

// A byte range of another stream, which it does not own. A window cannot grow; a window on a source
// without seeking starts at the source's position and only reads.
class WindowStream : public Stream {
  public:
    WindowStream() = default;
    ~WindowStream() override;

    // 0, or -1 when the source is closed, or cannot seek and is not readable at `start`.
    int Open(Stream* source, int start, int length);

    int Close() override;
    int ReadRaw(void* buffer, int n) override;
    int PeekRaw(void* buffer, int n) override;
    int WriteRaw(const void* buffer, int n) override;
    int SeekRaw(int position) override;

    int WindowStart() const { return window_start; }
    int WindowLength() const { return window_length; }

  private:
    int room(int n) const;

    Stream* source = nullptr;
    int window_start = 0;
    int window_position = 0;
    int window_length = 0;
};

/*
 * Presents a stretch of another stream as a stream of its own, with positions counted from the
 * stretch's start. Open fixes the bounds; the raw operations then clip requests through room and
 * advance window_position by what the source reports moved. Close only flushes and leaves the
 * source open.
 */
#include "audio/stream/window_stream.h"

#include <algorithm>
#include <cstdint>

WindowStream::~WindowStream()
{
    Shut();
}

int WindowStream::Open(Stream* src, int start, int window_len)
{
    Shut();
    if (!src) return -1;
    int f = src->Flags() & ~kCanGrow;
    if (!f) return -1;
    // A negative length (a tag test on a file shorter than the tag) is an empty window, and a negative
    // start is the source's beginning.
    window_len = std::max(window_len, 0);
    if (f & kSeekable) {
        const int source_length = std::max(src->Control(4), 0);
        start = std::clamp(start, 0, source_length);
        // With source_length 100, start 90 and window_len 20, the window shrinks to 10.
        window_len =
            static_cast<int>(std::min<std::int64_t>(window_len, static_cast<std::int64_t>(source_length) - start));
    } else {
        // A source that cannot seek must already stand at start, and its window is read-only.
        if (!(f & kReadable) || start != src->Control(0)) return -1;
        f &= ~(kWritable | kCanGrow);
    }
    source = src;
    window_start = start;
    window_length = window_len;
    window_position = 0;
    Init(f, 0, window_len);
    return 0;
}

int WindowStream::Close()
{
    Flush();
    return 0;
}

int WindowStream::room(int n) const
{
    // With window_length 10 and window_position 8, a request for 5 becomes 2; a negative n becomes
    // 0.
    return std::clamp(n, 0, std::max(window_length - window_position, 0));
}

int WindowStream::ReadRaw(void* buffer, int n)
{
    n = room(n);
    if (!source || n == 0) return 0;
    if (flags & kSeekable) source->Seek(window_start + window_position);
    const int got = source->Read(buffer, n);
    window_position += got;
    return got;
}

int WindowStream::PeekRaw(void* buffer, int n)
{
    n = room(n);
    if (!source || n == 0) return 0;
    return source->Peek(buffer, n);
}

int WindowStream::WriteRaw(const void* buffer, int n)
{
    n = room(n);
    if (!source || n == 0) return 0;
    source->Seek(window_start + window_position);
    const int got = source->Write(buffer, n);
    window_position += got;
    return got;
}

int WindowStream::SeekRaw(int p)
{
    // The source itself stays put until the next ReadRaw or WriteRaw seeks it.
    window_position = std::clamp(p, 0, window_length);
    return window_position;
}

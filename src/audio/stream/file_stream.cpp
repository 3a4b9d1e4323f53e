/*
 * Supplies the raw operations of the Stream base class with a stdio file. Open chooses the stdio
 * mode and the stream flags and passes the flags to Init; after that the base class's buffering
 * calls ReadRaw, WriteRaw and SeekRaw, which keep track of the file's direction between them.
 */
#include "audio/stream/file_stream.h"

#include "platform/paths.h"

#include <climits>

// Shut has to run here: in the base destructor the call to Close would no longer reach this class,
// and the file would stay open.
FileStream::~FileStream()
{
    Shut();
}

int FileStream::Open(const char* path, int open_flags)
{
    Shut();
    // Creating a file (8) without the write bit would empty it for a stream that cannot write: 8 and 10
    // are refused and leave the file as it is.
    static const char* const modes[16] = {"rb",    nullptr, "rb",    "r+b", "a+b",   "ab",    "a+b",   nullptr,
                                          nullptr, "wb",    nullptr, "w+b", nullptr, nullptr, nullptr, nullptr};
    static const int stream_flags[4] = {kReadable, kWritable, kReadable | kSeekable,
                                        kReadable | kWritable | kSeekable | kCanGrow};
    const char* mode = modes[open_flags & 15];
    if (!mode || !path) return -1;
    std::FILE* f = path_fopen(path, mode);
    if (!f) return -1;
    // Flags 11 open with w+b and allow reading, writing, seeking and growth; 9 opens with wb for
    // writing only.
    const int sflags = stream_flags[open_flags & 3];
    long size = 0;
    if (sflags != kWritable) {
        std::fseek(f, 0, SEEK_END);
        size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        if (size < 0) size = 0;
        if (size > INT_MAX) size = INT_MAX; // positions are 32-bit
    }
    file = f;
    last_direction = 0;
    Init(sflags, 0, static_cast<int>(size));
    return 0;
}

int FileStream::Close()
{
    // Pending bits and buffered bytes must reach the file before it is closed.
    Flush();
    if (file) std::fclose(file);
    file = nullptr;
    return 0;
}

void FileStream::switch_direction(int to)
{
    if (last_direction && last_direction != to) std::fseek(file, 0, SEEK_CUR);
    last_direction = to;
}

int FileStream::ReadRaw(void* buffer, int n)
{
    if (!file || n < 1) return 0;
    switch_direction(1);
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(n), file));
}

int FileStream::PeekRaw(void* buffer, int n)
{
    if (!file || n < 1) return 0;
    switch_direction(1);
    const auto got = static_cast<long>(std::fread(buffer, 1, static_cast<std::size_t>(n), file));
    if (got > 0) std::fseek(file, -got, SEEK_CUR);
    // The step back was a seek, so either direction may follow.
    last_direction = 0;
    return static_cast<int>(got);
}

int FileStream::WriteRaw(const void* buffer, int n)
{
    if (!file || n < 1) return 0;
    switch_direction(2);
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<std::size_t>(n), file));
}

int FileStream::SeekRaw(int p)
{
    if (!file) return 0;
    std::fseek(file, p, SEEK_SET);
    last_direction = 0;
    const long at = std::ftell(file);
    return at < 0 ? 0 : static_cast<int>(at > INT_MAX ? INT_MAX : at);
}

#include "audio/music/music_stream.h"

#include "audio/sound_system.h"
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

int music_stream_underruns = 0;

MusicStream::~MusicStream()
{
    Close();
}

int MusicStream::ChunkBytes(int channels, int rate)
{
    const std::uint32_t block = std::uint32_t(channels) * 2u;
    std::uint32_t chunk = block * std::uint32_t(rate) * 3u / 32u;
    chunk -= chunk % block;
    return int(chunk);
}

void MusicStream::Close()
{
    decoder.Shut();
    window.Shut();
    file.Shut();
    file_name.clear();
}

int MusicStream::Open(const char* name)
{
    Close();
    file_name = name ? name : "";
    file.Open(file_name.c_str(), 2);
    const int length = file.Control(4);
    // A trailing ID3v1 block ("TAG" and 125 bytes) is no audio. Only a file of at least 128 bytes can
    // end in one: a shorter file would have its search land on its first byte.
    bool tagged = false;
    if ((file.Flags() & Stream::kSeekable) && length >= 128) {
        char tag[3] = {};
        file.SeekFromEnd(-128);
        tagged = file.Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0;
    }
    // A leading ID3v2 block is no audio either: "ID3", two version bytes, the flags and the size of
    // what follows its 10-byte header in four bytes of 7 bits (a footer flag adds 10 more bytes).
    // Whatever comes after it must start with a frame header, as an untagged file must.
    int start = 0;
    std::uint8_t head[10] = {};
    if ((file.Flags() & Stream::kSeekable) && length >= 10) {
        file.Seek(0);
        if (file.Read(head, 10) == 10 && std::memcmp(head, "ID3", 3) == 0 && head[3] != 0xFF && head[4] != 0xFF &&
            (head[6] | head[7] | head[8] | head[9]) < 0x80) {
            const int size = head[6] << 21 | head[7] << 14 | head[8] << 7 | head[9];
            start = std::min(10 + size + ((head[5] & 0x10) ? 10 : 0), length);
        }
    }
    const int end = tagged ? length - 128 : length;
    window.Open(&file, start, std::max(end - start, 0));
    int rate = 0, stereo = 0;
    if (decoder.Open(&window, &rate, &stereo, 1, 0, 0) != 0) return 2;
    channels = stereo ? 2 : 1;
    sample_rate = rate;
    chunk_bytes = ChunkBytes(channels, sample_rate);
    return chunk_bytes > 0 ? 0 : 2;
}

bool MusicStream::Prime(AudioStream& queue)
{
    const std::vector<std::uint8_t> silence(std::size_t(chunk_bytes), 0);
    for (int i = 0; i < MUSIC_STREAM_CHUNKS; ++i)
        if (!queue.Queue(silence.data(), silence.size())) return false;
    write_cursor = 0;
    played_bytes = 0;
    heard_end = std::uint64_t(BufferBytes());
    last_play_cursor = 0;
    at_end = 0;
    free_chunks = 0;
    return true;
}

// The ring of a streaming sound is its queue: a chunk the device has played is taken back, and the
// play cursor moves on by one chunk for each. Freed chunks are filled with the next decoded samples in
// whole chunks and queued again.
int SoundBuffer::Refill()
{
    if (!queue || !stream) return 1;
    MusicStream& s = *stream;
    if (!s.running) return 0;
    const int chunk = s.chunk_bytes;
    const int ring = s.BufferBytes();

    int played = 0;
    while (queue->Unqueue()) ++played;
    s.free_chunks += played;
    s.played_bytes += std::uint64_t(played) * std::uint64_t(chunk);
    s.last_play_cursor = (s.last_play_cursor + played * chunk) % ring;

    if (s.at_end) {
        // Every decoded byte has been heard once the ring of silence and the bytes the decoder gave
        // have played: the count of what was queued, not the length the decoder estimated from the
        // file's size and first frames, which a variable bit rate puts above or below the real one.
        // A queue that has drained holds nothing more to hear either way.
        if (s.played_bytes >= s.heard_end || s.free_chunks >= MUSIC_STREAM_CHUNKS) {
            queue->Stop();
            while (queue->Unqueue()) {
            }
            s.running = false;
            s.played_bytes = 0;
            s.heard_end = std::uint64_t(ring);
            s.last_play_cursor = 0;
            s.free_chunks = 0;
            s.decoder.Seek(0);
        }
        return 0;
    }
    if (s.free_chunks == 0) return 0;

    // A refill that comes after the whole queue has played finds the source stopped: the gap is heard
    // as silence and the track goes on from where the decoder stands.
    const bool ran_dry = !queue->Playing();
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(chunk));
    const int count = s.free_chunks;
    for (int i = 0; i < count; ++i) {
        int got = 0;
        if (!s.at_end) {
            got = s.decoder.Read(pcm.data(), chunk);
            if (got < 0) got = 0;
            s.heard_end += std::uint64_t(got);
            if (got < chunk || s.decoder.Control(2)) s.at_end = 1;
        }
        std::memset(pcm.data() + got, 0, std::size_t(chunk - got));
        if (!queue->Queue(pcm.data(), pcm.size())) return 1;
        --s.free_chunks;
        s.write_cursor = (s.write_cursor + chunk) % ring;
    }
    if (ran_dry) {
        ++music_stream_underruns;
        queue->Play();
    }
    return 0;
}

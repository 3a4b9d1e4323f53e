#pragma once
// The decoding state of a streaming sound: an MP3 file (without a leading ID3v2 or trailing ID3v1
// block) decoded to 16-bit PCM, kept flowing into the sound's queue of device buffers. The queue holds
// a ring of MUSIC_STREAM_CHUNKS chunks of about 3/32 s each; a chunk the device has played is filled
// again with the next decoded samples by SoundBuffer::Refill.
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/stream/file_stream.h"
#include "audio/stream/window_stream.h"

#include <cstdint>
#include <string>

class AudioStream;
class SoundBuffer;

inline constexpr int MUSIC_STREAM_CHUNKS = 32;

class MusicStream {
  public:
    MusicStream() = default;
    virtual ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Opens a music file: 0, or 2 when it does not decode.
    int Open(const char* name);
    void Close();

    // Bytes of a chunk for a channel count and rate: channels x 2 x rate x 3 / 32 (unsigned 32-bit
    // arithmetic), cut down to whole sample frames.
    static int ChunkBytes(int channels, int rate);
    int BufferBytes() const { return chunk_bytes * MUSIC_STREAM_CHUNKS; }
    // Queues the ring's chunks of silence and sets the cursors and counters back to the start of the
    // buffer; false when the device refuses them.
    bool Prime(AudioStream& queue);

    std::string file_name;
    FileStream file;
    WindowStream window;
    MpegAudioStream decoder;
    int chunk_bytes = 0;
    int write_cursor = 0;
    // Bytes the device has played since the start of the buffer, and the count at which the last
    // decoded byte queued so far has been heard (the ring of silence and the decoded bytes).
    std::uint64_t played_bytes = 0;
    std::uint64_t heard_end = 0;
    int last_play_cursor = 0;
    std::uint8_t at_end = 0;
    int sample_rate = 0;
    int channels = 0;
    // Chunks the device has played and handed back, waiting to be filled again.
    int free_chunks = 0;
    // Set by SoundBuffer::Play, cleared by SoundBuffer::Stop and at the end of the track: the sound
    // plays even while its queue has run dry for want of a refill.
    bool running = false;
};

// Times a refill found the queue run dry before the end of its track (each was heard as silence).
extern int music_stream_underruns;

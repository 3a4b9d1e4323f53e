#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A bounded reader of the video stream of an AVI file, and of its first audio stream when that is PCM
// (8 or 16 bits, mono or stereo): uncompressed frames only (24 and 32 bits, and
// 16 bits handed over as 5-6-5, whether stored so with bit fields or as plain 5-5-5). It opens a file or
// an image in memory, tells the stream's figures and gives frame n as a packed device-independent
// picture: a 40-byte picture header followed by the pixels, bottom row first, rows padded to four bytes.
// Every size and offset in the file is checked against the file; nothing is read past it.

// What opening answers.
enum class AviOpenResult {
    Ok = 0,
    NoStream = 1,  // no file, not an AVI file, or no video stream in it
    NoDecoder = 2, // a frame format this reader cannot decode
    NoInfo = 3,    // the video stream's header is cut short
    NoVideo = 4,   // an AVI file with an audio stream and no video stream
};

// The first audio stream's format; rate 0 when the file has no PCM audio stream.
struct AviAudioInfo {
    int rate = 0;
    int channels = 0;
    int bits = 0;
};

// The video stream's figures, from its stream header and its picture format.
struct AviStreamInfo {
    std::uint32_t scale = 0, rate = 0; // frames per second = rate / scale
    std::uint32_t length = 0;          // frames, as the stream header says
    std::int32_t frame_left = 0, frame_top = 0, frame_right = 0, frame_bottom = 0;
    std::int32_t width = 0, height = 0; // of the picture format; height always positive
    int bit_count = 0;                  // 16, 24 or 32
};

// Where the reader takes its bytes from.
class AviSource {
  public:
    virtual ~AviSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies n bytes from offset; false when they are not all there.
    virtual bool read(std::uint64_t offset, void* out, std::size_t n) = 0;
};

class AviReader {
  public:
    // The file at `path` (as the operating system names it); null with `result` set when it cannot be
    // opened as a video.
    static std::unique_ptr<AviReader> OpenFile(const char* path, AviOpenResult& result);
    // A file image in memory (the reader keeps its own copy).
    static std::unique_ptr<AviReader> OpenMemory(std::vector<std::uint8_t> bytes, AviOpenResult& result);

    ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    const AviStreamInfo& info() const { return info_; }
    // Frames found in the file (through its index, or by walking its frame list).
    std::uint32_t frame_count() const { return std::uint32_t(frames_.size()); }
    // Frame n as a packed picture (header and pixels), valid until the next call; null when the frame
    // is not in the file or is cut short. An empty frame chunk repeats the frame before it.
    const std::uint8_t* Frame(std::uint32_t n);
    const AviAudioInfo& audio() const { return audio_; }
    // Bytes of audio in the file's audio chunks.
    std::uint64_t audio_bytes() const;
    // Every sample of the audio stream, its chunks in file order, cut to whole sample frames; empty
    // without audio or when a chunk cannot be read.
    std::vector<std::uint8_t> ReadAudio();
    // Bytes of a packed frame: 40 + the padded rows.
    std::size_t frame_bytes() const { return 40 + std::size_t(stride_) * std::size_t(info_.height); }

  private:
    struct FrameChunk {
        std::uint64_t offset;
        std::uint32_t size;
    };
    explicit AviReader(std::unique_ptr<AviSource> source);
    AviOpenResult Parse();

    std::unique_ptr<AviSource> source_;
    AviStreamInfo info_;
    std::uint32_t compression_ = 0;
    bool top_down_ = false;
    std::uint32_t stride_ = 0;
    std::vector<FrameChunk> frames_;
    AviAudioInfo audio_;
    std::vector<FrameChunk> audio_chunks_;
    std::vector<std::uint8_t> chunk_, picture_;
};

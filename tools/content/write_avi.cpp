/*
 * Builds a whole AVI file in one growing byte buffer. write_avi works out the row and frame sizes,
 * then writes the header list with a stream list for video, audio or both, the frame list, and an
 * optional index. Out supplies little-endian numbers and nested chunks: begin leaves a zero size
 * and returns its place, and end fills it in. Chunks must therefore be ended in the reverse order
 * of their beginning. Offsets noted while frames are written feed the index at the end.
 */
#include "tools/content/write_avi.h"

#include <cstring>
#include <string>

namespace {

class Out {
  public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(std::uint8_t(v));
        u8(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    void id(const char* four) { bytes.insert(bytes.end(), four, four + 4); }
    // Starts a chunk (or a list when `type` is given); answers where its size goes.
    std::size_t begin(const char* four, const char* type = nullptr)
    {
        id(four);
        // An offset is kept, not a pointer, because the vector may move as it grows.
        const std::size_t at = bytes.size();
        u32(0);
        if (type) id(type);
        return at;
    }
    // The size leaves out the id and the size field itself. An odd chunk gets a zero byte that its
    // own size doesn't count but the enclosing list's does: 5 bytes of data store size 5 and take
    // 6.
    void end(std::size_t at)
    {
        const std::uint32_t size = std::uint32_t(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(size >> (8 * i));
        if (size & 1u) u8(0);
    }
};

} // namespace

std::vector<std::uint8_t> write_avi(const AviWriteOptions& o, const std::vector<std::vector<std::uint32_t>>& frames)
{
    const std::uint32_t bpp = std::uint32_t(o.bits / 8);
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and are stored
    // as 16.
    const std::uint32_t stride = (std::uint32_t(o.width) * bpp + 3u) & ~3u;
    const std::uint32_t frame_size = stride * std::uint32_t(o.height);
    const bool fields = o.bits == 16 && o.bit_fields;
    const bool audio = !o.audio.empty();
    const std::uint32_t audio_block = std::uint32_t(o.audio_channels * (o.audio_bits / 8));
    // The two digits are the stream number, so audio moves to stream 0 when there is no video.
    const char* audio_chunk = o.video ? "01wb" : "00wb";
    Out f;
    const std::size_t riff = f.begin("RIFF", "AVI ");
    const std::size_t hdrl = f.begin("LIST", "hdrl");
    const std::size_t avih = f.begin("avih");
    f.u32(1000000u * o.scale / (o.rate ? o.rate : 1)); // microseconds a frame
    f.u32(frame_size * o.rate);
    f.u32(0);
    f.u32(o.index ? 0x10u : 0u); // has an index
    f.u32(std::uint32_t(frames.size()));
    f.u32(0);
    f.u32((o.video ? 1u : 0u) + (audio ? 1u : 0u)); // streams
    f.u32(frame_size);
    f.u32(std::uint32_t(o.width));
    f.u32(std::uint32_t(o.height));
    for (int i = 0; i < 4; ++i) f.u32(0);
    f.end(avih);
    if (o.video) {
    const std::size_t strl = f.begin("LIST", "strl");
    const std::size_t strh = f.begin("strh");
    f.id("vids");
    f.id("DIB ");
    f.u32(0);
    f.u16(0);
    f.u16(0);
    f.u32(0);
    f.u32(o.scale);
    f.u32(o.rate);
    f.u32(0);
    f.u32(std::uint32_t(frames.size()));
    f.u32(frame_size);
    f.u32(0xffffffffu);
    f.u32(0);
    f.u16(0);
    f.u16(0);
    f.u16(std::uint16_t(o.width));
    f.u16(std::uint16_t(o.height));
    f.end(strh);
    const std::size_t strf = f.begin("strf");
    f.u32(40);
    f.u32(std::uint32_t(o.width));
    // A positive height marks the picture as bottom-up, which the row loop below has to match.
    f.u32(std::uint32_t(o.height));
    f.u16(1);
    f.u16(std::uint16_t(o.bits));
    // 3 announces the three colour masks that follow the 40-byte header; with 0 a 16-bit picture
    // is read as 5-5-5.
    f.u32(fields ? 3u : 0u);
    f.u32(frame_size);
    for (int i = 0; i < 4; ++i) f.u32(0);
    if (fields) {
        f.u32(0xf800);
        f.u32(0x07e0);
        f.u32(0x001f);
    }
    f.end(strf);
    f.end(strl);
    }
    if (audio) {
        const std::size_t astrl = f.begin("LIST", "strl");
        const std::size_t astrh = f.begin("strh");
        f.id("auds");
        f.u32(0);
        f.u32(0);
        f.u16(0);
        f.u16(0);
        f.u32(0);
        f.u32(audio_block); // scale: one sample frame
        f.u32(audio_block * std::uint32_t(o.audio_rate)); // rate: bytes a second
        f.u32(0);
        f.u32(std::uint32_t(o.audio.size()));
        f.u32(std::uint32_t(o.audio.size()));
        f.u32(0xffffffffu);
        f.u32(audio_block);
        for (int i = 0; i < 4; ++i) f.u16(0);
        f.end(astrh);
        const std::size_t astrf = f.begin("strf");
        f.u16(1); // PCM
        f.u16(std::uint16_t(o.audio_channels));
        f.u32(std::uint32_t(o.audio_rate));
        f.u32(audio_block * std::uint32_t(o.audio_rate));
        f.u16(std::uint16_t(audio_block));
        f.u16(std::uint16_t(o.audio_bits));
        f.end(astrf);
        f.end(astrl);
    }
    f.end(hdrl);

    const std::size_t movi = f.begin("LIST", "movi");
    const std::size_t movi_type = movi + 4; // index offsets count from the list's type word
    std::vector<std::uint32_t> offsets;
    // The audio of each frame: an even share of the sample frames, the rest with the last.
    const std::size_t audio_frames = audio ? o.audio.size() / audio_block : 0;
    const std::size_t shares = o.video && !frames.empty() ? frames.size() : 1;
    std::size_t audio_done = 0;
    auto put_audio = [&](std::size_t share) {
        if (!audio) return;
        // The end is worked out from the total, so rounding doesn't build up: 10 sample frames
        // over 3 pictures end at 3, 6 and 10, giving chunks of 3, 3 and 4.
        const std::size_t until = share + 1 == shares ? audio_frames : audio_frames * (share + 1) / shares;
        // With fewer sample frames than pictures some shares are empty and write no chunk.
        if (until <= audio_done) return;
        const std::size_t chunk = f.begin(audio_chunk);
        f.bytes.insert(f.bytes.end(), o.audio.begin() + std::ptrdiff_t(audio_done * audio_block),
                       o.audio.begin() + std::ptrdiff_t(until * audio_block));
        f.end(chunk);
        audio_done = until;
    };
    if (!o.video) put_audio(0);
    for (std::size_t n = 0; o.video && n < frames.size(); ++n) {
        const std::vector<std::uint32_t>& frame = frames[n];
        // Taken before begin, so it points at the chunk's id; the first frame gets 4, just past
        // the type word.
        offsets.push_back(std::uint32_t(f.bytes.size() - movi_type));
        const std::size_t chunk = f.begin("00db");
        for (int row = o.height - 1; row >= 0; --row) {
            const std::size_t start = f.bytes.size();
            for (int x = 0; x < o.width; ++x) {
                const std::size_t at = std::size_t(row) * std::size_t(o.width) + std::size_t(x);
                // A frame with too few pixels is filled out with black.
                const std::uint32_t p = at < frame.size() ? frame[at] : 0;
                const std::uint32_t r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
                if (o.bits == 16) {
                    f.u16(std::uint16_t(fields ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                               : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3));
                } else {
                    f.u8(std::uint8_t(b));
                    f.u8(std::uint8_t(g));
                    f.u8(std::uint8_t(r));
                    if (o.bits == 32) f.u8(0);
                }
            }
            while (f.bytes.size() - start < stride) f.u8(0);
        }
        f.end(chunk);
        put_audio(n);
    }
    f.end(movi);
    if (o.index && o.video) {
        const std::size_t idx = f.begin("idx1");
        for (std::uint32_t off : offsets) {
            f.id("00db");
            f.u32(0x10); // key frame
            f.u32(off);
            // Each row is filled up to the stride, so each frame chunk has exactly this size.
            f.u32(frame_size);
        }
        f.end(idx);
    }
    // Ended last so that its size takes in the index too.
    f.end(riff);
    return f.bytes;
}

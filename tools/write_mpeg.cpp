/*
 * Builds a small MPEG-1 layer II stream in memory, frame by frame, using the layer II tables under
 * audio/mpeg. For each frame write_mpeg picks one subband per channel from the tune, works out a
 * constant sample code for it, and writes the header, allocations, scale factors and samples
 * through Bits in the order a decoder reads them. Each frame is filled to a fixed size, and an
 * optional ID3v1 block ends the stream.
 */
#include "tools/write_mpeg.h"

#include "audio/mpeg/layer12_tables.h"
#include "audio/mpeg/mpeg_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Bits {
    std::vector<std::uint8_t> bytes;
    int count = 0;
    // Writes the low n bits of v, highest first, adding a zero byte whenever the last one is full.
    // On an empty buffer put(5, 3) sets bits 0x80 and 0x20, giving 0xA0.
    void put(std::uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (count % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() = std::uint8_t(bytes.back() | (0x80 >> (count % 8)));
            ++count;
        }
    }
};

constexpr int kBitrateIndex = 6;  // 96 kbit/s
constexpr int kSamplingIndex = 0; // 44.1 kHz
// Integer division drops the fraction: 13824000 / 44100 is 313.47, so a frame without padding has
// 313 bytes.
constexpr int kFrameBytes = 144 * 96000 / 44100;
constexpr int kSamplesPerFrame = 1152;

bool grouped(int steps)
{
    // Layer II packs three samples of these step counts into one codeword. The sample loop in
    // write_mpeg writes each sample separately, so allocation leaves them out.
    return steps == 3 || steps == 5 || steps == 9;
}

} // namespace

std::vector<std::uint8_t> write_mpeg(const MpegWriteOptions& o)
{
    const int table = layer2_table_index(0, kSamplingIndex, kBitrateIndex, 0);
    const int sblimit = layer2_sblimit[table];
    // The finest allocation of a subband coded one sample a codeword.
    auto allocation = [&](int sb, int& steps) {
        int best = 0;
        steps = 0;
        for (int a = 1; a < (1 << layer2_allocation_bits[table][sb]); ++a) {
            const int s = layer2_allocation_steps[table][sb][a];
            if (s > steps && !grouped(s)) {
                best = a;
                steps = s;
            }
        }
        return best;
    };
    // Rounded up to whole frames, with at least one: 2 seconds are 88200 samples, or 76.6 frames,
    // so 77 are written.
    const int frames = std::max(1, int(std::ceil(o.seconds * 44100.0 / kSamplesPerFrame)));
    std::vector<std::uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        // A note lasts 22050 samples, half a second. Frame 19 starts at sample 21888, still note
        // 0, and frame 20 at 23040, note 1.
        const int note = int(double(f) * kSamplesPerFrame / 22050.0);
        const std::vector<int>* tunes[2] = {&o.left_subbands, &o.right_subbands};
        int band[2], alloc[2], steps[2], code[2];
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<int>& t = *tunes[ch];
            band[ch] = t.empty() ? -1 : std::clamp(t[std::size_t(note) % t.size()], 0, sblimit - 1);
            alloc[ch] = band[ch] >= 0 ? allocation(band[ch], steps[ch]) : 0;
            // Scale factor index 3 is 1.0: a code of offset + level x steps / 2 decodes to the level.
            const int offset = (steps[ch] - 1) / 2;
            // With 15 steps and a level of 0.5 the offset is 7 and 3.75 rounds to 4, giving code
            // 11, which decodes to 8/15. The clamp stops at steps - 1, so full scale gives 14 and
            // not the all-ones code 15.
            code[ch] = alloc[ch] ? std::clamp(offset + int(std::lround(o.level * steps[ch] / 2.0)), 0, steps[ch] - 1) : 0;
        }
        Bits w;
        // With the fields below, the 32 header bits come to FF FD 60 00.
        w.put(0x7FF, 11);
        w.put(3, 2); // MPEG-1
        w.put(2, 2); // layer II
        w.put(1, 1); // no CRC
        w.put(kBitrateIndex, 4);
        w.put(kSamplingIndex, 2);
        w.put(0, 2); // no padding, private bit
        w.put(0, 2); // stereo
        w.put(0, 2);
        w.put(0, 4);
        // Every subband below the limit needs an allocation for both channels, with 0 for a silent
        // one; the decoder uses them to tell which subbands have data in the later sections.
        for (int sb = 0; sb < sblimit; ++sb)
            for (int ch = 0; ch < 2; ++ch)
                w.put(std::uint32_t(sb == band[ch] ? alloc[ch] : 0), layer2_allocation_bits[table][sb]);
        for (int sb = 0; sb < sblimit; ++sb)
            for (int ch = 0; ch < 2; ++ch)
                if (sb == band[ch] && alloc[ch]) w.put(2, 2); // one scale factor for the frame
        for (int sb = 0; sb < sblimit; ++sb)
            for (int ch = 0; ch < 2; ++ch)
                if (sb == band[ch] && alloc[ch]) w.put(3, 6);
        // 12 groups of 3 samples in each of 32 subbands make the frame's 1152 samples.
        for (int g = 0; g < 12; ++g)
            for (int sb = 0; sb < sblimit; ++sb)
                for (int ch = 0; ch < 2; ++ch)
                    if (sb == band[ch] && alloc[ch]) {
                        // The smallest width that holds steps + 1 values: 15 steps need 4 bits.
                        int bits = 0;
                        while ((1 << bits) < steps[ch] + 1) ++bits;
                        for (int i = 0; i < 3; ++i) w.put(std::uint32_t(code[ch]), bits);
                    }
        // Zeros fill the unused rest, because a decoder expects the next header exactly 313 bytes
        // after this one.
        w.bytes.resize(kFrameBytes, 0);
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    }
    if (!o.id3v1_title.empty()) {
        std::uint8_t tag[128] = {};
        std::memcpy(tag, "TAG", 3);
        // The title field is 30 bytes, cut or zero-filled, and needs no terminator.
        std::memcpy(tag + 3, o.id3v1_title.data(), std::min<std::size_t>(o.id3v1_title.size(), 30));
        tag[127] = 255; // no genre
        out.insert(out.end(), tag, tag + 128);
    }
    return out;
}

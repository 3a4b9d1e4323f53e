// The frame layer of the MPEG audio decoder stream: input buffer, frame search, headers, probe,
// block decoding and delivery, seeking.
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/mpeg/mpeg_tables.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

int bitrate_bps(int version, int layer, int index)
{
    if (index <= 0 || index >= 15 || layer < 0 || layer > 2) return 0;
    return mpeg_bitrate_kbps[version == 0 ? 0 : 1][layer][index] * 1000;
}

int rate_hz(int version, int index)
{
    if (index < 0 || index > 2 || version < 0 || version > 2) return 0;
    return mpeg_sampling_hz[version][index];
}

// The length in bytes of the frame whose header starts at h (four bytes), or 0 when h is no valid
// header.
int header_frame_bytes(const std::uint8_t* h)
{
    if (h[0] != 0xFF || h[1] < 0xE0) return 0;
    const int vb = (h[1] >> 3) & 3;
    const int v = vb == 0 ? 2 : vb == 1 ? 3 : vb == 2 ? 1 : 0;
    const int l = 3 - ((h[1] >> 1) & 3);
    if (v == 3 || l == 3) return 0;
    const int fs = rate_hz(v, (h[2] >> 2) & 3);
    const int b = bitrate_bps(v, l, h[2] >> 4);
    if (fs == 0 || b == 0) return 0;
    const int pad = (h[2] >> 1) & 1;
    if (l == 0) return 4 * (12 * b / fs + pad);
    if (l == 2 && v != 0) return 72 * b / fs + pad;
    return 144 * b / fs + pad;
}

// Two headers of one stream: the same version, layer and sampling rate.
bool headers_agree(const std::uint8_t* a, const std::uint8_t* b)
{
    return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

// The longest frame there is (MPEG-1 layer II at 384 kbit/s and 32 kHz, padded), a few bytes that may
// stand between it and the next frame, and the next header.
constexpr int kNextHeaderSearch = 16;
constexpr int kLongestFrame = 1729 + kNextHeaderSearch + 4;

} // namespace

std::uint32_t MpegAudioStream::get_bits(int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        const int at = *bit_position;
        const int byte = at >> 3;
        const int bit = byte < input_capacity ? (bit_bytes[byte] >> (7 - (at & 7))) & 1 : 0;
        v = (v << 1) | static_cast<std::uint32_t>(bit);
        ++*bit_position;
    }
    return v;
}

void MpegAudioStream::SetInputSizes(int capacity, int threshold)
{
    input_capacity = std::clamp(capacity, 16, kInputSize);
    refill_threshold = input_capacity - 16 < threshold ? input_capacity - 16 : std::max(threshold, 2048);
}

void MpegAudioStream::RefillInput()
{
    input_bit_position = std::min(input_bit_position, input_fill * 8);
    const int first = input_bit_position >> 3;
    const int unread = input_fill - first;
    if (unread > refill_threshold) return;
    std::memmove(input, input + first, static_cast<std::size_t>(unread));
    input_fill = unread;
    input_bit_position &= 7;
    do {
        const int got = source ? source->Read(input + input_fill, input_capacity - input_fill) : 0;
        input_fill += got;
        if (got <= 0) break; // a source that gives nothing is not asked again
    } while (!source->Control(2) && input_fill < 2048 && input_fill < input_capacity);
    std::memset(input + input_fill, 0, static_cast<std::size_t>(kInputSize + 8 - input_fill));
}

int MpegAudioStream::FindFrame()
{
    input_bit_position = (input_bit_position + 7) & ~7;
    for (;;) {
        RefillInput();
        if (input_fill < 4) return 0;
        auto sync = [this](int p) { return p + 1 < input_fill && input[p] == 0xFF && input[p + 1] >= 0xE0; };
        int p = input_bit_position >> 3;
        while (p < input_fill - 1 && !sync(p)) ++p;
        if (!sync(p)) {
            // No frame here: keep the last byte for the next refill.
            input_bit_position = p * 8;
            const int before = input_fill;
            RefillInput();
            if (input_fill <= before - p) return 0; // nothing came in
            continue;
        }
        if (sync(p + 1)) p = RunStart(p);
        input_bit_position = (p + 1) * 8 + 3;
        RefillInput();
        return 1;
    }
}

int MpegAudioStream::RunStart(int p)
{
    // Within a run of 0xFF bytes the frame starts at the last one, as a header's second byte is never
    // 0xFF but for MPEG-1 layer I without a checksum: at 448 kbit/s its header is FF FF E0 or FF FF E2
    // (and FF FF E4 ... for the other rates). The first 0xFF of the run that starts a valid header
    // whose next frame's header agrees with it (at the frame's end or a few bytes of junk after it) is
    // taken for such a frame; so is one whose frame ends the source, or is followed by an ID3v1 tag,
    // as the last frame of a file is.
    if (p + kLongestFrame > input_fill) {
        input_bit_position = p * 8;
        RefillInput();
        p = input_bit_position >> 3;
    }
    auto sync = [this](int q) { return q + 1 < input_fill && input[q] == 0xFF && input[q + 1] >= 0xE0; };
    int last = p;
    while (sync(last + 1)) ++last;
    for (int q = p; q < last; ++q) {
        const int bytes = header_frame_bytes(input + q);
        if (bytes <= 0) continue;
        const int next = q + bytes;
        for (int k = 0; k < kNextHeaderSearch && next + k + 4 <= input_fill; ++k)
            if (header_frame_bytes(input + next + k) > 0 && headers_agree(input + q, input + next + k)) return q;
        const bool source_ends = next == input_fill && source && source->Control(2);
        const bool tag_follows = next + 3 <= input_fill && std::memcmp(input + next, "TAG", 3) == 0;
        if (source_ends || tag_follows) return q;
    }
    return last;
}

// Whether the frame whose header was just read runs past the end of the source: its missing bytes
// would be read as zeros.
bool MpegAudioStream::FrameCutShort() const
{
    const int end = header_start / 8 + frame_bytes();
    return end > input_fill && input_fill < input_capacity && source && source->Control(2);
}

int MpegAudioStream::ReadHeader(int first)
{
    while (FindFrame()) {
        header_start = input_bit_position - 11;
        const int version_bits = static_cast<int>(get_bits(2));
        version = version_bits == 0 ? 2 : version_bits == 1 ? 3 : version_bits == 2 ? 1 : 0;
        layer = 3 - static_cast<int>(get_bits(2));
        crc_present = get_bits(1) == 0;
        bitrate_index = static_cast<int>(get_bits(4));
        sampling_index = static_cast<int>(get_bits(2));
        padding = static_cast<int>(get_bits(1));
        get_bits(1);
        mode = static_cast<int>(get_bits(2));
        mode_extension = static_cast<int>(get_bits(2));
        get_bits(4);
        const int mode_class = mode == 1 ? 0 : mode;
        if (first) {
            reference_version = version;
            reference_layer = layer;
            reference_sampling_index = sampling_index;
            reference_mode_class = mode_class;
        }
        if (version == reference_version && layer == reference_layer && sampling_index == reference_sampling_index &&
            mode_class == reference_mode_class && bitrate_index != 0 && bitrate_index != 15) {
            if (crc_present) get_bits(16); // not verified
            return 1;
        }
        input_bit_position -= 20;
    }
    bitrate_index = 0;
    return 0;
}

int MpegAudioStream::Probe(int* bitrate)
{
    const bool seekable_source = (source->Flags() & kSeekable) != 0;
    if (seekable_source) source->Seek(0);
    std::int64_t sum = 0;
    int count = 0;
    int first_layer = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t h[4] = {};
        if (source->Peek(h, 4) < 4) {
            // A layer III source that ends before eight headers: the average of those read.
            if (i == 0) return 0;
            break;
        }
        if (h[0] != 0xFF || h[1] < 0xE0) return 0;
        const int vb = (h[1] >> 3) & 3;
        const int v = vb == 0 ? 2 : vb == 1 ? 3 : vb == 2 ? 1 : 0;
        const int l = 3 - ((h[1] >> 1) & 3);
        if (v == 3 || l == 3 || (v == 2 && l != 2)) return 0;
        const int fs = rate_hz(v, (h[2] >> 2) & 3);
        const int b = bitrate_bps(v, l, h[2] >> 4);
        if (fs == 0 || b == 0) return 0;
        if (i == 0) {
            first_layer = l;
            version = v;
            layer = l;
            sample_rate = fs;
        }
        if (!seekable_source || first_layer != 2) {
            *bitrate = b;
            return 1;
        }
        sum += b;
        ++count;
        const int length = (v == 0 ? 144 : 72) * b / fs + ((h[2] >> 1) & 1);
        source->Skip(length);
    }
    *bitrate = static_cast<int>(sum / count);
    source->Seek(0);
    return 1;
}

void MpegAudioStream::setup_layer(int bitrate, int slot, int k)
{
    slot_size = slot;
    slots_per_block = 0;
    slot_remainder = 0;
    block_count = 0;
    if (bitrate <= 0 || sample_rate <= 0) return;
    const std::int64_t kb = static_cast<std::int64_t>(k) * bitrate;
    slots_per_block = static_cast<int>(kb / sample_rate);
    slot_remainder = static_cast<int>(kb % sample_rate);
    const double length = std::max(source->Control(4), 0);
    const double blocks = std::floor(
        (length + slot) * sample_rate / ((static_cast<double>(slots_per_block) * sample_rate + slot_remainder) * slot) +
        0.5);
    block_count = static_cast<int>(std::min(blocks, static_cast<double>(INT_MAX)));
}

void MpegAudioStream::SetupLayer1(int bitrate)
{
    setup_layer(bitrate, 4, 36);
}
void MpegAudioStream::SetupLayer2(int bitrate)
{
    setup_layer(bitrate, 1, 144);
}

int MpegAudioStream::frame_bytes() const
{
    const int b = bitrate_bps(version, layer, bitrate_index);
    if (sample_rate <= 0) return 0;
    if (layer == 0) return 4 * (12 * b / sample_rate + padding);
    if (layer == 2 && version != 0) return 72 * b / sample_rate + padding;
    return 144 * b / sample_rate + padding;
}

int MpegAudioStream::DecodeFrame(std::uint8_t* destination)
{
    if (first_frame) {
        source_not_seekable = (source->Flags() & kSeekable) ? 0 : 1;
        int bitrate = 0;
        if (!Probe(&bitrate)) return 0;
        if (source_not_seekable) bitrate = 0;
        ended = 0;
        input_fill = 0;
        input_bit_position = 0;
        first_frame_bitrate = bitrate;
    }
    if (ended) return 0;
    if (!ReadHeader(first_frame)) {
        if (first_frame) return 0;
        ended = 1;
    } else if (!first_frame && reference_layer != 2 && FrameCutShort()) {
        // A layer I or II frame cut by the end of the file is dropped: decoded from the zeros in place
        // of its missing bytes it would sound as a burst. The stream ends as after its last frame.
        bitrate_index = 0;
        ended = 1;
    }
    if (first_frame) {
        preroll_blocks = 0;
        if (reference_layer == 0) {
            SetupLayer1(first_frame_bitrate);
        } else if (reference_layer == 1) {
            SetupLayer2(first_frame_bitrate);
        } else if (reference_layer == 2) {
            SetupLayer3(first_frame_bitrate);
        } else {
            return 0;
        }
    }
    if (reference_layer == 0) {
        DecodeLayer1();
    } else if (reference_layer == 1) {
        DecodeLayer2();
    } else {
        DecodeLayer3();
    }
    if (first_frame) {
        stream_channels = reference_mode_class == 3 ? 1 : 2;
        SetupFirstFrame();
        block_read_offset = 0;
        block_bytes = (sample_size * 1152 * output_channels) >> rate_shift;
        blocks_delivered = 1;
    }
    Synthesis(destination, subband_samples[0], subband_samples[1]);
    return 1;
}

int MpegAudioStream::Open(Stream* src, int* out_rate, int* out_stereo, int sample_size_flag, int rate_shift_asked,
                          int channel_mode_asked)
{
    Shut();
    BuildLayer12Tables();
    source = src;
    input_capacity = kInputSize;
    input_fill = 0;
    input_bit_position = 0;
    bit_bytes = input;
    bit_position = &input_bit_position;
    if (!src || !(src->Flags() & kReadable)) return -1;
    refill_threshold = (src->Flags() & kSeekable) ? 2048 : kInputSize;
    channel_mode = channel_mode_asked;
    rate_shift = std::clamp(rate_shift_asked, 0, 2);
    sample_size = sample_size_flag ? 2 : 4;
    first_frame = 1;
    const int ok = DecodeFrame(pcm_block);
    first_frame = 0;
    if (!ok) return -1;
    if (out_rate) *out_rate = sample_rate >> rate_shift;
    if (out_stereo) *out_stereo = output_channels == 2 ? 1 : 0;
    fast_seek = 0;
    const std::int64_t bytes = static_cast<std::int64_t>(block_count) * block_bytes;
    Init(source_not_seekable ? kReadable : kReadable | kSeekable, 0,
         static_cast<int>(std::min<std::int64_t>(bytes, INT_MAX)));
    return 0;
}

int MpegAudioStream::Close()
{
    Flush();
    return 0;
}

int MpegAudioStream::ReadPcm(void* buffer, int n)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    int done = 0;
    while (done < n && block_bytes > 0) {
        if (block_read_offset >= block_bytes) {
            if (n - done >= block_bytes) {
                if (!DecodeFrame(out + done)) break;
                // The PCM block keeps the block delivered, so that a seek back inside it finds it.
                std::memcpy(pcm_block, out + done, static_cast<std::size_t>(block_bytes));
                ++blocks_delivered;
                done += block_bytes;
                continue;
            }
            if (!DecodeFrame(pcm_block)) break;
            block_read_offset = 0;
            ++blocks_delivered;
        }
        const int take = std::min(n - done, block_bytes - block_read_offset);
        std::memcpy(out + done, pcm_block + block_read_offset, static_cast<std::size_t>(take));
        block_read_offset += take;
        done += take;
    }
    return done;
}

int MpegAudioStream::PeekPcm(void* buffer, int n)
{
    if (block_bytes <= 0 || n < 1) return 0;
    if (block_read_offset >= block_bytes) {
        if (!DecodeFrame(pcm_block)) return 0;
        block_read_offset = 0;
        ++blocks_delivered;
    }
    const int take = std::min(n, block_bytes - block_read_offset);
    std::memcpy(buffer, pcm_block + block_read_offset, static_cast<std::size_t>(take));
    return take;
}

int MpegAudioStream::SeekSample(int p)
{
    if (source_not_seekable || block_bytes <= 0) return 0;
    const auto total =
        static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(block_count) * block_bytes, INT_MAX));
    p = std::clamp(p, 0, total);
    const int d = p / block_bytes, o = p % block_bytes;
    if (d == blocks_delivered - 1) {
        block_read_offset = o;
    } else {
        blocks_delivered = d;
        const int e = fast_seek ? 0 : 1;
        const std::int64_t s = static_cast<std::int64_t>(d) - preroll_blocks - e;
        const std::int64_t f = s < 0 ? -s : 0;
        const std::int64_t at = ((s + f) * slots_per_block + ((s + f) * slot_remainder) / sample_rate) * slot_size;
        source->Seek(static_cast<int>(std::min<std::int64_t>(at, INT_MAX)));
        input_fill = 0;
        input_bit_position = 0;
        ended = 0;
        if (reference_layer == 2) PrerollLayer3(static_cast<int>(f));
        if (!fast_seek) {
            if (f == preroll_blocks + 1) {
                ClearSynthesis();
            } else {
                DecodeFrame(nullptr);
            }
        }
        if (o == 0) {
            block_read_offset = block_bytes;
        } else if (DecodeFrame(pcm_block)) {
            ++blocks_delivered;
            block_read_offset = o;
        } else {
            block_read_offset = block_bytes;
        }
    }
    return static_cast<int>(std::min<std::int64_t>(
        static_cast<std::int64_t>(blocks_delivered - 1) * block_bytes + block_read_offset, INT_MAX));
}

int MpegAudioStream::Control(int code, void* pointer, int value)
{
    if (chained) return Stream::Control(code, pointer, value);
    switch (code) {
    case 49:
        return block_read_offset >= block_bytes && ended ? 1 : 0;
    case 4096:
        SetGain(static_cast<const float*>(pointer));
        return 0;
    case 4097:
        SetMixBlock(static_cast<const float*>(pointer));
        return 0;
    case 4098:
        SetBandGains(static_cast<const float*>(pointer));
        if (reference_layer == 2) SetLineGains(nullptr);
        return 0;
    case 4099: {
        if (reference_layer == 2) {
            SetLineGains(static_cast<const float*>(pointer));
            return 0;
        }
        const auto* lines = static_cast<const float*>(pointer);
        if (!lines) return 0;
        float bands[32];
        for (int b = 0; b < 32; ++b) {
            float sum = 0;
            for (int i = 0; i < 18; ++i) sum += lines[18 * b + i];
            bands[b] = sum / 18.0f;
        }
        SetBandGains(bands);
        return 0;
    }
    case 4100: {
        const int old = fast_seek;
        fast_seek = value ? 1 : 0;
        return old;
    }
    case 4101:
        return fast_seek;
    default:
        return Stream::Control(code, pointer, value);
    }
}

// Layer III: side information and the bit reservoir, scale factors, Huffman decoding, requantisation,
// joint stereo and the hybrid filter bank, into one block of subband samples (one MPEG-1 frame of two
// granules, or two MPEG-2 / 2.5 frames of one granule each).
#include "audio/mpeg/layer3_tables.h"
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/mpeg/mpeg_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Bits of the reservoir read with a 64-bit cache; bytes past the reservoir read as zero.
class ReservoirReader {
  public:
    // The position must be a multiple of 8, since fill() loads whole bytes; reader_at rounds down
    // and skips the rest.
    ReservoirReader(const std::uint8_t* bytes, int position) : bytes_(bytes), position_(position) { fill(); }
    // position_ runs ahead of the caller by the bits still cached: a reader started at bit 7 has
    // loaded 64 bits, holds 57 and reports 7.
    int position() const { return position_ - available_; }
    // Unread bits sit at the top of the cache. n must be 1 to 32: a shift by 64 is undefined,
    // which is why bits() returns early for 0.
    std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(cache_ >> (64 - n)); }
    void skip(int n)
    {
        cache_ <<= n;
        available_ -= n;
        if (available_ < 32) fill();
    }
    std::uint32_t bits(int n)
    {
        if (n == 0) return 0;
        const std::uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Without a refill: at least 32 bits are loaded after ensure(), and the caller takes no more.
    void ensure()
    {
        if (available_ < 32) fill();
    }
    void drop(int n)
    {
        cache_ <<= n;
        available_ -= n;
    }
    bool bit() const { return (cache_ >> 63) != 0; }

  private:
    // Loads 32 bits (the reservoir has room for a word read at its last byte).
    void fill()
    {
        const int byte = position_ >> 3;
        std::uint64_t word = 0;
        if (byte < MpegAudioStream::kReservoirSize)
            word = (std::uint64_t(bytes_[byte]) << 24) | (std::uint64_t(bytes_[byte + 1]) << 16) |
                   (std::uint64_t(bytes_[byte + 2]) << 8) | bytes_[byte + 3];
        // The new word goes directly below the unread bits, so available_ may be at most 32 here:
        // with 25 left it is shifted up by 7 and 57 bits are then held. Zeros past the reservoir
        // count as loaded too, so position() keeps advancing.
        cache_ |= word << (32 - available_);
        available_ += 32;
        position_ += 32;
    }
    const std::uint8_t* bytes_;
    std::uint64_t cache_ = 0;
    int position_; // of the next byte to load
    int available_ = 0;

};

// The reader starts on a byte boundary; a granule's first bit may lie anywhere.
ReservoirReader reader_at(const std::uint8_t* bytes, int bit)
{
    ReservoirReader r(bytes, bit & ~7);
    r.skip(bit & 7);
    return r;
}

// One codeword of at most 19 bits, with the reader holding at least that many.
[[gnu::always_inline]] inline int decode_symbol(ReservoirReader& r, const std::int32_t* lookup)
{
    int length;
    const int leaf = layer3_codeword(lookup, r.peek(32), &length);
    r.drop(length);
    return leaf;
}

// A lookup entry that is a leaf with its signs (a longer code's entry is negative).
[[gnu::always_inline]] inline bool signs_included(std::int32_t e)
{
    // One masked comparison tests both conditions: the top bit is clear and the signs flag is set.
    return (static_cast<std::uint32_t>(e) & (0x80000000u | Layer3Tables::kLayer3Signed)) == Layer3Tables::kLayer3Signed;
}

[[gnu::always_inline]] inline float with_sign(float v, std::uint32_t negative)
{
    // v must not be negative, because the OR can set the sign bit but not clear or flip it.
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) | (negative << 31));
}

// |v|^(4/3) with the sign bit that follows a non-zero value (the reader holds that bit).
[[gnu::always_inline]] inline float signed_value(ReservoirReader& r, const float* power, int v)
{
    // Works without a branch: for v = 0 the next bit belongs to the following code, so it is
    // masked out and no bits are dropped.
    const std::uint32_t present = v != 0 ? 1u : 0u;
    const std::uint32_t sign = (r.bit() ? 1u : 0u) & present;
    r.drop(static_cast<int>(present));
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(power[v]) | (sign << 31));
}

// The nine-point DCT-II y[m] = sum over i of x[i] cos(m (2i + 1) pi / 18), from the sums and differences
// of the mirrored inputs (the middle one counts only for even m).
[[gnu::always_inline]] inline void nine_point_transform(const float (*c)[4], const MpegLanes* x, MpegLanes* y)
{
    // Replacing i by 8 - i multiplies the cosine by (-1)^m, so even outputs need just the sums and
    // odd ones the differences: 36 products instead of 81. x and y must not overlap, as x[4] is
    // still read after the first outputs are stored.
    MpegLanes s[4], d[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = x[i] + x[8 - i];
        d[i] = x[i] - x[8 - i];
    }
    for (int m = 0; m < 9; m += 2) {
        // The middle input's cosine is cos(m pi / 2): 1 for m = 0, 4, 8 and -1 for m = 2, 6.
        MpegLanes sum = m % 4 ? -x[4] : x[4];
        for (int i = 0; i < 4; ++i) sum += s[i] * c[m][i];
        y[m] = sum;
    }
    for (int m = 1; m < 9; m += 2) {
        MpegLanes sum = d[0] * c[m][0];
        for (int i = 1; i < 4; ++i) sum += d[i] * c[m][i];
        y[m] = sum;
    }
}

// The long inverse transform of eight subbands' 18 lines, windowed: z[i] = w[i] sum over k of
// in[k] cos(pi / 72 (2i + 19)(2k + 1)), i = 0..35. The sum is u[9 + i], -u[26 - i] or -u[i - 27] of the
// DCT-IV u[j] = sum over k of in[k] cos(pi / 72 (2j + 1)(2k + 1)), and u[j] = C[j] + C[j + 1] for the
// DCT-II C of in[k] / (2 cos((2k + 1) pi / 72)) (C[18] = 0), whose even outputs are the nine-point
// transform of the mirrored sums and whose odd ones follow from that of the scaled differences.
[[gnu::always_inline]] inline void long_transform(const Layer3Tables& t, const MpegLanes* in, const float* w, MpegLanes* z)
{
    MpegLanes scaled[18], sums[9], differences[9], even[9], odd[10], c[19], u[18];
    for (int k = 0; k < 18; ++k) scaled[k] = in[k] * t.long_scales[k];
    for (int i = 0; i < 9; ++i) {
        sums[i] = scaled[i] + scaled[17 - i];
        differences[i] = (scaled[i] - scaled[17 - i]) * t.long_halving[i];
    }
    nine_point_transform(t.nine_point_cosines, sums, even);
    nine_point_transform(t.nine_point_cosines, differences, odd);
    // The tenth output would use cos((2i + 1) pi / 2), which is zero for each i, so it is set
    // without computing it and the sum below needs no special case for m = 8.
    odd[9] = MpegLanes{};
    for (int m = 0; m < 9; ++m) {
        c[2 * m] = even[m];
        // Follows from 2 cos(a) cos((2m + 1) a) = cos(2m a) + cos((2m + 2) a); the division by 2
        // cos(a) was applied to the differences beforehand.
        c[2 * m + 1] = odd[m] + odd[m + 1];
    }
    c[18] = MpegLanes{};
    for (int j = 0; j < 18; ++j) u[j] = c[j] + c[j + 1];
    // The 18 values unfold into 36 by symmetry: z[0] comes from u[9], z[9] from -u[17], z[17] from
    // -u[9], z[18] from -u[8], and both z[26] and z[27] from -u[0].
    for (int i = 0; i < 9; ++i) {
        z[i] = u[9 + i] * w[i];
        z[9 + i] = -u[17 - i] * w[9 + i];
        z[18 + i] = -u[8 - i] * w[18 + i];
        z[27 + i] = -u[i] * w[27 + i];
    }
}

// The three short inverse transforms of eight subbands' interleaved lines, windowed and overlapped
// into z[6..29] (z is zero on entry).
[[gnu::always_inline]] inline void short_transform(const Layer3Tables& t, const MpegLanes* in, MpegLanes* z)
{
    for (int win = 0; win < 3; ++win) {
        MpegLanes r[6] = {};
        for (int k = 0; k < 6; ++k)
            for (int j = 0; j < 6; ++j) r[j] += in[3 * k + win] * t.short_cosines[k][j];
        MpegLanes y[12];
        for (int i = 0; i < 3; ++i) {
            // Six values give twelve: the first half is antisymmetric (y[5] = -y[0]) and the
            // second symmetric (y[11] = y[6]).
            y[i] = r[i];
            y[5 - i] = -r[i];
            y[6 + i] = r[3 + i];
            y[11 - i] = r[3 + i];
        }
        // The windows land on z[6..17], z[12..23] and z[18..29], so neighbours share six slots and
        // must be added, not stored.
        for (int i = 0; i < 12; ++i) z[6 + 6 * win + i] += y[i] * t.short_window[i];
    }
}

int band_row_of(int hz)
{
    // A rate that is not in the table falls back to row 0, so the result is a valid row in either
    // case.
    for (int i = 0; i < 9; ++i)
        if (layer3_band_rates[i] == hz) return i;
    return 0;
}

} // namespace

// Reads at the shared bit_position, from the input or the reservoir, whichever was selected last.
// The three bytes loaded cover any bit offset only for n up to 17. Both buffers need two readable
// bytes after their limit, since a read may start in the last byte.
std::uint32_t MpegAudioStream::GetBits(int n)
{
    if (n <= 0) return 0;
    // The position moves even when the read falls outside the buffer and yields 0, so the field
    // positions that follow stay consistent.
    const int at = *bit_position;
    *bit_position += n;
    const int byte = at >> 3;
    const int limit = bit_bytes == reservoir ? kReservoirSize : kInputSize;
    if (at < 0 || byte >= limit) return 0;
    const std::uint32_t word =
        (std::uint32_t(bit_bytes[byte]) << 16) | (std::uint32_t(bit_bytes[byte + 1]) << 8) | bit_bytes[byte + 2];
    return (word >> (24 - (at & 7) - n)) & ((1u << n) - 1);
}

std::uint32_t MpegAudioStream::GetBit()
{
    return GetBits(1);
}

void MpegAudioStream::use_input_reader()
{
    // ReadMainData leaves the reader on the reservoir, so this has to run before input bits are
    // read through GetBits again.
    bit_bytes = input;
    bit_position = &input_bit_position;
}

void MpegAudioStream::SetupLayer3(int bitrate)
{
    setup_layer(bitrate, 1, 144);
    preroll_blocks = 0;
    // Smaller blocks need more preroll: with version 0 and 104 slots per block, 510 / 66 = 7, plus
    // 3 makes 10. The lower limit of 1 keeps the divisor positive.
    if (bitrate > 0 && slots_per_block > 0)
        preroll_blocks = (version == 0 ? 510 : 254) / std::max(slots_per_block - 38, 1) + 3;
    band_row = band_row_of(sample_rate);
    const std::int16_t* s = layer3_short_bands[band_row];
    // The maps turn decoding order into line order: 0 for long, 1 for short and 2 for mixed
    // blocks. They start as the identity, which map 2 keeps below short band 3, where a mixed
    // block holds its long part.
    for (int i = 0; i < 576; ++i) line_maps[0][i] = line_maps[1][i] = line_maps[2][i] = i;
    for (int b = 0; b < 13; ++b) {
        const int start = s[b], width = s[b + 1] - s[b];
        for (int w = 0; w < 3; ++w)
            for (int k = 0; k < width; ++k) {
                const int from = 3 * start + w * width + k, to = 3 * start + 3 * k + w;
                line_maps[1][from] = to;
                if (b >= 3) line_maps[2][from] = to;
            }
    }
    // Reservoir and overlap carry data from frame to frame, so a new stream must start with both
    // empty; line gains are switched off as well.
    std::memset(reservoir, 0, sizeof reservoir);
    reservoir_fill = 0;
    reservoir_position = 0;
    std::memset(overlap, 0, sizeof overlap);
    line_gains_on = 0;
    layer3_tables();
}

void MpegAudioStream::SetLineGains(const float* gains)
{
    // Null or all-unity gains turn the feature off, so Hybrid skips the multiplication.
    if (!gains || std::all_of(gains, gains + 576, [](float g) { return g == 1.0f; })) {
        line_gains_on = 0;
        return;
    }
    const int group = 1 << rate_shift, n = 576 >> rate_shift;
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int j = 0; j < group; ++j) sum += gains[i * group + j];
        line_gains[i] = sum / static_cast<float>(group);
    }
    for (int j = 0; j < n / 3; ++j)
        line_gain_means[j] = (line_gains[3 * j] + line_gains[3 * j + 1] + line_gains[3 * j + 2]) / 3.0f;
    line_gains_on = 1;
}

// Parses the side information into records, then puts the frame's main data behind the bytes kept
// from earlier frames. With null records the parsing is skipped but the reservoir is still brought
// up to date, as the preroll needs. On return GetBits reads the reservoir from bit 0, which is
// main_data_begin bytes before this frame's own data.
void MpegAudioStream::ReadMainData(Layer3SideInfo (*records)[2])
{
    const bool mpeg1 = version == 0;
    const int channels = mode == 3 ? 1 : 2;
    const int side_bytes = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    use_input_reader();
    const int side_start = input_bit_position;
    const int main_data_begin = static_cast<int>(GetBits(mpeg1 ? 9 : 8));
    GetBits(mpeg1 ? (channels == 1 ? 5 : 3) : channels);
    if (records) {
        const std::int16_t* long_bands = layer3_long_bands[band_row];
        const std::int16_t* short_bands = layer3_short_bands[band_row];
        const int granules = mpeg1 ? 2 : 1;
        for (int ch = 0; ch < channels; ++ch)
            for (int b = 0; b < 4; ++b) {
                // The first granule has nothing to reuse, so its flags are 0; the bits read belong
                // to the second granule.
                records[0][ch].scfsi[b] = 0;
                records[1][ch].scfsi[b] = mpeg1 ? static_cast<int>(GetBit()) : 0;
            }
        int first_bit = 0;
        for (int gr = 0; gr < granules; ++gr)
            for (int ch = 0; ch < channels; ++ch) {
                Layer3SideInfo& g = records[gr][ch];
                g.granule = gr;
                g.channel = ch;
                const int length = static_cast<int>(GetBits(12));
                // The parts lie back to back in the reservoir, so each one starts where the
                // lengths so far add up to. A part that is decoded badly therefore does not shift
                // the next one.
                g.first_bit = first_bit;
                g.part2_3_end = first_bit + length;
                first_bit += length;
                // More than 288 pairs would run past the granule's 576 lines.
                g.big_values2 = std::min(2 * static_cast<int>(GetBits(9)), 576);
                g.spectrum_end = 576;
                g.global_gain = static_cast<int>(GetBits(8));
                // The value 2 marks a part that is not a right channel with MPEG-2 intensity
                // stereo; ReadScaleFactors tests for it.
                g.intensity_scale = 2;
                if (mpeg1) {
                    g.scalefac_compress = static_cast<int>(GetBits(4));
                } else if (ch == 1 && mode == 1 && (mode_extension & 1)) {
                    g.scalefac_compress = static_cast<int>(GetBits(8));
                    g.intensity_scale = static_cast<int>(GetBit());
                } else {
                    g.scalefac_compress = static_cast<int>(GetBits(9));
                }
                if (GetBit()) {
                    g.block_type = static_cast<int>(GetBits(2));
                    g.mixed = static_cast<int>(GetBit());
                    if (g.block_type != 2) g.mixed = 0;
                    g.table[0] = static_cast<int>(GetBits(5));
                    g.table[1] = static_cast<int>(GetBits(5));
                    g.table[2] = 0;
                    // Stored times 4 so that Requantize can use it directly as an index into
                    // half_power.
                    for (int& s : g.subblock_gain4) s = 4 * static_cast<int>(GetBits(3));
                    g.region1_start = g.block_type == 2 ? 3 * short_bands[3] : long_bands[8];
                    // This form has two tables, so the third region is left empty: its start is
                    // cut to big_values2 below.
                    g.region2_start = 576;
                } else {
                    for (int& t : g.table) t = static_cast<int>(GetBits(5));
                    const int region0 = static_cast<int>(GetBits(4));
                    const int region1 = static_cast<int>(GetBits(3));
                    // Counts past the last long band end at the band table's end.
                    g.region1_start = long_bands[std::min(region0 + 1, 22)];
                    g.region2_start = long_bands[std::min(region0 + region1 + 2, 22)];
                    g.block_type = 0;
                    g.mixed = 0;
                    for (int& s : g.subblock_gain4) s = 0;
                }
                // Region starts may lie beyond the coded pairs; the cut keeps the three regions in
                // order and within big_values2.
                g.region1_start = std::min(g.region1_start, g.big_values2);
                g.region2_start = std::min(g.region2_start, g.big_values2);
                // MPEG-2 sends no preflag bit. It follows from scalefac_compress, and an 8-bit
                // value from the intensity branch cannot reach 500.
                g.preflag = mpeg1 ? static_cast<int>(GetBit()) : g.scalefac_compress >= 500 ? 1 : 0;
                g.scalefac_scale = static_cast<int>(GetBit());
                g.count1_table = 32 + static_cast<int>(GetBit());
                // Short blocks do not take over granule 0's scale factors, whatever the flags say.
                if (g.block_type == 2) std::fill(std::begin(g.scfsi), std::end(g.scfsi), 0);
            }
    }
    // Set from the fixed size, so the main data is found even when the fields were not parsed.
    input_bit_position = side_start + 8 * side_bytes;

    const int rate = bitrate_index > 0 && bitrate_index < 15 ? mpeg_bitrate_kbps[mpeg1 ? 0 : 1][2][bitrate_index] : 0;
    // The division truncates: 128 kbit/s at 44100 Hz gives 144 * 128000 / 44100 = 417 bytes. For
    // MPEG-1 stereo without padding or CRC, 417 - 4 - 32 leaves 381 bytes of main data.
    const int frame_length = sample_rate > 0 ? (mpeg1 ? 144 : 72) * rate * 1000 / sample_rate + padding : 0;
    int main_bytes = frame_length - 4 - (crc_present ? 2 : 0) - side_bytes;
    // A frame too short for its own side information gives 0, and the upper limit keeps kept and
    // new bytes together within the reservoir.
    main_bytes = std::clamp(main_bytes, 0, kReservoirSize - main_data_begin);
    if (reservoir_fill < main_data_begin) reservoir_fill = main_data_begin; // stale bytes stand in
    // The last main_data_begin bytes move to the front. Source and target may overlap, hence
    // memmove.
    std::memmove(reservoir, reservoir + reservoir_fill - main_data_begin, static_cast<std::size_t>(main_data_begin));
    RefillInput();
    const int from = input_bit_position >> 3;
    // If the input ends early, the missing bytes are replaced by zeros, while the input position
    // still advances by the full length.
    const int present = std::clamp(input_fill - from, 0, main_bytes);
    std::memcpy(reservoir + main_data_begin, input + from, static_cast<std::size_t>(present));
    std::memset(reservoir + main_data_begin + present, 0, static_cast<std::size_t>(main_bytes - present));
    input_bit_position += 8 * main_bytes;
    reservoir_fill = main_data_begin + main_bytes;
    bit_bytes = reservoir;
    bit_position = &reservoir_position;
    reservoir_position = 0;
}

// Starts at the part's first bit and leaves reservoir_position just behind the factors, where
// DecodeHuffman takes over, so the two must run in this order for a channel.
void MpegAudioStream::ReadScaleFactors(const Layer3SideInfo& g)
{
    bit_bytes = reservoir;
    bit_position = &reservoir_position;
    reservoir_position = g.first_bit;
    std::int32_t* sf = scale_factors[g.channel];
    const int kind = g.block_type != 2 ? 0 : g.mixed ? 2 : 1;
    int slen[4];
    const std::int8_t* counts;
    if (version == 0) {
        const std::int8_t* s = layer3_slen_mpeg1[g.scalefac_compress & 15];
        slen[0] = slen[1] = s[0];
        slen[2] = slen[3] = s[1];
        counts = layer3_nr_of_sfb[6][kind];
    } else if (g.intensity_scale != 2) {
        const std::int8_t* s = layer3_lsf_intensity_slen[(g.scalefac_compress >> 1) & 255];
        std::copy(s, s + 4, slen);
        counts = layer3_nr_of_sfb[s[4]][kind];
    } else {
        const std::int8_t* s = layer3_lsf_slen[g.scalefac_compress & 511];
        std::copy(s, s + 4, slen);
        counts = layer3_nr_of_sfb[s[4]][kind];
    }
    int at = 0;
    for (int group = 0; group < 4; ++group) {
        const int count = counts[group];
        // Reused factors take no bits, but at must still move past them so that later groups land
        // at their own indices.
        if (g.scfsi[group]) { // granule 0's values stay
            at += count;
            continue;
        }
        for (int i = 0; i < count; ++i) sf[at++] = static_cast<int>(GetBits(slen[group]));
    }
    // The highest band has no factor of its own in the stream, yet Requantize reads one: entry 21
    // for long blocks, entries 36 to 38 for short ones.
    for (int i = 0; i < 3 && at < 39; ++i) sf[at++] = 0;
}

// Fills the channel's spectrum with signed 4/3 powers and returns a line count above which the
// spectrum is zero. That count goes into spectrum_lines, which Requantize, Stereo and Hybrid use
// to limit their work.
int MpegAudioStream::DecodeHuffman(const Layer3SideInfo& g)
{
    const Layer3Tables& t = layer3_tables();
    float* out = spectrum[g.channel];
    std::memset(out, 0, sizeof spectrum[0]);
    const std::int32_t* map = line_maps[g.block_type != 2 ? 0 : g.mixed ? 2 : 1];
    ReservoirReader r = reader_at(reservoir, reservoir_position);
    int i = 0;
    // The values go in their order; short and mixed blocks are reordered through their line map at
    // the end.
    for (int region = 0; region < 3; ++region) {
        // i runs on across the regions, so each one begins where the last ended, and an empty
        // region has its end at or below i.
        const int end = region == 0 ? g.region1_start : region == 1 ? g.region2_start : g.big_values2;
        const int table = g.table[region];
        const int linbits = layer3_big_value_tables[table].linbits;
        if (table == 0 || table == 4 || table == 14) { // all pairs (0, 0), no bits
            i = std::max(i, end);
            continue;
        }
        const std::int32_t* lookup = t.lookup[table].data();
        const float* power = t.power43;
        for (; i < end; i += 2) {
            r.ensure();
            const std::int32_t e = lookup[r.peek(kLayer3LookupBits)];
            if (signs_included(e)) { // code and signs in one step
                // The entry packs the total length from bit 21, the signs at bits 16 and 17 and
                // the two values at bits 12 and 8, so one lookup finishes the pair.
                r.drop(e >> 21);
                out[i] = with_sign(power[(e >> 12) & 15], (e >> 16) & 1);
                out[i + 1] = with_sign(power[(e >> 8) & 15], (e >> 17) & 1);
                continue;
            }
            const int pair = decode_symbol(r, lookup);
            int x = pair >> 4, y = pair & 15;
            float vx = 0.0f, vy = 0.0f;
            if (linbits == 0) { // at least 13 bits left for the two signs; no branch on them
                vx = signed_value(r, power, x);
                vy = signed_value(r, power, y);
            } else {
                if (x) {
                    // The value 15 is an escape when the table has linbits: with 4 linbits holding
                    // 9, x becomes 24. bits() refills as it goes, so long escapes do not outrun
                    // the cache.
                    if (x == 15) x += static_cast<int>(r.bits(linbits));
                    vx = r.bits(1) ? -power[x] : power[x];
                }
                if (y) {
                    if (y == 15) y += static_cast<int>(r.bits(linbits));
                    vy = r.bits(1) ? -power[y] : power[y];
                }
            }
            out[i] = vx;
            out[i + 1] = vy;
        }
    }
    const int table = g.count1_table;
    // Unlike the pairs, the quads are not counted in the side information: they go on until the
    // bits or the 576 lines run out.
    while (i + 4 <= 576 && r.position() < g.part2_3_end) {
        r.ensure();
        const std::int32_t* lookup = t.lookup[table].data();
        const std::int32_t e = lookup[r.peek(kLayer3LookupBits)];
        static constexpr float ones[2] = {0.0f, 1.0f};
        float v[4];
        if (signs_included(e)) {
            r.drop(e >> 21);
            // Here the four values are single bits, 11 down to 8, with their signs at bits 16 to
            // 19.
            for (int k = 0; k < 4; ++k) v[k] = with_sign(ones[(e >> (11 - k)) & 1], (e >> (16 + k)) & 1);
        } else {
            const int quad = decode_symbol(r, lookup);
            for (int k = 0; k < 4; ++k) v[k] = signed_value(r, ones, (quad >> (3 - k)) & 1);
        }
        if (r.position() > g.part2_3_end) break; // cut by the end of the granule's data
        for (int k = 0; k < 4; ++k) out[i + k] = v[k];
        i += 4;
    }
    reservoir_position = r.position();
    if (g.block_type == 2) {
        float values[576];
        // Reordering in place would overwrite values not yet moved, so it works from a copy.
        std::memcpy(values, out, sizeof values);
        std::memset(out, 0, sizeof values);
        for (int k = 0; k < i; ++k) out[map[k]] = values[k];
    }
    if (g.block_type == 2 && i > 0) {
        // Short bands spread over three windows: the lines in use end with the band of the last value.
        const std::int16_t* s = layer3_short_bands[band_row];
        int b = 0;
        while (b < 12 && 3 * s[b + 1] < i) ++b;
        // With short bands ending at 4 and 8, i = 14 lies in the second band, whose lines end at
        // 24. Returning 14 would cut off interleaved values above it.
        i = std::max(i, 3 * s[b + 1]);
    }
    return i;
}

// Scales the powers in place by the global gain and the band's scale factor. spectrum_lines must
// be set first; bands that begin at or above it hold zeros and are skipped.
void MpegAudioStream::Requantize(const Layer3SideInfo& g)
{
    const Layer3Tables& t = layer3_tables();
    float* x = spectrum[g.channel];
    const std::int32_t* sf = scale_factors[g.channel];
    const int lines = spectrum_lines[g.channel];
    const float global = t.global_gain[g.global_gain];
    const int shift = 1 + g.scalefac_scale;
    const std::int16_t* long_bands = layer3_long_bands[band_row];
    const std::int16_t* short_bands = layer3_short_bands[band_row];
    int long_count = 22, first_short = 13, short_base = 0;
    if (g.block_type == 2) {
        long_count = g.mixed ? (version == 0 ? 8 : 6) : 0;
        first_short = g.mixed ? 3 : 0;
        // Makes short_base + 3 * b the index of band b's first factor. A mixed MPEG-1 block has 8
        // - 9 = -1, so band 3 starts at entry 8, right behind the eight long factors.
        short_base = long_count - 3 * first_short;
    }
    for (int b = 0; b < long_count && long_bands[b] < lines; ++b) {
        const int pre = b < 21 ? g.preflag * layer3_pretab[b] : 0;
        // A step counts double when scalefac_scale is set: factor 3 without preflag uses entry 6
        // instead of 3. The limit of 64 bounds the table index.
        const float f = global * t.half_power[std::min(shift * (sf[b] + pre), 64)];
        for (int i = long_bands[b]; i < long_bands[b + 1]; ++i) x[i] *= f;
    }
    for (int b = first_short; b < 13 && 3 * short_bands[b] < lines; ++b) {
        const int start = 3 * short_bands[b], width = short_bands[b + 1] - short_bands[b];
        for (int w = 0; w < 3; ++w) {
            const int s = sf[std::min(short_base + 3 * b + w, 38)];
            // Each window has its own subblock gain and factor, so it is scaled separately with a
            // stride of 3 through the interleaved lines.
            const float f = global * t.half_power[g.subblock_gain4[w]] * t.half_power[std::min(shift * s, 64)];
            for (int k = 0; k < width; ++k) x[start + 3 * k + w] *= f;
        }
    }
}

// Turns the pair of spectra into left and right. Both channels must be requantized first, because
// the search for the right channel's last non-zero line and the sums and differences work on final
// values.
void MpegAudioStream::Stereo(const Layer3SideInfo* g)
{
    const Layer3Tables& t = layer3_tables();
    float* left = spectrum[0];
    float* right = spectrum[1];
    const int limit = 576 >> rate_shift;
    const bool mid_side = (mode_extension & 2) != 0;
    // Beyond the longer of the two spectra both inputs are zero, and so would be their sum and
    // difference.
    const int lines = std::min(limit, std::max(spectrum_lines[0], spectrum_lines[1]));
    if (!(mode_extension & 1)) {
        if (!mid_side) return;
        for (int i = 0; i < lines; ++i) {
            const float m = left[i], s = right[i];
            left[i] = (m + s) * t.mid_side;
            right[i] = (m - s) * t.mid_side;
        }
        spectrum_lines[0] = spectrum_lines[1] = lines;
        return;
    }

    const Layer3SideInfo& rg = g[1];
    const std::int32_t* sf = scale_factors[1];
    const std::int16_t* long_bands = layer3_long_bands[band_row];
    const std::int16_t* short_bands = layer3_short_bands[band_row];
    // Position 7 stands for no intensity, so lines that get no other position below are treated as
    // mid/side or left alone.
    std::fill(intensity_positions, intensity_positions + 576, 7);
    auto long_part = [&](int bands, int end_line) {
        int highest = -1;
        for (int i = end_line - 1; i >= 0; --i)
            if (right[i] != 0.0f) {
                highest = i;
                break;
            }
        // Intensity begins with the first band that starts above the right channel's last non-zero
        // line. If the right channel is empty, highest is -1 and each band qualifies.
        int b = 0;
        while (b < bands && long_bands[b] <= highest) ++b;
        for (; b < bands; ++b) {
            // Band 21 has no position of its own and takes that of band 20; short band 12 likewise
            // takes band 11's.
            const int p = sf[b == 21 ? 20 : b];
            for (int i = long_bands[b]; i < long_bands[b + 1]; ++i) intensity_positions[i] = p;
        }
    };
    if (rg.block_type == 2) {
        const int first_short = rg.mixed ? 3 : 0;
        const int long_count = rg.mixed ? (version == 0 ? 8 : 6) : 0;
        const int base = long_count - 3 * first_short;
        int first_bands_max = 0;
        for (int w = 0; w < 3; ++w) {
            int first = first_short;
            // Searches each window from the top down, since the windows can end at different
            // bands. The loop stops once first has moved behind the highest band that holds a
            // non-zero line.
            for (int b = 12; b >= first_short && first == first_short; --b) {
                const int start = 3 * short_bands[b], width = short_bands[b + 1] - short_bands[b];
                for (int k = 0; k < width; ++k)
                    if (right[start + 3 * k + w] != 0.0f) {
                        first = b + 1;
                        break;
                    }
            }
            first_bands_max = std::max(first_bands_max, first);
            for (int b = first; b < 13; ++b) {
                const int p = sf[base + 3 * (b == 12 ? 11 : b) + w];
                const int start = 3 * short_bands[b], width = short_bands[b + 1] - short_bands[b];
                for (int k = 0; k < width; ++k) intensity_positions[start + 3 * k + w] = p;
            }
        }
        // The long part of a mixed block can carry intensity only if the right channel is empty in
        // all three windows of the short part.
        if (rg.mixed && first_bands_max <= 3) long_part(long_count, long_bands[long_count]);
    } else {
        long_part(22, 576);
    }
    const float(*factors)[2] = version == 0 ? t.intensity1 : t.intensity2[rg.intensity_scale == 1 ? 1 : 0];
    const int none = version == 0 ? 7 : 32; // MPEG-1 positions from 7 up carry no intensity
    for (int i = 0; i < limit; ++i) {
        const int p = intensity_positions[i];
        if (p != 7 && p < none) {
            // Both outputs come from the left channel, so its old value is saved before it is
            // overwritten.
            const float v = left[i];
            left[i] = v * factors[p][0];
            right[i] = v * factors[p][1];
        } else if (mid_side) {
            const float m = left[i], s = right[i];
            left[i] = (m + s) * t.mid_side;
            right[i] = (m - s) * t.mid_side;
        }
    }
    // Intensity may have filled right-channel lines above its old count, so both channels now
    // count up to the limit.
    spectrum_lines[0] = spectrum_lines[1] = limit;
}

// Turns one channel's lines into 18 slots of subband samples and leaves the second half of each
// transform in overlap for the next granule. Granules must therefore go through in order. Subbands
// from 32 >> rate_shift up are not written.
ORVAX_MPEG_VECTOR_CLONES void MpegAudioStream::Hybrid(const Layer3SideInfo& g, float* out)
{
    const Layer3Tables& t = layer3_tables();
    float* x = spectrum[g.channel];
    const int subbands = 32 >> rate_shift;
    // For mixed blocks the short bands' third edge gives the long part: an edge of 12 is 36 lines,
    // or 2 subbands.
    const int long_subbands =
        g.block_type != 2 ? subbands : g.mixed ? std::min(3 * layer3_short_bands[band_row][3] / 18, subbands) : 0;
    // Subbands above the last non-zero line (and the one the anti-alias butterflies reach) only
    // give out their overlap.
    const int active = std::min(subbands, (spectrum_lines[g.channel] + 17) / 18 + 1);

    // The butterflies join the eight lines on either side of a boundary. They stop at the last
    // long subband, so short ones are left out.
    for (int b = 0; b + 1 < std::min(long_subbands, active); ++b) {
        float* lo = x + 18 * b + 17;
        float* hi = x + 18 * (b + 1);
        for (int i = 0; i < 8; ++i) {
            const float d = lo[-i], u = hi[i];
            lo[-i] = d * t.cs[i] - u * t.ca[i];
            hi[i] = u * t.cs[i] + d * t.ca[i];
        }
    }
    if (line_gains_on) {
        const int long_lines = 18 * long_subbands;
        for (int i = 0; i < 18 * active; ++i) x[i] *= i < long_lines ? line_gain_means[i / 3] : line_gains[i];
    }

    // Eight subbands at a time, one in each lane: their lines, the inverse transforms and windows (the
    // long and the short kind as the subbands need), then the overlap and the frequency inversion of
    // the odd subbands' odd slots.
    const MpegLanes inversion = {1, -1, 1, -1, 1, -1, 1, -1};
    float(*previous)[32] = overlap[g.channel];
    for (int first = 0; first < subbands; first += 8) {
        // For a group above the active subbands z stays zero, so the slots get the old overlap and
        // the stored overlap is cleared.
        MpegLanes z[36] = {};
        if (first < active) {
            MpegLanes in[18];
            for (int k = 0; k < 18; ++k)
                for (int l = 0; l < 8; ++l) in[k][l] = x[18 * (first + l) + k];
            const bool any_long = first < long_subbands, any_short = first + 8 > long_subbands;
            if (!any_long) {
                short_transform(t, in, z);
            } else if (any_short) {
                // A group with both kinds runs both transforms over all eight lanes and then takes
                // the short result for the lanes from long_subbands up. The long lanes of such a
                // block use window 0.
                long_transform(t, in, t.window[0], z);
                MpegLanes s[36] = {};
                short_transform(t, in, s);
                for (int l = 0; l < 8; ++l)
                    if (first + l >= long_subbands)
                        for (int i = 0; i < 36; ++i) z[i][l] = s[i][l];
            } else {
                long_transform(t, in, t.window[g.block_type == 2 ? 0 : g.block_type], z);
            }
        }
        for (int i = 0; i < 18; ++i) {
            MpegLanes v = z[i] + *reinterpret_cast<const MpegUnalignedLanes*>(previous[i] + first);
            // first is a multiple of 8, so an odd lane is an odd subband. The overlap is stored
            // without this sign change, which flush_overlap has to apply itself.
            if (i & 1) v *= inversion;
            *reinterpret_cast<MpegUnalignedLanes*>(out + 32 * i + first) = v;
            *reinterpret_cast<MpegUnalignedLanes*>(previous[i] + first) = z[18 + i];
        }
    }
}

// Writes out the remaining overlap with the same frequency inversion as Hybrid. Since it clears
// what it has written, a second granule in the same call comes out silent.
void MpegAudioStream::flush_overlap(int granule)
{
    for (int gr = granule; gr < 2; ++gr)
        for (int ch = 0; ch < 2; ++ch) {
            float* out = subband_samples[ch] + 18 * 32 * gr;
            for (int i = 0; i < 18; ++i)
                for (int sb = 0; sb < 32; ++sb) {
                    float& previous = overlap[ch][i][sb];
                    out[32 * i + sb] = (i & 1) && (sb & 1) ? -previous : previous;
                    previous = 0.0f;
                }
        }
}

// Expects the header of the block's first frame to be read already. Within a granule both channels
// are finished up to Requantize before Stereo mixes them, and Hybrid comes last.
void MpegAudioStream::DecodeLayer3()
{
    const int frames = version == 0 ? 1 : 2;
    const int granules = version == 0 ? 2 : 1;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame > 0) ReadHeader(0);
        if (bitrate_index == 0) { // the end of the stream: the overlap, then silence
            // frame is also the index of the half block to fill: MPEG-1 flushes both granules,
            // while an MPEG-2 second frame leaves the first half as decoded.
            flush_overlap(frame);
            use_input_reader();
            return;
        }
        Layer3SideInfo records[2][2];
        ReadMainData(records);
        const int channels = mode == 3 ? 1 : 2;
        for (int gr = 0; gr < granules; ++gr) {
            for (int ch = 0; ch < channels; ++ch) {
                ReadScaleFactors(records[gr][ch]);
                spectrum_lines[ch] = DecodeHuffman(records[gr][ch]);
                Requantize(records[gr][ch]);
            }
            if (channels == 2 && mode == 1 && mode_extension != 0) Stereo(records[gr]);
            // frame + gr picks the half of the block: MPEG-1 counts by gr and MPEG-2 by frame, the
            // other one being 0.
            for (int ch = 0; ch < channels; ++ch)
                Hybrid(records[gr][ch], subband_samples[ch] + 18 * 32 * (frame + gr));
        }
        use_input_reader();
    }
}

// Runs blocks f to preroll_blocks - 1 to rebuild the decoder's memory after a jump. With
// preroll_blocks 4 and f = 1, blocks 1 and 2 just feed the reservoir and block 3 is decoded in
// full. A failed header read ends it early.
void MpegAudioStream::PrerollLayer3(int f)
{
    // When no block will be decoded to renew the overlap, the old one is cleared so that it does
    // not sound in the next output; fast seeking keeps it.
    if (f >= preroll_blocks && !fast_seek) std::memset(overlap, 0, sizeof overlap);
    std::memset(reservoir, 0, sizeof reservoir);
    reservoir_fill = 0;
    const int frames = version == 0 ? 1 : 2;
    for (int block = f; block < preroll_blocks; ++block) {
        // The last block goes through the whole decoder for the overlap it leaves behind. One
        // header is read here because DecodeLayer3 reads the second MPEG-2 header itself.
        if (!fast_seek && block == preroll_blocks - 1) {
            if (!ReadHeader(0)) return;
            DecodeLayer3();
            return;
        }
        for (int frame = 0; frame < frames; ++frame) {
            if (!ReadHeader(0)) return;
            ReadMainData(nullptr);
            use_input_reader();
        }
    }
}

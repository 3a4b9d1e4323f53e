#include "audio/mpeg/mpeg_audio_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shared by every stream; rebuilt whenever a stream sets up its first block.
// The window times 32768 by tap t (16 taps) and output phase m: entry n t + m of the table for n
// outputs (32, 16 or 8) is 32768 x D((32t + m') mod 512), where m' = m, 2m or 4m is the full-rate
// phase. Laid out by tap so that the windowed sums run over contiguous phases.
float window_full[16 * 32];
float window_half[16 * 16];
float window_quarter[16 * 8];
// 0.5 / cos((2r + 1) pi / (4 x 2^s)) at 2^s + r, for the butterflies of an N = 2^(s+1) point transform.
float matrix_coefficients[32];

void build_tables()
{
    for (int t = 0; t < 16; ++t)
        for (int m = 0; m < 32; ++m) {
            const auto w = static_cast<float>(32768.0 * MpegAudioStream::WindowValue((32 * t + m) % 512));
            window_full[32 * t + m] = w;
            if (m % 2 == 0) window_half[16 * t + m / 2] = w;
            if (m % 4 == 0) window_quarter[8 * t + m / 4] = w;
        }
    const double pi = std::acos(-1.0);
    for (int s = 0; s <= 4; ++s)
        for (int r = 0; r < (1 << s); ++r)
            matrix_coefficients[(1 << s) + r] = static_cast<float>(0.5 / std::cos((2 * r + 1) * pi / (4.0 * (1 << s))));
}

// DCT-II of N = 1..32 values in place: x[k] = sum over i of x[i] cos(pi (2i + 1) k / 2N), by halving
// (unrolled at compile time for each size), on floats or on lanes of eight.
template <int N, class T> [[gnu::always_inline]] inline void fast_cosine_transform(T* x)
{
    if constexpr (N > 1) {
        constexpr int h = N / 2;
        T a[h], b[h];
        for (int i = 0; i < h; ++i) {
            a[i] = x[i] + x[N - 1 - i];
            b[i] = (x[i] - x[N - 1 - i]) * matrix_coefficients[h + i];
        }
        fast_cosine_transform<h>(a);
        fast_cosine_transform<h>(b);
        for (int k = 0; k < h; ++k) {
            x[2 * k] = a[k];
            x[2 * k + 1] = k + 1 < h ? b[k] + b[k + 1] : b[k];
        }
    }
}

template <class T> [[gnu::always_inline]] inline void fast_cosine_transform(T* x, int n)
{
    if (n == 32) {
        fast_cosine_transform<32>(x);
    } else if (n == 16) {
        fast_cosine_transform<16>(x);
    } else {
        fast_cosine_transform<8>(x);
    }
}

// The windowed sums of one slot for N outputs of C channels: out[m] = sum over taps t of the V values
// t slots back (from N on for odd t) times the window's row t, added tap by tap in that order. The
// sums stay in registers, and each window row is loaded once for both channels.
template <int N, int C>
[[gnu::always_inline]] inline void windowed_sums(const float (*ring)[MpegAudioStream::kRingSlots][64], int entry,
                                                 const float* window, float* out_left, float* out_right)
{
    constexpr int K = N / 8;
    MpegLanes sum[C][K] = {};
    for (int t = 0; t < 16; ++t) {
        const int past_entry = (entry + t) % MpegAudioStream::kRingSlots, offset = (t & 1) ? N : 0;
        MpegLanes row[K];
        for (int k = 0; k < K; ++k) row[k] = *reinterpret_cast<const MpegUnalignedLanes*>(window + N * t + 8 * k);
        for (int c = 0; c < C; ++c) {
            const float* past = ring[c][past_entry] + offset;
            for (int k = 0; k < K; ++k) sum[c][k] += *reinterpret_cast<const MpegUnalignedLanes*>(past + 8 * k) * row[k];
        }
    }
    for (int k = 0; k < K; ++k) {
        *reinterpret_cast<MpegUnalignedLanes*>(out_left + 8 * k) = sum[0][k];
        if constexpr (C == 2) *reinterpret_cast<MpegUnalignedLanes*>(out_right + 8 * k) = sum[1][k];
    }
}

// The windowed sums of the slot whose V values are in ring entry `entry`: n samples of each of the
// synthesised channels.
[[gnu::always_inline]] inline void window_slot(const float (*ring)[MpegAudioStream::kRingSlots][64], int entry, int n,
                                               int channels, float* out_left, float* out_right)
{
    if (channels == 2) {
        if (n == 32) {
            windowed_sums<32, 2>(ring, entry, window_full, out_left, out_right);
        } else if (n == 16) {
            windowed_sums<16, 2>(ring, entry, window_half, out_left, out_right);
        } else {
            windowed_sums<8, 2>(ring, entry, window_quarter, out_left, out_right);
        }
    } else if (n == 32) {
        windowed_sums<32, 1>(ring, entry, window_full, out_left, out_right);
    } else if (n == 16) {
        windowed_sums<16, 1>(ring, entry, window_half, out_left, out_right);
    } else {
        windowed_sums<8, 1>(ring, entry, window_quarter, out_left, out_right);
    }
}

// An 8 x 8 block of lanes transposed: out[j][i] = in[i][j].
[[gnu::always_inline]] inline void transpose_lanes(const MpegLanes* in, MpegLanes* out)
{
    MpegLanes t[8], s[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(in[i], in[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(in[i], in[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4)
        for (int k = 0; k < 2; ++k) {
            s[i + 2 * k] = __builtin_shufflevector(t[i + k], t[i + k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            s[i + 2 * k + 1] = __builtin_shufflevector(t[i + k], t[i + k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int j = 0; j < 4; ++j) {
        out[j] = __builtin_shufflevector(s[j], s[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        out[j + 4] = __builtin_shufflevector(s[j], s[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// The 64 V values of one full-rate slot from its 32 matrixed values x: x[16..31], 0, -x[31..0],
// -x[1..15].
[[gnu::always_inline]] inline void write_v32(const float* x, float* v)
{
    typedef const MpegUnalignedLanes* In;
    typedef MpegUnalignedLanes* Out;
    *Out(v) = *In(x + 16);
    *Out(v + 8) = *In(x + 24);
    v[16] = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const MpegLanes a = *In(x + 24 - 8 * k);
        *Out(v + 17 + 8 * k) = -__builtin_shufflevector(a, a, 7, 6, 5, 4, 3, 2, 1, 0);
    }
    *Out(v + 49) = -*In(x + 1);
    *Out(v + 56) = -*In(x + 8); // v[56] again, the same value
}

// A sample truncated toward zero and clamped to 16 bits (not a number gives -32768).
inline std::int16_t to_16_bit(float v)
{
    v = v > -32768.0f ? v : -32768.0f;
    v = v < 32767.0f ? v : 32767.0f;
    return static_cast<std::int16_t>(static_cast<int>(v));
}

void write_sample(std::uint8_t* at, float v, int size)
{
    if (size == 4) {
        std::memcpy(at, &v, 4);
        return;
    }
    std::int16_t s;
    if (v >= 32767.0f) {
        s = 32767;
    } else if (v > -32768.0f) {
        s = static_cast<std::int16_t>(static_cast<int>(v)); // toward zero
    } else {
        s = -32768;
    }
    std::memcpy(at, &s, 2);
}

} // namespace

MpegAudioStream::~MpegAudioStream()
{
    Shut();
}

double MpegAudioStream::WindowValue(int n)
{
    const float c5 = -0.341712207f, c6 = 0.0866307542f, c7 = -0.00849729031f;
    const float c[8] = {0.5f,
                        static_cast<float>(-std::sqrt(1.0 - double(c7) * c7)),
                        static_cast<float>(std::sqrt(1.0 - double(c6) * c6)),
                        static_cast<float>(-std::sqrt(1.0 - double(c5) * c5)),
                        static_cast<float>(std::sqrt(0.5)),
                        c5,
                        c6,
                        c7};
    const double pi = std::acos(-1.0);
    double sum = 0.0;
    for (int s = 0; s < 8; ++s) sum += double(c[s]) * std::cos(pi * s * n / 256.0);
    return ((n / 64) % 2 ? -0.25 : 0.25) * sum;
}

void MpegAudioStream::SetGain(const float* g)
{
    gain = g ? *g : 1.0f;
}

void MpegAudioStream::SetMixBlock(const float* values)
{
    static const float defaults[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
    if (!values || std::equal(values, values + 9, defaults)) {
        mix_block_on = 0;
        return;
    }
    std::copy(values, values + 9, mix_block);
    mix_block_on = 1;
}

void MpegAudioStream::SetBandGains(const float* gains)
{
    if (!gains || std::all_of(gains, gains + 32, [](float g) { return g == 1.0f; })) {
        band_gains_on = 0;
        return;
    }
    const int group = 1 << rate_shift;
    for (int b = 0; b < (32 >> rate_shift); ++b) {
        float sum = 0;
        for (int i = 0; i < group; ++i) sum += gains[b * group + i];
        band_gains[b] = sum / static_cast<float>(group);
    }
    band_gains_on = 1;
}

void MpegAudioStream::ClearSynthesis()
{
    ring_index = 0;
    std::memset(synthesis_buffers, 0, sizeof synthesis_buffers);
}

void MpegAudioStream::SetupFirstFrame()
{
    rate_shift = std::clamp(rate_shift, 0, 2);
    stream_channels = stream_channels == 1 ? 1 : 2;
    // A channel mode the decoder does not know is taken as the stream's own.
    const int mode = channel_mode == 1 || channel_mode == 2 || channel_mode == -2 ? channel_mode : 0;
    output_channels = mode == 0 ? stream_channels : mode == -2 ? 2 : mode;
    mono_to_both = mode == -2 ? 1 : 0;
    mono_mix = (mode == -2 && stream_channels == 2) || (stream_channels == 2 && output_channels == 1) ? 1 : 0;
    if (stream_channels == 1 && output_channels == 2) mono_to_both = 1;
    synthesised_channels = mono_mix || mono_to_both || stream_channels == 1 ? 1 : 2;
    ClearSynthesis();
    build_tables();
    mix_block_on = 0;
    band_gains_on = 0;
    gain = 1.0f;
}

// Eight slots at a time: their subband samples after the channel mix, gain and band gains, one slot in
// each lane; the matrixing of all eight into the ring (the transform gives X; the 2n values of V follow
// from it by the symmetry of the cosines); then each slot's windowed sums and output. The ring holds
// the V values of 32 slots, so the group's new ones leave the 15 before each slot in place.
ORVAX_MPEG_VECTOR_CLONES void MpegAudioStream::Synthesis(std::uint8_t* destination, float* left, float* right)
{
    const int n = 32 >> rate_shift;
    const int h = n / 2;
    const bool one_stream_channel = mono_mix || stream_channels == 1;
    const float* m = mix_block;
    const bool plain = !mix_block_on && !mono_mix && gain == 1.0f && !band_gains_on; // the samples as they are
    for (int first = 0; first < kSlots; first += 8) {
        const int slots = std::min(8, kSlots - first);
        MpegLanes x[2][32] = {};
        if (plain) {
            for (int j = 0; j < slots; ++j)
                for (int b = 0; b < n; ++b) {
                    x[0][b][j] = left[kSubbands * (first + j) + b];
                    x[1][b][j] = right[kSubbands * (first + j) + b];
                }
        }
        for (int j = 0; j < slots && !plain; ++j) {
            const float* ls = left + kSubbands * (first + j);
            const float* rs = right + kSubbands * (first + j);
            for (int b = 0; b < n; ++b) {
                float lv = ls[b], rv = rs[b];
                if (!mix_block_on) {
                    if (mono_mix) lv = (lv + rv) * 0.5f;
                } else if (!mono_mix) {
                    if (stream_channels == 2) {
                        const float l2 = lv * m[0] + rv * m[1];
                        rv = lv * m[3] + rv * m[4];
                        lv = l2;
                    } else {
                        lv = lv * m[8];
                    }
                } else {
                    lv = lv * m[6] + rv * m[7];
                }
                if (gain != 1.0f) {
                    lv *= gain;
                    if (!one_stream_channel) rv *= gain;
                }
                if (band_gains_on) {
                    lv *= band_gains[b];
                    if (!one_stream_channel) rv *= band_gains[b];
                }
                x[0][b][j] = lv;
                x[1][b][j] = rv;
            }
        }
        for (int channel = 0; channel < synthesised_channels; ++channel) {
            fast_cosine_transform(x[channel], n);
            if (n == 32) { // back to one row per slot, eight by eight, then V with vector moves
                MpegLanes rows[8][4];
                for (int block = 0; block < 4; ++block) {
                    MpegLanes t[8];
                    transpose_lanes(x[channel] + 8 * block, t);
                    for (int j = 0; j < 8; ++j) rows[j][block] = t[j];
                }
                for (int j = 0; j < slots; ++j)
                    write_v32(reinterpret_cast<const float*>(rows[j]),
                              synthesis_buffers[channel][(ring_index + kRingSlots - j) % kRingSlots]);
                continue;
            }
            for (int j = 0; j < slots; ++j) {
                float* v = synthesis_buffers[channel][(ring_index + kRingSlots - j) % kRingSlots];
                const MpegLanes* c = x[channel];
                for (int k = 0; k < h; ++k) v[k] = c[h + k][j];
                v[h] = 0.0f;
                for (int k = h + 1; k <= 3 * h; ++k) v[k] = -c[3 * h - k][j];
                for (int k = 3 * h + 1; k < 2 * n; ++k) v[k] = -c[k - 3 * h][j];
            }
        }
        for (int j = 0; j < slots && destination; ++j) {
            float out_l[32], out_r[32];
            window_slot(synthesis_buffers, (ring_index + kRingSlots - j) % kRingSlots, n, synthesised_channels, out_l, out_r);
            if (sample_size == 2 && output_channels == 2 && !mono_to_both) {
                std::int16_t pcm[64];
                for (int i = 0; i < n; ++i) {
                    pcm[2 * i] = to_16_bit(out_l[i]);
                    pcm[2 * i + 1] = to_16_bit(out_r[i]);
                }
                std::memcpy(destination, pcm, static_cast<std::size_t>(n) * 4);
            } else {
                for (int i = 0; i < n; ++i) {
                    std::uint8_t* at = destination + static_cast<std::ptrdiff_t>(i) * output_channels * sample_size;
                    if (output_channels == 1) {
                        write_sample(at, out_l[i], sample_size);
                    } else if (mono_to_both) {
                        write_sample(at, mix_block_on ? m[2] * out_l[i] : out_l[i], sample_size);
                        write_sample(at + sample_size, mix_block_on ? m[5] * out_l[i] : out_l[i], sample_size);
                    } else {
                        write_sample(at, out_l[i], sample_size);
                        write_sample(at + sample_size, out_r[i], sample_size);
                    }
                }
            }
            destination += static_cast<std::ptrdiff_t>(n) * output_channels * sample_size;
        }
        ring_index = (ring_index + kRingSlots - slots) % kRingSlots;
    }
}

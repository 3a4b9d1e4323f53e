#pragma once
#include "audio/mpeg/layer12_tables.h"
#include "audio/stream/stream.h"

#include <cstdint>

// The decoder's vector loops are built twice, for AVX2 and for the baseline, and the processor picks
// one at start-up. The operations and their order are the same in both, so is the output.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORVAX_MPEG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORVAX_MPEG_VECTOR_CLONES
#endif

// Eight floats as one value for those loops, kept in vector registers (two halves where the processor
// has no 256-bit ones).
typedef float MpegLanes __attribute__((vector_size(32)));
typedef float MpegUnalignedLanes __attribute__((vector_size(32), aligned(4), may_alias));

// A stream of PCM decoded from an MPEG audio source stream (layers I, II and III). It works in blocks of 1152 samples per channel: 36 slots of 32 subband samples per
// channel, synthesised to PCM with the channel mix, gain and 32-band equaliser, at full, half or
// quarter rate, as 16-bit or float samples. Position and length count bytes of PCM.
// The side information of one granule and channel of a layer III frame.
struct Layer3SideInfo {
    std::int32_t granule = 0;
    std::int32_t channel = 0;
    std::int32_t block_type = 0;
    std::int32_t mixed = 0;
    std::int32_t first_bit = 0; // of its main data in the reservoir
    std::int32_t table[3] = {};
    std::int32_t count1_table = 32; // 32 or 33
    std::int32_t region1_start = 0; // lines
    std::int32_t region2_start = 0;
    std::int32_t big_values2 = 0; // twice big_values, at most 576
    std::int32_t spectrum_end = 576;
    std::int32_t part2_3_end = 0; // bit position in the reservoir
    std::int32_t subblock_gain4[3] = {};
    std::int32_t preflag = 0;
    std::int32_t scalefac_scale = 0;
    std::int32_t global_gain = 0;
    std::int32_t scalefac_compress = 0;
    std::int32_t scfsi[4] = {};
    std::int32_t intensity_scale = 2; // 0 or 1 for the right channel of an MPEG-2 intensity frame
};

class MpegAudioStream : public Stream {
  public:
    static constexpr int kSlots = 36;
    static constexpr int kSubbands = 32;
    static constexpr int kInputSize = 16384;
    static constexpr int kRingSlots = 32; // slots of V values the synthesis keeps per channel

    MpegAudioStream() = default;
    ~MpegAudioStream() override;

    // Opens on a readable source (a seekable one is rewound): 0, or -1 when it does not start with a
    // decodable frame. sample_size_flag non-zero gives 16-bit samples, zero floats; rate_shift 0..2;
    // channel mode 0 the stream's own, 1 mono, 2 stereo, -2 the mono mix on both channels.
    int Open(Stream* source, int* out_rate, int* out_stereo, int sample_size_flag, int rate_shift_asked,
             int channel_mode_asked);
    void SetInputSizes(int capacity, int threshold);

    int Close() override;
    int ReadRaw(void* buffer, int n) override { return ReadPcm(buffer, n); }
    int PeekRaw(void* buffer, int n) override { return PeekPcm(buffer, n); }
    int SeekRaw(int p) override { return SeekSample(p); }
    int Control(int code, void* pointer = nullptr, int value = 0) override;

    int ReadPcm(void* buffer, int n);
    int PeekPcm(void* buffer, int n);
    int SeekSample(int p);

    // The frame layer.
    void RefillInput();
    int FindFrame();
    int ReadHeader(int first);
    // The start of a frame within a run of 0xFF bytes that begins at input[p].
    int RunStart(int p);
    bool FrameCutShort() const;
    int Probe(int* bitrate);
    int DecodeFrame(std::uint8_t* destination);
    void SetupLayer1(int bitrate);
    void SetupLayer2(int bitrate);
    void DecodeLayer1();
    void DecodeLayer2();

    // Layer III.
    static constexpr int kReservoirSize = 4096;
    void SetupLayer3(int bitrate);
    void DecodeLayer3();
    // Reads a frame's side information into records[granule][channel] (null: skips it) and moves its
    // main data into the reservoir, which the bit reader then reads from bit 0.
    void ReadMainData(Layer3SideInfo (*records)[2]);
    void ReadScaleFactors(const Layer3SideInfo& g);
    // The channel's spectrum as |value|^(4/3) with its sign, in the block kind's line order; returns
    // the number of lines decoded (the rest are zero).
    int DecodeHuffman(const Layer3SideInfo& g);
    void Requantize(const Layer3SideInfo& g);
    void Stereo(const Layer3SideInfo* g); // the granule's two channels
    // The channel's 18 slots of subband samples into `out` (slot-major, 32 per slot).
    void Hybrid(const Layer3SideInfo& g, float* out);
    void PrerollLayer3(int f);
    void SetLineGains(const float* gains); // 576 gains; null or all 1.0: off
    std::uint32_t GetBits(int n);
    std::uint32_t GetBit();

    // Output settings.
    void SetGain(const float* gain);       // null: 1.0
    void SetMixBlock(const float* values); // 9 values; null or all defaults: off
    void SetBandGains(const float* gains); // 32 gains; null or all 1.0: off

    // Fixes the channel configuration from the stream's channel count and the channel mode asked at
    // open, clears the filter bank, builds the shared tables, and switches mix block and equaliser off.
    void SetupFirstFrame();
    void ClearSynthesis();
    // One block: 36 slots of the two channels' subband samples (slot-major, 32 per slot) into the
    // destination (null: the filter state moves on without output).
    void Synthesis(std::uint8_t* destination, float* left, float* right);

    // The window value D(n) of the filter bank, n = 0..511 (in units of 1, not 32768).
    static double WindowValue(int n);

  protected:
    std::uint32_t get_bits(int n);
    void setup_layer(int bitrate, int slot, int k);
    int frame_bytes() const;

    // The frame layer.
    std::uint8_t* bit_bytes = input;
    std::int32_t* bit_position = &input_bit_position;
    Stream* source = nullptr;
    std::uint8_t input[kInputSize + 8] = {};
    std::int32_t input_capacity = kInputSize;
    std::int32_t refill_threshold = 2048;
    std::int32_t input_fill = 0;
    std::int32_t input_bit_position = 0;
    std::int32_t layer = 0;
    std::int32_t crc_present = 0;
    std::int32_t bitrate_index = 0;
    std::int32_t sampling_index = 0;
    std::int32_t padding = 0;
    std::int32_t mode = 0;
    std::int32_t mode_extension = 0;
    std::int32_t version = 0;
    std::int32_t first_frame = 0;
    std::int32_t reference_layer = 0;
    std::int32_t reference_sampling_index = 0;
    std::int32_t reference_version = 0;
    std::int32_t reference_mode_class = 0;
    std::int32_t source_not_seekable = 0;
    std::int32_t slot_size = 1;
    std::int32_t slots_per_block = 0;
    std::int32_t slot_remainder = 0;
    std::int32_t sample_rate = 0;
    std::int32_t preroll_blocks = 0;
    std::int32_t fast_seek = 0;
    std::uint8_t pcm_block[9216] = {};
    std::int32_t blocks_delivered = 0;
    std::int32_t block_read_offset = 0;
    std::int32_t block_count = 0;
    std::int32_t block_bytes = 0;
    std::int32_t ended = 0;
    float subband_samples[2][1152] = {};
    std::int32_t header_start = 0; // bit position of the current frame's first byte in the input
    std::int32_t first_frame_bitrate = 0;

    // Set before SetupFirstFrame: the stream's channels (1 or 2), the channel mode asked (0 the
    // stream's own, 1 mono, 2 stereo, -2 the mono mix on both), the rate shift (0..2) and the
    // sample size (2: 16-bit, 4: float).
    std::int32_t stream_channels = 2;
    std::int32_t channel_mode = 0;

    // Synthesis state and output settings.
    std::int32_t ring_index = 0;
    float synthesis_buffers[2][kRingSlots][64] = {}; // per channel, the V values of the last 32 slots
    std::int32_t mono_mix = 0;
    std::int32_t mono_to_both = 0;
    std::int32_t output_channels = 2;
    std::int32_t rate_shift = 0;
    std::int32_t mix_block_on = 0;
    std::int32_t synthesised_channels = 2;
    std::int32_t sample_size = 2;
    float mix_block[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
    float band_gains[32] = {};
    std::int32_t band_gains_on = 0;
    float gain = 1.0f;

    // Layers I and II.
    float layer1_scale[2][32] = {};
    std::int32_t layer1_allocation[2][32] = {};
    float layer2_scale[2][3][32] = {};
    std::int32_t layer2_selection[2][32] = {};
    const Layer2QuantClass* layer2_allocation[2][32] = {};

    // Layer III.
    std::int32_t line_maps[3][576] = {}; // long, short and mixed blocks: where Huffman value i goes
    float line_gains[576] = {};
    float line_gain_means[192] = {}; // of each three consecutive stored gains
    std::int32_t line_gains_on = 0;
    float overlap[2][18][32] = {}; // per channel, the second halves of the last inverse transforms by slot and subband
    std::uint8_t reservoir[kReservoirSize + 8] = {};
    std::int32_t reservoir_position = 0;
    std::int32_t reservoir_fill = 0;
    std::int32_t intensity_positions[576] = {};
    std::int32_t scale_factors[2][39] = {};
    float spectrum[2][576] = {};
    std::int32_t band_row = 0; // the sampling frequency's row of the band tables
    std::int32_t spectrum_lines[2] = {}; // lines of each channel's spectrum that may be non-zero

  private:
    void use_input_reader();
    void flush_overlap(int granule);
};

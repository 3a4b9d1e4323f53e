#pragma once
#include "audio/stream/stream.h"

#include <cstdint>

// A stream of PCM decoded from an MPEG audio source stream. This part holds the synthesis: the channel
// mix, gain and 32-band equaliser, the polyphase synthesis filter bank at full, half or quarter rate
// and the 16-bit or float output, once per block of 36 slots of 32 subband samples per channel.
class MpegAudioStream : public Stream {
  public:
    static constexpr int kSlots = 36;
    static constexpr int kSubbands = 32;

    MpegAudioStream() = default;
    ~MpegAudioStream() override;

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
    // Set before SetupFirstFrame: the stream's channels (1 or 2), the channel mode asked (0 the
    // stream's own, 1 mono, 2 stereo, -2 the mono mix on both), the rate shift (0..2) and the
    // sample size (2: 16-bit, 4: float).
    std::int32_t stream_channels = 2;
    std::int32_t channel_mode = 0;

    // Synthesis state and output settings.
    std::int32_t ring_index = 0;
    float synthesis_buffers[2][16][64] = {}; // per channel, the V values of the last 16 slots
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

  private:
    void synthesise_slot(int channel, const float* subbands, float* out);
};

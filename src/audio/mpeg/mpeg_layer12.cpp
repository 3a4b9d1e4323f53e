// Layers I and II: one block of 36 slots of subband samples from three layer I frames or one layer II
// frame.
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/mpeg/mpeg_tables.h"

#include <algorithm>
#include <cstring>

// Expects the first frame's header to be read already and reads the other two itself, so mode and
// bitrate_index are taken afresh for each frame. Each frame fills 12 of the 36 slots, and its bits
// are taken in stream order: allocations, scale factors, samples.
void MpegAudioStream::DecodeLayer1()
{
    const Layer12Tables& t = layer12_tables;
    for (int frame = 0; frame < 3; ++frame) {
        if (frame > 0) ReadHeader(0);
        float* out0 = subband_samples[0] + 12 * 32 * frame;
        float* out1 = subband_samples[1] + 12 * 32 * frame;
        // The frame's 12 slots become silence and the input position is left where the header
        // reading put it; the loop still goes on to the next header.
        if (bitrate_index == 0) {
            std::fill(out0, out0 + 12 * 32, 0.0f);
            std::fill(out1, out1 + 12 * 32, 0.0f);
            continue;
        }
        const int start = header_start;
        // Below bound each channel has its own allocation and samples; from bound up one code
        // serves both. With mode 1 and mode_extension 1 bound is 8. Mono gives 0, so its single
        // channel takes the shared path throughout.
        const int bound = mode == 1 ? 4 * (mode_extension + 1) : mode == 3 ? 0 : 32;
        const int channels = mode == 3 ? 1 : 2;
        for (int sb = 0; sb < 32; ++sb) {
            if (sb < bound) {
                layer1_allocation[0][sb] = static_cast<int>(get_bits(4));
                layer1_allocation[1][sb] = static_cast<int>(get_bits(4));
            } else {
                layer1_allocation[0][sb] = layer1_allocation[1][sb] = static_cast<int>(get_bits(4));
            }
        }
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < channels; ++ch) {
                const int a = layer1_allocation[ch][sb];
                // Allocation 0 means that no scale factor was sent. The old layer1_scale entry
                // stays, but the sample loop tests the same allocation and does not use it.
                if (a) layer1_scale[ch][sb] = t.scale[get_bits(6)] * t.layer1_factor[a];
            }
        for (int slot = 0; slot < 12; ++slot) {
            for (int sb = 0; sb < 32; ++sb) {
                float v0 = 0.0f, v1 = 0.0f;
                if (sb < bound) {
                    const int a0 = layer1_allocation[0][sb], a1 = layer1_allocation[1][sb];
                    // Allocation a means a + 1 bits per sample, centred by taking away (1 << a) -
                    // 1: with a = 2 the codes 0 to 6 become -3 to 3.
                    if (a0)
                        v0 = static_cast<float>(static_cast<int>(get_bits(a0 + 1)) - (1 << a0) + 1) *
                             layer1_scale[0][sb];
                    if (a1)
                        v1 = static_cast<float>(static_cast<int>(get_bits(a1 + 1)) - (1 << a1) + 1) *
                             layer1_scale[1][sb];
                } else if (const int a = layer1_allocation[0][sb]) {
                    const auto x = static_cast<float>(static_cast<int>(get_bits(a + 1)) - (1 << a) + 1);
                    v0 = x * layer1_scale[0][sb];
                    // The shared sample is scaled by each channel's own factor. In mono no factor
                    // was read for channel 1, so it gets zero instead of a stale scale.
                    v1 = channels == 2 ? x * layer1_scale[1][sb] : 0.0f;
                }
                out0[32 * slot + sb] = v0;
                out1[32 * slot + sb] = v1;
            }
        }
        // Counted from the header and not from the last sample, so that unread bits at the frame's
        // end are passed over.
        input_bit_position = start + 8 * frame_bytes();
    }
}

// Decodes one frame, whose header must be read already, as 12 granules of three slots. Each stage
// decides which bits the next one finds: allocations select the subbands, selections the number of
// scale factors, and both must be known before the samples.
void MpegAudioStream::DecodeLayer2()
{
    if (bitrate_index == 0) {
        std::memset(subband_samples, 0, sizeof subband_samples);
        return;
    }
    const Layer12Tables& t = layer12_tables;
    const int start = header_start;
    const int table = layer2_table_index(version, sampling_index, bitrate_index, mode == 3);
    const int sblimit = layer2_sblimit[table];
    // The limit matters when few subbands are coded: with sblimit 8 and mode_extension 3 bound is
    // 8, not 16.
    const int bound = mode == 1 ? std::min(4 * (mode_extension + 1), sblimit) : mode == 3 ? 0 : sblimit;
    const int channels = mode == 3 ? 1 : 2;
    for (int sb = 0; sb < sblimit; ++sb) {
        const int bits = layer2_allocation_bits[table][sb];
        if (sb < bound) {
            // A null entry marks a subband without bits; the loops below test for it before
            // reading.
            layer2_allocation[0][sb] = t.allocation[table][sb][get_bits(bits)];
            layer2_allocation[1][sb] = t.allocation[table][sb][get_bits(bits)];
        } else {
            layer2_allocation[0][sb] = layer2_allocation[1][sb] = t.allocation[table][sb][get_bits(bits)];
        }
    }
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (layer2_allocation[ch][sb]) layer2_selection[ch][sb] = static_cast<int>(get_bits(2));
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch) {
            const Layer2QuantClass* c = layer2_allocation[ch][sb];
            if (!c) continue;
            int index[3];
            // Tells which of the three parts share an index: selections 0 to 3 read 18, 12, 6 and
            // 12 bits.
            switch (layer2_selection[ch][sb]) {
            case 0:
                for (int& i : index) i = static_cast<int>(get_bits(6));
                break;
            case 1:
                index[0] = index[1] = static_cast<int>(get_bits(6));
                index[2] = static_cast<int>(get_bits(6));
                break;
            case 2:
                index[0] = index[1] = index[2] = static_cast<int>(get_bits(6));
                break;
            default:
                index[0] = static_cast<int>(get_bits(6));
                index[1] = index[2] = static_cast<int>(get_bits(6));
                break;
            }
            for (int part = 0; part < 3; ++part) layer2_scale[ch][part][sb] = t.scale[index[part]] * c->factor;
        }
    // Subbands from sblimit up, those without allocation and, in mono, channel 1 are not written
    // below, so their zeros come from here.
    std::memset(subband_samples, 0, sizeof subband_samples);
    for (int granule = 0; granule < 12; ++granule) {
        // A part's scale holds for four granules, or 12 slots: granule 5 with i = 1 is slot 16 and
        // uses part 1.
        const int part = granule / 4;
        for (int sb = 0; sb < sblimit; ++sb) {
            const int coded = sb < bound ? 2 : 1;
            for (int ch = 0; ch < coded; ++ch) {
                const Layer2QuantClass* c = layer2_allocation[ch][sb];
                if (!c) continue;
                int v[3];
                if (c->steps) {
                    // Three values share one code as digits in base steps, the lowest first: with
                    // 3 steps, code 14 gives 2, 1, 1.
                    auto code = static_cast<int>(get_bits(c->bits));
                    for (int& x : v) {
                        x = code % c->steps;
                        code /= c->steps;
                    }
                } else {
                    for (int& x : v) x = static_cast<int>(get_bits(c->bits));
                }
                for (int i = 0; i < 3; ++i) {
                    const auto value = static_cast<float>(v[i] - c->offset);
                    const int at = 32 * (3 * granule + i) + sb;
                    subband_samples[ch][at] = value * layer2_scale[ch][part][sb];
                    // Above bound the loop runs for channel 0 alone, so channel 1 is written here
                    // from the same value with its own scale.
                    if (coded == 1 && channels == 2) subband_samples[1][at] = value * layer2_scale[1][part][sb];
                }
            }
        }
    }
    input_bit_position = start + 8 * frame_bytes();
}

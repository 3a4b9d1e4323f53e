#include "audio/mpeg/layer12_tables.h"

#include "audio/mpeg/mpeg_tables.h"

#include <cmath>

Layer12Tables layer12_tables;

namespace {

// The class of a row of the standard's table, by its number of steps.
int class_of_steps(int steps)
{
    if (steps == 3) return 0;
    if (steps == 5) return 1;
    if (steps == 9) return 2;
    // From here the class number equals the bits per sample: 7 steps give 3, 65535 give 16.
    for (int bits = 3; bits <= 16; ++bits)
        if (steps == (1 << bits) - 1) return bits;
    return -1;
}

} // namespace

void BuildLayer12Tables()
{
    Layer12Tables& t = layer12_tables;
    for (int i = 0; i < 63; ++i) t.scale[i] = static_cast<float>(std::pow(2.0, 1.0 - i / 3.0));
    t.scale[63] = 0.0f;
    for (int a = 0; a < 16; ++a) t.layer1_factor[a] = static_cast<float>(2.0 / ((1 << (a + 1)) - 1));
    for (int row = 0; row < 17; ++row) {
        const int steps = layer2_class_steps[row];
        const int k = class_of_steps(steps);
        if (k < 0) continue;
        const bool grouped = layer2_class_samples_per_codeword[row] == 3;
        Layer2QuantClass& c = t.classes[k];
        c.steps = grouped ? steps : 0;
        c.bits = layer2_class_bits_per_codeword[row];
        // Centres the codes on zero: 9 grouped steps subtract 4, and class 3 subtracts 3, so 0..6
        // becomes -3..3.
        c.offset = grouped ? steps / 2 : (1 << (k - 1)) - 1;
        c.factor = static_cast<float>(2.0 / steps);
    }
    for (int table = 0; table < 5; ++table)
        for (int sb = 0; sb < 32; ++sb)
            for (int a = 0; a < 16; ++a) {
                // Subbands from the table's limit up carry no samples and get null.
                const int steps = sb < layer2_sblimit[table] ? layer2_allocation_steps[table][sb][a] : 0;
                const int k = steps ? class_of_steps(steps) : -1;
                t.allocation[table][sb][a] = k >= 0 ? &t.classes[k] : nullptr;
            }
}

int layer2_table_index(int version, int sampling_index, int bitrate_index, int single_channel)
{
    if (version != 0) return 4;
    const int kbps = mpeg_bitrate_kbps[0][1][bitrate_index >= 0 && bitrate_index < 15 ? bitrate_index : 0];
    // The choice goes by the rate per channel: 192 kbit/s in stereo counts as 96, which at 44100
    // Hz falls through to table 1.
    const int d = single_channel ? kbps : kbps / 2;
    const int fs = mpeg_sampling_hz[0][sampling_index >= 0 && sampling_index < 3 ? sampling_index : 0];
    if ((fs == 48000 && d > 55) || (d > 55 && d <= 80)) return 0;
    if (fs == 48000 || d < 96) return fs == 32000 || d > 48 ? 3 : 2;
    return 1;
}

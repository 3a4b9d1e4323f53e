/*
 * Computes the constant tables layer III decoding reads: gains, stereo factors, windows, transform
 * cosines and the Huffman codes. Codeword strings first become a flat tree in prefix order, and
 * each finished tree is then turned into a lookup table that resolves several bits at a time and
 * folds in the signs where they fit. All of it is built on the first call of layer3_tables and
 * handed out as const.
 */
#include "audio/mpeg/layer3_tables.h"
#include "audio/mpeg/mpeg_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends the subtree of the codewords that share their first `depth` bits. The codes must be
// prefix-free: one that ends here while others go on falls into neither branch and is lost.
void build_subtree(const std::vector<const char*>& codes, const std::vector<std::int32_t>& leaves,
                   const std::vector<int>& members, int depth, std::vector<std::int32_t>& tree)
{
    if (members.empty()) { // not reached by a complete code
        tree.push_back(0);
        return;
    }
    if (members.size() == 1 && codes[static_cast<std::size_t>(members[0])][depth] == '\0') {
        tree.push_back(leaves[static_cast<std::size_t>(members[0])]);
        return;
    }
    std::vector<int> zero, one;
    for (int m : members) {
        const char bit = codes[static_cast<std::size_t>(m)][depth];
        if (bit == '0') zero.push_back(m);
        if (bit == '1') one.push_back(m);
    }
    const std::size_t node = tree.size();
    // A placeholder, filled in once the size of the 0 branch is known. It is reached by index, as
    // the recursion may reallocate the vector.
    tree.push_back(0);
    build_subtree(codes, leaves, zero, depth + 1, tree);
    // The 0 branch holds at least one entry, so this is below zero and cannot pass for a leaf.
    // Codes 00, 01 and 1 with leaves a, b and c give -3, -1, a, b, c: from entry 0 the 1 branch
    // lies 4 ahead.
    tree[node] = -static_cast<std::int32_t>(tree.size() - node - 1);
    build_subtree(codes, leaves, one, depth + 1, tree);
}

// The leaf reached from `node` by the top `width` bits of `bits`, as value * 256 + bits used, or, when
// the tree goes on past them, the node reached (as -node - 1).
std::int32_t walk_bits(const std::vector<std::int32_t>& tree, int node, int bits, int width)
{
    int length = 0;
    while (tree[static_cast<std::size_t>(node)] < 0 && length < width) {
        const int bit = (bits >> (width - 1 - length)) & 1;
        node += bit ? 1 - tree[static_cast<std::size_t>(node)] : 1;
        ++length;
    }
    const std::int32_t entry = tree[static_cast<std::size_t>(node)];
    return entry >= 0 ? entry * 256 + length : -node - 1;
}

// The longest remaining code length below a node, which sizes the second part of a lookup so that
// each of its entries reaches a leaf.
int depth_below(const std::vector<std::int32_t>& tree, int node)
{
    const std::int32_t entry = tree[static_cast<std::size_t>(node)];
    if (entry >= 0) return 0;
    return 1 + std::max(depth_below(tree, node + 1), depth_below(tree, node + 1 - entry));
}

// `linbits` of the big-value table, or -1 for a count1 table (four one-bit values).
std::vector<std::int32_t> lookup_table(const std::vector<std::int32_t>& tree, int linbits)
{
    std::vector<std::int32_t> lookup(std::size_t{1} << kLayer3LookupBits);
    for (int bits = 0; bits < (1 << kLayer3LookupBits); ++bits) {
        std::int32_t entry = walk_bits(tree, 0, bits, kLayer3LookupBits);
        if (entry < 0) { // a part of its own for the rest of the code
            const int node = -entry - 1, width = depth_below(tree, node), start = static_cast<int>(lookup.size());
            lookup.resize(lookup.size() + (std::size_t{1} << width));
            for (int rest = 0; rest < (1 << width); ++rest)
                lookup[static_cast<std::size_t>(start + rest)] = walk_bits(tree, node, rest, width);
            // The width takes the low four bits, so it must stay below 16. A part at 1024 of width
            // 3 is stored as ~16387, which is negative and so distinct from a leaf.
            entry = ~(start * 16 + width);
        }
        if (entry >= 0) { // the signs, where the looked-up bits hold them
            const int value = entry >> 8, length = entry & 255;
            const int count = linbits < 0 ? 4 : 2;
            int at = length, signs = 0;
            bool complete = true;
            for (int i = 0; i < count; ++i) {
                // Sign bits follow the code in the order of the values, one for each that is not
                // zero, so a zero value moves `at` no further.
                const int v = linbits < 0 ? (value >> (3 - i)) & 1 : i == 0 ? value >> 4 : value & 15;
                // Here the extra linbits stand between the code and the signs, so the signs cannot
                // be taken from this position.
                if (v == 15 && linbits > 0) complete = false;
                if (v == 0) continue;
                if (at < kLayer3LookupBits && ((bits >> (kLayer3LookupBits - 1 - at)) & 1)) signs |= 1 << i;
                ++at;
            }
            // If a sign falls past the looked-up bits, the entry stays a plain leaf with the code
            // length alone. The added fields start at bit 16, clear of the length and the 8-bit
            // value.
            if (complete && at <= kLayer3LookupBits)
                entry |= Layer3Tables::kLayer3Signed | signs << 16 | at << 21;
        }
        lookup[static_cast<std::size_t>(bits)] = entry;
    }
    return lookup;
}

void build(Layer3Tables& t)
{
    // The largest index is 15 plus 13 linbits of ones: 15 + 8191 = 8206.
    for (int q = 0; q < 8207; ++q) t.power43[q] = static_cast<float>(std::pow(double(q), 4.0 / 3.0));
    // Index 210 is unity gain, and four steps up double it.
    for (int g = 0; g < 256; ++g) t.global_gain[g] = static_cast<float>(std::pow(2.0, 0.25 * (g - 210)));
    for (int i = 0; i <= 64; ++i) t.half_power[i] = static_cast<float>(std::pow(2.0, -0.5 * i));
    for (int p = 0; p < 32; ++p) {
        const double s = std::sin(p * kPi / 12), c = std::cos(p * kPi / 12);
        // Positions 7 and above carry no intensity in MPEG-1 frames; their factors are never used
        // (at 9 the sum is zero).
        const double sum = std::fabs(s + c) < 1e-9 ? 1.0 : s + c;
        // The two factors add up to 1: position 3 gives 0.5 and 0.5, position 6 puts everything on
        // the left.
        t.intensity1[p][0] = static_cast<float>(s / sum);
        t.intensity1[p][1] = static_cast<float>(c / sum);
        for (int family = 0; family < 2; ++family) {
            const double io = std::pow(2.0, family == 0 ? -0.25 : -0.5);
            // Odd positions attenuate the left channel and even ones the right: 3 gives io^2 on
            // the left, 4 gives io^2 on the right, and 0 leaves both at 1.
            t.intensity2[family][p][0] = p % 2 ? static_cast<float>(std::pow(io, (p + 1) / 2)) : 1.0f;
            t.intensity2[family][p][1] = p % 2 ? 1.0f : static_cast<float>(std::pow(io, p / 2));
        }
    }
    for (int i = 0; i < 8; ++i) {
        const double c = layer3_antialias_c[i];
        // cs^2 + ca^2 = 1, so each butterfly is a rotation and keeps the energy of its pair.
        t.cs[i] = static_cast<float>(1.0 / std::sqrt(1.0 + c * c));
        t.ca[i] = static_cast<float>(c / std::sqrt(1.0 + c * c));
    }
    for (int i = 0; i < 36; ++i) {
        const auto long_sine = static_cast<float>(std::sin(kPi / 36 * (i + 0.5)));
        t.window[0][i] = long_sine;
        // Type 1 leads from long to short blocks: the long rise, a flat part, a short fall, then
        // zeros. Type 3 below is its mirror image, entry i equal to entry 35 - i here.
        t.window[1][i] = i < 18 ? long_sine
                         : i < 24 ? 1.0f
                         : i < 30 ? static_cast<float>(std::sin(kPi / 12 * (i - 18 + 0.5)))
                                  : 0.0f;
        t.window[3][i] = i < 6    ? 0.0f
                         : i < 12 ? static_cast<float>(std::sin(kPi / 12 * (i - 6 + 0.5)))
                         : i < 18 ? 1.0f
                                  : long_sine;
        t.window[2][i] = 0.0f;
    }
    for (int i = 0; i < 12; ++i) t.short_window[i] = static_cast<float>(std::sin(kPi / 12 * (i + 0.5)));
    // The angles of both divisor tables stay below pi / 2, so no cosine here is zero.
    for (int k = 0; k < 18; ++k) t.long_scales[k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * kPi / 72));
    for (int i = 0; i < 9; ++i) t.long_halving[i] = static_cast<float>(0.5 / std::cos((2 * i + 1) * kPi / 36));
    // Four columns are enough, as the fifth cosine, cos(m pi / 2), is just 0, 1 or -1.
    for (int m = 0; m < 9; ++m)
        for (int i = 0; i < 4; ++i) t.nine_point_cosines[m][i] = static_cast<float>(std::cos(m * (2 * i + 1) * kPi / 18));
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j) {
            // Columns 3..5 stand for outputs 6..8. Outputs 3..5 are those of 2..0 negated, and
            // 9..11 repeat 8..6, so neither needs cosines.
            const int i = j < 3 ? j : 6 + j - 3;
            t.short_cosines[k][j] = static_cast<float>(std::cos(kPi / 24 * (2 * i + 7) * (2 * k + 1)));
        }
    t.mid_side = static_cast<float>(std::sqrt(0.5));

    for (int id = 0; id < 32; ++id) {
        const Layer3BigValueTable& table = layer3_big_value_tables[id];
        std::vector<const char*> codes;
        std::vector<std::int32_t> leaves;
        for (int i = 0; i < table.count; ++i) {
            codes.push_back(table.codes[i].bits);
            leaves.push_back(table.codes[i].x * 16 + table.codes[i].y);
        }
        // A table without codewords becomes the single leaf 0, which decodes to two zeros and uses
        // no bits.
        t.trees[id] = codes.empty() ? std::vector<std::int32_t>{0} : build_huffman_tree(codes, leaves);
    }
    for (int id = 0; id < 2; ++id) {
        const Layer3Count1Table& table = layer3_count1_tables[id];
        std::vector<const char*> codes;
        std::vector<std::int32_t> leaves;
        for (int i = 0; i < table.count; ++i) {
            const Layer3Count1Codeword& c = table.codes[i];
            codes.push_back(c.bits);
            leaves.push_back(c.v * 8 + c.w * 4 + c.x * 2 + c.y);
        }
        t.trees[32 + id] = build_huffman_tree(codes, leaves);
    }
    // Runs last, since it reads the finished trees. The -1 makes the leaves of the count1 tables
    // split into four one-bit values instead of two four-bit ones.
    for (int id = 0; id < 34; ++id)
        t.lookup[id] = lookup_table(t.trees[id], id < 32 ? layer3_big_value_tables[id].linbits : -1);
}

} // namespace

std::vector<std::int32_t> build_huffman_tree(const std::vector<const char*>& codes,
                                             const std::vector<std::int32_t>& leaves)
{
    std::vector<int> members(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) members[i] = static_cast<int>(i);
    std::vector<std::int32_t> tree;
    // A complete code of n words takes 2n - 1 entries: n leaves and n - 1 nodes.
    tree.reserve(2 * codes.size());
    build_subtree(codes, leaves, members, 0, tree);
    return tree;
}

const Layer3Tables& layer3_tables()
{
    // The language runs this initialiser once, even if several threads make the first call
    // together; the others wait for it. The returned reference stays valid until static objects
    // are destroyed at exit.
    static const std::unique_ptr<Layer3Tables> tables = [] {
        auto t = std::make_unique<Layer3Tables>();
        build(*t);
        return t;
    }();
    return *tables;
}

// Layer III streams written by Debian's encoders (lame at every sampling frequency, and ffmpeg's
// fixed-point encoder where the installed ffmpeg has it), decoded here and by the reference decoders
// (mpg123 and ffmpeg, float output): per channel the signal-to-noise ratio of ours against each
// reference, at lag 0. Also the length estimate, reduced rates and seeking on such streams. Skipped
// where the programs are not installed (scripts/install-deps installs them).
#include "audio/mpeg/mpeg_audio_stream.h"
#include "fuzz/stream_ops_model.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool have(const char* program)
{
    return run_command(std::filesystem::current_path(), std::string("command -v ") + program).status == 0;
}

// Seconds of 16-bit stereo: a chord on the left, a tone with noise on the right, both cut by
// short bursts (which make the encoder switch to short blocks); or loud noise on both channels.
void write_signal(const char* name, int rate, bool loud, int seconds)
{
    std::ofstream f(name, std::ios::binary);
    std::uint32_t x = 5;
    auto noise = [&x] {
        x = x * 1103515245u + 12345u;
        return static_cast<double>(x >> 16 & 0x7FFF) / 32768.0 - 0.5;
    };
    for (int i = 0; i < rate * seconds; ++i) {
        const double t = static_cast<double>(i) / rate;
        double l, r;
        if (loud) {
            l = 64000 * noise();
            r = 64000 * noise();
        } else {
            const double burst = std::fmod(t, 0.3) < 0.01 ? 12000 * noise() : 0.0;
            l = 7000 * std::sin(2 * M_PI * 440 * t) + 4000 * std::sin(2 * M_PI * 2500 * t) +
                2000 * std::sin(2 * M_PI * rate / 9.0 * t) + burst;
            r = 9000 * std::sin(2 * M_PI * 1000 * t) + 600 * noise() - burst;
        }
        const std::int16_t s[2] = {static_cast<std::int16_t>(std::clamp(l, -32767.0, 32767.0)),
                                   static_cast<std::int16_t>(std::clamp(r, -32767.0, 32767.0))};
        f.write(reinterpret_cast<const char*>(s), sizeof s);
    }
}

std::string read_file(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

std::vector<float> floats_of(const std::string& name)
{
    const std::string bytes = read_file(name);
    std::vector<float> v(bytes.size() / 4);
    std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

// Signal-to-noise ratio of `ours` (in 16-bit units) against `reference` (in units of 1) on one of
// `channels` interleaved channels; `clip` compares with the reference as 16-bit output clamps it.
double snr(const std::vector<float>& ours, const std::vector<float>& reference, int channel, int channels,
           bool clip = false)
{
    double signal = 0, error = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < reference.size() && i < ours.size();
         i += static_cast<std::size_t>(channels)) {
        const double want = clip ? std::clamp(double(reference[i]), -1.0, 32767.0 / 32768) : reference[i];
        const double d = ours[i] / 32768.0 - want;
        signal += double(reference[i]) * reference[i];
        error += d * d;
    }
    return 10 * std::log10(signal / std::max(error, 1e-30));
}

// Encodes the test signal at `rate` Hz with lame's `options` into in.mp3.
bool encode(int rate, const std::string& options, bool loud = false, int seconds = 2)
{
    write_signal("in.raw", rate, loud, seconds);
    char khz[16];
    std::snprintf(khz, sizeof khz, "%g", rate / 1000.0);
    return run_command(std::filesystem::current_path(), std::string("lame -t -r --quiet --bitwidth 16 -s ") + khz +
                                                            " --resample " + khz + " " + options + " in.raw in.mp3")
               .status == 0;
}

constexpr double kMinimumSnr = 50.0;

// in.mp3 decoded by each reference that is installed, as floats: mpg123 always, ffmpeg where present.
struct Reference {
    const char* name;
    std::vector<float> samples;
};
std::vector<Reference> reference_decodes()
{
    const auto here = std::filesystem::current_path();
    std::vector<Reference> out;
    if (run_command(here, "mpg123 -q --no-gapless -e f32 -s in.mp3 > ref.f32").status == 0)
        out.push_back({"mpg123", floats_of("ref.f32")});
    if (have("ffmpeg") &&
        run_command(here, "ffmpeg -nostdin -hide_banner -loglevel error -c:a mp3float -i in.mp3 -f f32le -y ref.f32").status == 0)
        out.push_back({"ffmpeg", floats_of("ref.f32")});
    return out;
}

struct Decoder : MpegAudioStream {
    int preroll() const { return preroll_blocks; }
    int reservoir_bytes() const { return reservoir_fill; }
    int stream_version() const { return version; }
    int bytes_per_block() const { return block_bytes; }
    float overlap_sum() const
    {
        float sum = 0;
        for (const auto& ch : overlap)
            for (const auto& sb : ch)
                for (float v : sb) sum += std::fabs(v);
        return sum;
    }
};

std::vector<float> read_pcm(MpegAudioStream& d, bool sixteen_bit)
{
    std::vector<float> all;
    std::vector<std::uint8_t> buffer(16384);
    for (int got; (got = d.Read(buffer.data(), static_cast<int>(buffer.size()))) > 0;)
        for (int i = 0; i + (sixteen_bit ? 2 : 4) <= got; i += sixteen_bit ? 2 : 4) {
            if (sixteen_bit) {
                std::int16_t v;
                std::memcpy(&v, buffer.data() + i, 2);
                all.push_back(v);
            } else {
                float v;
                std::memcpy(&v, buffer.data() + i, 4);
                all.push_back(v);
            }
        }
    return all;
}

// The whole file decoded from memory (16-bit or float), after checking the stream's rate and version.
std::vector<float> decode(const std::string& bytes, bool sixteen_bit, int rate, int version)
{
    stream_ops::MemoryStream source;
    source.Open(true, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    Decoder d;
    int out_rate = 0, stereo = 0;
    if (d.Open(&source, &out_rate, &stereo, sixteen_bit ? 1 : 0, 0, 0) != 0) return {};
    EXPECT_EQ(out_rate, rate);
    EXPECT_EQ(d.stream_version(), version);
    return read_pcm(d, sixteen_bit);
}

// in.mp3 decoded by us (float and 16-bit) against each reference, channel by channel.
void expect_references_match(const std::string& tag, int rate, int version, int channels)
{
    const std::vector<float> ours = decode(read_file("in.mp3"), false, rate, version);
    const std::vector<float> ours16 = decode(read_file("in.mp3"), true, rate, version);
    ASSERT_EQ(ours16.size(), ours.size()) << tag;
    const std::vector<Reference> references = reference_decodes();
    ASSERT_FALSE(references.empty()) << tag;
    std::vector<float> first(references[0].samples);
    for (float& v : first) v *= 32768.0f;
    for (const Reference& r : references) {
        ASSERT_GE(ours.size(), r.samples.size()) << tag << " " << r.name; // ours ends with the overlap tail's block
        for (int ch = 0; ch < channels; ++ch) {
            const double f = snr(ours, r.samples, ch, channels), s = snr(ours16, r.samples, ch, channels, true);
            // Where the references differ from each other, ours need be no nearer to the second than
            // the first is.
            const double between = &r == &references[0] ? 1000.0 : snr(first, r.samples, ch, channels);
            const double floor = std::min(kMinimumSnr, between - 1.0);
            std::printf("%s against %s, channel %d: float %.1f dB, 16-bit %.1f dB", tag.c_str(), r.name, ch, f, s);
            if (&r != &references[0]) std::printf(" (references %.1f dB apart)", between);
            std::printf("\n");
            EXPECT_GE(f, floor) << tag << " " << r.name << " float channel " << ch;
            EXPECT_GE(s, floor) << tag << " " << r.name << " 16-bit channel " << ch;
        }
    }
}

TEST(MpegLayer3Reference, EncoderMatrixMatchesTheReferenceDecoder)
{
    if (!have("lame") || !have("mpg123")) GTEST_SKIP() << "lame or mpg123 is not installed";
    struct Case {
        int rate;
        const char* options;
        bool loud;
        int version;
    } cases[] = {
        {32000, "-b 32 -m m", false, 0},  {44100, "-b 128 -m j", false, 0},  {48000, "-b 320 -m s", false, 0},
        {44100, "-b 160 -m f", false, 0}, {48000, "-V 2 -m j", false, 0},    {44100, "-b 320 -m s", true, 0},
        {44100, "-b 96 -m j --id3v1-only --tt title", false, 0},
        {16000, "-b 8 -m m", false, 1},   {22050, "-b 64 -m j", false, 1},   {24000, "-b 160 -m s", false, 1},
        {22050, "-V 4 -m f", false, 1},   {24000, "-b 160 -m s", true, 1},
        {8000, "-b 8 -m m", false, 2},    {11025, "-b 32 -m j", false, 2},   {12000, "-b 64 -m s", false, 2},
        {8000, "-b 64 -m s", true, 2},
    };
    if (!have("ffmpeg")) std::printf("ffmpeg is not installed: mpg123 is the only reference\n");
    for (const Case& c : cases) {
        const std::string tag = std::to_string(c.rate) + " " + c.options + (c.loud ? " loud" : "");
        ASSERT_TRUE(encode(c.rate, c.options, c.loud, 1)) << tag;
        expect_references_match(tag, c.rate, c.version, std::strstr(c.options, "-m m") ? 1 : 2);
    }
}

// ffmpeg's fixed-point layer III encoder (MPEG-1 rates only), mono and stereo; like lame -t, without a
// leading tag (ours does not open a file that starts with one) and without an information frame.
TEST(MpegLayer3Reference, FixedPointEncoderStreamsMatchTheReferences)
{
    if (!have("mpg123") || !have("ffmpeg")) GTEST_SKIP() << "mpg123 or ffmpeg is not installed";
    const auto here = std::filesystem::current_path();
    if (run_command(here, "ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libshine").status != 0)
        GTEST_SKIP() << "the installed ffmpeg has no fixed-point layer III encoder";
    struct Case {
        int rate, channels;
        const char* options;
    } cases[] = {{32000, 1, "-b:a 64k"}, {44100, 2, "-b:a 128k"}, {48000, 2, "-b:a 320k"}};
    for (const Case& c : cases) {
        write_signal("in.raw", c.rate, false, 1);
        const std::string tag = std::to_string(c.rate) + " " + c.options;
        ASSERT_EQ(run_command(here, "ffmpeg -nostdin -hide_banner -loglevel error -f s16le -ar " + std::to_string(c.rate) +
                                        " -ac 2 -i in.raw -ac " + std::to_string(c.channels) + " -c:a libshine " +
                                        c.options + " -id3v2_version 0 -write_xing 0 -f mp3 -y in.mp3")
                      .status,
                  0)
            << tag;
        expect_references_match(tag, c.rate, 0, c.channels);
    }
}

TEST(MpegLayer3Reference, LengthReducedRatesAndBlockSizes)
{
    if (!have("lame") || !have("mpg123")) GTEST_SKIP() << "lame or mpg123 is not installed";
    const auto here = std::filesystem::current_path();
    ASSERT_TRUE(encode(44100, "-b 128 -m j"));
    const double length = static_cast<double>(std::filesystem::file_size("in.mp3"));
    const int blocks = static_cast<int>(std::floor((length + 1) * 44100 / (144.0 * 128000) + 0.5));
    const CommandResult full = run_tool(here, "mpeg-decode in.mp3 --info");
    EXPECT_NE(full.out.find("out_rate 44100 out_channels 2 bitrate 128000 blocks " + std::to_string(blocks) +
                            " block_bytes 4608 length " + std::to_string(blocks * 4608)),
              std::string::npos)
        << full.out;
    // Half and quarter rate: fewer samples per block, and the reference's own reduced-rate output.
    struct Case {
        int shift;
        const char* reference_option;
        int rate, block_bytes;
    } cases[] = {{1, "--2to1", 22050, 2304}, {2, "--4to1", 11025, 1152}};
    for (const Case& c : cases) {
        const std::string bytes = read_file("in.mp3");
        stream_ops::MemoryStream source;
        source.Open(true, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        Decoder d;
        int rate = 0, stereo = 0;
        ASSERT_EQ(d.Open(&source, &rate, &stereo, 0, c.shift, 0), 0);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(stereo, 1);
        EXPECT_EQ(d.bytes_per_block(), 2 * c.block_bytes); // floats
        const std::vector<float> ours = read_pcm(d, false);
        ASSERT_EQ(run_command(here, std::string("mpg123 -q --no-gapless ") + c.reference_option +
                                        " -e f32 -s in.mp3 > ref.f32")
                      .status,
                  0);
        const std::vector<float> ref = floats_of("ref.f32");
        for (int ch = 0; ch < 2; ++ch) {
            const double f = snr(ours, ref, ch, 2);
            std::printf("shift %d channel %d: %.1f dB\n", c.shift, ch, f);
            EXPECT_GE(f, kMinimumSnr) << "shift " << c.shift << " channel " << ch;
        }
    }
}

TEST(MpegLayer3Reference, SeekingPrerollsTheReservoirAndTheOverlap)
{
    if (!have("lame")) GTEST_SKIP() << "lame is not installed";
    struct Case {
        int rate;
        const char* options;
        int preroll;
    } cases[] = {
        {44100, "-b 128 -m j", 510 / (417 - 38) + 3}, // q = floor(144 x 128000 / 44100)
        {22050, "-b 32 -m s", 254 / (208 - 38) + 3},  // q = floor(144 x 32000 / 22050)
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(encode(c.rate, c.options));
        const std::string bytes = read_file("in.mp3");
        stream_ops::MemoryStream source;
        source.Open(true, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        Decoder d;
        int rate = 0, stereo = 0;
        ASSERT_EQ(d.Open(&source, &rate, &stereo, 0, 0, 0), 0);
        EXPECT_EQ(d.preroll(), c.preroll) << c.rate;
        const std::vector<float> whole = read_pcm(d, false);
        const int block = 1152 * 2 * 4;
        for (int target : {3, 9, 17}) {
            d.Seek(target * block);
            const std::vector<float> rest = read_pcm(d, false);
            const std::vector<float> from(whole.begin() + target * block / 4, whole.end());
            ASSERT_EQ(rest.size(), from.size()) << c.rate << " " << target;
            std::vector<float> reference(from.size());
            for (std::size_t i = 0; i < from.size(); ++i) reference[i] = from[i] / 32768.0f;
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_GE(snr(rest, reference, ch, 2), kMinimumSnr) << c.rate << " block " << target << " channel " << ch;
        }
        // A fast seek only refills the reservoir: the filter bank's overlap is not touched.
        d.Seek(10 * block);
        const float before = d.overlap_sum();
        EXPECT_GT(before, 0.0f);
        EXPECT_EQ(d.Control(4100, nullptr, 1), 0);
        d.Seek(30 * block);
        EXPECT_EQ(d.overlap_sum(), before);
        EXPECT_GT(d.reservoir_bytes(), 0);
        EXPECT_GT(d.Read(std::vector<float>(100).data(), 400), 0);
    }
}

} // namespace

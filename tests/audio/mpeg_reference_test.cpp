// Layer I and II streams of three encoders (twolame, ffmpeg's and orvax-tool write-mpeg), decoded here
// and by the reference decoders (mpg123 and ffmpeg, float output): per channel the signal-to-noise
// ratio of ours against each reference, at lag 0. Skipped where the programs are not installed
// (scripts/install-deps installs them).
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/stream/file_stream.h"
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

// Two seconds of a chord on the left, a tone and a little noise on the right, 16-bit stereo.
void write_signal(const char* name, int rate)
{
    std::ofstream f(name, std::ios::binary);
    std::uint32_t x = 5;
    for (int i = 0; i < rate * 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        x = x * 1103515245u + 12345u;
        const double noise = (static_cast<double>(x >> 16 & 0x7FFF) / 32768.0 - 0.5) * 600.0;
        const auto l =
            static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 440 * t) + 5000 * std::sin(2 * M_PI * 2500 * t) +
                                      2000 * std::sin(2 * M_PI * 6100 * t));
        const auto r = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 1000 * t) + noise);
        f.write(reinterpret_cast<const char*>(&l), 2);
        f.write(reinterpret_cast<const char*>(&r), 2);
    }
}

std::vector<float> floats_of(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    std::vector<float> v(bytes.size() / 4);
    std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

// Our float and 16-bit output of in.mp against each installed reference decoder (mpg123 always,
// ffmpeg where present), per channel, at lag 0.
// Gives our float output and mpg123's length in samples through the pointers given; `only_mpg123` leaves
// ffmpeg out.
void expect_references_match(const std::string& tag, int channels, const char* table = nullptr, int sblimit = 0,
                             std::vector<float>* ours_out = nullptr, std::size_t* reference_size = nullptr,
                             bool only_mpg123 = false)
{
    const auto here = std::filesystem::current_path();
    struct Reference {
        const char* name;
        std::vector<float> samples;
    };
    std::vector<Reference> references;
    ASSERT_EQ(run_command(here, "mpg123 -q --no-gapless -e f32 -s in.mp > ref.f32").status, 0) << tag;
    references.push_back({"mpg123", floats_of("ref.f32")});
    if (!only_mpg123 && have("ffmpeg")) {
        ASSERT_EQ(run_command(here, "ffmpeg -nostdin -hide_banner -loglevel error -i in.mp -f f32le -y ref.f32").status, 0)
            << tag;
        references.push_back({"ffmpeg", floats_of("ref.f32")});
    }
    const CommandResult info = run_tool(here, "mpeg-decode in.mp --float --out ours.f32");
    if (table) {
        EXPECT_NE(info.out.find(std::string("table ") + table + " sblimit " + std::to_string(sblimit)), std::string::npos)
            << tag << ": " << info.out;
    }
    ASSERT_EQ(run_tool(here, "mpeg-decode in.mp --out ours.s16").status, 0) << tag;
    const std::vector<float> ours = floats_of("ours.f32");
    std::vector<float> ours16;
    {
        std::ifstream f("ours.s16", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::int16_t v;
            std::memcpy(&v, bytes.data() + i, 2);
            ours16.push_back(v);
        }
    }
    ASSERT_EQ(ours16.size(), ours.size()) << tag;
    if (ours_out) *ours_out = ours;
    if (reference_size) *reference_size = references[0].samples.size();
    for (const Reference& r : references) {
        const std::vector<float>& ref = r.samples;
        ASSERT_GE(ours.size(), ref.size()) << tag << " " << r.name; // ours ends with one more (silent) block
        ASSERT_GT(ref.size(), 0u) << tag << " " << r.name;
        const std::vector<float>* outputs[] = {&ours, &ours16};
        for (const std::vector<float>* output : outputs) {
            const char* kind = output == &ours ? "float" : "16-bit";
            for (int ch = 0; ch < channels; ++ch) {
                double signal = 0, error = 0;
                for (std::size_t i = static_cast<std::size_t>(ch); i < ref.size();
                     i += static_cast<std::size_t>(channels)) {
                    const double d = (*output)[i] / 32768.0 - ref[i];
                    signal += double(ref[i]) * ref[i];
                    error += d * d;
                }
                const double snr = 10 * std::log10(signal / std::max(error, 1e-30));
                std::printf("%s against %s, %s channel %d: %.1f dB\n", tag.c_str(), r.name, kind, ch, snr);
                EXPECT_GE(snr, 50.0) << tag << " against " << r.name << " " << kind << " channel " << ch;
            }
        }
    }
}

TEST(MpegReference, Layer2MatchesTheReferenceDecoders)
{
    if (!have("twolame") || !have("mpg123")) GTEST_SKIP() << "twolame or mpg123 is not installed";
    if (!have("ffmpeg")) std::printf("ffmpeg is not installed: mpg123 is the only reference\n");
    struct Case {
        int rate;
        const char* options;
        const char* table;
        int sblimit;
    } cases[] = {
        {44100, "-b 128 -m j", "a", 27},     {44100, "-b 192 -m s", "b", 30},  {48000, "-b 64 -m s", "c", 8},
        {32000, "-b 64 -m j -p", "d", 12},   {48000, "-b 96 -m m", "a", 27},   {24000, "-b 64 -m j", "lsf", 30},
        {22050, "-b 48 -m s -p", "lsf", 30}, {16000, "-b 32 -m m", "lsf", 30},
    };
    const auto here = std::filesystem::current_path();
    for (const Case& c : cases) {
        const std::string tag = std::to_string(c.rate) + " " + c.options;
        write_signal("in.raw", c.rate);
        const bool mono = std::strstr(c.options, "-m m") != nullptr;
        ASSERT_EQ(run_command(here, "twolame -r -N 2 -s " + std::to_string(c.rate) + " " + c.options +
                                        (mono ? " -a" : "") + " in.raw in.mp >/dev/null 2>&1")
                      .status,
                  0)
            << tag;
        expect_references_match("twolame " + tag, mono ? 1 : 2, c.table, c.sblimit);
    }
}

// A second encoder of layer II: ffmpeg's own, MPEG-1 and MPEG-2 rates, mono and stereo.
TEST(MpegReference, Layer2OfASecondEncoderMatchesTheReferenceDecoders)
{
    if (!have("ffmpeg") || !have("mpg123")) GTEST_SKIP() << "ffmpeg or mpg123 is not installed";
    const auto here = std::filesystem::current_path();
    struct Case {
        int rate, channels, kbps;
    } cases[] = {{44100, 2, 192}, {48000, 1, 96}, {32000, 2, 128}, {24000, 2, 96}, {16000, 1, 48}};
    for (const Case& c : cases) {
        const std::string tag = "ffmpeg mp2 " + std::to_string(c.rate) + " " + std::to_string(c.channels) + "ch " +
                                std::to_string(c.kbps) + "k";
        write_signal("in.raw", c.rate);
        ASSERT_EQ(run_command(here, "ffmpeg -nostdin -hide_banner -loglevel error -f s16le -ar " +
                                        std::to_string(c.rate) + " -ac 2 -i in.raw -ac " + std::to_string(c.channels) +
                                        " -c:a mp2 -b:a " + std::to_string(c.kbps) + "k -f mp2 -y in.mp")
                      .status,
                  0)
            << tag;
        expect_references_match(tag, c.channels);
    }
}

// Layer I (no Debian encoder writes it) and layer II streams of orvax-tool write-mpeg: every mode, the
// three MPEG-1 rates and the lower ones.
TEST(MpegReference, StreamsOfTheToolsWriterMatchTheReferenceDecoders)
{
    if (!have("mpg123")) GTEST_SKIP() << "mpg123 is not installed";
    const auto here = std::filesystem::current_path();
    struct Case {
        int layer, rate;
        const char* mode;
        int kbps;
        const char* signal;
    } cases[] = {
        {1, 44100, "stereo", 384, "chord"}, {1, 48000, "joint", 256, "noise"}, {1, 32000, "mono", 192, "sweep"},
        {1, 22050, "dual", 160, "chord"},   {1, 16000, "stereo", 128, "tone:1000"},
        // 448 kbit/s: the header FF FF E0 (or E4, E8 at the other rates) goes on with a run of 0xFF.
        {1, 44100, "stereo", 448, "chord"}, {1, 48000, "mono", 448, "noise"},  {1, 32000, "joint", 448, "sweep"},
        {2, 44100, "joint", 160, "sweep"},  {2, 24000, "dual", 64, "noise"},
    };
    for (const Case& c : cases) {
        const std::string tag = "write-mpeg layer " + std::to_string(c.layer) + " " + std::to_string(c.rate) + " " +
                                c.mode + " " + std::to_string(c.kbps) + "k " + c.signal;
        ASSERT_EQ(run_tool(here, "write-mpeg in.mp --layer " + std::to_string(c.layer) + " --rate " +
                                     std::to_string(c.rate) + " --mode " + c.mode + " --bitrate " +
                                     std::to_string(c.kbps) + " --seconds 1.5 --signal " + c.signal)
                      .status,
                  0)
            << tag;
        expect_references_match(tag, std::strcmp(c.mode, "mono") == 0 ? 1 : 2);
    }
}

// Layer II streams cut inside their last frame: the cut frame is dropped, as mpg123 drops it (ffmpeg
// decodes what there is of it), and nothing after the last whole frame sounds louder than the stream
// did.
TEST(MpegReference, AStreamCutInsideItsLastFrameEndsCleanly)
{
    if (!have("twolame") || !have("mpg123")) GTEST_SKIP() << "twolame or mpg123 is not installed";
    const auto here = std::filesystem::current_path();
    write_signal("in.raw", 44100);
    ASSERT_EQ(run_command(here, "twolame -r -N 2 -s 44100 -b 192 -m s in.raw whole.mp >/dev/null 2>&1").status, 0);
    std::ifstream f("whole.mp", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GT(whole.size(), 2000u);
    // 192 kbit/s at 44.1 kHz: frames of 626 or 627 bytes. Cut 8, 300 and 620 bytes into the last one.
    for (std::size_t into : {8, 300, 620}) {
        const std::string tag = "cut " + std::to_string(into) + " bytes into the last frame";
        // The frames one after another: 144 x 192000 / 44100 bytes and the padding bit.
        std::size_t last = 0;
        for (std::size_t at = 0; at + 4 <= whole.size(); at += 626 + ((std::uint8_t(whole[at + 2]) >> 1) & 1)) {
            ASSERT_EQ(std::uint8_t(whole[at]), 0xFF) << at;
            last = at;
        }
        std::ofstream("in.mp", std::ios::binary) << whole.substr(0, last + into);
        std::vector<float> ours;
        std::size_t reference = 0;
        expect_references_match("twolame " + tag, 2, nullptr, 0, &ours, &reference, true);
        float peak = 0, tail_peak = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            (i < reference ? peak : tail_peak) = std::max(i < reference ? peak : tail_peak, std::abs(ours[i]));
        EXPECT_LE(tail_peak, peak) << tag;
    }
}

} // namespace

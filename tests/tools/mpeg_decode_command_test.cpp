// orvax-tool mpeg-decode: the figures of a stream and the bytes decoded.
#include "tools/common/tool_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Returns the standard output and hands the tool's result back through status, which the callers
// check in a statement of its own after the call. Error output is captured and dropped.
std::string run(const ToolArgs& args, int& status)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    status = tool_mpeg_decode(args);
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

TEST(MpegDecodeCommand, PrintsTheStreamAndWhatWasDecoded)
{
    // Three silent mono layer II frames at 48 kHz and 32 kbit/s (96 bytes each).
    std::string frames;
    // 144 × 32000 / 48000 gives the 96 bytes. Only the four header bytes are set; the zeros after
    // them allot no bits to any band, which makes the frame silent.
    for (int i = 0; i < 3; ++i) {
        std::string f(96, '\0');
        f[0] = '\xFF';
        f[1] = '\xFD';
        f[2] = '\x14';
        f[3] = '\xC0';
        frames += f;
    }
    // The temporary stream closes the file at the end of this statement, before the tool opens it.
    std::ofstream("silence.mp2", std::ios::binary) << frames;
    int status = 0;
    // A block is 1152 samples of two bytes, 2304, and three of them make the length of 6912. The
    // decoded 9216 bytes are four blocks, one more than the stream has frames.
    EXPECT_EQ(run({"silence.mp2", "--out", "pcm.raw"}, status),
              "version 0 layer 2 rate 48000 channels 1 out_rate 48000 out_channels 1 bitrate 32000 blocks 3 "
              "block_bytes 2304 length 6912\n"
              "table c sblimit 8\n"
              "decoded 9216\n");
    EXPECT_EQ(status, 0);
    std::ifstream pcm("pcm.raw", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pcm), {}), std::string(9216, '\0'));
    // Shift 1 halves the rate and the samples: 576 samples, two channels and four bytes a float
    // again make 4608. Four blocks are 18432 bytes, and the seek skips 2000 of them, leaving
    // 16432.
    EXPECT_EQ(run({"silence.mp2", "--shift", "1", "--channels", "2", "--float", "--seek", "2000"}, status),
              "version 0 layer 2 rate 48000 channels 1 out_rate 24000 out_channels 2 bitrate 32000 blocks 3 "
              "block_bytes 4608 length 13824\n"
              "table c sblimit 8\n"
              "decoded 16432\n");

    // Three bytes before the first frame header are enough for the stream to be refused, with the
    // same message and status as a missing file.
    std::ofstream("tagged.mp2", std::ios::binary) << "TAG" << frames;
    EXPECT_EQ(run({"tagged.mp2"}, status), "cannot open\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run({"missing.mp2"}, status), "cannot open\n");
    EXPECT_EQ(status, 1);
    run({"silence.mp2", "--shift", "3"}, status);
    EXPECT_EQ(status, 2);
}

// orvax-tool write-mpeg: a stream of the asked layer, rate, mode and rate of bits, frames padded to the
// mean length; anything the standard does not allow is refused before a file is written.
TEST(WriteMpegCommand, WritesTheAskedStreamAndRefusesWhatTheStandardLacks)
{
    testing::internal::CaptureStdout();
    // One second is 44100 / 1152 = 38.3 frames, rounded up to 39, and 39 × 417.96 gives the 16300
    // bytes expected below.
    EXPECT_EQ(tool_write_mpeg({"a.mp2", "--layer", "2", "--rate", "44100", "--mode", "joint", "--bitrate", "128",
                               "--seconds", "1", "--signal", "sweep"}),
              0);
    // 39 frames of 1152 samples; 128 kbit/s at 44.1 kHz is 417.96 bytes a frame.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "16300 bytes\n");
    int status = 0;
    // Reads the written file back with the decoder. With --info the figures are printed and
    // nothing is decoded, so there is no decoded line.
    EXPECT_EQ(run({"a.mp2", "--info"}, status),
              "version 0 layer 2 rate 44100 channels 2 out_rate 44100 out_channels 2 bitrate 128000 blocks 39 "
              "block_bytes 4608 length 179712\n"
              "table a sblimit 27\n");
    // Each row breaks one thing, named in why. The tone of 16000 is exactly half of 32000, so the
    // limit itself is already refused.
    const struct {
        const char* why;
        ToolArgs args;
    } refused[] = {
        {"layer 3", {"x.mp", "--layer", "3", "--rate", "44100", "--mode", "stereo", "--bitrate", "128", "--seconds", "1"}},
        {"11025 Hz", {"x.mp", "--layer", "1", "--rate", "11025", "--mode", "stereo", "--bitrate", "128", "--seconds", "1"}},
        {"130 kbit/s", {"x.mp", "--layer", "2", "--rate", "44100", "--mode", "stereo", "--bitrate", "130", "--seconds", "1"}},
        {"mode", {"x.mp", "--layer", "2", "--rate", "44100", "--mode", "quad", "--bitrate", "128", "--seconds", "1"}},
        {"no length", {"x.mp", "--layer", "2", "--rate", "44100", "--mode", "mono", "--bitrate", "64", "--seconds", "0"}},
        {"tone above half the rate",
         {"x.mp", "--layer", "1", "--rate", "32000", "--mode", "mono", "--bitrate", "64", "--seconds", "1", "--signal",
          "tone:16000"}},
        {"unknown signal",
         {"x.mp", "--layer", "1", "--rate", "32000", "--mode", "mono", "--bitrate", "64", "--seconds", "1", "--signal",
          "song"}},
        {"no rate of bits", {"x.mp", "--layer", "2", "--rate", "44100", "--mode", "stereo", "--seconds", "1"}},
    };
    for (const auto& r : refused) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(tool_write_mpeg(r.args), 2) << r.why;
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << r.why;
        // No row may leave a file behind. The check looks in the working directory, so an x.mp
        // left there from elsewhere would fail it too.
        EXPECT_FALSE(std::ifstream("x.mp").good()) << r.why;
    }
}

} // namespace

// orvax-tool mpeg-decode: the figures of a stream and the bytes decoded.
#include "tools/tool_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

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
    for (int i = 0; i < 3; ++i) {
        std::string f(96, '\0');
        f[0] = '\xFF';
        f[1] = '\xFD';
        f[2] = '\x14';
        f[3] = '\xC0';
        frames += f;
    }
    std::ofstream("silence.mp2", std::ios::binary) << frames;
    int status = 0;
    EXPECT_EQ(run({"silence.mp2", "--out", "pcm.raw"}, status),
              "version 0 layer 2 rate 48000 channels 1 out_rate 48000 out_channels 1 bitrate 32000 blocks 3 "
              "block_bytes 2304 length 6912\n"
              "table c sblimit 8\n"
              "decoded 9216\n");
    EXPECT_EQ(status, 0);
    std::ifstream pcm("pcm.raw", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pcm), {}), std::string(9216, '\0'));
    EXPECT_EQ(run({"silence.mp2", "--shift", "1", "--channels", "2", "--float", "--seek", "2000"}, status),
              "version 0 layer 2 rate 48000 channels 1 out_rate 24000 out_channels 2 bitrate 32000 blocks 3 "
              "block_bytes 4608 length 13824\n"
              "table c sblimit 8\n"
              "decoded 16432\n");

    std::ofstream("tagged.mp2", std::ios::binary) << "TAG" << frames;
    EXPECT_EQ(run({"tagged.mp2"}, status), "cannot open\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run({"missing.mp2"}, status), "cannot open\n");
    EXPECT_EQ(status, 1);
    run({"silence.mp2", "--shift", "3"}, status);
    EXPECT_EQ(status, 2);
}

} // namespace

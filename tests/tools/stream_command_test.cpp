// orvax-tool stream: a file stream and a window on it, step by step.
#include "tools/common/tool_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Result of one in-process call: the returned status and the text written to each of the two
// streams.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Both captures start before the call and are both collected after it. GoogleTest permits one
// capture per stream at a time, so a capture left open would abort the next run.
ToolRun run(const ToolArgs& args)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = tool_stream(args);
    ToolRun r{status, testing::internal::GetCapturedStdout(), ""};
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// Binary mode keeps '\n' as one byte, so the lengths and positions expected below hold on any
// platform. The stream closes on return, which puts the bytes on disk before the tool opens the
// file.
void write_file(const char* name, const std::string& bytes)
{
    std::ofstream f(name, std::ios::binary);
    f << bytes;
}

TEST(StreamCommand, DrivesAFileStreamAndAWindow)
{
    std::string bytes;
    // Each byte is the low eight bits of its offset, so the printed bytes show where a read took
    // place: offset 100 holds 0x64 and offset 498 holds 0xF2.
    for (int i = 0; i < 500; ++i) bytes += static_cast<char>(i & 0xFF);
    write_file("data.bin", bytes);
    // The window asks for 1000 bytes from 100 but gets 400, the rest of the 500. Position 398 is
    // file offset 498, so a read of 4 finds two bytes, prints zeros for the other two and sets
    // end, which control 10 clears again. Twelve bits from the top of 64 65 are 0x646, or 1606.
    const ToolRun r = run({"data.bin", "open", "2",        "window", "100",  "1000", "buffer", "16",   "read",    "3",
                           "peek",     "2",    "seek-end", "-2",     "fill", "0",    "read",   "4",    "control", "10",
                           "seek",     "-5",   "bits",     "msb",    "12",   "skip", "1",      "bits", "lsb",     "4"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "open 2 -> 0 position 0 length 500 flags 11 end 0 error 0\n"
                     "window 100 1000 -> 0 position 0 length 400 flags 11 end 0 error 0 start 100 length 400\n"
                     "buffer 16 -> 1 position 0 length 400 flags 11 end 0 error 0\n"
                     "read 3 -> 3 position 3 length 400 flags 11 end 0 error 0 bytes 646566\n"
                     "peek 2 -> 2 position 3 length 400 flags 11 end 0 error 0 bytes 6768\n"
                     "seek-end -2 -> 398 position 398 length 400 flags 11 end 0 error 0\n"
                     "fill 0 -> -1 position 398 length 400 flags 11 end 0 error 0\n"
                     "read 4 -> 2 position 400 length 400 flags 11 end 1 error 0 bytes f2f30000\n"
                     "control 10 -> 1 position 400 length 400 flags 11 end 0 error 0\n"
                     "seek -5 -> 0 position 0 length 400 flags 11 end 0 error 0\n"
                     "bits msb 12 -> 1606 position 1 length 400 flags 11 end 0 error 0\n"
                     "skip 1 -> 2 position 2 length 400 flags 11 end 0 error 0\n"
                     "bits lsb 4 -> 6 position 3 length 400 flags 11 end 0 error 0\n");
}

TEST(StreamCommand, LinesWritesAndRefusals)
{
    write_file("text.txt", "ABCDEF\nxy;z");
    // A line too long for its limit of 4 gives three characters and 0, yet the position still
    // passes the newline to 7. Code 59 is ';', so the next line ends there, at 10. The two bytes
    // written at 10 replace 'z' and lengthen the file from 11 to 12.
    ToolRun r = run({"text.txt", "open", "3", "readline", "4", "readline", "8", "59", "write", "5a0a", "seek", "0",
                     "readline", "9", "open", "7"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "open 3 -> 0 position 0 length 11 flags 31 end 0 error 0\n"
                     "readline 4 -> 0 position 7 length 11 flags 31 end 0 error 0 text \"ABC\"\n"
                     "readline 8 59 -> 1 position 10 length 11 flags 31 end 0 error 0 text \"xy\"\n"
                     "write 5a0a -> 2 position 12 length 12 flags 31 end 0 error 0\n"
                     "seek 0 -> 0 position 0 length 12 flags 31 end 0 error 0\n"
                     "readline 9 -> 1 position 7 length 12 flags 31 end 0 error 0 text \"ABCDEF\"\n"
                     "open 7 -> -1 position 0 length 0 flags 0 end 0 error 0\n");
    std::ifstream f("text.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "ABCDEF\nxy;Z\n");

    // An unknown step, a missing count, an unknown bit order, half a hex byte, a word for a number
    // and an empty command line are usage errors with status 2, unlike the refused open above,
    // which prints -1 and keeps status 0.
    for (const ToolArgs& bad :
         {ToolArgs{"text.txt", "jump", "3"}, ToolArgs{"text.txt", "read"}, ToolArgs{"text.txt", "bits", "mid", "3"},
          ToolArgs{"text.txt", "write", "5"}, ToolArgs{"text.txt", "read", "many"}, ToolArgs{}}) {
        r = run(bad);
        EXPECT_EQ(r.status, 2) << (bad.size() > 1 ? bad[1] : "");
        EXPECT_FALSE(r.err.empty());
    }
}

} // namespace

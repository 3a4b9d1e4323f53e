// Byte streams: the buffered base, file streams and windows.
#include "audio/stream/file_stream.h"
#include "audio/stream/window_stream.h"
#include "fuzz/stream_ops_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

using stream_ops::MemoryStream;
using Bytes = std::vector<std::uint8_t>;

// The same seed gives the same bytes, so a test can call this again for its expected data instead
// of keeping a copy. The bytes come from bits 16 to 23 because the low bits of such a generator
// repeat after short periods.
Bytes pattern(int n, int seed = 1)
{
    Bytes b(static_cast<std::size_t>(n));
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

// Opening for output empties an existing file, and the stream closes on return, so the bytes are
// in the file before a test opens it.
void write_file(const char* name, const Bytes& bytes)
{
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes read_file(const char* name)
{
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// The bit at index i of the bytes, in the given order.
int bit_at(const Bytes& b, int i, bool msb)
{
    // With msb set, index 0 is bit 7 of the first byte; otherwise it is bit 0.
    const int byte = b[static_cast<std::size_t>(i / 8)];
    return msb ? (byte >> (7 - i % 8)) & 1 : (byte >> (i % 8)) & 1;
}

// The reference for the bit tests, built one bit at a time. The first bit read becomes the highest
// of the value in msb order and the lowest otherwise: the first three bits of 0xA0 give 5 with msb
// and 0 without.
int bits_at(const Bytes& b, int first, int n, bool msb)
{
    int v = 0;
    for (int i = 0; i < n; ++i) v |= bit_at(b, first + i, msb) << (msb ? n - 1 - i : i);
    return v;
}

TEST(FileStream, OpenFlagsGiveTheirModeAndStreamFlags)
{
    // The flag word adds up 1 for open, 2 for readable, 4 for writable, 8 for seekable and 16 for
    // able to grow. So 3 is a plain reader, 11 a reader that seeks, 5 a writer that cannot seek
    // and 31 has everything. Open flags 5, 9 and 11 empty the file, which shows as length 0; the
    // bit worth 16 in the last case changes nothing.
    struct Case {
        int open_flags;
        int result;
        int flags;  // with the open bit
        int length; // of a 10-byte file
    } cases[] = {
        {0, 0, 3, 10},  {1, -1, 0, 0},  {2, 0, 11, 10}, {3, 0, 31, 10}, {4, 0, 3, 10},       {5, 0, 5, 0},
        {6, 0, 11, 10}, {7, -1, 0, 0},  {8, -1, 0, 0},  {9, 0, 5, 0},   {10, -1, 0, 0},      {11, 0, 31, 0},
        {12, -1, 0, 0}, {13, -1, 0, 0}, {14, -1, 0, 0}, {15, -1, 0, 0}, {16 + 2, 0, 11, 10},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because some of the modes empty the file.
        write_file("ten.bin", pattern(10));
        FileStream f;
        EXPECT_EQ(f.Open("ten.bin", c.open_flags), c.result) << c.open_flags;
        EXPECT_EQ(f.Flags(), c.flags) << c.open_flags;
        EXPECT_EQ(f.Control(4), c.length) << c.open_flags;
        // A refused open leaves the file as it was (creating without writing would have emptied it).
        if (c.result != 0) {
            EXPECT_EQ(std::filesystem::file_size("ten.bin"), 10u) << c.open_flags;
        }
    }
    FileStream f;
    EXPECT_EQ(f.Open("missing.bin", 2), -1);
    EXPECT_EQ(f.Flags(), 0);
}

TEST(FileStream, FollowsThePathRulesAndKeepsWhatIsWritten)
{
    std::filesystem::create_directory("Music");
    write_file("Music/Track.BIN", pattern(64));
    FileStream f;
    // The name differs from the one on disk in case and in its separator, and still has to find
    // the file.
    ASSERT_EQ(f.Open("music\\track.bin", 3), 0);
    ASSERT_EQ(f.SetBufferSize(16), 1);
    // Reads and writes alternate on one file through the buffer and past it.
    std::uint8_t buf[40];
    EXPECT_EQ(f.Read(buf, 10), 10);
    // The 20 bytes are more than the 16-byte buffer holds. They start at 10, where the read
    // stopped, and the next read goes on from 30.
    EXPECT_EQ(f.WriteText("0123456789ABCDEFGHIJ"), 1);
    EXPECT_EQ(f.Read(buf, 5), 5);
    f.SeekFromEnd(0);
    EXPECT_EQ(f.WriteString("tail"), 1);
    // WriteString adds the terminating zero, so 64 + 4 + 1 = 69. WriteText above writes no zero.
    EXPECT_EQ(f.Control(4), 69);
    EXPECT_EQ(f.Shut(), 0);

    Bytes want = pattern(64);
    const std::string text = "0123456789ABCDEFGHIJ";
    // The text replaces bytes 10 to 29; a write in the middle overwrites and does not insert.
    std::copy(text.begin(), text.end(), want.begin() + 10);
    for (char c : std::string("tail")) want.push_back(static_cast<std::uint8_t>(c));
    want.push_back(0);
    EXPECT_EQ(read_file("Music/Track.BIN"), want);

    // Without seeking, a peek leaves the file where it was.
    ASSERT_EQ(f.Open("Music/Track.BIN", 0), 0);
    EXPECT_EQ(f.Peek(buf, 4), 4);
    // The same four bytes come back, lowest first, which shows that the peek consumed nothing.
    EXPECT_EQ(f.ReadUInt32(), static_cast<std::uint32_t>(buf[0] | buf[1] << 8 | buf[2] << 16 | buf[3] << 24));
    // The stream was opened without seeking, so Seek moves nothing and answers the current
    // position.
    EXPECT_EQ(f.Seek(0), 4);
}

TEST(WindowStream, CutsToTheSourceAndStopsAtItsEnd)
{
    const Bytes bytes = pattern(500);
    MemoryStream source;
    source.Open(true, bytes);
    WindowStream w;
    // The source ends at 500, so a window asked for 1000 bytes from 100 gets 400.
    ASSERT_EQ(w.Open(&source, 100, 1000), 0);
    EXPECT_EQ(w.WindowStart(), 100);
    EXPECT_EQ(w.Control(4), 400);
    EXPECT_EQ(w.Flags(), 15); // the source's flags without growing
    // The filler shows that the read stops after 400 bytes and leaves the rest of the buffer
    // alone.
    Bytes got(1000, 0xAA);
    EXPECT_EQ(w.Read(got.data(), 1000), 400);
    EXPECT_TRUE(std::equal(bytes.begin() + 100, bytes.end(), got.begin()));
    EXPECT_EQ(got[400], 0xAA);
    EXPECT_EQ(w.Control(9), 1);

    // A negative length, as a tag test on a short file gives, is an empty window.
    ASSERT_EQ(w.Open(&source, 0, -128), 0);
    EXPECT_EQ(w.Control(4), 0);
    EXPECT_EQ(w.Read(got.data(), 10), 0);
    EXPECT_EQ(w.Peek(got.data(), 10), 0);
    EXPECT_EQ(w.Control(0), 0);

    // Start past the source's end: empty, at the end.
    ASSERT_EQ(w.Open(&source, 900, 50), 0);
    EXPECT_EQ(w.WindowStart(), 500);
    EXPECT_EQ(w.Control(4), 0);

    MemoryStream closed;
    EXPECT_EQ(w.Open(&closed, 0, 10), -1);
    EXPECT_EQ(w.Flags(), 0);
}

TEST(WindowStream, OnASourceWithoutSeekingStartsAtItsPositionAndOnlyReads)
{
    const Bytes bytes = pattern(50);
    MemoryStream source;
    source.Open(false, bytes);
    WindowStream w;
    // Without seeking, the window cannot move the source to its start. Open is refused while the
    // source stands at 0 and works once 5 bytes have been read.
    EXPECT_EQ(w.Open(&source, 5, 10), -1);
    std::uint8_t buf[16];
    ASSERT_EQ(source.Read(buf, 5), 5);
    ASSERT_EQ(w.Open(&source, 5, 10), 0);
    EXPECT_EQ(w.Flags(), 3);
    EXPECT_EQ(w.Write(buf, 2), 0);
    EXPECT_EQ(w.Peek(buf, 3), 3);
    EXPECT_EQ(buf[0], bytes[5]);
    // Only 10 of the 16 bytes belong to the window. The source ends up at 5 + 10 = 15, so the
    // window has taken nothing beyond its own end.
    EXPECT_EQ(w.Read(buf, 16), 10);
    EXPECT_EQ(buf[9], bytes[14]);
    EXPECT_EQ(source.Control(0), 15);

    // A source that cannot be read gives no window.
    MemoryStream sink;
    sink.Open(false, {});
    // Code 42 ends reading, which leaves the source open but not readable.
    sink.Control(42);
    EXPECT_EQ(w.Open(&sink, 0, 10), -1);
}

TEST(Stream, PositionsFillByteAndLines)
{
    MemoryStream s;
    s.Open(true, pattern(100));
    // Targets outside the stream are pulled to the nearest end, and the answer is the position
    // reached: 100 - 128 becomes 0 and 0 + 130 becomes 100.
    EXPECT_EQ(s.Seek(-5), 0);
    EXPECT_EQ(s.Seek(40), 40);
    EXPECT_EQ(s.SeekFromEnd(-128), 0);
    EXPECT_EQ(s.Skip(130), 100);
    MemoryStream one_way;
    one_way.Open(false, pattern(100));
    std::uint8_t buf[8];
    one_way.Read(buf, 3);
    EXPECT_EQ(one_way.Seek(50), 3);
    EXPECT_EQ(one_way.SeekFromEnd(-10), 3);

    // A short read: the fill byte, when set, takes the rest of the caller's buffer.
    for (const int fill : {-1, 0, 0x5A}) {
        s.Control(21, nullptr, fill);
        s.Seek(97);
        std::uint8_t got[8];
        std::memset(got, 0xAA, sizeof got);
        EXPECT_EQ(s.Read(got, 8), 3);
        EXPECT_EQ(s.Control(10), 1);
        EXPECT_EQ(got[3], fill < 0 ? 0xAA : fill);
        EXPECT_EQ(got[7], fill < 0 ? 0xAA : fill);
    }

    const std::string text = "ABCDEF\nAB\nXY\n";
    MemoryStream t;
    t.Open(true, Bytes(text.begin(), text.end()));
    char line[8];
    // The line is longer than the 3 characters that fit beside the terminator. The answer is 0,
    // the rest of the line is still consumed, and the position is 7, just behind the newline.
    EXPECT_EQ(t.ReadLine(line, 4, '\n'), 0);
    EXPECT_STREQ(line, "ABC");
    EXPECT_EQ(t.Control(0), 7);
    EXPECT_EQ(t.ReadLine(line, 4), 1);
    EXPECT_STREQ(line, "AB");
    // A buffer of size 0 cannot take even the terminator, so the call fails and leaves the
    // position at 10.
    EXPECT_EQ(t.ReadLine(line, 0), 0);
    EXPECT_EQ(t.Control(0), 10);
    // An end flag an earlier short read left up ends the line as well.
    t.Peek(line, 8);
    EXPECT_EQ(t.ReadLine(line, 8), 0);
    EXPECT_EQ(t.Control(10), 1);
    t.Seek(10);
    EXPECT_EQ(t.ReadLine(line, 8), 1);
    EXPECT_STREQ(line, "XY");
    // A line that meets the end of the stream.
    t.Seek(11);
    // The delimiter never comes. The call answers 0 but leaves the text read so far in the buffer,
    // newline included.
    EXPECT_EQ(t.ReadLine(line, 8, '!'), 0);
    EXPECT_STREQ(line, "Y\n");

    const char strings[] = "one\0two";
    MemoryStream z;
    // sizeof counts the zero after "two", so both strings are terminated inside the stream and the
    // reads after them are at its end.
    z.Open(true, Bytes(strings, strings + sizeof strings));
    EXPECT_EQ(z.ReadString(line, 8), 1);
    EXPECT_STREQ(line, "one");
    EXPECT_EQ(z.ReadString(line, 8), 1);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(z.ReadChar(), 0);
    EXPECT_EQ(z.PeekChar(), 0);
}

// A stream read for hours (a decoded track passes 2^31 bytes after 3.4 hours) counts on past 2^31; the
// calls that answer an int give INT32_MAX beyond it.
TEST(Stream, APositionPast2To31BytesKeepsCounting)
{
    struct Endless : Stream {
        explicit Endless(int flags) { Init(flags, INT32_MAX - 100, 0); }
        // Shut has to run here: once the base destructor runs, virtual calls no longer reach this
        // class.
        ~Endless() override { Shut(); }
        int ReadRaw(void* buffer, int n) override
        {
            std::memset(buffer, 1, static_cast<std::size_t>(n));
            return n;
        }
    };
    for (int buffered : {0, 64}) {
        Endless s(Stream::kReadable);
        if (buffered) s.SetBufferSize(buffered);
        std::vector<std::uint8_t> bytes(4096);
        // The position starts 100 bytes below INT32_MAX, so the first of the three reads already
        // passes it. Reads larger than the 64-byte buffer are tried as well as unbuffered ones.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Read(bytes.data(), 4096), 4096) << buffered;
        EXPECT_EQ(s.Control(0), INT32_MAX) << buffered;
        EXPECT_EQ(s.Seek(0), INT32_MAX) << buffered; // no seeking: the position stays
        EXPECT_EQ(s.ReadByte(), 1) << buffered;
    }
}

TEST(Stream, SkippingReadAndSeeksReachTheTee)
{
    const Bytes bytes = pattern(700);
    MemoryStream s, tee;
    s.Open(true, bytes);
    tee.Open(true, {});
    s.SetBufferSize(64);
    s.Control(51, &tee);
    // A null buffer throws the bytes away for the caller, but they still go to the tee.
    EXPECT_EQ(s.Read(nullptr, 600), 600);
    EXPECT_EQ(tee.Control(0), 600);
    std::uint8_t buf[50];
    EXPECT_EQ(s.Peek(buf, 50), 50); // a peek is not a read
    EXPECT_EQ(tee.Control(4), 600);
    // The seek is passed on, but the tee holds only 600 bytes and stops there. The last 50 bytes
    // of the source therefore land at 600 in the tee, and its total is 650.
    s.Seek(650);
    EXPECT_EQ(tee.Control(0), 600); // the tee is no longer than what it was given
    EXPECT_EQ(s.Read(nullptr, 200), 50);
    tee.Flush();
    EXPECT_EQ(tee.data.size(), 650u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 600, tee.data.begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 650, bytes.end(), tee.data.begin() + 600));
}

// Records its destruction and may refuse to close.
struct ProbeStream : MemoryStream {
    bool* destroyed = nullptr;
    int close_result = 0;
    int Close() override { return close_result < 0 ? close_result : MemoryStream::Close(); }
    int Control(int code, void* pointer = nullptr, int value = 0) override
    {
        if (code == 49) return 7; // "nothing more to read" answered by the subclass
        if (code == 50) return 8;
        return MemoryStream::Control(code, pointer, value);
    }
    ~ProbeStream() override
    {
        // A refusal left set would keep Shut from closing the stream. Shut is called here because
        // virtual calls in the base destructor would no longer reach this class.
        close_result = 0;
        Shut();
        if (destroyed) *destroyed = true;
    }
};

TEST(Stream, ShutAndChains)
{
    MemoryStream closed;
    EXPECT_EQ(closed.Shut(), 0);

    bool destroyed = false;
    MemoryStream front;
    front.Open(true, pattern(10));
    std::uint8_t buf[4];
    front.Read(buf, 2);
    auto* target = new (std::nothrow) ProbeStream;
    ASSERT_NE(target, nullptr);
    target->destroyed = &destroyed;
    target->Open(true, pattern(30, 2));
    // While chained, front answers with the target's state: position 5, length 20 and flags 31 - 4
    // = 27, since writing was taken away. Its own position 2 must survive for later.
    EXPECT_EQ(front.Chain(target, 1, Stream::kWritable, 5, -1, 20), 27);
    EXPECT_EQ(front.Control(0), 5);
    EXPECT_EQ(front.Control(4), 20);
    EXPECT_EQ(front.Flags(), 27);
    EXPECT_EQ(front.Write(buf, 1), 0);
    front.Read(buf, 1);

    // A chained stream that fails to shut stays linked; the next Shut deletes it and leaves this
    // stream as it was.
    target->close_result = -3;
    // The target's refusal comes back through front, and position 6 shows that the chain is still
    // in place.
    EXPECT_EQ(front.Shut(), -3);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(front.Control(0), 6);
    target->close_result = 0;
    // This Shut only removes the target, which must not be touched from here on. Front is back
    // with its own flags and position 2, and it takes one more Shut to close front itself.
    EXPECT_EQ(front.Shut(), 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(front.Flags(), 31);
    EXPECT_EQ(front.Control(0), 2);
    EXPECT_EQ(front.Shut(), 0);
    EXPECT_EQ(front.Flags(), 0);
    EXPECT_EQ(front.Control(0), 0);
}

// A stream of 20 bytes with an 8-byte main buffer (and a 4-byte write buffer without seeking) that has
// read 3 bytes.
struct Prepared {
    MemoryStream s;
    explicit Prepared(bool seekable)
    {
        s.Open(seekable, pattern(20));
        s.SetBufferSize(8);
        if (!seekable) s.SetWriteBufferSize(4);
        std::uint8_t buf[3];
        s.Read(buf, 3);
    }
};

TEST(Stream, ControlCodes)
{
    // Both markers are negative so that they cannot be mistaken for a control code.
    constexpr int kFlags = -1; // follow-up: the flag word
    constexpr int kNone = -2;
    // The two kinds differ where buffered bytes are at stake: a seekable stream can drop the 5
    // bytes and read them again, the other cannot, so code 15 is refused there and the size stays
    // 8. Setting the write bit order (25) also changes the read order (24) on a seekable stream
    // only. Values are normalised: a fill byte of 300 becomes 44, its low 8 bits, and a pad of 5
    // becomes -1.
    struct Case {
        int code, value;
        int seekable, unseekable;                 // results
        int then, then_seekable, then_unseekable; // a follow-up code and its results
    } cases[] = {
        {0, 0, 3, 3, kNone, 0, 0},     {1, 0, 3, 0, kNone, 0, 0},    {2, 0, 0, 0, kNone, 0, 0},
        {3, 0, 0, 0, kNone, 0, 0},     {4, 0, 20, 20, kNone, 0, 0},  {9, 0, 0, 0, kNone, 0, 0},
        {13, 0, 17, 17, kNone, 0, 0},  {14, 0, 17, 17, kNone, 0, 0}, {16, 0, 8, 8, kNone, 0, 0},
        {17, 0, 5, 5, kNone, 0, 0},    {19, 0, 8, 4, kNone, 0, 0},   {20, 0, 3, 3, kNone, 0, 0},
        {22, 0, -1, -1, kNone, 0, 0},  {24, 0, 0, 0, kNone, 0, 0},   {26, 0, 0, 0, kNone, 0, 0},
        {28, 0, 0, 0, kNone, 0, 0},    {49, 0, 0, 0, kNone, 0, 0},   {50, 0, 0, 0, kNone, 0, 0},
        {7, 1, 0, 0, kNone, 0, 0},     {99, 1, 0, 0, kNone, 0, 0},   {21, 7, -1, -1, 22, 7, 7},
        {21, 300, -1, -1, 22, 44, 44}, {23, 1, 0, 0, 24, 1, 1},      {25, 1, 0, 0, 24, 1, 0},
        {25, 1, 0, 0, 26, 1, 1},       {27, 5, 0, 0, 28, -1, -1},    {15, 16, 1, 0, 16, 16, 8},
        {18, 6, 1, 1, 19, 6, 6},       {29, 0, 1, 0, 17, 0, 5},      {30, 0, 1, 0, 17, 0, 5},
        {31, 0, 1, 0, 17, 0, 0},       {32, 0, 1, 1, 17, 0, 5},      {33, 0, 1, 1, 17, 0, 5},
        {34, 0, 1, 1, 17, 0, 5},       {42, 0, 1, 0, kFlags, 31, 7}, {43, 0, 1, 1, kFlags, 27, 3},
        {44, 0, 1, 1, kFlags, 31, 7},  {51, 0, 0, 0, kNone, 0, 0},
    };
    for (const Case& c : cases) {
        for (const bool seekable : {true, false}) {
            // A fresh stream for each code, so that a setting changed by one case cannot leak into
            // the next.
            Prepared p(seekable);
            EXPECT_EQ(p.s.Control(c.code, nullptr, c.value), seekable ? c.seekable : c.unseekable)
                << "code " << c.code << (seekable ? " seekable" : " without seeking");
            if (c.then == kNone) continue;
            const int then = c.then == kFlags ? p.s.Flags() : p.s.Control(c.then);
            EXPECT_EQ(then, seekable ? c.then_seekable : c.then_unseekable)
                << "after code " << c.code << (seekable ? " seekable" : " without seeking");
        }
    }
}

TEST(Stream, ControlFlagsAndTheVirtualEndTests)
{
    MemoryStream s;
    s.Open(true, pattern(4));
    s.write_limit = 6;
    std::uint8_t buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 4);
    EXPECT_EQ(s.Control(9), 1);
    EXPECT_EQ(s.Control(9), 1); // stays up until code 10 reads it
    EXPECT_EQ(s.Control(10), 1);
    EXPECT_EQ(s.Control(9), 0);
    // The stream is at 4 and may not pass 6, so 2 of the 5 bytes go in and the write error flag
    // goes up.
    EXPECT_EQ(s.Write(buf, 5), 2);
    EXPECT_EQ(s.Control(11), 1);
    EXPECT_EQ(s.Control(12), 1);
    EXPECT_EQ(s.Control(11), 0);

    // Codes 2 and 3 ask the subclass's answer to codes 49 and 50.
    ProbeStream p;
    p.Open(true, pattern(4));
    EXPECT_EQ(p.Control(2), 7);
    p.SetBufferSize(8);
    // The 8-byte buffer takes in all 4 bytes. With 3 still ahead, code 2 answers 0 without asking
    // the subclass.
    p.Read(buf, 1);
    EXPECT_EQ(p.Control(2), 0); // bytes are buffered ahead
    EXPECT_EQ(p.Control(3), 0);
    ProbeStream q;
    q.Open(false, pattern(4));
    EXPECT_EQ(q.Control(3), 8);
    EXPECT_EQ(q.Control(42), 1);
    EXPECT_EQ(q.Control(2), 1); // no longer readable
    EXPECT_EQ(q.Read(buf, 1), 0);
    EXPECT_EQ(q.Control(43), 1);
    EXPECT_EQ(q.Control(3), 1);

    // A window cannot grow: at its end there is no room.
    WindowStream w;
    s.Control(12);
    // The window covers bytes 2 to 5 of a source that the write above made 6 bytes long. Its end
    // is therefore also the end of the source, which could grow, yet the window still reports no
    // room.
    ASSERT_EQ(w.Open(&s, 2, 4), 0);
    w.SeekFromEnd(0);
    EXPECT_EQ(w.Control(3), 1);
    w.Seek(1);
    EXPECT_EQ(w.Control(3), 0);
}

TEST(Stream, EndingReadingAndWritingOfBitsWithoutSeeking)
{
    MemoryStream s;
    s.Open(false, Bytes{0xF0, 0x0F});
    s.SetWriteBufferSize(16);
    s.Control(25, nullptr, 1);
    // Code 25 set only the write order here. The read still takes the low bits of 0xF0 first and
    // gets 0, where the other order would give 7.
    EXPECT_EQ(s.ReadBits(3), 0);
    // The bits 101 followed by five zeros make 0xA0. The 3 bits read before do not shift them, as
    // reading and writing keep separate places without seeking.
    EXPECT_EQ(s.WriteBits(5, 3), 1);
    EXPECT_EQ(s.Control(44), 1); // the partial byte goes out (zero padded) with the write buffer
    EXPECT_EQ(s.out, Bytes{0xA0});
    EXPECT_EQ(s.Flags(), 7);
    s.Control(27, nullptr, 1);
    // With padding by ones, 01 is followed by six ones, 0x7F. Ending the writing has to send this
    // partial byte out first.
    EXPECT_EQ(s.WriteBits(1, 2), 1);
    EXPECT_EQ(s.Control(43), 1);
    EXPECT_EQ(s.out, (Bytes{0xA0, 0x7F}));
    EXPECT_EQ(s.WriteByte(1), 0);
    EXPECT_EQ(s.Control(42), 1);
    EXPECT_EQ(s.Flags(), 1);
    EXPECT_EQ(s.ReadByte(), 0);
}

TEST(Stream, BitReadsMatchTheBytesInBothOrders)
{
    const Bytes bytes = pattern(12, 7);
    for (const bool seekable : {true, false}) {
        for (const bool msb : {true, false}) {
            for (int first = 0; first < 8; ++first) {
                // From bit 7, a read of 25 bits ends exactly at bit 32, the end of the fourth
                // byte.
                for (int n = 1; n <= 25; ++n) {
                    MemoryStream s;
                    s.Open(seekable, bytes);
                    s.Control(23, nullptr, msb ? 1 : 0);
                    if (first) s.SkipBits(first);
                    // Peek and read must agree, so the peek may not move the bit position.
                    EXPECT_EQ(s.PeekBits(n), bits_at(bytes, first, n, msb));
                    EXPECT_EQ(s.ReadBits(n), bits_at(bytes, first, n, msb))
                        << (seekable ? "seekable " : "") << (msb ? "msb" : "lsb") << " from " << first << " n " << n;
                    // Nine bits always cross into another byte, so this catches bits lost or
                    // repeated after the first read. From 7 with 25 bits the place is then 41:
                    // byte 5, bit 1.
                    EXPECT_EQ(s.ReadBits(9), bits_at(bytes, first + n, 9, msb));
                    EXPECT_EQ(s.ReadBitPos(), (first + n + 9) % 8);
                    if (seekable) {
                        EXPECT_EQ(s.Control(0), (first + n + 9) / 8);
                    }
                }
            }
            // Skipping and aligning.
            MemoryStream s;
            s.Open(seekable, bytes);
            s.Control(23, nullptr, msb ? 1 : 0);
            // The two skips reach bit 14 and the read reaches 19. Aligning goes up to 24, the
            // start of byte 3; after that byte and 16 more bits the place is 48.
            s.SkipBits(3);
            s.SkipBits(11);
            EXPECT_EQ(s.ReadBits(5), bits_at(bytes, 14, 5, msb));
            s.AlignBits();
            EXPECT_EQ(s.ReadBits(8), bytes[3]);
            s.SkipBits(16);
            EXPECT_EQ(s.ReadBit(), bit_at(bytes, 48, msb));
            EXPECT_EQ(s.PeekBit(), bit_at(bytes, 49, msb));
        }
    }
}

TEST(Stream, BitWritesReadBackAndPad)
{
    for (const bool seekable : {true, false}) {
        for (const bool msb : {true, false}) {
            for (const int pad : {0, -1}) {
                MemoryStream s;
                s.Open(seekable, {});
                // The 5-byte buffer is far smaller than the 41 bytes written, so values are split
                // across buffer flushes.
                s.SetBufferSize(seekable ? 5 : 0);
                s.Control(25, nullptr, msb ? 1 : 0);
                s.Control(27, nullptr, pad);
                int total = 0;
                for (int n = 1; n <= 25; ++n) {
                    // The product has bits above the lowest n for most widths. They must be
                    // ignored, which is why the check masks the same product.
                    EXPECT_EQ(s.WriteBits(0x1234567u * static_cast<std::uint32_t>(n), n), 1);
                    total += n;
                }
                EXPECT_EQ(s.BitPos(), total % 8);
                EXPECT_EQ(s.FlushBits(), 1);
                EXPECT_EQ(s.BitPos(), 0);
                s.Flush();
                const Bytes written = seekable ? s.data : s.out;
                // The widths 1 to 25 add up to 325 bits, which is 40 bytes and 5 bits, so 41 bytes
                // after padding.
                ASSERT_EQ(written.size(), static_cast<std::size_t>((total + 7) / 8));
                int at = 0;
                for (int n = 1; n <= 25; ++n) {
                    EXPECT_EQ(bits_at(written, at, n, msb), static_cast<int>((0x1234567u * n) & ((1u << n) - 1)))
                        << n << (msb ? " msb" : " lsb") << (seekable ? " seekable" : "");
                    at += n;
                }
                // Checks the padding from bit 325 up to 328, the end of the last byte.
                for (; at < total + 7 - (total + 7) % 8; ++at) EXPECT_EQ(bit_at(written, at, msb), pad ? 1 : 0);
            }
        }
    }
    // A bit written over existing bytes changes only that bit.
    MemoryStream s;
    s.Open(true, Bytes{0x00, 0xFF});
    // Code 23 names the read order, but a seekable stream shares it with writing. Bits 9 and 10
    // are then the 0x40 and 0x20 of the second byte, and 0xFF becomes 0x9F.
    s.Control(23, nullptr, 1);
    s.SkipBits(9);
    s.WriteBits(0, 2);
    s.Flush();
    EXPECT_EQ(s.data, (Bytes{0x00, 0x9F}));
}

TEST(Stream, TypedValuesInBothByteOrders)
{
    const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8, 0xF0};
    MemoryStream s;
    s.Open(true, bytes);
    EXPECT_EQ(s.PeekUInt16(), 0x0201u);
    EXPECT_EQ(s.PeekUInt16BE(), 0x0102u);
    EXPECT_EQ(s.PeekUInt32(), 0x04030201u);
    EXPECT_EQ(s.PeekInt32BE(), 0x01020304);
    EXPECT_EQ(s.PeekUInt64(), 0xF807060504030201ull);
    EXPECT_EQ(s.PeekInt64(), static_cast<std::int64_t>(0xF807060504030201ull));
    EXPECT_EQ(s.ReadUInt64BE(), 0x01020304050607F8ull);
    EXPECT_EQ(s.PeekInt8(), -16);
    EXPECT_EQ(s.PeekUInt8(), 0xF0u);
    s.Seek(6);
    EXPECT_EQ(s.ReadInt16BE(), static_cast<std::int16_t>(0x07F8));
    EXPECT_EQ(s.ReadInt16(), static_cast<std::int16_t>(0x00F0)); // the missing byte reads as 0
    s.Seek(7);
    s.Control(21, nullptr, 0xEE);
    // Only F8 and F0 are left, and the fill byte stands in for the two missing ones. Read low byte
    // first they end up on top, 0xEEEEF0F8; in the other order they are at the bottom.
    EXPECT_EQ(s.ReadUInt32(), 0xEEEEF0F8u);
    s.Seek(7);
    EXPECT_EQ(s.ReadInt32BE(), static_cast<std::int32_t>(0xF8F0EEEEu));
    EXPECT_EQ(s.ReadByte(), 0xEE);

    MemoryStream w;
    w.Open(true, {});
    EXPECT_EQ(w.WriteInt16(-2), 1);
    EXPECT_EQ(w.WriteInt16BE(0x0102), 1);
    EXPECT_EQ(w.WriteInt32(0x03040506), 1);
    EXPECT_EQ(w.WriteInt32BE(-1), 1);
    EXPECT_EQ(w.WriteInt64BE(0x0A0B0C0D0E0F1011ll), 1);
    EXPECT_EQ(w.WriteInt64(1), 1);
    EXPECT_EQ(w.WriteInt8(-3), 1);
    // Only the low byte of 0x1FF is written, 0xFF.
    EXPECT_EQ(w.WriteUInt8(0x1FF), 1);
    const Bytes want{0xFE, 0xFF, 0x01, 0x02, 0x06, 0x05, 0x04, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x0B, 0x0C,
                     0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x01, 0,    0,    0,    0,    0,    0,    0,    0xFD, 0xFF};
    EXPECT_EQ(w.data, want);
    // The stream holds 30 bytes, so a single one still fits. Half a value counts as failure, and
    // the answer is 0.
    w.write_limit = 31;
    EXPECT_EQ(w.WriteInt16(5), 0);
    EXPECT_EQ(w.WriteAll("ab", 2), 0);
}

TEST(Stream, BufferedWriteAfterAPartialFlushStaysInsideTheBuffer)
{
    // The flush before the rest of a large write passes only part of the buffer on; the rest of the
    // request does not fit after the cursor and goes out raw once the buffer is written.
    struct ShortOnce : MemoryStream {
        // The limit applies to one raw write and then switches itself off, so the next attempt
        // goes through in full.
        int cut = -1;
        int WriteRaw(const void* b, int n) override
        {
            if (cut >= 0) {
                n = std::min(n, cut);
                cut = -1;
            }
            return MemoryStream::WriteRaw(b, n);
        }
    };
    const Bytes head = pattern(12, 3), rest = pattern(14, 4);
    for (const bool failing : {false, true}) {
        ShortOnce s;
        s.Open(true, {});
        s.SetBufferSize(16);
        // These 12 bytes stay in the 16-byte buffer. The next write fills it with its first 4, and
        // the flush then passes on only 5 of the 16, which leaves 11 in the buffer and 10 of the
        // request outside.
        ASSERT_EQ(s.Write(head.data(), 12), 12);
        s.cut = 5;
        // With the stream itself limited to 5 bytes, the retry after the short write gets nothing
        // out.
        if (failing) s.write_limit = 5;
        const int got = s.Write(rest.data(), 14);
        if (!failing) {
            EXPECT_EQ(got, 14);
            EXPECT_EQ(s.Control(11), 0);
            EXPECT_EQ(s.Control(0), 26);
            EXPECT_EQ(s.Control(4), 26);
            s.Flush();
            Bytes want = head;
            want.insert(want.end(), rest.begin(), rest.end());
            EXPECT_EQ(s.data, want);
        } else {
            // Nothing more goes out: the bytes taken into the buffer count, the error is flagged, and
            // position and length keep to what is there.
            EXPECT_EQ(got, 4);
            EXPECT_EQ(s.Control(11), 1);
            EXPECT_EQ(s.Control(0), 5);
            EXPECT_EQ(s.Control(4), 5);
            EXPECT_EQ(s.data, Bytes(head.begin(), head.begin() + 5));
        }
    }
}

TEST(Stream, BufferedAndPlainStreamsAgreeOverSeeds)
{
    std::uint32_t x = 2024;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(x >> 24);
    };
    for (int seed = 0; seed < 400; ++seed) {
        // Between 40 and 1060 bytes, drawn from the same fixed sequence, so a failing seed gives
        // the same input on each run.
        Bytes input(static_cast<std::size_t>(40 + next() * 4));
        for (auto& b : input) b = next();
        // Seeds 0 to 255 cover each value of the first byte once. Seeds 256 to 399 repeat 0 to 143
        // with other bytes behind them, since the generator is not restarted.
        input[0] = static_cast<std::uint8_t>(seed); // every configuration in turn
        std::string why;
        EXPECT_TRUE(stream_ops::run(input.data(), input.size(), &why)) << "seed " << seed << ": " << why;
    }
}

} // namespace

/*
 * Turns a byte string into a stream set-up followed by pairs of operation and argument, carries
 * out each pair on a real buffered stream and on a bufferless model, and stops at the first
 * difference. The two sides start from separate copies of the same bytes and share nothing
 * afterwards, so an error in buffering shows up as a disagreement. Buffer sizes are set before the
 * first operation, every operation runs on both sides within one step, and the stream is shut
 * before the final bytes are compared. The model knows of buffers only through the limit they put
 * on peeking.
 */
#pragma once
// Stream operations checked against a plain model: a memory-backed stream (seekable, or not) with main
// and write buffers, and a window over it, are driven by a sequence of operations decoded from bytes;
// the model is a byte array with a position and the bit state, as an unbuffered stream behaves. Every
// result, position, length and end flag, and the bytes at the end, must agree. Used by the fuzz target
// stream_ops and by the stream tests over a fixed list of seeds.
#include "audio/stream/stream.h"
#include "audio/stream/window_stream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace stream_ops {

// Bytes in memory: seekable over one array that writes may extend, or a one-way source (reads from
// `data`) and sink (writes appended to `out`). `write_limit` caps the seekable array (-1: none).
class MemoryStream : public Stream {
  public:
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> out;
    // The raw position, moved only by the raw calls below. Buffering may carry it away from the
    // logical position that run compares. It stays within 0 and data.size(), which the clamps in
    // ReadRaw and PeekRaw depend on.
    int at = 0;
    int write_limit = -1;

    // Shuts here because the vectors and the raw overrides still exist; in the base destructor a
    // virtual call would no longer reach them.
    ~MemoryStream() override { Shut(); }

    // Shuts first, so that anything left from an earlier use goes to the old arrays before they
    // are replaced. Init comes last because it takes the new length.
    void Open(bool seekable_stream, std::vector<std::uint8_t> bytes)
    {
        Shut();
        data = std::move(bytes);
        out.clear();
        at = 0;
        Init(seekable_stream ? kReadable | kWritable | kSeekable | kCanGrow : kReadable | kWritable, 0,
             static_cast<int>(data.size()));
    }
    // Returns a short count near the end and 0 at the end. With 10 bytes, at 8 and n 5 it copies 2
    // and leaves at on 10.
    int ReadRaw(void* buffer, int n) override
    {
        n = std::clamp(n, 0, static_cast<int>(data.size()) - at);
        if (n > 0) std::memcpy(buffer, data.data() + at, static_cast<std::size_t>(n));
        at += n;
        return n;
    }
    int PeekRaw(void* buffer, int n) override
    {
        n = std::clamp(n, 0, static_cast<int>(data.size()) - at);
        if (n > 0) std::memcpy(buffer, data.data() + at, static_cast<std::size_t>(n));
        return n;
    }
    // A one-way stream appends to out and leaves at alone, so its reading and writing never
    // disturb each other. A seekable one overwrites from at and grows the array only for the part
    // that passes the end.
    int WriteRaw(const void* buffer, int n) override
    {
        const auto* b = static_cast<const std::uint8_t*>(buffer);
        if (!(flags & kSeekable)) {
            out.insert(out.end(), b, b + n);
            return n;
        }
        // With at 5 and a limit of 8, a write of 10 is cut to 3 and the caller sees the short
        // count. The limit must not lie below at, since clamp needs ordered bounds.
        if (write_limit >= 0) n = std::clamp(n, 0, write_limit - at);
        if (at + n > static_cast<int>(data.size())) data.resize(static_cast<std::size_t>(at + n));
        if (n > 0) std::memcpy(data.data() + at, b, static_cast<std::size_t>(n));
        at += n;
        return n;
    }
    // The result is where the stream really stands, which may differ from p: a target past the end
    // stops at the end, and a one-way stream does not move.
    int SeekRaw(int p) override
    {
        if (flags & kSeekable) at = std::clamp(p, 0, static_cast<int>(data.size()));
        return at;
    }
};

// The plain model.
struct Model {
    bool seekable = true;
    std::vector<std::uint8_t> data; // the bytes (seekable) or the input
    std::vector<std::uint8_t> out;  // the bytes written (without seeking)
    // On a seekable stream pos stays on the byte whose bits are partly used; without seeking it is
    // already past that byte, which is kept in bit_byte.
    int pos = 0;
    // Sticky: a read or peek that comes up short sets it, and only operation 14 in run clears it.
    int end = 0;
    // The value written over the missing part of a short read, or -1 to leave that part of the
    // destination untouched.
    int fill = -1;
    int order = 0;       // read bit order (both on a seekable stream)
    int write_order = 0; // without seeking
    int bit_pos = 0;
    int bit_byte = 0;
    // Bits waiting in write_byte, 0 to 7 between calls. They are separate from bit_pos because a
    // one-way stream reads and writes independently.
    int write_bits = 0;
    int write_byte = 0;
    int pad = 0;
    int peek_limit = INT_MAX; // a stream without seeking peeks at most its buffer

    int len() const { return static_cast<int>(data.size()); }

    // A count below 1 changes nothing, not even the end flag. The peek limit is applied before the
    // shortfall test, so a peek of 20 with a limit of 8 returns 8 and raises the end flag even
    // when 100 bytes remain. A null dst still moves and still sets the flag.
    int read(std::uint8_t* dst, int n, bool move)
    {
        if (n < 1) return 0;
        int k = std::clamp(len() - pos, 0, n);
        if (!move && !seekable) k = std::min(k, peek_limit);
        if (dst && k > 0) std::memcpy(dst, data.data() + pos, static_cast<std::size_t>(k));
        if (move) pos += k;
        if (k < n) {
            end = 1;
            if (fill >= 0 && dst) std::memset(dst + k, fill, static_cast<std::size_t>(n - k));
        }
        return k;
    }
    void write(const std::uint8_t* src, int n)
    {
        if (!seekable) {
            out.insert(out.end(), src, src + n);
            return;
        }
        if (pos + n > len()) data.resize(static_cast<std::size_t>(pos + n));
        if (n > 0) std::memcpy(data.data() + pos, src, static_cast<std::size_t>(n));
        pos += n;
    }
    int seek(int p)
    {
        if (seekable) pos = std::clamp(p, 0, len());
        return pos;
    }
    // Takes n bits starting at bit number first. With msb, bit 0 is the top bit of a byte and the
    // first bit taken ends up highest in the result. For the byte 0xB4, first 2 and n 3 this gives
    // 6 with msb and 5 without.
    static std::uint32_t extract(const std::uint8_t* b, int first, int n, bool msb)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const int bit = first + i;
            const int value = msb ? (b[bit / 8] >> (7 - bit % 8)) & 1 : (b[bit / 8] >> (bit % 8)) & 1;
            v |= static_cast<std::uint32_t>(value) << (msb ? n - 1 - i : i);
        }
        return v;
    }
    int bits(int n, bool consume)
    {
        std::uint8_t b[5] = {};
        // Bytes touched by the request: at bit_pos 6, 5 bits need (6 + 5 + 7) / 8 = 2. The largest
        // request from run, 25 bits at bit_pos 7, needs 4, so b has room.
        const int count = (bit_pos + n + 7) / 8;
        if (seekable) {
            // Peeks first, then consumes only the bytes completely used: 5 bits from bit_pos 6
            // move pos by 1 and leave bit_pos at 3. Bits past the end are zero, or come from fill.
            read(b, count, false);
            const auto v = static_cast<int>(extract(b, bit_pos, n, order != 0));
            if (consume) {
                const int total = bit_pos + n;
                if (total / 8) read(nullptr, total / 8, true);
                bit_pos = total % 8;
            }
            return v;
        }
        if (consume) {
            std::uint32_t v = 0;
            for (int i = 0; i < n; ++i) {
                // A byte is fetched when its first bit is wanted, so pos moves at the start of the
                // byte rather than after its last bit.
                if (bit_pos == 0) {
                    std::uint8_t c = 0;
                    read(&c, 1, true);
                    bit_byte = c;
                }
                const std::uint8_t one = static_cast<std::uint8_t>(bit_byte);
                v |= extract(&one, bit_pos, 1, order != 0) << (order ? n - 1 - i : i);
                bit_pos = (bit_pos + 1) & 7;
            }
            return static_cast<int>(v);
        }
        // The current byte has already left the stream, so it comes from bit_byte and only the
        // remaining count - 1 bytes are peeked.
        if (bit_pos > 0) {
            b[0] = static_cast<std::uint8_t>(bit_byte);
            if (count > 1) read(b + 1, count - 1, false);
        } else {
            read(b, count, false);
        }
        return static_cast<int>(extract(b, bit_pos, n, order != 0));
    }
    void skip_bits(int n)
    {
        if (n < 1) return;
        if (seekable) {
            const int total = bit_pos + n;
            // The seek clamps without raising the end flag, and bit_pos takes its new value even
            // when the position was clamped.
            seek(pos + total / 8);
            bit_pos = total % 8;
            return;
        }
        // Stays inside the held byte. A skip ending exactly on the byte boundary falls through
        // instead, with rest 0, so bit_pos becomes 0 and nothing is fetched.
        if (bit_pos > 0 && bit_pos + n < 8) {
            bit_pos += n;
            return;
        }
        // From bit_pos 3, skipping 15 uses the 5 bits left and has rest 10: one whole byte is
        // passed, the next is loaded into bit_byte, and bit_pos becomes 2.
        const int rest = bit_pos > 0 ? n - (8 - bit_pos) : n;
        if (rest / 8) read(nullptr, rest / 8, true);
        if (rest % 8) {
            std::uint8_t c = 0;
            read(&c, 1, true);
            bit_byte = c;
        }
        bit_pos = rest % 8;
    }
    void align()
    {
        if (bit_pos == 0) return;
        // Only a seekable stream still stands on the partly used byte and has to step over it.
        if (seekable) seek(pos + 1);
        bit_pos = 0;
    }
    void write_bit(int bit)
    {
        if (seekable) {
            // Bits are merged into the byte already there. Past the end a new byte starts from the
            // padding, so with pad set, a single 0 written top bit first stores 0x7F, and the
            // length grows at the first bit.
            std::uint8_t byte = pos < len() ? data[static_cast<std::size_t>(pos)] : (pad ? 0xFF : 0);
            const int mask = order ? 0x80 >> bit_pos : 1 << bit_pos;
            byte = static_cast<std::uint8_t>(bit ? byte | mask : byte & ~mask);
            write(&byte, 1);
            if (++bit_pos < 8) {
                // Steps back so that the next bit changes the same byte; pos moves on only after
                // the eighth.
                --pos;
            } else {
                bit_pos = 0;
            }
            return;
        }
        if (bit) write_byte |= write_order ? 0x80 >> write_bits : 1 << write_bits;
        if (++write_bits == 8) {
            const auto byte = static_cast<std::uint8_t>(write_byte);
            write(&byte, 1);
            write_bits = write_byte = 0;
        }
    }
    void flush_bits()
    {
        // Nothing is pending here, because write_bit stores every bit at once; only the position
        // moves to the next byte.
        if (seekable) {
            align();
            return;
        }
        if (write_bits == 0) return;
        // Unused bits are already 0, so only one-padding needs work: 101 written top bit first is
        // 0xA0, and becomes 0xBF.
        if (pad)
            for (int i = write_bits; i < 8; ++i) write_byte |= write_order ? 0x80 >> i : 1 << i;
        const auto byte = static_cast<std::uint8_t>(write_byte);
        write(&byte, 1);
        write_bits = write_byte = 0;
    }
    // Returns 1 only when endc is found within size - 1 characters and the end flag is clear. An
    // end flag left from earlier makes the call give up after one byte. The text is terminated
    // whenever size is above 0.
    int read_line(char* outp, int size, int endc)
    {
        if (size <= 0) return 0;
        int count = 0;
        for (;;) {
            std::uint8_t c = 0;
            const int got = read(&c, 1, true);
            const bool at_end = end != 0;
            if (got == 1 && c == static_cast<std::uint8_t>(endc)) {
                outp[count] = 0;
                return at_end ? 0 : 1;
            }
            if (got == 1) {
                if (count >= size - 1) {
                    // Drops the rest of an overlong line so that the next read starts after endc:
                    // with size 4, "abcdef" keeps "abc" and returns 0.
                    while (!end && read(&c, 1, true) == 1 && c != static_cast<std::uint8_t>(endc)) {
                    }
                    outp[count] = 0;
                    return 0;
                }
                outp[count++] = static_cast<char>(c);
            }
            if (at_end || got != 1) {
                outp[count] = 0;
                return 0;
            }
        }
    }
};

// Reads the operation bytes one at a time; zeros after the end.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    // Running out gives zeros instead of an error, so an input of any length decodes to a valid
    // run.
    int next() { return at < size ? data[at++] : 0; }
};

// Eight entries, so any three-bit field is a valid index. The sizes lie below, at and above the 8
// bytes of the widest typed read.
inline const int buffer_sizes[8] = {0, 1, 3, 8, 9, 16, 64, 300};

// Runs one input; false (with the first difference in `why`) when stream and model disagree.
inline bool run(const std::uint8_t* bytes, std::size_t size, std::string* why = nullptr)
{
    Input in{bytes, size};
    // Bit 0 is seekable, bit 1 windowed, bits 2 to 4 the main size and bits 5 to 7 the other size.
    // 0x4D means seekable, no window, sizes 8 and 3.
    const int config = in.next();
    const bool seekable = (config & 1) != 0;
    const bool windowed = (config & 2) != 0;
    const int main_size = buffer_sizes[(config >> 2) & 7];
    const int other_size = buffer_sizes[(config >> 5) & 7];
    const int initial = in.next();
    std::vector<std::uint8_t> initial_bytes;
    // Mixing in the index keeps the bytes distinct when the input has run out: they become 0, 1, 2
    // and so on.
    for (int i = 0; i < initial; ++i) initial_bytes.push_back(static_cast<std::uint8_t>(in.next() ^ i));

    MemoryStream memory;
    memory.Open(seekable, initial_bytes);
    // Declared after memory, so it is destroyed before the stream it reads from.
    WindowStream window;
    Stream* s = &memory;
    Model m;
    m.seekable = seekable;
    m.data = initial_bytes;
    int main_capacity = 0;
    if (windowed) {
        // The source has a buffer of its own, and the window starts where the source stands.
        memory.SetBufferSize(other_size);
        const int start = seekable ? in.next() : 0;
        // Ranges from -40 to 470, so windows of negative length and windows past the end of the
        // source both occur.
        const int wanted = in.next() * 2 - 40;
        if (window.Open(&memory, start, wanted) != 0) {
            if (why) *why = "window open failed";
            return false;
        }
        s = &window;
        // The model holds just the part that the window can show: with 10 bytes, start 7 and
        // wanted 20 it keeps bytes 7 to 9.
        const int first = std::min(start, m.len());
        const int count = std::clamp(wanted, 0, m.len() - first);
        m.data.assign(initial_bytes.begin() + first,
                      initial_bytes.begin() + first + (seekable ? count : std::clamp(wanted, 0, m.len())));
        // Without a buffer of its own the window can peek only as far as its source; a main buffer
        // replaces this limit below.
        if (!seekable && other_size > 0) m.peek_limit = other_size;
    } else if (!seekable) {
        memory.SetWriteBufferSize(other_size);
    }
    s->SetBufferSize(main_size);
    main_capacity = main_size;
    if (!seekable && main_capacity > 0) m.peek_limit = main_capacity;

    char problem[256];
    // Always returns false, so that callers can return it directly. Most pass step * 100 + op:
    // 1206 is step 12, operation 6. The line check passes the bare step, and the final checks pass
    // -1.
    auto fail = [&](const char* what, long long got, long long want, int step) {
        std::snprintf(problem, sizeof problem, "step %d: %s is %lld, the model says %lld", step, what, got, want);
        if (why) *why = problem;
        return false;
    };

    // Both bytes are taken before the switch, so a case that does not apply can continue without
    // shifting the decoding of later steps.
    for (int step = 0; in.more(); ++step) {
        const int op = in.next() % 22;
        const int arg = in.next();
        std::uint8_t got_bytes[320] = {}, want_bytes[320] = {};
        long long got = 0, want = 0;
        bool compare_bytes = false;
        int compared = 0;
        switch (op) {
        case 0:
        case 1: { // read, peek
            const int n = arg;
            got = op == 0 ? s->Read(got_bytes, n) : s->Peek(got_bytes, n);
            want = m.read(want_bytes, n, op == 0);
            compare_bytes = true;
            // Without a fill value the bytes after a short read are unspecified, so only those
            // returned are compared.
            compared = m.fill >= 0 ? n : static_cast<int>(want);
            break;
        }
        case 2: { // write
            if (windowed) continue;
            const int n = arg;
            // want_bytes serves as the source here, and compare_bytes stays false. Using step
            // makes repeated writes differ.
            for (int i = 0; i < n; ++i) want_bytes[i] = static_cast<std::uint8_t>(arg * 7 + i * 13 + step);
            got = s->Write(want_bytes, n);
            if (n > 0) m.write(want_bytes, n);
            want = n;
            break;
        }
        case 3:
            got = s->Seek(arg * 2 - 20);
            // On a one-way stream the model stays put, so this case and the next two expect the
            // unchanged position back.
            want = m.seek(std::max(arg * 2 - 20, 0));
            break;
        case 4:
            got = s->Skip(arg - 128);
            want = m.seek(m.pos + arg - 128);
            break;
        case 5:
            got = s->SeekFromEnd(arg - 200);
            want = m.seek(m.len() + arg - 200);
            break;
        case 6:
        case 7: { // read or peek bits, choosing the order first
            // At most 25 bits, so that with 7 bits already used the request still fits in 32.
            const int n = arg % 25 + 1;
            const int order = (arg >> 5) & 1;
            s->Control(23, nullptr, order);
            m.order = order;
            got = op == 6 ? s->ReadBits(n) : s->PeekBits(n);
            want = m.bits(n, op == 6);
            break;
        }
        case 8: { // write bits
            if (windowed) continue;
            const int n = arg % 25 + 1;
            const std::uint32_t value = static_cast<std::uint32_t>(arg) * 2654435761u;
            const int order = (arg >> 6) & 1;
            s->Control(25, nullptr, order);
            (seekable ? m.order : m.write_order) = order;
            got = s->WriteBits(value, n);
            want = 1;
            for (int i = 0; i < n; ++i) {
                // Sends the low n bits of value, from the highest down or from the lowest up
                // according to order.
                const int bit = static_cast<int>((order ? value >> (n - 1 - i) : value >> i) & 1);
                m.write_bit(bit);
            }
            break;
        }
        case 9:
            s->SkipBits(arg % 41);
            m.skip_bits(arg % 41);
            break;
        case 10:
            s->AlignBits();
            m.align();
            break;
        case 11:
            if (windowed && !seekable) continue;
            got = s->FlushBits();
            m.flush_bits();
            want = 1;
            break;
        case 12: { // main buffer size (a stream without seeking keeps its first buffer: read-ahead bytes
                   // would refuse the change)
            if (!seekable) continue;
            const int n = buffer_sizes[arg & 7];
            // The model is left alone: a new buffer size must not change any contents or position.
            got = s->SetBufferSize(n);
            want = 1;
            break;
        }
        case 13: { // flush a buffer; modes that discard only where nothing can be lost
            // Argument 5 gives mode 2 on the write buffer. The result is compared only on a
            // seekable stream, but the state checks after the switch always apply.
            const int mode = arg % 3;
            if (!seekable && mode == 2) continue;
            const int r = (arg & 4) ? s->FlushWriteBuffer(mode) : s->FlushBuffer(mode);
            if (seekable) {
                got = r;
                want = 1;
            }
            break;
        }
        case 14:
            got = s->Control(10);
            want = m.end;
            m.end = 0;
            break;
        case 15: {
            const int v = arg < 200 ? arg : -1;
            got = s->Control(21, nullptr, v);
            want = m.fill;
            m.fill = v;
            break;
        }
        case 16: { // typed read or peek
            // Bits 0 and 1 of arg choose the width, bit 2 big-endian and bit 3 peeking: 14 is a
            // big-endian peek of 4 bytes.
            static const int sizes[4] = {1, 2, 4, 8};
            const int n = sizes[arg & 3];
            const bool big = (arg & 4) != 0, peek = (arg & 8) != 0;
            std::uint64_t value = 0;
            if (n == 1) value = peek ? s->PeekUInt8() : s->ReadUInt8();
            if (n == 2)
                value =
                    peek ? (big ? s->PeekUInt16BE() : s->PeekUInt16()) : (big ? s->ReadUInt16BE() : s->ReadUInt16());
            if (n == 4)
                value =
                    peek ? (big ? s->PeekUInt32BE() : s->PeekUInt32()) : (big ? s->ReadUInt32BE() : s->ReadUInt32());
            if (n == 8)
                value =
                    peek ? (big ? s->PeekUInt64BE() : s->PeekUInt64()) : (big ? s->ReadUInt64BE() : s->ReadUInt64());
            std::uint8_t b[8] = {};
            m.read(b, n, !peek);
            std::uint64_t expect = 0;
            // Builds the value from its lowest byte up: 12 34 in hex gives 0x1234 when big and
            // 0x3412 when not.
            for (int i = 0; i < n; ++i) expect |= static_cast<std::uint64_t>(b[big ? n - 1 - i : i]) << (8 * i);
            got = static_cast<long long>(value);
            want = static_cast<long long>(expect);
            break;
        }
        case 17:
            got = s->Control(27, nullptr, arg & 1);
            want = m.pad;
            // The stream reports a set flag as -1 although 1 was passed in.
            m.pad = (arg & 1) ? -1 : 0;
            break;
        case 18: // the buffers go (without seeking that would drop bytes read ahead)
            if (!seekable) continue;
            s->Flush();
            // A flush also ends a partly used byte, so the model moves to the next one.
            m.flush_bits();
            break;
        case 19: { // a line
            char got_line[16] = {}, want_line[16] = {};
            const int size = arg % 12;
            // When bit 4 is set the line ends at a zero byte, otherwise at the high half of arg:
            // 0x2A gives size 6 and a space.
            const int endc = (arg >> 4) & 1 ? 0 : (arg & 0xF0);
            got = s->ReadLine(got_line, size, endc);
            want = m.read_line(want_line, size, endc);
            if (std::strcmp(got_line, want_line) != 0) return fail("the line", 0, 1, step);
            break;
        }
        case 20:
            // Discards up to 765 bytes, more than the largest buffer holds.
            got = s->Read(nullptr, arg * 3);
            want = m.read(nullptr, arg * 3, true);
            break;
        case 21:
            got = s->Control(2);
            // Tells whether the position is at the end now, unlike the sticky flag. Without
            // seeking the answer is not checked.
            want = seekable ? (m.pos == m.len() ? 1 : 0) : got;
            break;
        }
        if (got != want) return fail("the result", got, want, step * 100 + op);
        if (compare_bytes && std::memcmp(got_bytes, want_bytes, static_cast<std::size_t>(compared)) != 0)
            return fail("a byte read", 0, 1, step * 100 + op);
        // The state is checked after each completed operation, so a difference is reported at the
        // step that caused it and not at some later read.
        if (s->Control(0) != m.pos) return fail("the position", s->Control(0), m.pos, step * 100 + op);
        if (seekable && s->Control(4) != m.len()) return fail("the length", s->Control(4), m.len(), step * 100 + op);
        if (s->Control(9) != m.end) return fail("the end flag", s->Control(9), m.end, step * 100 + op);
        if (s->ReadBitPos() != m.bit_pos) return fail("the bit position", s->ReadBitPos(), m.bit_pos, step * 100 + op);
    }

    // Everything written reaches memory when the stream shuts.
    s->Shut();
    // Shutting must also write out a last incomplete byte, padded as the model does here.
    m.flush_bits();
    if (windowed) return true;
    if (seekable && memory.data != m.data)
        return fail("the final bytes", static_cast<long long>(memory.data.size()), m.len(), -1);
    if (!seekable && memory.out != m.out)
        return fail("the bytes written", static_cast<long long>(memory.out.size()),
                    static_cast<long long>(m.out.size()), -1);
    return true;
}

} // namespace stream_ops

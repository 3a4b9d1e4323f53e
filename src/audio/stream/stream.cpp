/*
 * Gives byte, bit, number and text access on top of the few raw operations a derived class
 * supplies. A seekable stream has one position and one main buffer shared by reading and writing;
 * an unseekable one reads through the main buffer and writes through a separate write buffer with
 * its own count and bit state. Reads, writes and seeks are passed on when another stream is
 * chained. Init must come before use, and Shut closes the stream and frees its buffers. Short
 * reads set end_flag and lost writes set error_flag, which Control reports and clears.
 */
#include "audio/stream/stream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

// Invariants of the main buffer on a seekable stream: the position is origin + cursor, and while the
// buffer is clean the raw source stands at origin + fill. Without a main buffer the raw source stands at
// the position.

Stream::~Stream()
{
    // The derived part is already gone here, so Close resolves to the base version; a class with a
    // source of its own has to call Shut in its own destructor.
    Shut();
    if (chained && owns_chained) delete chained; // its Shut failed: it goes all the same
    release_buffers();
}

int Stream::Close()
{
    Flush();
    return 0;
}

int Stream::ReadRaw(void*, int)
{
    return 0;
}
int Stream::PeekRaw(void*, int)
{
    return 0;
}
int Stream::WriteRaw(const void*, int)
{
    return 0;
}
int Stream::SeekRaw(int)
{
    return 0;
}

namespace {

// A 64-bit count as the int of a call's answer.
int saturate(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void Stream::release_buffers()
{
    // Nothing is written out here: bytes still pending are lost. The pointers are cleared apart
    // from the heap blocks because they may point at the small buffers inside the object.
    heap_buffer.reset();
    heap_write_buffer.reset();
    buffer = nullptr;
    buffer_capacity = buffer_fill = buffer_cursor = buffer_origin = buffer_dirty = 0;
    write_buffer = nullptr;
    write_capacity = write_pending = 0;
}

// ---- Life cycle ----

void Stream::Init(int new_flags, int new_position, int new_length)
{
    release_buffers();
    flags = new_flags | kOpen;
    position = new_position;
    length = new_length;
    write_count = 0;
    read_bit_order = read_bit_position = read_bit_byte = 0;
    write_bit_order = write_bit_count = write_bit_byte = 0;
    pad_value = 0;
    fill_byte = -1;
    end_flag = error_flag = 0;
    chained = nullptr;
    owns_chained = 0;
    tee = nullptr;
}

// With a stream chained, the call shuts and unlinks only that one; this stream's own state is
// closed by a further call. A negative answer from Close leaves everything in place, so the call
// can be repeated.
int Stream::Shut()
{
    if (chained) {
        const int r = chained->Shut();
        if (r < 0) return r;
        if (owns_chained) delete chained;
        chained = nullptr;
        owns_chained = 0;
        return 0;
    }
    if (!flags) return 0;
    const int r = Close();
    if (r >= 0) {
        release_buffers();
        flags = 0;
        position = 0;
        length = 0;
        chained = nullptr;
        owns_chained = 0;
    }
    return r;
}

// For the three numbers -1 means leave the target's value alone. A null target ends the chaining.
int Stream::Chain(Stream* target, int owns, int clear_flags, int new_position, int new_write_count, int new_length)
{
    chained = target;
    owns_chained = owns ? 1 : 0;
    if (!target) return 0;
    if (new_position != -1) target->position = new_position;
    if (new_write_count != -1) target->write_count = new_write_count;
    if (new_length != -1) target->length = new_length;
    target->flags &= ~clear_flags;
    return target->flags;
}

int Stream::Flags() const
{
    return chained ? chained->Flags() : flags;
}

// ---- Raw access ----

int Stream::raw_read(void* dst, int n)
{
    if (n < 1) return 0;
    // A raw source that answers below 0 or above n would upset the buffer arithmetic, so its
    // answer is forced into range.
    return std::clamp(ReadRaw(dst, n), 0, n);
}

int Stream::raw_write(const void* src, int n)
{
    if (n < 1) return 0;
    return std::clamp(WriteRaw(src, n), 0, n);
}

void Stream::note_short_read(std::uint8_t* dst, int got, int n)
{
    if (got >= n) return;
    end_flag = 1;
    // The fill bytes do not count as read: with 3 of 8 bytes got and a fill byte of 0, the last
    // five are zeroed and the caller still gets 3.
    if (fill_byte >= 0 && dst) std::memset(dst + got, fill_byte, static_cast<std::size_t>(n - got));
}

// ---- Reading ----

int Stream::read_buffered(std::uint8_t* dst, int n)
{
    if (!buffer) {
        const int got = raw_read(dst, n);
        position += got;
        note_short_read(dst, got, n);
        return got;
    }
    if (buffer_fill - buffer_cursor < n && buffer_fill < buffer_capacity) {
        // With a dirty buffer the raw source may stand elsewhere, so it is placed at the end of
        // the held bytes before the refill.
        if (buffer_dirty) SeekRaw(saturate(buffer_origin + buffer_fill));
        buffer_fill += raw_read(buffer + buffer_fill, buffer_capacity - buffer_fill);
    }
    // With capacity 16, fill 16 and cursor 12, a read of 10 takes 4 bytes here and the other 6
    // after the refill below.
    int done = std::min(n, buffer_fill - buffer_cursor);
    std::memcpy(dst, buffer + buffer_cursor, static_cast<std::size_t>(done));
    buffer_cursor += done;
    position += done;
    if (done == n) return done;

    // The buffer is drained: pass on what it holds and go on with the rest.
    FlushBuffer(0);
    if (!seekable() && buffer_cursor == buffer_fill) {
        buffer_cursor = buffer_fill = 0;
        buffer_origin = position;
    }
    if (seekable() && buffer_fill > 0) FlushBuffer(1); // bytes a short write left behind
    const int rest = n - done;
    int got = 0;
    if (rest < buffer_capacity) {
        if (buffer_fill < buffer_capacity) {
            if (buffer_dirty) SeekRaw(saturate(buffer_origin + buffer_fill));
            buffer_fill += raw_read(buffer + buffer_fill, buffer_capacity - buffer_fill);
        }
        got = std::min(rest, buffer_fill - buffer_cursor);
        std::memcpy(dst + done, buffer + buffer_cursor, static_cast<std::size_t>(got));
        buffer_cursor += got;
    } else {
        got = raw_read(dst + done, rest);
        // A rest of at least a whole buffer went straight to the caller. The buffer is empty here,
        // so its origin moves along to keep origin + cursor at the position.
        buffer_origin += got;
    }
    position += got;
    done += got;
    note_short_read(dst, done, n);
    return done;
}

int Stream::Read(void* dst, int n)
{
    if (chained) return chained->Read(dst, n);
    if (!readable() || n < 1) return 0;
    // Null means read and discard, in pieces of 256; the tee still gets the bytes.
    if (!dst) {
        std::uint8_t piece[256];
        int total = 0;
        while (total < n) {
            const int want = std::min(256, n - total);
            const int got = read_buffered(piece, want);
            if (got > 0 && tee) tee->Write(piece, got);
            total += got;
            if (got < want) break;
        }
        return total;
    }
    const int got = read_buffered(static_cast<std::uint8_t*>(dst), n);
    if (got > 0 && tee) tee->Write(dst, got);
    return got;
}

int Stream::peek_unseekable(std::uint8_t* dst, int n)
{
    if (!buffer) {
        const int got = std::clamp(PeekRaw(dst, n), 0, n);
        note_short_read(dst, got, n);
        return got;
    }
    const int unread = buffer_fill - buffer_cursor;
    // No stepping back is possible, so the unread bytes slide to the front and the buffer is
    // filled up behind them. With capacity 8 and 2 unread, a look at 5 keeps the 2 and fetches up
    // to 6 more. A look cannot reach further than the capacity.
    if (buffer_cursor > 0) std::memmove(buffer, buffer + buffer_cursor, static_cast<std::size_t>(unread));
    buffer_cursor = 0;
    buffer_fill = unread;
    buffer_origin = position;
    if (buffer_fill < n && buffer_fill < buffer_capacity)
        buffer_fill += raw_read(buffer + buffer_fill, buffer_capacity - buffer_fill);
    const int got = std::min(n, buffer_fill);
    std::memcpy(dst, buffer, static_cast<std::size_t>(got));
    note_short_read(dst, got, n);
    return got;
}

int Stream::Peek(void* dst, int n)
{
    if (chained) return chained->Peek(dst, n);
    if (!readable() || n < 1 || !dst) return 0;
    auto* bytes = static_cast<std::uint8_t*>(dst);
    if (!seekable()) return peek_unseekable(bytes, n);
    // read_buffered is called instead of Read so that the tee is written nothing for a mere look.
    // A short look raises end_flag just as a read would.
    const int got = read_buffered(bytes, n);
    if (got > 0) Skip(-got);
    return got;
}

// ---- Writing ----

int Stream::write_direct(const std::uint8_t* src, int n)
{
    const int got = raw_write(src, n);
    if (got < n) error_flag = 1;
    // An unseekable stream's position belongs to its reader, so written bytes go into write_count
    // there.
    if (seekable()) {
        position += got;
        length = std::max(length, position);
    } else {
        write_count += got;
    }
    return got;
}

int Stream::write_buffered_unseekable(const std::uint8_t* src, int n)
{
    // With capacity 8 and 6 pending, a write of 5 takes 2, flushes the full 8 and puts the last 3
    // at the front. write_count counts bytes on acceptance, before they reach the raw source.
    int take = std::min(n, write_capacity - write_pending);
    std::memcpy(write_buffer + write_pending, src, static_cast<std::size_t>(take));
    write_pending += take;
    write_count += take;
    int done = take;
    if (done < n) {
        FlushWriteBuffer(0);
        const int rest = n - done;
        // Bytes left pending by a short flush must go out first, so the rest may only queue behind
        // them; the direct write is for an empty buffer.
        if (write_pending > 0 || rest <= write_capacity) {
            take = std::min(rest, write_capacity - write_pending);
            std::memcpy(write_buffer + write_pending, src + done, static_cast<std::size_t>(take));
            write_pending += take;
            write_count += take;
            done += take;
        } else {
            const int got = raw_write(src + done, rest);
            write_count += got;
            done += got;
        }
        if (done < n) error_flag = 1;
    }
    return done;
}

// Copies into the main buffer at the cursor; the caller has made sure the bytes fit.
int Stream::copy_into_buffer(const std::uint8_t* src, int n)
{
    std::memcpy(buffer + buffer_cursor, src, static_cast<std::size_t>(n));
    buffer_cursor += n;
    buffer_dirty = 1;
    // Overwriting inside the held bytes leaves the fill alone: with fill 10 and cursor 4, three
    // bytes only move the cursor to 7.
    buffer_fill = std::max(buffer_fill, buffer_cursor);
    position += n;
    length = std::max(length, position);
    return n;
}

int Stream::write_buffered_seekable(const std::uint8_t* src, int n)
{
    int done = 0;
    if (n < buffer_capacity) {
        int take = n;
        // A dirty buffer is filled to its end before it is written out: capacity 16, cursor 12 and
        // a write of 10 put 4 bytes here and 6 after the flush. A clean one has nothing to save
        // and is simply moved to the position, where the whole write fits.
        if (n > buffer_capacity - buffer_cursor) {
            if (buffer_dirty) {
                take = buffer_capacity - buffer_cursor;
            } else {
                FlushBuffer(0);
                take = std::min(n, buffer_capacity - buffer_cursor);
            }
        }
        done = copy_into_buffer(src, take);
    }
    if (done == n) return done;

    FlushBuffer(0);
    const int rest = n - done;
    const bool into_buffer = buffer_cursor != 0 || rest < buffer_capacity;
    if (into_buffer && rest <= buffer_capacity - buffer_cursor) {
        done += copy_into_buffer(src + done, rest);
    } else {
        // A short write may have left bytes in the buffer that the rest does not fit after: drop them
        // (flagging the error) so that the rest goes straight to the raw source at the position.
        if (buffer_fill > 0) FlushBuffer(1);
        // The flush left the raw source at the position and the buffer empty, so the bytes can
        // pass it by and the origin follows.
        const int got = raw_write(src + done, rest);
        buffer_origin += got;
        position += got;
        length = std::max(length, position);
        done += got;
    }
    if (done < n) error_flag = 1;
    return done;
}

int Stream::Write(const void* src, int n)
{
    if (chained) return chained->Write(src, n);
    if (!writable() || n < 1 || !src) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(src);
    if (seekable()) return buffer ? write_buffered_seekable(bytes, n) : write_direct(bytes, n);
    return write_buffer ? write_buffered_unseekable(bytes, n) : write_direct(bytes, n);
}

// ---- Positioning ----

int Stream::Seek(int p)
{
    if (chained) return chained->Seek(p);
    if (!seekable()) return saturate(position);
    p = std::max(p, 0);
    if (p == position) return saturate(position);
    if (!buffer) {
        position = SeekRaw(p);
    } else if (p >= buffer_origin && p < buffer_origin + buffer_fill) {
        buffer_cursor = static_cast<int>(p - buffer_origin);
        position = p;
    } else {
        FlushBuffer(1);
        // The length is read after the flush, because a failed write may have shortened it. This
        // limit applies only with a buffer; without one the raw source gets p as it is.
        p = static_cast<int>(std::min<std::int64_t>(p, length));
        position = buffer_origin = SeekRaw(p);
    }
    if (tee) tee->Seek(saturate(position));
    return saturate(position);
}

// The sum is made in 64 bits and held to 0 to 2147483647, so a large skip cannot wrap round to a
// negative position. The bit position of a partly read byte is left as it was, here and in Seek.
int Stream::Skip(int offset)
{
    if (chained) return chained->Skip(offset);
    const std::int64_t p = static_cast<std::int64_t>(position) + offset;
    return Seek(static_cast<int>(std::clamp<std::int64_t>(p, 0, INT32_MAX)));
}

int Stream::SeekFromEnd(int offset)
{
    if (chained) return chained->SeekFromEnd(offset);
    const std::int64_t p = static_cast<std::int64_t>(length) + offset;
    return Seek(static_cast<int>(std::clamp<std::int64_t>(p, 0, INT32_MAX)));
}

// A short read answers 0, but the bytes it did get are consumed and stay in dst.
int Stream::ReadAll(void* dst, int n)
{
    return Read(dst, n) == n ? 1 : 0;
}
int Stream::WriteAll(const void* src, int n)
{
    return Write(src, n) == n ? 1 : 0;
}

// ---- Buffers ----

int Stream::FlushBuffer(int mode)
{
    // Mode 0 keeps bytes that could not be written and answers 0, mode 1 drops them and raises
    // error_flag, and mode 2 also throws away unread bytes of an unseekable stream, which the
    // other two keep because they cannot be fetched again.
    if (chained) return chained->FlushBuffer(mode);
    int result = 1;
    std::int64_t raw_at = buffer_origin + buffer_fill;
    if (buffer_dirty) {
        SeekRaw(saturate(buffer_origin));
        const int got = raw_write(buffer, buffer_fill);
        if (got < buffer_fill) {
            if (mode == 0) {
                // Keep what was not written. Bytes before the cursor that did reach the raw source leave
                // the front; any that lie at or after the cursor stay (writing them again is harmless),
                // so the cursor never falls before the buffer.
                const int drop = std::min(got, buffer_cursor);
                // With fill 10, cursor 4 and 6 written, 4 bytes leave and 6 stay with the cursor
                // at 0. The buffer stays dirty for the next attempt.
                std::memmove(buffer, buffer + drop, static_cast<std::size_t>(buffer_fill - drop));
                buffer_fill -= drop;
                buffer_cursor -= drop;
                buffer_origin += drop;
                return 0;
            }
            error_flag = 1;
            // The length had counted the buffered bytes. When they were the stream's tail it
            // shrinks to what arrived: origin 100, fill 20 and 5 written turn 120 into 105, and
            // the position is pulled back with it.
            if (buffer_origin + buffer_fill == length) {
                length = buffer_origin + got;
                position = std::min(position, length);
            }
            result = 0;
            raw_at = buffer_origin + got;
        }
        buffer_dirty = 0;
    }
    if (!seekable() && mode != 2) {
        if (buffer_fill == buffer_cursor) {
            buffer_fill = buffer_cursor = 0;
            buffer_origin = position;
            return 1;
        }
        return 0;
    }
    if (!seekable()) result = buffer_fill == buffer_cursor ? 1 : 0;
    // Re-based at the position; the raw source follows so that the next refill reads the right bytes.
    if (seekable() && buffer && raw_at != position) SeekRaw(saturate(position));
    buffer_origin = position;
    buffer_cursor = 0;
    buffer_fill = 0;
    return result;
}

int Stream::FlushWriteBuffer(int mode)
{
    if (chained) return chained->FlushWriteBuffer(mode);
    if (seekable()) return FlushBuffer(mode);
    if (write_pending == 0) return 1;
    if (mode == 2) {
        write_pending = 0;
        return 0;
    }
    const int got = raw_write(write_buffer, write_pending);
    if (got >= write_pending) {
        write_pending = 0;
        return 1;
    }
    if (mode == 0) {
        // The unwritten tail moves to the front for a later try: 8 pending with 3 written leaves
        // 5.
        std::memmove(write_buffer, write_buffer + got, static_cast<std::size_t>(write_pending - got));
        write_pending -= got;
    } else {
        write_pending = 0;
        error_flag = 1; // bytes dropped unwritten
    }
    return 0;
}

int Stream::SetBufferSize(int n)
{
    if (chained) return chained->SetBufferSize(n);
    FlushBuffer(0);
    // Bytes still held are unread ones of an unseekable stream or ones that would not go out; the
    // old buffer is kept instead of losing them.
    if (buffer_fill > 0) return 0;
    heap_buffer.reset();
    buffer = nullptr;
    buffer_capacity = buffer_fill = buffer_cursor = buffer_dirty = 0;
    buffer_origin = position;
    if (n <= 0) return 1;
    if (n <= 8) {
        buffer = small_buffer;
    } else {
        heap_buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]);
        // A failed allocation leaves the stream working without a buffer, not with the former one.
        if (!heap_buffer) return 0;
        buffer = heap_buffer.get();
    }
    buffer_capacity = n;
    return 1;
}

int Stream::SetWriteBufferSize(int n)
{
    if (chained) return chained->SetWriteBufferSize(n);
    if (seekable()) return SetBufferSize(n);
    FlushWriteBuffer(0);
    if (write_pending > 0) return 0;
    heap_write_buffer.reset();
    write_buffer = nullptr;
    write_capacity = 0;
    if (n <= 0) return 1;
    if (n <= 8) {
        write_buffer = small_write_buffer;
    } else {
        heap_write_buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]);
        if (!heap_write_buffer) return 0;
        write_buffer = heap_write_buffer.get();
    }
    write_capacity = n;
    return 1;
}

void Stream::Flush()
{
    if (chained) {
        chained->Flush();
        return;
    }
    // Bits go first, since finishing the byte may put one more byte into a buffer. Afterwards the
    // stream has no buffers at all; SetBufferSize has to be called to get them back.
    FlushBits();
    FlushBuffer(1);
    heap_buffer.reset();
    buffer = nullptr;
    buffer_capacity = buffer_fill = buffer_cursor = buffer_dirty = 0;
    buffer_origin = position;
    if (seekable()) {
        SeekRaw(saturate(position));
    } else {
        FlushWriteBuffer(1);
        heap_write_buffer.reset();
        write_buffer = nullptr;
        write_capacity = write_pending = 0;
    }
}

// ---- Control ----

int Stream::Control(int code, void* pointer, int value)
{
    if (chained) return chained->Control(code, pointer, value);
    switch (code) {
    case 0:
        return saturate(position);
    case 1:
        return saturate(seekable() ? position : write_count);
    case 2:
        if (!readable()) return 1;
        if (buffer_fill - buffer_cursor != 0) return 0;
        return Control(49, nullptr, 0);
    case 3:
        if (!writable()) return 1;
        if (seekable()) return position == length && !(flags & kCanGrow) ? 1 : 0;
        return Control(50, nullptr, 0);
    case 4:
        return saturate(length);
    case 9:
        return end_flag;
    case 10: {
        const int old = end_flag;
        // Code 10 answers the flag and clears it in one step, as 12 does for errors; 9 and 11 only
        // look.
        end_flag = 0;
        return old;
    }
    case 11:
        return error_flag;
    case 12: {
        const int old = error_flag;
        error_flag = 0;
        return old;
    }
    case 13:
    case 14:
        return saturate(length - position);
    case 15:
        return SetBufferSize(value);
    case 16:
        return buffer_capacity;
    case 17:
        return buffer_fill - buffer_cursor;
    case 18:
        return seekable() ? SetBufferSize(value) : SetWriteBufferSize(value);
    case 19:
        return seekable() ? buffer_capacity : write_capacity;
    case 20:
        return buffer_cursor;
    case 21: {
        const int old = fill_byte;
        // Any negative value turns filling off; others keep their low byte, so 300 fills with 44.
        fill_byte = value < 0 ? -1 : (value & 0xFF);
        return old;
    }
    case 22:
        return fill_byte;
    case 23: {
        const int old = read_bit_order;
        read_bit_order = value ? 1 : 0;
        return old;
    }
    case 24:
        return read_bit_order;
    case 25: {
        // On a seekable stream reading and writing share one bit order, as they share one bit
        // position.
        std::int32_t& order = seekable() ? read_bit_order : write_bit_order;
        const int old = order;
        order = value ? 1 : 0;
        return old;
    }
    case 26:
        return seekable() ? read_bit_order : write_bit_order;
    case 27: {
        const int old = pad_value;
        pad_value = value ? -1 : 0;
        return old;
    }
    case 28:
        return pad_value;
    case 29:
    case 30:
    case 31:
        return FlushBuffer(code - 29);
    case 32:
    case 33:
    case 34:
        return FlushWriteBuffer(code - 32);
    case 42:
        // Reading ends: the partly read byte and the buffer are given up. A seekable stream stays
        // readable, and its bit writes depend on that because they look at the byte first.
        if (readable()) {
            AlignBits();
            if (!Control(31, nullptr, 0)) return 0;
            if (!seekable()) flags &= ~kReadable;
        }
        return 1;
    case 43:
        // Writing ends only if everything could be written; otherwise the answer is 0 and the
        // stream stays writable for another try.
        if (writable()) {
            if (!FlushBits()) return 0;
            if (!Control(32, nullptr, 0)) return 0;
            flags &= ~kWritable;
        }
        return 1;
    case 44:
        if (writable()) {
            FlushBits();
            // Mode 1 drops what will not go out, and the answer is 1 even so; error_flag tells of
            // the loss.
            Control(33, nullptr, 0);
        }
        return 1;
    case 49:
        return position == length ? 1 : 0;
    case 50:
        return 0;
    case 51:
        // The tee is only borrowed: nothing here deletes it, and null takes it off.
        tee = static_cast<Stream*>(pointer);
        return 0;
    default:
        return 0;
    }
}

// ---- Bits ----

namespace {

// The n bits (1..25) that start at bit `first` (0..7) of up to four bytes, in the given order.
std::uint32_t extract_bits(const std::uint8_t* bytes, int first, int n, bool msb_first)
{
    // At most 7 + 25 = 32 bits are spanned, which just fits v. For bytes 0x12 0x34, first 3 and n
    // 7, the top-bit-first order shifts 0x1234 right by 6 and gives 72; the other shifts 0x3412
    // right by 3 and gives 2.
    const int count = (first + n + 7) / 8;
    std::uint32_t v = 0;
    if (msb_first) {
        for (int i = 0; i < count; ++i) v = (v << 8) | bytes[i];
        v >>= 8 * count - first - n;
    } else {
        for (int i = count - 1; i >= 0; --i) v = (v << 8) | bytes[i];
        v >>= first;
    }
    return v & ((1u << n) - 1u);
}

} // namespace

int Stream::bits_from_bytes(int n, bool consume)
{
    // Counts are forced into range, so 0 still takes one bit and 32 takes only 25.
    n = std::clamp(n, 1, 25);
    std::uint8_t bytes[5] = {};
    const bool msb = read_bit_order != 0;
    if (seekable()) {
        const int count = (read_bit_position + n + 7) / 8;
        // The partly used byte is still ahead of the position, so it is looked at again. Bytes
        // past the end read as zero unless a fill byte is set.
        Peek(bytes, count);
        const auto v = static_cast<int>(extract_bits(bytes, read_bit_position, n, msb));
        if (consume) {
            // From bit 6, five bits make a total of 11: one byte is consumed and the bit position
            // becomes 3.
            const int total = read_bit_position + n;
            if (total / 8) Read(nullptr, total / 8);
            read_bit_position = total % 8;
        }
        return v;
    }
    if (consume) {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            // Here the byte is taken from the stream at its first bit and kept in read_bit_byte,
            // so the position is already past it.
            if (read_bit_position == 0) read_bit_byte = ReadByte();
            const int bit =
                msb ? (read_bit_byte >> (7 - read_bit_position)) & 1 : (read_bit_byte >> read_bit_position) & 1;
            v = msb ? (v << 1) | bit : v | (bit << i);
            read_bit_position = (read_bit_position + 1) & 7;
        }
        return v;
    }
    // Peeking without seeking: the partly used byte, then the bytes ahead.
    const int count = (read_bit_position + n + 7) / 8;
    if (read_bit_position > 0) {
        bytes[0] = static_cast<std::uint8_t>(read_bit_byte);
        if (count > 1) Peek(bytes + 1, count - 1);
    } else {
        Peek(bytes, count);
    }
    return static_cast<int>(extract_bits(bytes, read_bit_position, n, msb));
}

int Stream::ReadBit()
{
    return ReadBits(1);
}
int Stream::PeekBit()
{
    return PeekBits(1);
}

int Stream::ReadBits(int n)
{
    if (chained) return chained->ReadBits(n);
    return bits_from_bytes(n, true);
}

int Stream::PeekBits(int n)
{
    if (chained) return chained->PeekBits(n);
    return bits_from_bytes(n, false);
}

void Stream::SkipBits(int n)
{
    if (chained) {
        chained->SkipBits(n);
        return;
    }
    if (n < 1) return;
    if (seekable()) {
        const std::int64_t total = static_cast<std::int64_t>(read_bit_position) + n;
        if (total / 8) Skip(static_cast<int>(total / 8));
        read_bit_position = static_cast<int>(total % 8);
        return;
    }
    if (read_bit_position > 0 && read_bit_position + n < 8) {
        read_bit_position += n;
        return;
    }
    // First the bits left in the kept byte are used up. From bit 3, skipping 20 leaves 15: one
    // byte is discarded, the next is kept, and the bit position becomes 7.
    const int rest = read_bit_position > 0 ? n - (8 - read_bit_position) : n;
    if (rest / 8) Read(nullptr, rest / 8);
    if (rest % 8) read_bit_byte = ReadByte();
    read_bit_position = rest % 8;
}

void Stream::AlignBits()
{
    if (chained) {
        chained->AlignBits();
        return;
    }
    if (read_bit_position == 0) return;
    // Only a seekable stream still stands on the partly used byte; an unseekable one has taken it
    // already.
    if (seekable()) Skip(1);
    read_bit_position = 0;
}

int Stream::write_bit_seekable(int bit)
{
    // The byte at the position is read, changed and written back; the position stays on it until its
    // last bit. The end flag is a reader's affair, so the look at a missing byte leaves it alone.
    std::uint8_t byte = 0;
    const int old_end = end_flag;
    const int old_fill = fill_byte;
    fill_byte = -1;
    // Past the end a new byte starts out as all ones or all zeros, so its bits not yet written
    // have the pad value.
    if (Peek(&byte, 1) != 1) byte = pad_value ? 0xFF : 0x00;
    fill_byte = old_fill;
    end_flag = old_end;
    const int mask = read_bit_order ? 0x80 >> read_bit_position : 1 << read_bit_position;
    byte = static_cast<std::uint8_t>(bit ? byte | mask : byte & ~mask);
    if (Write(&byte, 1) != 1) return 0;
    if (++read_bit_position < 8) {
        // Write moved past the byte, so step back to it for its next bit.
        Skip(-1);
    } else {
        read_bit_position = 0;
    }
    return 1;
}

int Stream::WriteBit(int bit)
{
    if (chained) return chained->WriteBit(bit);
    if (!writable()) return 0;
    if (seekable()) return write_bit_seekable(bit & 1);
    const int mask = write_bit_order ? 0x80 >> write_bit_count : 1 << write_bit_count;
    if (bit & 1) write_bit_byte |= mask;
    // The first seven bits of a byte are only collected and answer 1; a failing write shows up
    // with the eighth.
    if (++write_bit_count < 8) return 1;
    const int byte = write_bit_byte;
    write_bit_count = write_bit_byte = 0;
    return WriteByte(byte);
}

int Stream::WriteBits(std::uint32_t value, int n)
{
    if (chained) return chained->WriteBits(value, n);
    n = std::clamp(n, 1, 25);
    const bool msb = (seekable() ? read_bit_order : write_bit_order) != 0;
    int ok = 1;
    for (int i = 0; i < n; ++i) {
        // The value 6 in three bits goes out as 1, 1, 0 in the top-first order and as 0, 1, 1 in
        // the other. A failed bit does not stop the rest.
        const int bit = static_cast<int>(msb ? value >> (n - 1 - i) : value >> i) & 1;
        if (!WriteBit(bit)) ok = 0;
    }
    return ok;
}

int Stream::FlushBits()
{
    if (chained) return chained->FlushBits();
    if (seekable()) {
        if (read_bit_position != 0) {
            // The bits are in the stream already, so only the step past their byte is left to do.
            Skip(1);
            read_bit_position = 0;
        }
        return 1;
    }
    if (write_bit_count == 0) return 1;
    int byte = write_bit_byte;
    if (pad_value) {
        // After three bits in bottom-first order, padding sets bits 3 to 7, that is 0xF8.
        for (int i = write_bit_count; i < 8; ++i) byte |= write_bit_order ? 0x80 >> i : 1 << i;
    }
    write_bit_count = write_bit_byte = 0;
    return WriteByte(byte);
}

int Stream::ReadBitPos() const
{
    return chained ? chained->ReadBitPos() : read_bit_position;
}

int Stream::BitPos() const
{
    if (chained) return chained->BitPos();
    return seekable() ? read_bit_position : write_bit_count;
}

// ---- Bytes, typed values and text ----

int Stream::ReadByte()
{
    // A missing byte reads as 0, or as the fill byte when one is set; only end_flag tells it from
    // real data.
    std::uint8_t b = 0;
    Read(&b, 1);
    return b;
}

int Stream::PeekByte()
{
    std::uint8_t b = 0;
    Peek(&b, 1);
    return b;
}

int Stream::WriteByte(int value)
{
    const auto b = static_cast<std::uint8_t>(value);
    return Write(&b, 1) == 1 ? 1 : 0;
}

std::uint64_t Stream::read_typed(int size, bool big_endian, bool peek)
{
    std::uint8_t b[8] = {};
    if (peek) {
        Peek(b, size);
    } else {
        Read(b, size);
    }
    std::uint64_t v = 0;
    // The bytes 0x34 0x12 give 0x1234 in little-endian order and 0x3412 in big-endian. Without a
    // fill byte a short read leaves zeros in the missing places, so a partial value comes back and
    // only end_flag shows it.
    for (int i = 0; i < size; ++i)
        v |= static_cast<std::uint64_t>(b[big_endian ? i : size - 1 - i]) << (8 * (size - 1 - i));
    return v;
}

int Stream::write_typed(std::uint64_t value, int size, bool big_endian)
{
    std::uint8_t b[8];
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (big_endian ? size - 1 - i : i);
        b[i] = static_cast<std::uint8_t>(value >> shift);
    }
    return Write(b, size) == size ? 1 : 0;
}

// The cast to the narrow signed type extends the sign: a byte of 0xFF gives -1 here and 255 from
// ReadUInt8.
std::int32_t Stream::ReadInt8()
{
    return static_cast<std::int8_t>(read_typed(1, false, false));
}
std::uint32_t Stream::ReadUInt8()
{
    return static_cast<std::uint8_t>(read_typed(1, false, false));
}
std::int32_t Stream::ReadInt16()
{
    return static_cast<std::int16_t>(read_typed(2, false, false));
}
std::uint32_t Stream::ReadUInt16()
{
    return static_cast<std::uint16_t>(read_typed(2, false, false));
}
std::int32_t Stream::ReadInt16BE()
{
    return static_cast<std::int16_t>(read_typed(2, true, false));
}
std::uint32_t Stream::ReadUInt16BE()
{
    return static_cast<std::uint16_t>(read_typed(2, true, false));
}
std::int32_t Stream::ReadInt32()
{
    return static_cast<std::int32_t>(read_typed(4, false, false));
}
std::uint32_t Stream::ReadUInt32()
{
    return static_cast<std::uint32_t>(read_typed(4, false, false));
}
std::int32_t Stream::ReadInt32BE()
{
    return static_cast<std::int32_t>(read_typed(4, true, false));
}
std::uint32_t Stream::ReadUInt32BE()
{
    return static_cast<std::uint32_t>(read_typed(4, true, false));
}
std::int64_t Stream::ReadInt64()
{
    return static_cast<std::int64_t>(read_typed(8, false, false));
}
std::uint64_t Stream::ReadUInt64()
{
    return read_typed(8, false, false);
}
std::int64_t Stream::ReadInt64BE()
{
    return static_cast<std::int64_t>(read_typed(8, true, false));
}
std::uint64_t Stream::ReadUInt64BE()
{
    return read_typed(8, true, false);
}
std::int32_t Stream::PeekInt8()
{
    return static_cast<std::int8_t>(read_typed(1, false, true));
}
std::uint32_t Stream::PeekUInt8()
{
    return static_cast<std::uint8_t>(read_typed(1, false, true));
}
std::int32_t Stream::PeekInt16()
{
    return static_cast<std::int16_t>(read_typed(2, false, true));
}
std::uint32_t Stream::PeekUInt16()
{
    return static_cast<std::uint16_t>(read_typed(2, false, true));
}
std::int32_t Stream::PeekInt16BE()
{
    return static_cast<std::int16_t>(read_typed(2, true, true));
}
std::uint32_t Stream::PeekUInt16BE()
{
    return static_cast<std::uint16_t>(read_typed(2, true, true));
}
std::int32_t Stream::PeekInt32()
{
    return static_cast<std::int32_t>(read_typed(4, false, true));
}
std::uint32_t Stream::PeekUInt32()
{
    return static_cast<std::uint32_t>(read_typed(4, false, true));
}
std::int32_t Stream::PeekInt32BE()
{
    return static_cast<std::int32_t>(read_typed(4, true, true));
}
std::uint32_t Stream::PeekUInt32BE()
{
    return static_cast<std::uint32_t>(read_typed(4, true, true));
}
std::int64_t Stream::PeekInt64()
{
    return static_cast<std::int64_t>(read_typed(8, false, true));
}
std::uint64_t Stream::PeekUInt64()
{
    return read_typed(8, false, true);
}
std::int64_t Stream::PeekInt64BE()
{
    return static_cast<std::int64_t>(read_typed(8, true, true));
}
std::uint64_t Stream::PeekUInt64BE()
{
    return read_typed(8, true, true);
}
// Only the low bytes of the widened value are sent, so a negative number keeps its two's
// complement form: -2 as a little-endian 16-bit value is 0xFE 0xFF.
int Stream::WriteInt8(std::int32_t v)
{
    return write_typed(static_cast<std::uint32_t>(v), 1, false);
}
int Stream::WriteUInt8(std::uint32_t v)
{
    return write_typed(v, 1, false);
}
int Stream::WriteInt16(std::int32_t v)
{
    return write_typed(static_cast<std::uint32_t>(v), 2, false);
}
int Stream::WriteInt16BE(std::int32_t v)
{
    return write_typed(static_cast<std::uint32_t>(v), 2, true);
}
int Stream::WriteInt32(std::int32_t v)
{
    return write_typed(static_cast<std::uint32_t>(v), 4, false);
}
int Stream::WriteInt32BE(std::int32_t v)
{
    return write_typed(static_cast<std::uint32_t>(v), 4, true);
}
int Stream::WriteInt64(std::int64_t v)
{
    return write_typed(static_cast<std::uint64_t>(v), 8, false);
}
int Stream::WriteInt64BE(std::int64_t v)
{
    return write_typed(static_cast<std::uint64_t>(v), 8, true);
}

int Stream::ReadChar()
{
    std::uint8_t c = 0;
    return Read(&c, 1) == 1 ? c : 0;
}

int Stream::PeekChar()
{
    std::uint8_t c = 0;
    return Peek(&c, 1) == 1 ? c : 0;
}

int Stream::ReadLine(char* out, int size, int end_character)
{
    if (size <= 0 || !out) return 0;
    const auto end = static_cast<std::uint8_t>(end_character);
    // The end flag that matters belongs to the last stream in the chain, because that is where the
    // reading is done.
    const Stream* s = this;
    while (s->chained) s = s->chained;
    int count = 0;
    for (;;) {
        std::uint8_t c = 0;
        const int got = Read(&c, 1);
        // An end flag counts whenever it is up, also one an earlier short read left behind.
        const bool at_end = s->end_flag != 0;
        if (got == 1 && c == end) {
            out[count] = '\0';
            return at_end ? 0 : 1;
        }
        if (got == 1) {
            // One place is kept for the terminator. With size 4, the line hello gives hel and the
            // answer 0, and the next call starts on the following line.
            if (count >= size - 1) {
                // Too long: the rest of the line goes, up to and including its end character.
                while (!s->end_flag && Read(&c, 1) == 1 && c != end) {
                }
                out[count] = '\0';
                return 0;
            }
            out[count++] = static_cast<char>(c);
        }
        if (at_end || got != 1) {
            out[count] = '\0';
            return 0;
        }
    }
}

int Stream::ReadString(char* out, int size)
{
    return ReadLine(out, size, 0);
}

int Stream::WriteString(const char* text)
{
    if (!text) return 0;
    const int n = static_cast<int>(std::strlen(text)) + 1;
    return Write(text, n) == n ? 1 : 0;
}

// No terminator is sent, so ReadString cannot find the end of this text by itself; an empty text
// sends nothing and answers 1.
int Stream::WriteText(const char* text)
{
    if (!text) return 0;
    const int n = static_cast<int>(std::strlen(text));
    return Write(text, n) == n ? 1 : 0;
}

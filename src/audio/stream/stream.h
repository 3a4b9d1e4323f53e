#pragma once
#include <cstdint>
#include <memory>

// Byte streams of the audio code. A stream is a source or sink of bytes with an optional position and
// length, optional buffering, end and error flags, bit access and typed little- and big-endian reads and
// writes. A concrete stream supplies the seven virtual operations; everything else lives here, once.
// Nothing throws: every failure is a return value. A stream is used by one thread.
class Stream {
  public:
    // Stream flags.
    static constexpr std::int32_t kOpen = 1;
    static constexpr std::int32_t kReadable = 2;
    static constexpr std::int32_t kWritable = 4;
    static constexpr std::int32_t kSeekable = 8;
    static constexpr std::int32_t kCanGrow = 16;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The seven virtual operations, in slot order.
    // Releases the raw source; 0 or a negative error. The base flushes and answers 0.
    virtual int Close();
    // Up to n raw bytes; the count.
    virtual int ReadRaw(void* buffer, int n);
    // As ReadRaw without moving the raw source.
    virtual int PeekRaw(void* buffer, int n);
    virtual int WriteRaw(const void* buffer, int n);
    // Moves the raw source to an absolute position; the position reached.
    virtual int SeekRaw(int position);
    // Queries and commands by code; the base serves its table and answers 0 for any other code.
    virtual int Control(int code, void* pointer = nullptr, int value = 0);
    // Shuts the stream. A subclass's destructor shuts it too, so that its own Close runs.
    virtual ~Stream();

    // Life cycle.
    void Init(int flags, int position, int length);
    int Shut();
    int Chain(Stream* target, int owns, int clear_flags, int position, int write_count, int length);
    int Flags() const;

    // Byte access.
    int Read(void* buffer, int n); // a null buffer skips n bytes
    int Peek(void* buffer, int n);
    int Write(const void* buffer, int n);
    int Seek(int position);
    int Skip(int offset);
    int SeekFromEnd(int offset);
    int ReadAll(void* buffer, int n);
    int WriteAll(const void* buffer, int n);

    // Buffers. Flush modes: 0 keep what could not be written, 1 drop it, 2 discard.
    int SetBufferSize(int n);
    int SetWriteBufferSize(int n);
    int FlushBuffer(int mode);
    int FlushWriteBuffer(int mode);
    void Flush();

    // Bit access (n from 1 to 25).
    int ReadBit();
    int ReadBits(int n);
    int PeekBit();
    int PeekBits(int n);
    void SkipBits(int n);
    void AlignBits();
    int WriteBit(int bit);
    int WriteBits(std::uint32_t value, int n);
    int FlushBits();
    int ReadBitPos() const;
    int BitPos() const;

    // Bytes and typed values; bytes missing at the end read as 0, or as the fill byte when one is set.
    int ReadByte();
    int PeekByte();
    int WriteByte(int value);
    std::int32_t ReadInt8();
    std::uint32_t ReadUInt8();
    std::int32_t ReadInt16();
    std::uint32_t ReadUInt16();
    std::int32_t ReadInt16BE();
    std::uint32_t ReadUInt16BE();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32BE();
    std::uint32_t ReadUInt32BE();
    std::int64_t ReadInt64();
    std::uint64_t ReadUInt64();
    std::int64_t ReadInt64BE();
    std::uint64_t ReadUInt64BE();
    std::int32_t PeekInt8();
    std::uint32_t PeekUInt8();
    std::int32_t PeekInt16();
    std::uint32_t PeekUInt16();
    std::int32_t PeekInt16BE();
    std::uint32_t PeekUInt16BE();
    std::int32_t PeekInt32();
    std::uint32_t PeekUInt32();
    std::int32_t PeekInt32BE();
    std::uint32_t PeekUInt32BE();
    std::int64_t PeekInt64();
    std::uint64_t PeekUInt64();
    std::int64_t PeekInt64BE();
    std::uint64_t PeekUInt64BE();
    int WriteInt8(std::int32_t value);
    int WriteUInt8(std::uint32_t value);
    int WriteInt16(std::int32_t value);
    int WriteInt16BE(std::int32_t value);
    int WriteInt32(std::int32_t value);
    int WriteInt32BE(std::int32_t value);
    int WriteInt64(std::int64_t value);
    int WriteInt64BE(std::int64_t value);

    // Text.
    int ReadChar();
    int PeekChar();
    int ReadLine(char* buffer, int size, int end_character = '\n');
    int ReadString(char* buffer, int size);
    int WriteString(const char* text);
    int WriteText(const char* text);

  protected:
    bool readable() const { return (flags & kReadable) != 0; }
    bool writable() const { return (flags & kWritable) != 0; }
    bool seekable() const { return (flags & kSeekable) != 0; }

  private:
    int read_buffered(std::uint8_t* buffer, int n);
    int peek_unseekable(std::uint8_t* buffer, int n);
    int write_direct(const std::uint8_t* buffer, int n);
    int write_buffered_unseekable(const std::uint8_t* buffer, int n);
    int write_buffered_seekable(const std::uint8_t* buffer, int n);
    int copy_into_buffer(const std::uint8_t* buffer, int n);
    void note_short_read(std::uint8_t* buffer, int got, int n);
    int raw_read(void* buffer, int n);
    int raw_write(const void* buffer, int n);
    int bits_from_bytes(int n, bool consume);
    int write_bit_seekable(int bit);
    std::uint64_t read_typed(int size, bool big_endian, bool peek);
    int write_typed(std::uint64_t value, int size, bool big_endian);
    void release_buffers();

  protected:
    // Fields in the design's order; the position, the write count and the length (and the buffer's
    // origin) count in 64 bits, so that a stream read for hours does not overflow them, and the calls
    // that answer an int give INT32_MAX beyond it. The main buffer points into small_buffer for sizes 1..8, into
    // heap_buffer above that.
    std::uint8_t small_buffer[8] = {};
    std::uint8_t* buffer = nullptr;
    std::int32_t buffer_capacity = 0;
    std::int32_t buffer_fill = 0;
    std::int32_t buffer_cursor = 0;
    std::int64_t buffer_origin = 0;
    std::int32_t buffer_dirty = 0;
    std::uint8_t small_write_buffer[8] = {};
    std::uint8_t* write_buffer = nullptr;
    std::int32_t write_capacity = 0;
    std::int32_t write_pending = 0;
    std::int32_t read_bit_order = 0;
    std::int32_t read_bit_position = 0;
    std::int32_t read_bit_byte = 0;
    std::int32_t write_bit_order = 0;
    std::int32_t write_bit_count = 0;
    std::int32_t write_bit_byte = 0;
    std::int32_t pad_value = 0;
    std::int32_t fill_byte = -1;
    std::int32_t end_flag = 0;
    std::int32_t error_flag = 0;
    std::int64_t position = 0;
    std::int64_t write_count = 0;
    std::int64_t length = 0;
    Stream* chained = nullptr;
    std::int32_t owns_chained = 0;
    Stream* tee = nullptr;
    std::int32_t flags = 0;

  private:
    std::unique_ptr<std::uint8_t[]> heap_buffer;
    std::unique_ptr<std::uint8_t[]> heap_write_buffer;
};

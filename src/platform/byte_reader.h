#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bounded little-endian cursor over a file image. Every read checks the remaining length; a read past
// the end fails, returns zero and leaves the reader in the failed state, so a parser can read a whole
// record and test ok() once. File images are never copied into live structs.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, size_t size) : data_(static_cast<const std::uint8_t*>(data), size) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
    bool at_end() const { return remaining() == 0; }

    bool seek(size_t pos)
    {
        if (pos > data_.size()) return fail();
        pos_ = pos;
        return true;
    }
    bool skip(size_t n)
    {
        if (!ok_ || n > data_.size() - pos_) return fail();
        pos_ += n;
        return true;
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(read_le(1)); }
    std::int8_t i8() { return static_cast<std::int8_t>(read_le(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(read_le(2)); }
    std::int16_t i16() { return static_cast<std::int16_t>(read_le(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(read_le(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(read_le(4)); }
    std::uint64_t u64() { return read_le(8); }
    std::int64_t i64() { return static_cast<std::int64_t>(read_le(8)); }
    float f32()
    {
        std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64()
    {
        std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }

    // Copies n bytes; false (and nothing copied) when fewer remain.
    bool bytes(void* out, size_t n)
    {
        if (!ok_ || n > data_.size() - pos_) return fail();
        if (n) std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes, advancing past them; empty on failure.
    std::span<const std::uint8_t> view(size_t n)
    {
        if (!ok_ || n > data_.size() - pos_) {
            fail();
            return {};
        }
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A fixed-size text field: n bytes, cut at the first NUL.
    std::string fixed_string(size_t n)
    {
        auto s = view(n);
        size_t len = 0;
        while (len < s.size() && s[len] != 0) ++len;
        return std::string(reinterpret_cast<const char*>(s.data()), len);
    }
    // A NUL-terminated text; fails when no terminator remains.
    std::string c_string()
    {
        if (!ok_) return {};
        for (size_t i = pos_; i < data_.size(); ++i) {
            if (data_[i] == 0) {
                std::string s(reinterpret_cast<const char*>(data_.data() + pos_), i - pos_);
                pos_ = i + 1;
                return s;
            }
        }
        fail();
        return {};
    }

private:
    bool fail()
    {
        ok_ = false;
        return false;
    }
    std::uint64_t read_le(size_t n)
    {
        if (!ok_ || n > data_.size() - pos_) {
            fail();
            return 0;
        }
        std::uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }

    std::span<const std::uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Little-endian writer into a growing buffer, the counterpart of ByteReader.
class ByteWriter {
public:
    std::vector<std::uint8_t>& buffer() { return buf_; }
    const std::vector<std::uint8_t>& buffer() const { return buf_; }
    size_t size() const { return buf_.size(); }

    void u8(std::uint8_t v) { write_le(v, 1); }
    void i8(std::int8_t v) { write_le(static_cast<std::uint8_t>(v), 1); }
    void u16(std::uint16_t v) { write_le(v, 2); }
    void i16(std::int16_t v) { write_le(static_cast<std::uint16_t>(v), 2); }
    void u32(std::uint32_t v) { write_le(v, 4); }
    void i32(std::int32_t v) { write_le(static_cast<std::uint32_t>(v), 4); }
    void u64(std::uint64_t v) { write_le(v, 8); }
    void i64(std::int64_t v) { write_le(static_cast<std::uint64_t>(v), 8); }
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void bytes(const void* p, size_t n)
    {
        auto b = static_cast<const std::uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    // A fixed-size text field, NUL-padded (and cut to n bytes).
    void fixed_string(std::string_view s, size_t n)
    {
        size_t len = s.size() < n ? s.size() : n;
        bytes(s.data(), len);
        zeros(n - len);
    }
    void c_string(std::string_view s)
    {
        bytes(s.data(), s.size());
        u8(0);
    }
    // Overwrites 4 bytes at an earlier offset (sizes and offsets known only later).
    void patch_u32(size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) buf_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

private:
    void write_le(std::uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> buf_;
};

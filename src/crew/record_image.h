#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/byte_reader.h"

// The commander record and the records inside it are kept in memory as plain C++ members and stored
// as packed little-endian images. Each record lists its fields once, in image order, in a static
// member template
//
//     template <class V, class R> static void fields(V& v, R& r);
//
// (R is the record or the const record) calling on the visitor
//     v.field(name, member)        an integer or an array of integers
//     v.text(name, member)         a char array, stored whole
//     v.texts(name, member)        an array of char arrays
//     v.pointer(name, count)       pointer slots: 4 bytes each, written as 0, ignored on read
//     v.records(name, member)      an array of records with their own field lists
// The visitors below write and read images and measure them; tools and tests add their own.

template <class T>
concept ImageInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Writes a record's image.
class ImageWriter {
  public:
    explicit ImageWriter(ByteWriter& out) : out_(out) {}

    template <ImageInteger T> void field(const char*, const T& v)
    {
        if constexpr (sizeof(T) == 1)
            out_.u8(static_cast<std::uint8_t>(v));
        else if constexpr (sizeof(T) == 2)
            out_.u16(static_cast<std::uint16_t>(v));
        else if constexpr (sizeof(T) == 4)
            out_.u32(static_cast<std::uint32_t>(v));
        else
            out_.u64(static_cast<std::uint64_t>(v));
    }
    template <ImageInteger T, std::size_t N> void field(const char* name, const T (&a)[N])
    {
        for (const T& v : a) field(name, v);
    }
    template <std::size_t N> void text(const char*, const char (&s)[N]) { out_.bytes(s, N); }
    template <std::size_t N, std::size_t M> void texts(const char*, const char (&s)[N][M]) { out_.bytes(s, N * M); }
    void pointer(const char*, int count) { out_.zeros(4 * static_cast<std::size_t>(count)); }
    template <class R, std::size_t N> void records(const char*, const R (&a)[N])
    {
        for (const R& r : a) R::fields(*this, r);
    }

  private:
    ByteWriter& out_;
};

// Reads a record's image through a bounded reader; a short image leaves the reader failed. Pointer
// slots are skipped and the live pointers left as they are. Texts are copied whole, and a text that
// fills its field without a NUL loses its last character so that it always ends.
class ImageReader {
  public:
    explicit ImageReader(ByteReader& in) : in_(in) {}

    template <ImageInteger T> void field(const char*, T& v)
    {
        if constexpr (sizeof(T) == 1)
            v = static_cast<T>(in_.u8());
        else if constexpr (sizeof(T) == 2)
            v = static_cast<T>(in_.u16());
        else if constexpr (sizeof(T) == 4)
            v = static_cast<T>(in_.u32());
        else
            v = static_cast<T>(in_.u64());
    }
    template <ImageInteger T, std::size_t N> void field(const char* name, T (&a)[N])
    {
        for (T& v : a) field(name, v);
    }
    template <std::size_t N> void text(const char*, char (&s)[N])
    {
        if (!in_.bytes(s, N)) std::memset(s, 0, N);
        if (!std::memchr(s, 0, N)) s[N - 1] = 0;
    }
    template <std::size_t N, std::size_t M> void texts(const char* name, char (&s)[N][M])
    {
        for (auto& t : s) text(name, t);
    }
    void pointer(const char*, int count) { in_.skip(4 * static_cast<std::size_t>(count)); }
    template <class R, std::size_t N> void records(const char*, R (&a)[N])
    {
        for (R& r : a) R::fields(*this, r);
    }

  private:
    ByteReader& in_;
};

// Counts the bytes of a record's image.
class ImageSize {
  public:
    template <ImageInteger T> void field(const char*, const T&) { size += sizeof(T); }
    template <ImageInteger T, std::size_t N> void field(const char*, const T (&)[N]) { size += sizeof(T) * N; }
    template <std::size_t N> void text(const char*, const char (&)[N]) { size += N; }
    template <std::size_t N, std::size_t M> void texts(const char*, const char (&)[N][M]) { size += N * M; }
    void pointer(const char*, int count) { size += 4 * static_cast<std::size_t>(count); }
    template <class R, std::size_t N> void records(const char*, const R (&a)[N])
    {
        for (const R& r : a) R::fields(*this, r);
    }

    std::size_t size = 0;
};

// The image of one record, and one record read back from an image (false when it is short).
template <class R> void write_record_image(ByteWriter& out, const R& r)
{
    ImageWriter w(out);
    R::fields(w, r);
}
template <class R> bool read_record_image(ByteReader& in, R& r)
{
    ImageReader rd(in);
    R::fields(rd, r);
    return in.ok();
}
// Reads a record only when the reader holds all of its image; otherwise the record stays as it was and
// the reader is left failed.
template <class R> bool read_whole_record_image(ByteReader& in, R& r)
{
    ImageSize size;
    R::fields(size, r);
    ByteReader ahead = in;
    if (!ahead.skip(size.size)) {
        in = ahead;
        return false;
    }
    return read_record_image(in, r);
}

// Copies a text into a fixed text field, cut to leave room for the NUL, the rest of the field zeroed.
template <std::size_t N> void set_text(char (&field)[N], const char* text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > N - 1) n = N - 1;
    if (n) std::memmove(field, text, n);
    std::memset(field + n, 0, N - n);
}

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Our reader of zip archives (stored and deflated members). It trusts nothing in the file: every
// header, offset and size is checked against the archive before use, a member whose stated sizes
// cannot be true makes the archive fail to open, and a member whose data is damaged (bad deflate
// data, wrong length, CRC-32 mismatch) reads as a failure. It never writes files.

struct ZipMember {
    std::string name;       // the name inside the archive, with its folder parts, as stored
    std::uint32_t size = 0; // uncompressed size in bytes
    std::uint16_t dos_date = 0;
    std::uint16_t dos_time = 0;
    // Where and how the data is stored (from the central directory).
    std::uint16_t method = 0; // 0 stored, 8 deflated; others are refused when read
    std::uint16_t flags = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t header_offset = 0;
};

class ZipArchive;

// A read stream on one member: inflates as needed, checks the length and the CRC-32 at the end.
class ZipReadStream {
  public:
    ~ZipReadStream();
    ZipReadStream(const ZipReadStream&) = delete;
    ZipReadStream& operator=(const ZipReadStream&) = delete;

    // Reads up to n bytes of the member's content into buf; returns the number delivered, which is
    // short only at the end of the member or on a failure.
    std::size_t Read(void* buf, std::size_t n);
    // True when the member's data proved damaged: bad deflate data, data ending early or running
    // long, or a CRC-32 that does not match. Once failed, Read delivers nothing more.
    bool Failed() const { return failed_; }
    // True when the whole member has been delivered and checked.
    bool Done() const { return done_; }

  private:
    friend class ZipArchive;
    struct Inflater;
    ZipReadStream(const ZipArchive& archive, const ZipMember& member, std::uint64_t data_offset);
    bool Fail();
    bool Finish();
    bool FillInput();

    const ZipArchive& archive_;
    const ZipMember& member_;
    std::uint64_t data_offset_;
    std::uint64_t input_used_ = 0; // compressed bytes taken from the archive so far
    std::uint32_t produced_ = 0;
    std::uint32_t crc_ = 0;
    bool failed_ = false;
    bool done_ = false;
    std::unique_ptr<Inflater> inflater_;
};

class ZipArchive {
  public:
    // Opens an archive by path (backslashes or slashes, any case). Null when the file cannot be
    // opened or is not a zip archive this reader accepts; `error` then says why.
    static std::unique_ptr<ZipArchive> Open(std::string_view path, std::string* error = nullptr);
    // The same over an archive image in memory (used by the fuzz target).
    static std::unique_ptr<ZipArchive> OpenMemory(std::vector<std::uint8_t> image, std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    int MemberCount() const { return static_cast<int>(members_.size()); }
    // Member i (0 .. count-1), in archive order; null outside that range.
    const ZipMember* Member(int i) const;
    // The member of that name, compared after lower-casing and turning backslashes into slashes;
    // the first such member when several share a name. Null when absent.
    const ZipMember* FindMember(std::string_view name) const;
    // A read stream on a member of this archive; null when the member's local header is damaged,
    // its method is not stored or deflated, or it is encrypted. The archive must outlive the stream.
    std::unique_ptr<ZipReadStream> OpenStream(const ZipMember& member) const;

    // Reads a whole member into out (resized to the member's size); false on any failure.
    bool ReadMember(const ZipMember& member, std::vector<std::uint8_t>& out) const;

  private:
    friend class ZipReadStream;
    ZipArchive() = default;
    bool Load(std::string* error);
    bool ReadAt(std::uint64_t offset, void* buf, std::size_t n) const;

    int fd_ = -1;
    std::vector<std::uint8_t> image_; // the archive itself when opened from memory
    std::uint64_t file_size_ = 0;
    std::vector<ZipMember> members_;
    std::unordered_map<std::string, int> by_name_;
};

// Lower-cases a name and turns backslashes into slashes (how member names are compared).
std::string zip_fold_name(std::string_view name);

// For writers of zip archives (the data builder): the CRC-32 of a zip member, and its data deflated
// raw (no zlib header), as zip members store it.
std::uint32_t zip_crc32(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> zip_deflate_raw(std::span<const std::uint8_t> data);

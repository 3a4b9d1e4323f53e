/*
 * Reads zip archives from a file or from memory and streams out their members. Open and OpenMemory
 * set the data source and its size, then Load finds the end record, walks the central directory
 * and fills the member table and the folded-name index. OpenStream locates a member's data through
 * its local header; Read then takes stored bytes or inflates compressed ones, keeping a running
 * CRC until Finish settles the stream as done or failed. A stream holds references to its archive
 * and its member, so both must outlive it. Two helpers at the end produce checksums and raw
 * deflate data for writers.
 */
#include "platform/zip_reader.h"

#include "platform/byte_reader.h"
#include "platform/paths.h"

#include <new>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::uint32_t local_header_signature = 0x04034b50;
constexpr std::uint32_t central_header_signature = 0x02014b50;
constexpr std::size_t local_header_size = 30;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t max_comment_size = 65535;
// Deflate cannot expand data by more than about 1032 to 1; a stated size beyond that is forged.
constexpr std::uint64_t max_deflate_ratio = 1032;
constexpr std::size_t input_chunk = 256 * 1024;

// Returns false so that a failing check can report and leave in one statement; a null error
// pointer drops the text.
bool set_error(std::string* error, const char* text)
{
    if (error) *error = text;
    return false;
}

} // namespace

// Folds ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale: "Data\Maps\A1.TXT" becomes "data/maps/a1.txt". The index keys and the lookups must both
// go through here, or names stop matching.
std::string zip_fold_name(std::string_view name)
{
    std::string s(name);
    for (char& c : s) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// ---- ZipArchive ----

std::unique_ptr<ZipArchive> ZipArchive::Open(std::string_view path, std::string* error)
{
    std::filesystem::path p = path_resolve_existing(path);
    if (p.empty()) {
        set_error(error, "no such file");
        return nullptr;
    }
    // The constructor is private, so make_unique could not reach it; the nothrow form turns a
    // failed allocation into the null tested below.
    std::unique_ptr<ZipArchive> archive(new (std::nothrow) ZipArchive);
    if (!archive) {
        set_error(error, "out of memory");
        return nullptr;
    }
    // From here the archive owns the descriptor, and each early return closes it through the
    // destructor.
    archive->fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive->fd_ < 0) {
        set_error(error, std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    // A directory can also be opened read-only, and st_size is a dependable content length for
    // regular files, which the bounds in ReadAt rest on.
    if (::fstat(archive->fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        set_error(error, "not a regular file");
        return nullptr;
    }
    archive->file_size_ = static_cast<std::uint64_t>(st.st_size);
    if (!archive->Load(error)) return nullptr;
    return archive;
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::vector<std::uint8_t> image, std::string* error)
{
    std::unique_ptr<ZipArchive> archive(new (std::nothrow) ZipArchive);
    if (!archive) {
        set_error(error, "out of memory");
        return nullptr;
    }
    archive->image_ = std::move(image);
    // The size comes from image_ because the parameter has been moved from. fd_ stays -1, which is
    // what makes ReadAt use the image.
    archive->file_size_ = archive->image_.size();
    if (!archive->Load(error)) return nullptr;
    return archive;
}

ZipArchive::~ZipArchive()
{
    if (fd_ >= 0) ::close(fd_);
}

// Delivers all n bytes or fails; there is no partial success. pread takes its own offset and
// leaves no shared file position, so several streams on one archive can be read in turn.
bool ZipArchive::ReadAt(std::uint64_t offset, void* buf, std::size_t n) const
{
    // Compares by subtraction because offset + n could wrap around.
    if (offset > file_size_ || n > file_size_ - offset) return false;
    if (fd_ < 0) {
        if (n) std::memcpy(buf, image_.data() + offset, n);
        return true;
    }
    auto out = static_cast<std::uint8_t*>(buf);
    while (n > 0) {
        ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size recorded at opening, which counts as a
        // failure.
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ZipArchive::Load(std::string* error)
{
    // This also keeps the subtraction that starts the backward scan from wrapping.
    if (file_size_ < end_record_size) return set_error(error, "too short for a zip archive");
    // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
    std::size_t tail_size =
        static_cast<std::size_t>(std::min<std::uint64_t>(file_size_, end_record_size + max_comment_size));
    std::uint64_t tail_offset = file_size_ - tail_size;
    std::vector<std::uint8_t> tail(tail_size);
    if (!ReadAt(tail_offset, tail.data(), tail.size())) return set_error(error, "read error");
    std::size_t end_pos = std::string::npos;
    // Scans from the last place a record can start towards the front, so the match nearest the end
    // wins. With a 10-byte comment the record is found at tail_size - 32. The signature bytes can
    // also turn up by chance, so the comment length must fit in the tail as well.
    for (std::size_t i = tail_size - end_record_size + 1; i-- > 0;) {
        if (tail[i] != 0x50 || tail[i + 1] != 0x4b || tail[i + 2] != 5 || tail[i + 3] != 6) continue;
        std::size_t comment = tail[i + 20] | std::size_t(tail[i + 21]) << 8;
        if (i + end_record_size + comment <= tail_size) {
            end_pos = i;
            break;
        }
    }
    if (end_pos == std::string::npos) return set_error(error, "no end of central directory record");
    ByteReader end(tail.data() + end_pos, end_record_size);
    end.u32();
    std::uint16_t disk = end.u16(), cd_disk = end.u16();
    std::uint16_t disk_entries = end.u16(), total_entries = end.u16();
    std::uint32_t cd_size = end.u32(), cd_offset = end.u32();
    if (disk != 0 || cd_disk != 0 || disk_entries != total_entries) return set_error(error, "multi-part archive");
    // These all-ones values are the zip64 markers saying that the real numbers are in another
    // record.
    if (total_entries == 0xffff || cd_size == 0xffffffffu || cd_offset == 0xffffffffu)
        return set_error(error, "zip64 archive");
    std::uint64_t end_offset = tail_offset + end_pos;
    // The sum is made in 64 bits so that two large 32-bit fields cannot wrap to a small one. It
    // also limits the directory buffer allocated below to the size of the archive.
    if (std::uint64_t(cd_offset) + cd_size > end_offset)
        return set_error(error, "central directory outside the archive");
    // Each entry has a fixed part of 46 bytes, so 100 entries need at least 4600. Checking first
    // keeps the reserve below in proportion to the real data.
    if (std::uint64_t(total_entries) * central_header_size > cd_size)
        return set_error(error, "central directory too small for its entries");

    std::vector<std::uint8_t> cd(cd_size);
    if (!ReadAt(cd_offset, cd.data(), cd.size())) return set_error(error, "read error");
    ByteReader r(cd.data(), cd.size());
    members_.reserve(total_entries);
    for (unsigned i = 0; i < total_entries; ++i) {
        if (r.u32() != central_header_signature || !r.ok()) return set_error(error, "bad central directory entry");
        ZipMember m;
        r.u16(); // version made by
        r.u16(); // version needed
        m.flags = r.u16();
        m.method = r.u16();
        m.dos_time = r.u16();
        m.dos_date = r.u16();
        m.crc32 = r.u32();
        m.compressed_size = r.u32();
        m.size = r.u32();
        std::uint16_t name_len = r.u16(), extra_len = r.u16(), comment_len = r.u16();
        r.u16(); // disk number
        r.u16(); // internal attributes
        r.u32(); // external attributes
        m.header_offset = r.u32();
        auto name = r.view(name_len);
        r.skip(std::size_t(extra_len) + comment_len);
        if (!r.ok()) return set_error(error, "central directory entry runs past its end");
        m.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
        // The member's header and data must lie before the central directory.
        std::uint64_t data_min = std::uint64_t(m.header_offset) + local_header_size + name_len;
        // The first test must come first: it keeps cd_offset - data_min from wrapping in the
        // second.
        if (data_min > cd_offset || m.compressed_size > cd_offset - data_min)
            return set_error(error, "member outside the archive");
        if (m.method == 0 && m.compressed_size != m.size) return set_error(error, "stored member with two sizes");
        // The extra 1024 bytes leave slack for tiny members: 2 compressed bytes may state up to 2
        // * 1032 + 1024 = 3088.
        if (m.size > std::uint64_t(m.compressed_size) * max_deflate_ratio + 1024)
            return set_error(error, "member size beyond what its data can hold");
        // emplace keeps an existing entry, so the first of several equal names wins. This must
        // precede the push_back, which moves the name away and changes the size used as the index.
        by_name_.emplace(zip_fold_name(m.name), static_cast<int>(members_.size()));
        members_.push_back(std::move(m));
    }
    return true;
}

const ZipMember* ZipArchive::Member(int i) const
{
    if (i < 0 || i >= MemberCount()) return nullptr;
    return &members_[static_cast<std::size_t>(i)];
}

const ZipMember* ZipArchive::FindMember(std::string_view name) const
{
    auto it = by_name_.find(zip_fold_name(name));
    return it == by_name_.end() ? nullptr : &members_[static_cast<std::size_t>(it->second)];
}

std::unique_ptr<ZipReadStream> ZipArchive::OpenStream(const ZipMember& member) const
{
    if (member.method != 0 && member.method != 8) return nullptr;
    if (member.flags & 1) return nullptr; // encrypted
    std::uint8_t header[local_header_size];
    if (!ReadAt(member.header_offset, header, sizeof header)) return nullptr;
    ByteReader r(header, sizeof header);
    if (r.u32() != local_header_signature) return nullptr;
    // The signature took 4 bytes, so this lands on offset 26, where the two length fields begin.
    // They are read from the local header because its extra field can differ in length from the
    // central one; sizes and CRC still come from the central directory.
    r.skip(22);
    std::uint16_t name_len = r.u16(), extra_len = r.u16();
    std::uint64_t data_offset = std::uint64_t(member.header_offset) + local_header_size + name_len + extra_len;
    if (data_offset > file_size_ || member.compressed_size > file_size_ - data_offset) return nullptr;
    std::unique_ptr<ZipReadStream> stream(new (std::nothrow) ZipReadStream(*this, member, data_offset));
    // The constructor can already have failed, either in setting up zlib or on an empty member
    // whose check did not pass.
    if (!stream || stream->Failed()) return nullptr;
    return stream;
}

bool ZipArchive::ReadMember(const ZipMember& member, std::vector<std::uint8_t>& out) const
{
    auto stream = OpenStream(member);
    if (!stream) return false;
    out.resize(member.size);
    std::size_t got = stream->Read(out.data(), out.size());
    // The byte count alone is not enough: Read can deliver every byte and still find a bad CRC. On
    // such a failure out keeps what was read.
    return got == member.size && stream->Done() && !stream->Failed();
}

// ---- ZipReadStream ----

struct ZipReadStream::Inflater {
    // Zeroed so that zlib uses its default allocators, and so that inflateEnd is harmless when
    // initialisation failed.
    z_stream z{};
    bool ended = false;
    // next_in points into this buffer, so it may be refilled only once avail_in is 0.
    std::vector<std::uint8_t> input;
    ~Inflater() { inflateEnd(&z); }
};

ZipReadStream::ZipReadStream(const ZipArchive& archive, const ZipMember& member, std::uint64_t data_offset)
    : archive_(archive), member_(member), data_offset_(data_offset)
{
    crc_ = static_cast<std::uint32_t>(::crc32(0, nullptr, 0));
    if (member.method == 8) {
        inflater_ = std::make_unique<Inflater>();
        // Negative window bits select raw deflate, without the zlib header and trailer, as zip
        // members store it.
        if (inflateInit2(&inflater_->z, -MAX_WBITS) != Z_OK) {
            inflater_.reset();
            Fail();
        }
    }
    // Checks an empty member at once, so OpenStream can refuse a damaged one before any Read.
    if (!failed_ && member.size == 0) Finish();
}

ZipReadStream::~ZipReadStream() = default;

bool ZipReadStream::Fail()
{
    failed_ = true;
    return false;
}

// Replaces the input buffer with the next chunk, so callers must have used up the old one. 600000
// compressed bytes arrive as 262144, 262144 and 75712.
bool ZipReadStream::FillInput()
{
    auto& in = *inflater_;
    std::uint64_t left = member_.compressed_size - input_used_;
    if (left == 0) return Fail();
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, input_chunk));
    in.input.resize(n);
    if (!archive_.ReadAt(data_offset_ + input_used_, in.input.data(), n)) return Fail();
    input_used_ += n;
    in.z.next_in = in.input.data();
    in.z.avail_in = static_cast<uInt>(n);
    return true;
}

// All stated bytes are out: the deflate data must end here, and the CRC must match.
bool ZipReadStream::Finish()
{
    if (inflater_ && !inflater_->ended) {
        auto& z = inflater_->z;
        // One spare byte of output lets inflate go on to the end marker, which may still be unread
        // when the last content byte comes out. If the byte gets filled, the data is too long.
        std::uint8_t extra;
        for (;;) {
            if (z.avail_in == 0 && input_used_ < member_.compressed_size && !FillInput()) return false;
            z.next_out = &extra;
            z.avail_out = 1;
            int rc = inflate(&z, Z_NO_FLUSH);
            if (z.avail_out == 0) return Fail(); // more data than the stated size
            if (rc == Z_STREAM_END) break;
            // No progress with all input consumed means the end marker is absent; without this
            // exit the loop would never end.
            if (rc == Z_BUF_ERROR && z.avail_in == 0 && input_used_ == member_.compressed_size) return Fail();
            if (rc != Z_OK && rc != Z_BUF_ERROR) return Fail();
        }
        inflater_->ended = true;
    }
    if (crc_ != member_.crc32) return Fail();
    done_ = true;
    return true;
}

std::size_t ZipReadStream::Read(void* buf, std::size_t n)
{
    if (failed_ || done_) return 0;
    std::uint32_t left = member_.size - produced_;
    // Callers may ask for more than remains: with 80 of 100 bytes delivered, a request for 50
    // yields 20.
    if (n > left) n = left;
    auto out = static_cast<std::uint8_t*>(buf);
    std::size_t got = 0;
    if (!inflater_) {
        if (!archive_.ReadAt(data_offset_ + produced_, out, n)) {
            Fail();
            return 0;
        }
        got = n;
    } else {
        auto& z = inflater_->z;
        while (got < n) {
            if (inflater_->ended) {
                Fail(); // the data ended before the stated size
                return got;
            }
            if (z.avail_in == 0 && input_used_ < member_.compressed_size && !FillInput()) return got;
            std::size_t want = std::min<std::size_t>(n - got, 1u << 30);
            z.next_out = out + got;
            z.avail_out = static_cast<uInt>(want);
            int rc = inflate(&z, Z_NO_FLUSH);
            got += want - z.avail_out;
            if (rc == Z_STREAM_END) {
                // The loop condition decides what follows: if the request is filled, Finish skips
                // its probe, otherwise the next pass fails.
                inflater_->ended = true;
            } else if (rc == Z_BUF_ERROR && z.avail_in == 0 && input_used_ == member_.compressed_size) {
                Fail(); // the data ran out before the stated size
                return got;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                Fail();
                return got;
            }
        }
    }
    crc_ = static_cast<std::uint32_t>(::crc32(crc_, out, static_cast<uInt>(got)));
    produced_ += static_cast<std::uint32_t>(got);
    // The last bytes are returned even if this check fails, so callers must look at Done or Failed
    // after the final Read.
    if (produced_ == member_.size) Finish();
    return got;
}

// ---- Helpers for writers ----

std::uint32_t zip_crc32(std::span<const std::uint8_t> data)
{
    uLong crc = ::crc32(0, nullptr, 0);
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // zlib takes the length as uInt, so large data goes in steps of 1 GiB, each continuing
        // from the previous CRC.
        uInt n = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        crc = ::crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> zip_deflate_raw(std::span<const std::uint8_t> data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives room for the worst case, which lets a single Z_FINISH call complete the
    // stream.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // An empty result can only mean failure, since even empty input deflates to a few bytes.
    if (rc != Z_STREAM_END) return {};
    return out;
}

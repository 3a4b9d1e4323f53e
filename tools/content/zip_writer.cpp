/*
 * Builds a zip archive in memory. Each added member is compressed if asked, then its local header
 * and data go straight into the output buffer, while a record of its sizes, checksum and offset is
 * kept. Finishing turns those records into the central directory and appends it with the end
 * record. Members must therefore be added before finishing, and the returned reference lasts only
 * as long as the writer. A separate helper packs Unix times into the two DOS fields that a member
 * carries.
 */
#include "tools/content/zip_writer.h"

#include "platform/byte_reader.h"

#include "platform/zip_reader.h"

#include <stdexcept>

void ZipWriter::Add(std::string_view name, std::span<const std::uint8_t> data, Method method, std::uint16_t dos_date,
                    std::uint16_t dos_time)
{
    if (finished_) throw std::logic_error("ZipWriter::Add after Finish");
    std::vector<std::uint8_t> packed;
    std::uint16_t code = 0;
    if (method != Method::Store) {
        packed = zip_deflate_raw(data);
        // A deflate stream has at least one byte even for empty input, so an empty result can only
        // mean failure.
        if (packed.empty()) throw std::runtime_error("deflate failed");
        code = 8;
        // If 10 bytes deflate to 12, Smallest falls back to storing the 10, while Deflate keeps
        // the 12; equal sizes are stored too.
        if (method == Method::Smallest && packed.size() >= data.size()) code = 0;
    }
    std::span<const std::uint8_t> stored = code == 8 ? std::span<const std::uint8_t>(packed) : data;
    // The checksum covers the uncompressed data whichever method is used. The offset is the buffer
    // size before this header goes in: 0 for the first member, then 30 + 5 + 10 = 45 after one
    // with a 5-byte name and 10 stored bytes.
    Written w{std::string(name),
              code,
              dos_date,
              dos_time,
              zip_crc32(data),
              static_cast<std::uint32_t>(stored.size()),
              static_cast<std::uint32_t>(data.size()),
              static_cast<std::uint32_t>(out_.size())};
    ByteWriter h;
    h.u32(0x04034b50);
    h.u16(20);
    h.u16(0);
    h.u16(w.method);
    h.u16(w.dos_time);
    h.u16(w.dos_date);
    h.u32(w.crc32);
    h.u32(w.compressed_size);
    h.u32(w.size);
    h.u16(static_cast<std::uint16_t>(w.name.size()));
    h.u16(0);
    h.bytes(w.name.data(), w.name.size());
    out_.insert(out_.end(), h.buffer().begin(), h.buffer().end());
    out_.insert(out_.end(), stored.begin(), stored.end());
    members_.push_back(std::move(w));
}

void ZipWriter::Add(std::string_view name, std::string_view data, Method method, std::uint16_t dos_date,
                    std::uint16_t dos_time)
{
    Add(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), method,
        dos_date, dos_time);
}

const std::vector<std::uint8_t>& ZipWriter::Finish()
{
    // A repeated call returns the same archive instead of appending a second directory.
    if (finished_) return out_;
    finished_ = true;
    ByteWriter cd;
    for (const Written& w : members_) {
        cd.u32(0x02014b50);
        cd.u16(0x0314); // made on a Unix-like system, zip 2.0
        cd.u16(20);
        cd.u16(0);
        cd.u16(w.method);
        cd.u16(w.dos_time);
        cd.u16(w.dos_date);
        cd.u32(w.crc32);
        cd.u32(w.compressed_size);
        cd.u32(w.size);
        cd.u16(static_cast<std::uint16_t>(w.name.size()));
        cd.u16(0);
        cd.u16(0);
        cd.u16(0);
        cd.u16(0);
        cd.u32(0100644u << 16); // rw-r--r-- regular file
        cd.u32(w.header_offset);
        cd.bytes(w.name.data(), w.name.size());
    }
    // Taken before the directory is appended, because the end record must point at the directory's
    // first byte.
    std::uint32_t cd_offset = static_cast<std::uint32_t>(out_.size());
    out_.insert(out_.end(), cd.buffer().begin(), cd.buffer().end());
    ByteWriter end;
    end.u32(0x06054b50);
    end.u16(0);
    end.u16(0);
    end.u16(static_cast<std::uint16_t>(members_.size()));
    end.u16(static_cast<std::uint16_t>(members_.size()));
    end.u32(static_cast<std::uint32_t>(cd.size()));
    end.u32(cd_offset);
    end.u16(0);
    out_.insert(out_.end(), end.buffer().begin(), end.buffer().end());
    return out_;
}

void dos_date_time_from_unix(std::int64_t seconds, std::uint16_t& dos_date, std::uint16_t& dos_time)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The DOS year is a 7-bit offset from 1980, so it ends at 1980 + 127 = 2107; later years get
    // the same fallback as times before 1980.
    if (seconds < 315532800 || !gmtime_r(&t, &tm) || tm.tm_year + 1900 > 2107) {
        dos_date = (0 << 9) | (1 << 5) | 1;
        dos_time = 0;
        return;
    }
    // Year 2000, month 3, day 15 packs as 20 << 9 | 3 << 5 | 15 = 10351; tm_mon counts from 0,
    // hence the + 1.
    dos_date = static_cast<std::uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds have only five bits and are stored halved, so 31 becomes 15 and the odd second is
    // lost.
    dos_time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

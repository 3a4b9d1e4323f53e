#pragma once
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writes zip archives (stored and deflated members) for the data builder and the test fixtures.
class ZipWriter {
  public:
    enum class Method { Store, Deflate, Smallest };

    // Adds a member. Smallest deflates and keeps the result only when it is smaller than the data.
    void Add(std::string_view name, std::span<const std::uint8_t> data, Method method, std::uint16_t dos_date,
             std::uint16_t dos_time);
    void Add(std::string_view name, std::string_view data, Method method, std::uint16_t dos_date = 0x5821,
             std::uint16_t dos_time = 0x6000);
    // The finished archive: local headers and data, the central directory and its end record.
    const std::vector<std::uint8_t>& Finish();

    struct Written {
        std::string name;
        std::uint16_t method, dos_date, dos_time;
        std::uint32_t crc32, compressed_size, size, header_offset;
    };
    const std::vector<Written>& members() const { return members_; }

  private:
    std::vector<std::uint8_t> out_;
    std::vector<Written> members_;
    bool finished_ = false;
};

// DOS date and time (UTC) of a time in seconds since 1970; times before 1980 become 1 January 1980.
void dos_date_time_from_unix(std::int64_t seconds, std::uint16_t& dos_date, std::uint16_t& dos_time);

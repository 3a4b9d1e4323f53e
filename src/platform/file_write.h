#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writes a whole file safely: the bytes go to a temporary file in the same folder, which is flushed
// and renamed over the target, so a crash or a full disk never leaves half a file. Returns false on
// any failure (the old file is then untouched).
bool write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes);
bool write_file_atomic(std::string_view path, std::string_view text);
// Test seam: when set, called with the temporary file's path once it is written and synced, before the
// rename; false makes the write fail there (as an I/O error would).
extern bool (*write_file_atomic_before_rename)(const char* temporary_path);

// Reads a whole file (path resolved without regard to case). False when it cannot be read.
bool read_file(std::string_view path, std::string& out);

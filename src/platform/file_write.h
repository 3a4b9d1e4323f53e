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
// The same, with the cause of a failure ("cannot create the temporary file: ...") in `cause`.
bool write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes, std::string& cause);
// Test seam: when set, called with the temporary file's path once it is written and synced, before the
// rename; false makes the write fail there (as an I/O error would).
extern bool (*write_file_atomic_before_rename)(const char* temporary_path);
// Test seam: when set, asked at each stage of the write; true makes the write fail there, as a full disk
// would: the temporary file is not made (WRITE_STAGE_CREATE), or only half of the bytes reach it
// (WRITE_STAGE_WRITE).
enum WriteFileStage { WRITE_STAGE_CREATE, WRITE_STAGE_WRITE };
extern bool (*write_file_atomic_fault)(WriteFileStage stage);

// Reads a whole file (path resolved without regard to case). False when it cannot be read.
bool read_file(std::string_view path, std::string& out);

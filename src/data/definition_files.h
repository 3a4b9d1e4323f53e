#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The common steps of loading a text definition file: find it in the main resource set, verify its
// digest line and hand the body to the file's parser. Section files report -1 when missing and 1 when
// the digest fails; line files report 1 for both, each with its error-log line.

enum class DefinitionFamily { section, line };

struct DefinitionFile {
    const char* file_name; // the name looked up in the resource set
    const char* log_name;  // the name in the error-log lines ("File %s authenticity verification failed")
    DefinitionFamily family;
};

// Reads the file's bytes from the main resource set. 0, or the loader's result for a missing file
// (a line file also logs "unable to access %s").
int definition_file_fetch(const DefinitionFile& file, std::vector<std::uint8_t>& bytes);

// Verifies the digest line of a file in memory and copies its body. 0, or 1 with the authenticity line
// in the error log.
int definition_file_verify(const DefinitionFile& file, std::span<const std::uint8_t> bytes, std::string& body);

// Both steps.
int definition_file_read(const DefinitionFile& file, std::string& body);
// Both steps for the file of that kind under another name.
int definition_file_read(const DefinitionFile& file, std::string_view file_name, std::string& body);

// Appends a line to the error log.
void definition_error(const std::string& text);

// Loads the definition files in their order: SYSTEMS, ITEMS, NAVCHART, NAVDATA, SOUNDFX, LBASES and
// LOADOUTS (the first failure ends the call with its result), then ItemMgr and FPGear, then the base
// trading records. 0 or the first loader's error.
int definitions_load();

// Frees every table that definitions_load filled.
void definitions_free();

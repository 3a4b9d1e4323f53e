#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Gamer;

// The commander save file "save/player<n>.sgd": the digest line, the check tag, the 32-byte label, the
// record with its lists, people and markets, the captain's log and the world's saved game. Writing
// and reading are in crew/commander_save.cpp (the members of Gamer); these are the pieces the tools
// and tests see.

// "save/player<n>.sgd" through the save folder's one path helper.
std::string commander_save_path(int profile);

// What a whole file holds besides the record, once parsed.
struct CommanderSaveContents {
    std::string label;
    int reports = 0;
    int checklist = 0;
    int rooms = 0;
    int links = 0;
    int people = 0;
    int markets = 0;
    std::vector<std::string> log_lines; // without their NULs; empty when the log part held none
    bool log_ended = false;             // the "<END OF LOG>" line was found
    std::vector<std::uint8_t> world;    // the world's saved game
};

// Parses the bytes of a whole file (digest line first) into `into`, which must be a fresh record
// (Gamer::Staging), and `contents`. False with the reason; the digest failure's reason is
// "authenticity verification failed". Nothing outside the two is changed.
bool commander_save_parse(std::span<const std::uint8_t> file, Gamer& into, CommanderSaveContents& contents,
                          std::string& reason);

// The whole file of the record `g` with that label (cut to 31 characters): the record is saved first,
// then the world's saved game is renewed, then the captain's log and the world are copied in.
std::string commander_file_bytes(Gamer& g, std::string_view label);
// Writes that file at `path` whole or not at all; false with the cause.
bool commander_file_write(Gamer& g, const std::string& path, std::string_view label, std::string& cause);
// The label of a file whose digest and tag hold (a label of 32 bytes without its NUL ends at the 32nd);
// false for any other file.
bool commander_file_label(std::span<const std::uint8_t> file, std::string& label);
// Reads the file at `path` into a staged record and, only once it was read and checked whole, writes
// the captain's log and the world's saved game from it and reads it over `g`. With `whole_log` a file
// that ends before the log's end marker is refused. False with the reason; nothing changed then.
bool commander_file_load(Gamer& g, const std::string& path, bool whole_log, std::string& reason);

// The reason of the last refused load_game_file, empty after a load that succeeded.
const std::string& commander_load_refusal();

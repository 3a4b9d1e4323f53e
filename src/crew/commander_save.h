#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

// The reason of the last refused load_game_file, empty after a load that succeeded.
const std::string& commander_load_refusal();

/*
 * Writes, reads, checks, lists and deletes commander saves and profile slots, and prints the
 * answers. commander_save_command picks the command by its first word and word count, checks the
 * numbers, and calls the save code on the shared gamer record or a profile's files. check_save
 * parses into a record of its own instead, so the career in play stays as it is. A refused file or
 * slot is a printed result, not a script error; check_save alone also sets commander_save_refused,
 * which gives the finished script status 1.
 */
#include "tools/crew/commander_save_commands.h"
#include "tools/crew/commander_helpers.h"

#include "crew/commander_save.h"
#include "crew/gamer.h"
#include "platform/file_write.h"
#include "core/game_config.h"
#include "screens/career_screen.h"
#include "screens/save_slot_tag.h"
#include "screens/save_slots.h"

#include <cstdio>
#include <memory>
#include <span>

const char commander_save_usage[] =
    "  save PROFILE            write save/playerPROFILE.sgd; prints the answer (0 written, 1 not)\n"
    "  load PROFILE            read save/playerPROFILE.sgd over the record; prints the answer and, for 1,\n"
    "                          the reason it was refused\n"
    "  check-save FILE         read a commander save file without using it: tag, label, record, the counts\n"
    "                          of each part and the world's bytes, or the reason it is refused (the\n"
    "                          script then ends with status 1)\n"
    "  save-slot SLOT NAME     write slot SLOT of the current profile under NAME (the rest of the line,\n"
    "                          blanks kept); prints save-slot SLOT 0 (written) or 1\n"
    "  restore-slot SLOT       make slot SLOT of the current profile the career; prints restore-slot SLOT 0\n"
    "                          or 1 refused: REASON\n"
    "  slots [PROFILE]         the slots of PROFILE (default the current one) as the restore screen lists\n"
    "                          them: slot N \"NAME\" selectable 0|1\n"
    "  delete-profile P        delete profile P's saved game and slots\n";

// Stays set once a check-save has refused a file, so a later file that passes does not clear it.
bool commander_save_refused = false;

namespace {

bool check_save(const std::string& file, std::string& error)
{
    std::string data;
    if (!read_file(file, data)) {
        error = "cannot read " + file;
        return false;
    }
    // A separate staging record takes the parsed data, so neither a good nor a refused file
    // touches gamer.
    Gamer record{Gamer::Staging{}};
    CommanderSaveContents contents;
    std::string reason;
    if (!commander_save_parse(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), record,
                              contents, reason)) {
        std::printf("check-save %s refused: %s\n", file.c_str(), reason.c_str());
        commander_save_refused = true;
        // True although the file was refused: false would stop the script at this line, while the
        // flag lets the remaining lines run and only changes the final status.
        return true;
    }
    std::printf("check-save %s tag 0x%08x label \"%s\"\n", file.c_str(), save_slot_tag(), contents.label.c_str());
    std::printf("record name \"%s\" clock %d status %d\n", record.name, record.clock, record.status);
    std::printf("reports %d checklist %d rooms %d links %d people %d markets %d log-lines %zu world %zu bytes\n",
                contents.reports, contents.checklist, contents.rooms, contents.links, contents.people,
                contents.markets, contents.log_lines.size(), contents.world.size());
    return true;
}

} // namespace

bool commander_save_command(const std::vector<std::string>& w, const std::string& line, std::string& error,
                            bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    if (c == "save-slot" && w.size() >= 3) {
        int slot = 0;
        if (!command_number(w[1], "SLOT", 0, 9, slot, error)) return false;
        // The name is the line after the slot's word, blanks kept.
        std::size_t at = line.find(w[1], line.find(c) + c.size()) + w[1].size();
        // Steps over the one blank that separates the slot from the name; further blanks belong to
        // the name. In "save-slot 3  Ace" the 3 is at 10, so at goes from 11 to 12 and the name is
        // " Ace". Searching from behind the command word keeps the match out of the command
        // itself.
        if (at < line.size()) ++at;
        std::printf("save-slot %d %d\n", slot, save_slot(slot, line.substr(at).c_str()) ? 0 : 1);
        return true;
    }
    if (c == "restore-slot" && w.size() == 2) {
        int slot = 0;
        if (!command_number(w[1], "SLOT", 0, 9, slot, error)) return false;
        // Filled by restore_slot when it refuses, and printed only then.
        std::string reason;
        if (restore_slot(slot, reason))
            std::printf("restore-slot %d 0\n", slot);
        else
            std::printf("restore-slot %d 1 refused: %s\n", slot, reason.c_str());
        return true;
    }
    if (c == "slots" && w.size() <= 2) {
        int profile = current_profile();
        if (w.size() == 2 && !command_number(w[1], "PROFILE", 0, 9, profile, error)) return false;
        // Has to run before the loop, which prints the shared slot_names and slot_selectable
        // arrays as this call leaves them. Without a PROFILE word the current profile is read.
        save_slot_names_read(0, profile);
        for (int slot = 0; slot < kSlotCount; ++slot)
            std::printf("slot %d \"%s\" selectable %d\n", slot, slot_names[slot], slot_selectable[slot]);
        return true;
    }
    if (c == "delete-profile" && w.size() == 2) {
        int profile = 0;
        if (!command_number(w[1], "P", 0, 9, profile, error)) return false;
        // Works on the profile number given, which need not be the current one. No answer is
        // tested, so the line below confirms the call and not what was on disk.
        delete_profile_files(profile);
        std::printf("delete-profile %d\n", profile);
        return true;
    }
    if ((c == "save" || c == "load") && w.size() == 2) {
        int profile = 0;
        // Wider than the 0..9 of the slot commands: any 16-bit profile number is passed on to the
        // record's own save and load.
        if (!command_number(w[1], "PROFILE", -32768, 32767, profile, error)) return false;
        if (c == "save") {
            std::printf("save %d %d\n", profile, gamer->save_game_file(profile));
        } else {
            // Here 0 means success, unlike the bool of save_slot and restore_slot, which is turned
            // round before printing. The refusal text is fetched only after a load that answered
            // something else.
            const int answer = gamer->load_game_file(profile);
            if (answer == 0)
                std::printf("load %d 0\n", profile);
            else
                std::printf("load %d 1 refused: %s\n", profile, commander_load_refusal().c_str());
        }
        return true;
    }
    if (c == "check-save" && w.size() == 2) return check_save(w[1], error);
    handled = false;
    return false;
}

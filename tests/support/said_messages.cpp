/*
 * Hooks the message observer to copy queued crew messages into a list, reads the captain's log
 * back from its file, and seats test people so that messages get spoken. The list, the saved
 * observer and the seeing flag are shared by the whole file, so a SaidMessages object holds no
 * state of its own.
 */
#include "support/said_messages.h"

#include "core/working_dir.h"
#include "crew/commander_fixture.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "platform/paths.h"

#include <cassert>
#include <cstdio>
#include <memory>

namespace {

std::vector<SaidMessage> said;
MessageObserver observer_before = nullptr;
bool seeing = false;

// Undoes the queue's arithmetic to get the time asked for: with commlink_delay 1, 500 is queued as
// 625 x 2 = 1250, and 1250 / 2 - 125 gives 500 again.
void note(const CrewMessage& m)
{
    SaidMessage s;
    s.speaker = m.speaker;
    s.text = m.text ? m.text : "";
    s.voice = m.voice1 ? m.voice1 : "-";
    // The queue keeps (time + 125) x (delay + 1) ms.
    s.time_ms = m.display_ms == 0 ? 0 : m.display_ms / (commlink_delay + 1) - 125;
    s.colour = m.colour;
    s.prompt = m.prompt;
    said.push_back(std::move(s));
}

} // namespace

std::string SaidMessage::line() const
{
    return text + " " + voice + " " + std::to_string(time_ms) + " " + std::to_string(colour) + " " +
           std::to_string(prompt);
}

SaidMessages::SaidMessages()
{
    // A second object would save note as the observer to restore and lose the real one.
    assert(!seeing);
    seeing = true;
    said.clear();
    observer_before = message_observer;
    message_observer = note;
}

SaidMessages::~SaidMessages()
{
    message_observer = observer_before;
    said.clear();
    seeing = false;
}

const std::vector<SaidMessage>& SaidMessages::all() const
{
    return said;
}

std::vector<std::string> SaidMessages::texts() const
{
    std::vector<std::string> out;
    for (const SaidMessage& m : said) out.push_back(m.text);
    return out;
}

std::vector<std::string> SaidMessages::lines() const
{
    std::vector<std::string> out;
    for (const SaidMessage& m : said) out.push_back(std::to_string(m.speaker) + " " + m.line());
    return out;
}

void SaidMessages::clear()
{
    said.clear();
}

std::vector<std::string> captains_log_entries()
{
    // Each line of the log ends in a NUL; an entry is its "    TIME - NAME" line and its "    TEXT" line,
    // a day header one "[DATE]" line, and each record ends in a " " line.
    std::vector<std::string> lines;
    if (std::FILE* file = path_fopen(save_path("player.log"), "rb")) {
        std::string line;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            // A line is kept only when its NUL arrives, so an unfinished last line is dropped.
            if (c != '\0') {
                line += static_cast<char>(c);
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        std::fclose(file);
    }
    std::vector<std::string> entries;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& head = lines[i];
        const std::size_t dash = head.find(" - ");
        // A day header and the closing " " line lack the four leading spaces, so neither starts an
        // entry.
        if (head.rfind("    ", 0) != 0 || dash == std::string::npos) continue;
        const std::string& text = lines[i + 1];
        entries.push_back(head.substr(dash + 3) + ": " + (text.rfind("    ", 0) == 0 ? text.substr(4) : text));
        // The text line is used up here; otherwise a text containing " - " would be taken for the
        // head of another entry.
        ++i;
    }
    return entries;
}

void seat_bridge_officers()
{
    for (int post = 1; post <= 8; ++post)
        if (!gamer->officers[post]) gamer->officers[post] = std::make_unique<TestPerson>(post);
}

void seat_fighter_pilot(int pilot, int k, bool copilot)
{
    // The cockpits are rooms 59..74; the people only point at them, so they outlive every record.
    static ShipLocation cockpits[16];
    // A room is set up on first use only, and later calls reuse it: fighter 3 has room 62.
    if (cockpits[k].id != 59 + k) cockpits[k].set(59 + k, 2, 0, "cockpit", -1, nullptr, nullptr);
    std::unique_ptr<CrewMember>& person = gamer->pilots[pilot];
    if (!person) person = std::make_unique<TestPerson>(9 + pilot);
    // Fighter 3 gives 748 for its pilot and 764 for its copilot; with k up to 15 the two ranges do
    // not overlap.
    person->location_code = static_cast<std::int16_t>((copilot ? 761 : 745) + k);
    person->room = &cockpits[k];
}

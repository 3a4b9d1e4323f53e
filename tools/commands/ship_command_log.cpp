/*
 * Records crew messages and sounds as text lines in one shared list while the recorder is
 * installed. Two routes lead to log_message: the output table calls it directly, and the message
 * observer reaches it through log_queued. Start clears the list before it installs the hooks, and
 * stop puts the earlier observer back and clears the list again, so lines must be read before
 * stop.
 */
#include "tools/commands/ship_command_log.h"

#include "commands/ship_commands.h"
#include "crew/crew_messages.h"
#include "data/language_texts.h"

#include <cstring>

namespace {

void log_message(int speaker, const char* text, const char* const* voices, int time_ms, int colour, int prompt)
{
    // Only the first voice is logged. Null pointers become empty strings here, because std::string
    // cannot be built from null.
    const std::string voice = voices && voices[0] ? voices[0] : "";
    const std::string t = text ? text : "";
    const std::string tail = " " + std::to_string(time_ms) + " " + std::to_string(prompt);
    // A voice named after its key: the key, found by the text the key gives.
    if (voice.size() > 4 && colour == 15 && voice.compare(voice.size() - 4, 4, ".WAV") == 0) {
        // With "AB.WAV" the key is "AB"; the line shortens to it only if message_text gives
        // exactly the text that was sent.
        const std::string key = voice.substr(0, voice.size() - 4);
        const char* key_text = message_text(key.c_str());
        if (key_text && t == key_text) {
            ship_command_log().push_back("voice " + std::to_string(speaker) + " " + key + tail);
            return;
        }
    }
    ship_command_log().push_back("message " + std::to_string(speaker) + " " + t + " " + (voice.empty() ? "-" : voice) +
                                 tail);
}

// A message queued by a call outside the table: its display time back in the ms it was given.
void log_queued(const CrewMessage& m)
{
    const char* const voices[] = {m.voice1, m.voice2};
    // With a commlink_delay of 1, 4250 gives 4250 / 2 - 125 = 2000. Zero is kept apart, as the
    // formula would turn it into -125.
    const int ms = m.display_ms == 0 ? 0 : m.display_ms / (commlink_delay + 1) - 125;
    log_message(m.speaker, m.text, voices, ms, m.colour, m.prompt);
}

MessageObserver observer_before = nullptr;

int log_sound(const char* wav, const char*, WorldObject*, float, float, float)
{
    ship_command_log().push_back(std::string("sound ") + (wav ? wav : "-"));
    return 0;
}

void log_delayed(const char* wav, int delay_ms)
{
    ship_command_log().push_back(std::string("delayed ") + (wav ? wav : "-") + " " + std::to_string(delay_ms));
}

} // namespace

std::vector<std::string>& ship_command_log()
{
    static std::vector<std::string> lines;
    return lines;
}

void ship_command_log_start()
{
    ship_command_log().clear();
    ship_command_outputs = {log_message, log_sound, log_delayed};
    observer_before = message_observer;
    message_observer = log_queued;
}

void ship_command_log_stop()
{
    ship_command_outputs_reset();
    message_observer = observer_before;
    observer_before = nullptr;
    ship_command_log().clear();
}

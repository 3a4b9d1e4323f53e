#pragma once
// What the crew, the ship's computer and the pilots said: every message queued for the Commlink while a
// SaidMessages lives, in order, as the message queue's observer sees it (crew/crew_messages.h). A message
// that is not queued (an officer away from the bridge, or one whose report only goes to the captain's log)
// is not seen. One SaidMessages at a time.
#include <string>
#include <vector>

struct SaidMessage {
    int speaker = 0;
    std::string text;
    std::string voice; // the first voice file as queued ("NAME.WAV"), "-" for none
    int time_ms = 0;   // the display time asked for (500, 1000; 0 for a question), before the Commlink delay
    int colour = 0;
    int prompt = 0;

    // "TEXT VOICE TIME COLOUR PROMPT".
    std::string line() const;
};

class SaidMessages {
  public:
    SaidMessages();  // starts seeing, with an empty list
    ~SaidMessages(); // the observer that was there before comes back

    SaidMessages(const SaidMessages&) = delete;
    SaidMessages& operator=(const SaidMessages&) = delete;

    const std::vector<SaidMessage>& all() const;
    // The texts alone, in order.
    std::vector<std::string> texts() const;
    // "SPEAKER TEXT VOICE TIME COLOUR PROMPT" for each message.
    std::vector<std::string> lines() const;
    void clear();
};

// The entries of the captain's log (save/player.log under the game directory) as "NAME: TEXT", oldest
// first; empty when there is no log. An officer's message while the player is away from the capital ship
// goes here only.
std::vector<std::string> captains_log_entries();

// Officer posts 1..8 of the commander record `gamer` that nobody holds get a person present on the
// bridge, so that what the officers say is queued. The record keeps them.
void seat_bridge_officers();

// Pilot slot `pilot` (0..7) of `gamer` flies fighter k (0..15): present, alive, with the fighter's pilot
// code (the copilot's with `copilot`), in a cockpit room of the fighter; so that the fighter's voice
// messages are said. A person already in the slot is kept and moved.
void seat_fighter_pilot(int pilot, int k, bool copilot = false);

#pragma once
#include <cstdint>

struct Bitmap;
struct WorldObject;

// What the crew, the ship's computer, the fleet's pilots and the marines say to the player. A message
// is queued with its speaker, text and voices; each frame's step plays its voice once, shows its text
// in the message strip along the top of the flight screen with the speaker's portrait, and then writes
// it to the captain's log and the Commlink history. 25 queues run side by side: queue 0 for the
// commander, the ship's computer and everyone else, 1..8 for the officers on the bridge and 9 + k for
// the pilots aboard fighter k; each shows its head message only.

// Speakers: 0 the commander's own voice (the ship's computer, system messages), 1..8 the officer posts,
// 9..16 the pilots, 17..236 the other people of the roster, -1..-33 the named speakers of the mission
// scripts, anything else someone outside the ship.
constexpr int MESSAGE_QUEUE_COUNT = 25;
constexpr int MESSAGE_HISTORY_SIZE = 15;
constexpr int SPEAKER_TABLE_SIZE = 33;

// Bits of CrewMessage::flags.
enum : std::uint16_t { MESSAGE_FROM_BRIDGE = 2, MESSAGE_FROM_FIGHTER = 4 };
// Colour bit of a message that blinks.
constexpr int MESSAGE_BLINK = 0x100;

// One queued message; the queue owns it and its strings.
struct CrewMessage {
    CrewMessage* next = nullptr;
    char* voice1 = nullptr; // a file name ending in ".WAV", or null
    char* voice2 = nullptr; // played after the first, or null
    // Display time left in ms: 0 waits (a question) or shows for one step; negative: the display is over.
    std::int32_t display_ms = 0;
    std::int32_t speaker = 0;
    char* name = nullptr; // the speaker's name when the message was queued
    char* text = nullptr; // without control characters
    // 4 when queued, down to 0 before the display, 0 while shown, -1..-6 after it.
    std::int16_t phase = 4;
    std::int16_t colour = 15; // low byte: palette index; MESSAGE_BLINK: blinks
    std::int16_t prompt = 0;  // question code, 0 for an ordinary message
    std::int16_t line_slot = -1;
    std::int16_t portrait_slot = -1;
    std::uint16_t flags = 0;
};

// One queue: its head, and the current message, which is always the head (null when empty).
struct MessageQueue {
    CrewMessage* head = nullptr;
    CrewMessage* current = nullptr;
};

extern MessageQueue commlink_queues[MESSAGE_QUEUE_COUNT];
// The texts of the last messages, oldest first; null entries are unused.
extern char* message_history[MESSAGE_HISTORY_SIZE];
// The question code of the question on display, 0 when none; the key handlers answer it.
extern int pending_prompt;
inline int& crew_request_code = pending_prompt;
// The Commlink settings: the display-time factor (0..9), the message lines (2..8) and portraits (1..8).
extern int commlink_delay;
extern int commlink_lines;
extern int commlink_icons;
// Raised by the menus for one frame: the strip gets its backdrop.
extern bool message_strip_backdrop;
// Raised by the person status panel after it drew its portrait this frame.
extern bool portrait_drawn;
// The name shown for an external speaker; a mission script sets it (null: the default text).
extern const char* external_speaker_name;
// The texts of the 15 Commlink speaker slots (new[] buffers, null unused); the saved game keeps them.
extern char* commlink_speaker_texts[15];
// Rebuilds the personnel lists' headings and roster ranges.
void build_personnel_lists();

// Queues a message. `voices` is null or two file names (each may be null); `time_ms` the display time
// (500 or 1000, 0 with a prompt for a yes/no question); `colour` as CrewMessage::colour.
void crew_message(int speaker, const char* text, const char* const* voices, int time_ms, int colour, int prompt);
// The pilot aboard fleet fighter slot 1..16 says a voice key's message: 0 for another slot, else 1.
int pilot_voice_message(int slot, const char* voice_code);
// The person aboard the craft of a fleet slot says a voice key's message.
void marine_voice_message(int slot, const char* voice_code);
// The roster index of the person who speaks for the craft of a fleet slot, or -1.
int marine_speaker_for_slot(int slot);

// One step of every queue; in the flight screen also the strip in the rectangle (screen pixels). An
// all-zero rectangle steps without drawing.
void draw_crew_messages(int left, int right, int top, int bottom);
// One step of queue q (the drawing as draw_crew_messages says).
void step_message_queue(int q, int left, int right, int top, int bottom);
// The lowest line (portrait) slot no queued message holds; commlink_lines (commlink_icons) when none.
int assign_message_line();
int assign_portrait_slot();
// A speaker's portrait at the horizontal offset x (640 x 480 units); none during the Tab key's window.
void draw_message_portrait(Bitmap* picture, int x);

// The player's answer to the question on display: it is put away at the next step and no question is
// pending. Nothing happens while none is.
void answer_pending_prompt();

// Empties the history and the queues without freeing them (start-up).
void commlink_init();
// Frees the history and every queued message and empties the queues; no question is pending.
void init_message_queue();

const char* speaker_name(int speaker);
// Null when the speaker has no portrait.
const char* speaker_portrait_file(int speaker);
// The speaker of a portrait file name (case ignored), 0 for one it does not know.
int portrait_index_by_name(const char* name);
// The portrait of the commander's profile, or null for the default of the commander's sex.
const char* commander_portrait_file();
// The two-letter voice code of pilot slot 0..7 ("" for another slot).
const char* pilot_call_sign_code(int pilot);
// The call sign of pilot slot 0..7 ("" for another slot).
const char* pilot_call_sign(int pilot);

// The voice player of the step: sound_play; tests put a recorder in its place.
using MessageSoundPlayer = int (*)(const char* wav, const char* follow_up, WorldObject* source, float pan,
                                   float volume, float loudness);
extern MessageSoundPlayer message_sound_player;
// Sees each message as it is queued (null by default); the simulation harness prints them.
using MessageObserver = void (*)(const CrewMessage& message);
extern MessageObserver message_observer;

#pragma once

// The name shown for an external speaker; a mission script sets it (null: the default text).
extern const char* external_speaker_name;
// Frees the queued crew messages and their texts and empties the queues.
void init_message_queue();
// Rebuilds the personnel lists' headings and roster ranges.
void build_personnel_lists();

// A pilot's voice report: the pilot of fleet slot `slot` says the text. 0 when the slot has no pilot
// (it is no fighter slot, 1..16).
int pilot_voice_message(int slot, const char* text);
// The person aboard the craft of fleet slot `slot` says the text.
void marine_voice_message(int slot, const char* text);
// The request code of the crew message being shown; 0 while no request is pending.
extern int crew_request_code;

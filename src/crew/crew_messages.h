#pragma once

// The name shown for an external speaker; a mission script sets it (null: the default text).
extern const char* external_speaker_name;

// A pilot's voice report: the pilot of fleet slot `slot` says the text. 0 when the slot has no pilot
// (it is no fighter slot, 1..16).
int pilot_voice_message(int slot, const char* text);
// The person aboard the craft of fleet slot `slot` says the text.
void marine_voice_message(int slot, const char* text);
// The request code of the crew message being shown; 0 while no request is pending.
extern int crew_request_code;

#pragma once


// A pilot's voice report: the pilot of fleet slot `slot` says the text.
void pilot_voice_message(int slot, const char* text);

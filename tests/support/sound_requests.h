#pragma once
// Every test binary keeps the sound requests of the game's code (sound_play, sound_queue_delayed,
// sound_play_gun) in the call log of support/call_log.h while it logs, so the tests of the code
// that asks for sounds read them beside the other calls it made.
void record_sound_requests();

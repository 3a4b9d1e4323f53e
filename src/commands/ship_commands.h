#pragma once
// The elementary commands on a craft (craft_orders.h declares them) and the key commands reach the crew
// messages and the sounds through one table, so that tests and the tools can see what a command said
// and played.

struct WorldObject;

struct ShipCommandOutputs {
    void (*crew_message)(int speaker, const char* text, const char* const* voices, int time_ms, int colour,
                         int prompt);
    int (*sound_play)(const char* wav, const char* follow_up, WorldObject* source, float pan, float volume,
                      float loudness);
    void (*sound_queue_delayed)(const char* wav, int delay_ms);
};

// The real calls unless a test or a tool puts its own.
extern ShipCommandOutputs ship_command_outputs;
// Puts the real calls back.
void ship_command_outputs_reset();

// Speaker n says the text of message key K with the voice file K.WAV, colour 15.
void ship_voice(int speaker, const char* key, int time_ms = 500, int kind = 4);

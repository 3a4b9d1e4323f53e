#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Marks a placeholder for an operation whose area is not built yet: logs its name once to the debug
// log. `grep -c ORVAX_PENDING` over src/ counts what is still missing.
#define ORVAX_PENDING() orvax_pending_note(__func__)

void orvax_pending_note(const char* name);

// The one recorder of placeholder calls. Placeholders whose calls the tests and the simulation traces
// observe add an entry while recording is on; nothing is kept otherwise. The kills and vanishes are
// recorded too, as the traces show what ended an object.
struct PendingCall {
    std::string name;              // the placeholder's function
    const void* object = nullptr;  // its first object argument
    const void* other = nullptr;   // a second object argument (a culprit, a target)
    std::int64_t value = 0;        // a number argument
    std::string text;              // a text argument
};

extern bool pending_recording;
std::vector<PendingCall>& pending_calls();
void pending_record(const char* name, const void* object, const void* other = nullptr, std::int64_t value = 0,
                    const char* text = nullptr);

// The answers of placeholders that a test or a simulation sets: for a key (the placeholder's name, with
// its arguments where they matter) one answer per call, the last one repeating; `fallback` when none
// is set.
std::int64_t pending_answer(const std::string& key, std::int64_t fallback);
void pending_set_answers(const std::string& key, std::vector<std::int64_t> answers);
void pending_answers_clear();

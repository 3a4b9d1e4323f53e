#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Marks a placeholder for an operation whose area is not built yet: logs its name once to the debug
// log. `grep -c ORVAX_PENDING` over src/ counts what is still missing.
#define ORVAX_PENDING() orvax_pending_note(__func__)

void orvax_pending_note(const char* name);

// The one recorder of placeholder calls. Placeholders whose calls the tests and the simulation traces
// observe add an entry while recording is on; nothing is kept otherwise.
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

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the test binaries observe through the game's own observer hooks (the sound requests of the game's
// code, the objects that leave play), kept in order while `call_logging` is set so a test can read them.
struct LoggedCall {
    std::string name;              // the observed operation
    const void* object = nullptr;  // its first object
    const void* other = nullptr;   // a second object (a culprit)
    std::int64_t value = 0;        // a number
    std::string text;              // a text
};

extern bool call_logging;
std::vector<LoggedCall>& logged_calls();
void log_call(const char* name, const void* object, const void* other = nullptr, std::int64_t value = 0,
              const char* text = nullptr);

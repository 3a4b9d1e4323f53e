#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The one recorder of calls that some areas' tests still read: those operations add an entry while
// recording is on; nothing is kept otherwise.
struct PendingCall {
    std::string name;              // the recording function
    const void* object = nullptr;  // its first object argument
    const void* other = nullptr;   // a second object argument (a culprit, a target)
    std::int64_t value = 0;        // a number argument
    std::string text;              // a text argument
};

extern bool pending_recording;
std::vector<PendingCall>& pending_calls();
void pending_record(const char* name, const void* object, const void* other = nullptr, std::int64_t value = 0,
                    const char* text = nullptr);

// The answers that a test or a simulation sets for operations that ask: for a key (the operation's name, with
// its arguments where they matter) one answer per call, the last one repeating; `fallback` when none
// is set.
std::int64_t pending_answer(const std::string& key, std::int64_t fallback);
void pending_set_answers(const std::string& key, std::vector<std::int64_t> answers);
void pending_answers_clear();

/*
 * Translates each sound request into a call log entry whose fields depend on the operation;
 * operations without a branch of their own log the name alone.
 */
#include "support/sound_requests.h"

#include "audio/sound.h"
#include "support/call_log.h"

#include <string>

namespace {

void record(const SoundRequest& r)
{
    const std::string op = r.operation;
    if (op == "sound_play") {
        // A follow-up joins the name after a space; a missing name becomes "-".
        const std::string line =
            std::string(r.name ? r.name : "-") + (r.follow_up ? std::string(" ") + r.follow_up : std::string());
        log_call("sound_play", r.source, nullptr, 0, line.c_str());
    } else if (op == "sound_queue_delayed") {
        log_call("sound_queue_delayed", nullptr, nullptr, r.delay, r.name);
    } else {
        log_call(r.operation, nullptr);
    }
}

} // namespace

void record_sound_requests()
{
    sound_request_observer = record;
}

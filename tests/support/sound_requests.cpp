#include "support/sound_requests.h"

#include "audio/sound.h"
#include "pending/pending.h"

#include <string>

namespace {

void record(const SoundRequest& r)
{
    const std::string op = r.operation;
    if (op == "sound_play") {
        const std::string line =
            std::string(r.name ? r.name : "-") + (r.follow_up ? std::string(" ") + r.follow_up : std::string());
        pending_record("sound_play", r.source, nullptr, 0, line.c_str());
    } else if (op == "sound_queue_delayed") {
        pending_record("sound_queue_delayed", nullptr, nullptr, r.delay, r.name);
    } else {
        pending_record(r.operation, nullptr);
    }
}

} // namespace

void record_sound_requests()
{
    sound_request_observer = record;
}

#include "pending/pending.h"

#include "core/debug_log.h"

#include <set>

bool pending_recording = false;

void orvax_pending_note(const char* name)
{
    static std::set<std::string> noted;
    if (noted.insert(name).second) debug_printf("pending: %s\n", name);
}

std::vector<PendingCall>& pending_calls()
{
    static std::vector<PendingCall> calls;
    return calls;
}

void pending_record(const char* name, const void* object, const void* other, std::int64_t value, const char* text)
{
    if (!pending_recording) return;
    pending_calls().push_back({name, object, other, value, text ? text : ""});
}

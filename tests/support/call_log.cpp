/*
 * Appends each observed call to one process-wide list while logging is on, storing a null text as
 * empty.
 */
#include "support/call_log.h"

bool call_logging = false;

std::vector<LoggedCall>& logged_calls()
{
    static std::vector<LoggedCall> calls;
    return calls;
}

void log_call(const char* name, const void* object, const void* other, std::int64_t value, const char* text)
{
    if (!call_logging) return;
    logged_calls().push_back({name, object, other, value, text ? text : ""});
}

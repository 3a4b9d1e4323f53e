#include "pending/pending.h"

#include "core/debug_log.h"

#include <set>
#include <string>

void orvax_pending_note(const char* name)
{
    static std::set<std::string> noted;
    if (noted.insert(name).second) debug_printf("pending: %s\n", name);
}

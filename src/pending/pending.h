#pragma once

// Marks a placeholder for an operation whose area is not built yet: logs its name once to the debug
// log. `grep -c ORVAX_PENDING` over src/ counts what is still missing.
#define ORVAX_PENDING() orvax_pending_note(__func__)

void orvax_pending_note(const char* name);

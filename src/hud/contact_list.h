#pragma once

// Entries of the radar contact list; -1 marks the list stale, to be rebuilt before its next use.
extern int contact_count;

#pragma once

// The names of the keys in binding texts, indexed by set-1 scan code (extended keys at 0x80 | code);
// keys without a name have an empty text.
extern const char* const key_names[256];

// The scan code of a key name (case ignored; the first of entries 0..254), -1 when none has it. The
// empty name is entry 0.
int key_name_scan(const char* name);

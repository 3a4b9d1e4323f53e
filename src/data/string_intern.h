#pragma once

// One shared copy per distinct text: region and content texts of the galaxy are interned, so equal
// texts share one pointer and may be compared by identity. Interned texts live until
// intern_tree_free at shutdown.

// Returns the shared copy of the text; never null for a non-null text ("" is interned like any other).
// Null gives null.
const char* string_intern(const char* text);

// Frees every interned text. Pointers handed out earlier become invalid.
void intern_tree_free();

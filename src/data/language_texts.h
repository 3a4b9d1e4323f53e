#pragma once

// The language texts: message keys and their texts in the chosen language.
void message_tree_reset();
// Loads language n (0 ENGLISH.LNG) and merges it over the texts already loaded.
void language_set(int n);
// The text of a message key; the key itself when there is none.
const char* message_text(const char* key);
void message_tree_free();

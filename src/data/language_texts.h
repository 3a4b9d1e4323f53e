#pragma once
#include <string_view>

// The language texts: every text shown to the player is looked up by a message key. A language file
// ("ENGLISH.LNG" and its siblings, in the working directory, digest-stamped) maps keys to texts; the
// loaded texts form one balanced search tree. Loading a second language merges its texts over those
// already present.

struct MessageNode {
    MessageNode* left = nullptr;  // keys that sort before (byte-wise)
    MessageNode* right = nullptr; // keys that sort after
    char* key = nullptr;
    char* text = nullptr;
};

// The text of the key, or the key itself (the same pointer) when no text is loaded for it.
const char* message_text(const char* key);

// Loads a language file and merges it over the present texts: 0 on success, 1 when the file cannot be
// opened or its digest line does not verify (the present texts are then kept).
int message_file_load(const char* file_name);
// Merges the body of a language file (the text after its digest line) over the present texts.
void message_body_merge(std::string_view body);

// Selects language n (0 English, 1 German, 2 French, 3 Spanish, 4 Italian, 5..9 further languages;
// other numbers English): nothing when n is the current language; otherwise its file is merged over the
// present texts. A file that cannot be loaded ends the process with "Cannot load %s" (status 255).
void language_set(int n);
// The file name of language n.
const char* language_file_name(int n);
// The current language number, -1 when none.
int language_current();

// Forgets the tree and the current language without freeing (before anything was loaded).
void message_tree_reset();
// Frees every node; no language is current afterwards.
void message_tree_free();

// The root of the tree (for checks) and the number of keys.
const MessageNode* message_tree_root();
int message_tree_size();

#pragma once
#include <string>

// The game directory as it was at start-up: the base of the save\ paths, kept even if the current
// directory changes later.

// The remembered directory (no length limit), or null before save_working_dir and after
// free_working_dir.
extern const char* saved_working_dir;

// Takes the current directory into saved_working_dir. Returns 0.
int save_working_dir();

// "<saved_working_dir>\<name>" in a shared buffer when that file exists, else null (also when no
// directory is remembered).
const char* file_in_working_dir(const char* name);

// "<saved_working_dir>\save\<name>" ("." when no directory is remembered): the one place of the save
// folder's files.
std::string save_path(const char* name);

// Forgets saved_working_dir. Returns 1.
int free_working_dir();

#pragma once
#include <string>

// The end of a definition loader that met a file it cannot use: the text goes through fatal_error
// (message box and "jxFatalError.log"), the orderly shutdown runs and the process ends with the given
// status (1 for a fatal data error, 255 for the -1 of a missing language or class database).
[[noreturn]] void data_load_fatal(const std::string& text, int exit_code);

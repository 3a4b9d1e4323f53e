#pragma once
#include <iosfwd>

// The explosion settings "qxxpl.ini": read whole through the resource sets on first use into a text
// stream kept for the rest of the run (empty when no set has the file).
std::istream& explosion_definition_stream();
// Drops the stream; the next use reads the file again.
void explosion_settings_close();

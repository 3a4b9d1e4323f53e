#pragma once
#include "core/resource_set.h"
#include "support/temp_dir.h"

#include <string>

// Opens the main resource set over the folder "data" of a test game directory, as the start-up does
// over the built archives. Write the files first: a set is indexed when it opens.
inline bool open_test_main_set(const TempDir& dir)
{
    resource_close_all();
    resource_setup_parse("[RESOURCE]\narchive=RESLIB1A.RES\ndirectory=data\\\ninclude=*.*\n", dir.path().string());
    resource_main = resource_open("RESLIB1A.RES");
    return resource_main > 0;
}

inline void close_test_main_set()
{
    resource_close_all();
    resource_definitions.clear();
    resource_main = 0;
}

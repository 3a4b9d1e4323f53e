// What the fuzz targets share: the fatal-error trap, and a scratch working folder for readers that write
// files.
#pragma once
#include "core/fatal_error.h"

// Every target runs with the fatal-error trap set (fuzz_support.cpp sets it before main), so a damaged
// input that the game would end the process on ends only that input. Runs `read` and returns false when
// it met such an end; the target then checks that nothing was left half-linked and frees what it holds.
template <typename Read> bool fuzz_read_until_fatal(Read read)
{
    try {
        read();
        return true;
    } catch (const FatalErrorTrapped&) {
        return false;
    }
}

// For a target whose reader writes files into the working directory: called from
// LLVMFuzzerInitialize, before libFuzzer reads its arguments. Makes the arguments that name files or
// folders absolute (the corpus folders and the path flags), points crash files at the folder the run
// started in unless -artifact_prefix says otherwise, then moves into a scratch folder that is removed
// when the process ends.
void fuzz_enter_scratch_dir(int* argc, char*** argv);

#pragma once
#include "support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

// Lays out the demo game directory in `dir`: a copy of the one the build made (tests/demo_game in the
// build folder), or, where the build has none, the data builder run on the spot. True on success.
bool lay_out_demo_game(const std::filesystem::path& dir);

// A suite whose tests share one demo game directory, laid out before the suite's first test and removed
// after its last.
class BuiltGameSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        game = new TempDir;
        ASSERT_TRUE(lay_out_demo_game(game->path()));
    }
    static void TearDownTestSuite()
    {
        delete game;
        game = nullptr;
    }
    inline static TempDir* game = nullptr;
};

#pragma once
#include "support/temp_dir.h"
#include "tools/tool_commands.h"

#include <gtest/gtest.h>

// A suite whose tests share one game directory made by build-content before the suite's first test
// and removed after its last.
class BuiltGameSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        game = new TempDir;
        ASSERT_EQ(tool_build_content({game->path().string()}), 0);
    }
    static void TearDownTestSuite()
    {
        delete game;
        game = nullptr;
    }
    inline static TempDir* game = nullptr;
};

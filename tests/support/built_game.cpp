#include "support/built_game.h"

#include "tools/common/tool_commands.h"

#include <system_error>

namespace fs = std::filesystem;

bool lay_out_demo_game(const fs::path& dir)
{
    // The build lays the demo out once (the orvax_demo_game target) and stamps it when complete; a copy
    // costs a fraction of building the data again in every test process.
    const fs::path built = fs::path(ORVAX_BINARY_DIR) / "tests" / "demo_game";
    std::error_code error;
    if (fs::exists(fs::path(ORVAX_BINARY_DIR) / "tests" / "demo_game.stamp", error) && fs::is_directory(built, error)) {
        fs::copy(built, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (!error)
            return true;
        ADD_FAILURE() << "copying " << built << " failed: " << error.message();
        return false;
    }
    return tool_build_content({dir.string()}) == 0;
}

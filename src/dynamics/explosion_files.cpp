/*
 * Hands each caller the same text stream, so the read position and error state left by one reader
 * carry over to the next.
 */
#include "dynamics/explosion_files.h"

#include "gfx/archive_textures.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::unique_ptr<std::istringstream> explosion_settings;

} // namespace

std::istream& explosion_definition_stream()
{
    if (!explosion_settings) {
        std::vector<std::uint8_t> bytes;
        std::string text;
        if (gfx_read_archive_file("qxxpl.ini", bytes)) text.assign(bytes.begin(), bytes.end());
        explosion_settings = std::make_unique<std::istringstream>(text);
    }
    return *explosion_settings;
}

void explosion_settings_close()
{
    // References handed out earlier dangle after this; callers must fetch the stream again.
    explosion_settings.reset();
}

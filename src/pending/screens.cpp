// Placeholders of the screen toolkit that the computer-screen helpers call.
#include "pending/pending.h"
#include "pending/screen_services.h"

#include <string>

void screen_restore_rect(int y, int x, int height, int width)
{
    ORVAX_PENDING();
    const std::string rect =
        std::to_string(y) + " " + std::to_string(x) + " " + std::to_string(height) + " " + std::to_string(width);
    pending_record("screen_restore_rect", nullptr, nullptr, 0, rect.c_str());
}

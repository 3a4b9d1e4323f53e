#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

void platform_message_box(const char* title, const char* text)
{
    std::fprintf(stderr, "%s %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
    // A modal box would block an automated run forever; only show it with a real video driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) return;
    if (std::getenv("ORVAX_TEST_FRAMES")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title ? title : "", text ? text : "", nullptr);
}

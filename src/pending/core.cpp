// Placeholders of core operations that are not built yet.
#include "core/game_update.h"
#include "core/graphics_kernel.h"
#include "core/jxmain.h"
#include "core/process_start.h"
#include "core/start_menu.h"
#include "core/window_proc.h"
#include "pending/pending.h"
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace {

// Until the start menu and the game loop exist, each runs empty frames until the window is closed (or
// the test frame limit is reached), then answers "quit".
int empty_frames_until_quit()
{
    while (!window_close_requested()) {
        frame_scope = new FrameScope;
        // Real time only: a manual clock needs no pacing.
        if (!platform_clock_is_manual()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    delete frame_scope;
    frame_scope = nullptr;
    return 1;
}

} // namespace

// Start menu and game loop.
int main_menu()
{
    ORVAX_PENDING();
    return empty_frames_until_quit();
}

int game_update()
{
    ORVAX_PENDING();
    return empty_frames_until_quit();
}

// Graphics kernel.
int graphics_init(PlatformWindow*)
{
    ORVAX_PENDING();
    return 0;
}

void graphics_shutdown()
{
    ORVAX_PENDING();
}

/*
 * Each pump runs the registered service once, then drains the message queue without waiting for
 * new messages. The clock counts from its own first use, not from process start.
 */
#include "core/message_pump.h"

#include "platform/clock.h"
#include "platform/window.h"

#include <cstdlib>

namespace {

// The one accelerator: Alt+F4 becomes a command that nothing handles, so it neither closes the window
// nor reaches the input queues.
constexpr unsigned accelerator_alt_f4 = 58112;

bool clock_started = false;
std::uint32_t clock_base = 0;
void (*pump_service)() = nullptr;

bool translate_accelerator(const WindowMessage& m)
{
    // Other system keys return false here and go to normal dispatch.
    if (m.message != WM_SYSKEYDOWN || int(m.wparam) != VK_F4) return false;
    platform_dispatch_message({m.window, WM_COMMAND, accelerator_alt_f4, 0});
    return true;
}

} // namespace

void set_message_pump_service(void (*service)())
{
    pump_service = service;
}

int time_ms()
{
    if (!clock_started) {
        clock_started = true;
        clock_base = platform_clock_ms();
    }
    // Unsigned subtraction survives a wrap of the platform clock: base 0xFFFFFF00 and now
    // 0x00000100 give 0x200, so 512 ms.
    return int(platform_clock_ms() - clock_base);
}

int pump_messages()
{
    if (pump_service) pump_service();
    WindowMessage m;
    while (platform_peek_message(m)) {
        if (m.message == WM_QUIT) {
            platform_video_quit();
            std::exit(int(m.wparam));
        }
        if (!translate_accelerator(m)) platform_dispatch_message(m);
    }
    return 1;
}

int pump_messages_wrapper()
{
    return pump_messages();
}


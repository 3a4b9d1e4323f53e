/*
 * One flag decides on each call whether milliseconds come from the steady clock or from a counter
 * moved by hand.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>
#include <ctime>

namespace {
bool manual = false;
std::uint32_t manual_ms = 0;
}  // namespace

std::uint32_t platform_clock_ms()
{
    if (manual) return manual_ms;
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void platform_clock_set_manual(std::uint32_t start_ms)
{
    manual = true;
    manual_ms = start_ms;
}

// Moves the counter whichever clock is in use, but platform_clock_set_manual overwrites it, so an
// advance made under the real clock leaves no trace.
void platform_clock_advance(std::uint32_t ms) { manual_ms += ms; }

void platform_clock_set_real() { manual = false; }

bool platform_clock_is_manual() { return manual; }

void platform_sleep_ms(std::uint32_t ms)
{
    if (manual) {
        manual_ms += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t platform_time_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

#pragma once
#include <cstdint>

// The one millisecond clock of the process: monotonic, truncated to 32 bits (wraps after ~49 days).
// A manual clock can replace the real one, for tests and for fixed-step runs.
std::uint32_t platform_clock_ms();

// Switches to a manual clock that starts at `start_ms` and moves only through platform_clock_advance.
void platform_clock_set_manual(std::uint32_t start_ms);
void platform_clock_advance(std::uint32_t ms);
// Back to the real clock.
void platform_clock_set_real();
bool platform_clock_is_manual();

// Waits `ms` milliseconds; under the manual clock it advances that clock instead of waiting.
void platform_sleep_ms(std::uint32_t ms);

// Wall-clock seconds since 1970 (for seeding and date texts).
std::int64_t platform_time_seconds();

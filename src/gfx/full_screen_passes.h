#pragma once

// The full-screen quads the glow passes drew and, while `wait` is set (the frame benchmark's statistics),
// the seconds they took on the device: `wait` waits until the device has carried out every command
// given so far, and is called before and after each quad.
struct FullScreenPassTimes {
    void (*wait)() = nullptr;
    long passes = 0;
    double seconds = 0.0;
};
extern FullScreenPassTimes full_screen_pass_times;

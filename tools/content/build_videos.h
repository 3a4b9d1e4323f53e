#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The demo videos: 64x64, eight frames, each frame's number drawn large in white over a background
// whose hue moves from frame to frame. One video of each stored depth.
struct DemoVideo {
    const char* name; // in gfx/avi/ of the game directory, without ".avi"
    int bits;
    bool bit_fields;
};
extern const DemoVideo demo_videos[3];

// Frame n of the demo videos as A8R8G8B8 pixels, rows top down.
std::vector<std::uint32_t> demo_video_frame(int n);

// The logo video 1 or 2: 80x60, 16-bit, sixteen frames at 8 a second, with two seconds of a 22050 Hz
// mono tone.
std::vector<std::uint8_t> logo_video(int which);

// Writes the demo videos and the logo videos into gfx/avi/ of the staged game tree; false, with the reason on standard
// error, when one cannot be written.
bool build_videos(const std::filesystem::path& tree);

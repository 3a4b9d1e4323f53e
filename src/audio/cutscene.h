#pragma once
#include <cstdint>

struct PlatformWindow;

// Plays a video file (an AVI file with uncompressed frames and an optional PCM audio stream) to its
// end: the frames at their times on the window through the graphics device, full screen (scaled to the
// window, its aspect kept) or centred at its own size, the audio through a streaming voice. No key ends
// it; closing the window does. 0 after a complete play, else a negative result, with its message in the
// error log and a message box.
int PlayCutscene(const char* path, PlatformWindow* window, void* instance, int full_screen);

// Results of PlayCutscene other than 0.
inline constexpr std::int32_t CUTSCENE_CANNOT_RENDER = std::int32_t(0x80040216u); // no such file, or not decodable
inline constexpr std::int32_t CUTSCENE_NO_VIDEO = std::int32_t(0x80004002u);      // audio only
inline constexpr std::int32_t CUTSCENE_ABORTED = std::int32_t(0x80004004u);       // the window was closed
inline constexpr std::int32_t CUTSCENE_DEVICE_FAILED = std::int32_t(0x80004005u); // no frame could be shown

// What the last PlayCutscene did, for test hooks and tools.
struct CutsceneReport {
    int video_width = 0, video_height = 0;
    std::uint32_t frames = 0;
    double frames_per_second = 0.0;
    int audio_rate = 0, audio_channels = 0; // 0 without audio
    std::uint32_t audio_bytes_queued = 0;
    int left = 0, top = 0, width = 0, height = 0; // where the frames were drawn
    std::uint32_t shown = 0;                      // frames drawn
    bool in_order = true;                         // each drawn frame followed the one before
    std::int32_t result = 0;
};
extern CutsceneReport cutscene_report;

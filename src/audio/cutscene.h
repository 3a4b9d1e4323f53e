#pragma once

struct PlatformWindow;

// Plays a video to its end or until a key is pressed.
int PlayCutscene(const char* path, PlatformWindow* window, void* instance, int full_screen);

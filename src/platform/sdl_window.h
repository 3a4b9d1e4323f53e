#pragma once
// Platform-internal: the SDL window behind the main window, for the render device that attaches its
// OpenGL context to it. Game code uses platform/window.h only.
#include <SDL.h>

// The main window's SDL window, null while none exists.
SDL_Window* platform_sdl_window();

#pragma once
#include <cstdint>
#include <string>

// The game as a whole: start-up, the outer loop between the start menu and the game, and shutdown.

class GfxDevice;
class Gamer;
struct ShipRecord;
class FrameScope;

extern FrameScope* frame_scope; // the open frame, null between frames
extern int shutdown_done;
extern int resources_opened;
extern std::string working_dir; // the current directory taken by game_main

// Runs the whole game; returns the value of shutdown.
int game_main();
// Builds every process-wide table and device; ends the process itself on failure.
void init();
// Releases everything the initialisation built; only the first call releases (the explosion settings
// file is closed on every call). Returns 0.
int shutdown();
void free_static_data();

// One rendered frame: the constructor ends the previous frame and begins a new one; the destructor ends
// the scene, pumps the messages and presents.
class FrameScope {
  public:
    FrameScope();
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

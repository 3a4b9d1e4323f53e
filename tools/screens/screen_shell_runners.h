#pragma once
// The screen driver's runners of the front end's shell: the quit confirmation, the screen-switch
// pop-up, the two text menus and the dispatcher (orvax-tool frontend). They run inside the driver's
// device and scripted input; every flip is a pass.
#include <string>
#include <utility>
#include <vector>

struct ShellRunnerOptions {
    std::string name;
    std::vector<std::string> texts; // the menus' entries; "A:X:Y" is entry A with the sub-entries X and Y
    int y = 100, x = 100;           // where a menu opens
    int rows = 10;                  // the scrolling menu's visible rows
    int anchor = 0;
    int width = -1;
    int screen_id = 0;                                       // frontend: the active screen
    std::vector<std::pair<std::string, std::string>> config; // frontend: settings by key
    // frontend: test screens put into the dispatcher's table: "quit" asks for the quit confirmation
    // once, then flies; "nest:N" runs a nested dispatch of screen N, then flies.
    std::vector<std::pair<int, std::string>> test_screens;
    int window_width = 640, window_height = 480; // frontend: the window's size before
    int save_slot = -1;                          // frontend: the current save slot before
    std::string report;                          // frontend: the report code a flight event left
    int lock = 0;                                // switch-popup: the screen-switch lock
    int pending = -1; // miscon: the scenario choice pending (-1: as the commander's new game left it)
};

bool shell_runner_known(const std::string& name);
// Runs the runner and prints what it did; the process status.
int run_shell_runner(const ShellRunnerOptions& o);
// Frees what the runner left for the picture (the shell).
void shell_runner_finish(const ShellRunnerOptions& o);

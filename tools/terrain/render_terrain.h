#pragma once
// Draws the surface of a planet as the surface view draws it (sky dome and stars, far terrain, water,
// ground, clouds), into a picture: a graphics device of its
// own (OpenGL through SDL, headless with SDL_VIDEODRIVER=offscreen), the terrain engine started on a
// resource set (a folder, or the game directory's RESLIB3.RES), the planet loaded, the viewer and the
// camera put at an eye, the window refreshed and the surface passes run in the game's order.
// orvax-tool render-terrain and the reference pictures of the tests both draw through it.
#include <cstdint>
#include <string>
#include <vector>

struct RenderTerrainOptions {
    std::string planet;
    // The folder of the engine's files; empty: RESLIB3.RES of the game directory's qxsetup.ini. The
    // flocks' models come from the model sets that are defined (RESLIB4.RES, RESLIB2.RES).
    std::string set_folder;
    // The eye in terrain coordinates; without one, 300 units over the ground at the map's centre.
    bool at_given = false;
    double x = 0.0, y = 0.0, z = 0.0;
    // Degrees: yaw about the vertical (0 along the terrain's -z, 90 along +x), pitch up from level.
    float yaw = 0.0f, pitch = -20.0f;
    int radius = 25;
    int width = 320, height = 240;
    // Below 0: as loading leaves them.
    int day_clock = -1;
    int weather = -1;
    // A frame is drawn first, then the device is lost, given back and reset before the picture's frame.
    bool device_loss = false;
};

struct RenderTerrainResult {
    // The lines orvax-tool render-terrain prints: batches, tiles, the sky, water, clouds and backdrop
    // lines, then one per pass.
    std::vector<std::string> lines;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra; // rows top down
};

// False with the reason in `error` when the files, the planet or the device cannot be had.
bool render_terrain(const RenderTerrainOptions& options, RenderTerrainResult& result, std::string& error);

// The terrain engine's file source (resource slot 2): a set over the folder, or the game directory's
// RESLIB3.RES when the folder is empty. False when neither can be opened.
bool open_terrain_set(const std::string& folder);

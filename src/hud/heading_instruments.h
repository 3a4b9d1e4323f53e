#pragma once
// The direction instrument of the HUD in its two forms: the straight heading tape along the top of the
// cockpit view and the round compass rose on foot. Both show the heading in degrees and mark the
// bearings of the navigation goal, the HUD target, the current waypoint and, on foot, the nearest jump
// point and supply platform with their ranges.
#include <cstdint>

struct Bitmap;
struct Vector3d;

// Kinds of bearing marks.
enum BearingMark : int {
    kMarkTarget = 0,
    kMarkGoal = 1,
    kMarkWaypoint = 2,
    kMarkJumpPoint = 3,
    kMarkSupply = 4,
};

// A 16-bit binary heading as whole degrees 0..359, rounded to the nearest degree.
int heading_degrees(int angle);
// The bearing of a world direction from the player's nose as a 16-bit binary angle (height dropped),
// folded to +-0x8000 behind the player.
int bearing_angle(const Vector3d& direction);

// The heading tape centred on x with its top at y; the compact form leaves out box, labels and ticks.
void draw_waypoint_markers(int x, int y, int half_width, int heading, int compact);
// One bearing mark: on the tape it moves along it by its bearing (held blinking at the edge beyond
// the half width), `height` below y; as a legend it is drawn at (x, y).
void draw_bearing_marker(int x, int y, int half_width, int height, int step, int kind, const Vector3d& direction,
                         bool on_tape);
// The compass rose turned by the heading around (x, y) with radius r, its carets on the ring.
void draw_compass_rose(int x, int y, int radius, int ring, int heading, std::uint32_t argb);
// One caret of the compass at a bearing on the ring (texel rectangle of caret.bmp), facing the centre,
// with its text at 1.2 times the ring radius.
void draw_compass_icon(int x, int y, int ring, int bearing, int tx0, int ty0, int tx1, int ty1, const char* text,
                       int text_colour);
// Copies the alpha of the 1555 mask bitmap `mask` (nearest texel when its size differs) into a 32-bit
// bitmap whose first pixel is opaque; with no mask name every alpha becomes 255. Other textures are left
// alone.
void apply_alpha_mask(Bitmap* texture, const char* mask);

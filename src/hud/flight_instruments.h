#pragma once
// The flying instruments of the HUD window: the flight-path marker with the vertical-rate chevrons, the
// gun sight or centre cross, the pitch ladder, the altitude and speed tapes and the launch-envelope box.
// Lengths written for a 640 x 480 screen are scaled to the screen; everything is drawn in the HUD colour
// unless said otherwise.

// The vertical rate the chevrons show (the negated vertical speed of the player's craft, set each frame
// by the flight code; 0 shows nothing); the chevrons set it back to 0 once drawn.
extern float hud_vertical_rate;
void hud_set_vertical_rate(float value);
// Milliseconds before the vertical-rate voice may play again.
extern int vertical_rate_voice_ms;

// The point the pitch ladder turns about: where the flight-path marker was last drawn.
extern int ladder_centre_x;
extern int ladder_centre_y;

// The terrain threat depth of the player's manual flight (0 or negative: none). Kept for the HUD; no
// instrument draws it.
extern float hud_terrain_warning;
void hud_set_terrain_warning(float depth);

// Flight-path marker, chevrons, sight and ladder; the rectangle is the ladder's clip window.
void draw_pitch_ladder(int x0, int x1, int y0, int y1);
// One ladder line in ladder coordinates, turned by the roll (2.30 cosine and sine) about ladder_centre
// and clipped; a dashed line is drawn as five dashes.
void draw_ladder_line(int x1, int y1, int x2, int y2, int cosine, int sine, bool dashed);
// The altitude tape at x centred on y with half height c; the compact form is the readout and marks only.
void draw_altitude_scale(int x, int y, int c, int compact);
// The speed tape at x centred on y with half height c, with the thrust pointer.
void draw_speed_scale(int x, int y, int c, int compact);
// The launch-envelope box of half size c with markers of size d for the conditions that hold.
void draw_launch_envelope(int x, int y, int c, int d);
// The reach of a launch at height difference dz over a target's engagement band: the first range value,
// interpolated toward the second across floor..ceiling when `banded`; an empty band gives the first.
float launch_reach(float range_low, float range_high, float floor, float ceiling, float dz, bool banded);

#pragma once
#include <cstdint>

// The start menu: a full-screen picture with six clickable spots and the keys I (start), C (career),
// N (new career), R (restore), O (configuration) and Q or Esc (quit), shown before every game.

// One clickable rectangle in 640 x 480 units, bounds inclusive; `code` is the result when it is hit.
struct HotSpot {
    int code = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The spots of the start menu: the keys I, O, Q, C, N and R along the bottom of the picture; unused
// entries are all zero.
extern const HotSpot start_menu_hot_spots[8];

// The veil drawn over the picture when the menu is left.
constexpr std::uint32_t start_menu_veil = 0xC0000018u;

// Set when the start menu acts on a choice; the career screens read it.
extern std::uint8_t start_menu_used;

// The start menu: 1 quit, 5 start a new instant-action commander, 6 the career (the saved one, or the
// career screen when there is none), 7 the new-career screen, 8 the restore screen.
int main_menu();
// Runs the menu over the picture texture: 1 quit, 5 start, 6 career, 7 new career, 8 restore, 3 build the
// menu again (the screen size changed, or the configuration screen was shown).
int main_menu_loop(int texture);
// Draws one menu frame: the picture, then the veil or the version text, the text when one is given and,
// without a veil, the highlight of each spot under the mouse. The code of the last spot under the
// mouse, -1 when none (always -1 with a veil). A screenshot asked for is saved from this frame.
int main_menu_draw(int texture, std::uint32_t veil, const char* text);
// The spot's code when (x, y) lies inside it, scaled from 640 x 480 to the screen; else 0.
int hot_spot_hit(const HotSpot& spot, int x, int y);

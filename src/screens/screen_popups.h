#pragma once

// The screen-switch pop-up of the top-right corner: the screen chosen, or -1.
int screen_switch_popup();

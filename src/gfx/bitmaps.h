#pragma once

void bitmap_reset_clock();
void bitmap_free_all();
// Advances the aging clock and frees ageable bitmaps unused for long, or all of them with the flag.
void bitmap_age(int ms, int all);

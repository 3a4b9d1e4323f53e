#pragma once
// Temporary: the screen chrome's restore of the background under a rectangle of the 640 x 480 screen
// (row first: y, x, height, width). Its placeholder lives in pending/screens.cpp until the screen
// toolkit lands; the computer-screen helpers call it.
void screen_restore_rect(int y, int x, int height, int width);

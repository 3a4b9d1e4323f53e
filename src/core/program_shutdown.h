#pragma once

// The program's shutdown as the base and the game areas reach it (on a fatal error, for example). The
// program's top registers its shutdown when the initialisation starts; before that there is nothing to
// release and the call does nothing.

void set_program_shutdown(int (*shutdown)());
// Runs the registered shutdown and returns its value; 0 when none is registered.
int program_shutdown();

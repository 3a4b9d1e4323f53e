#pragma once

// The game as a whole: start-up, the outer loop and shutdown.

// Releases everything the initialisation built; safe to call more than once (only the first call
// releases). Returns 0.
int shutdown();

#pragma once

// The Tactical computer run by `orvax-tool screen tactical` as the dispatcher runs screen 19, with the
// shell's arrows loaded as the front end holds them; answers the screen's result.
int screen_tactical_run();

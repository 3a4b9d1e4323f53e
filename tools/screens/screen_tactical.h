#pragma once

// The Tactical computer run by `orvax-tool screen tactical` as the dispatcher runs screen 19, with the
// shell's arrows loaded as the front end holds them; answers the screen's result.
int screen_tactical_run();

// The Tactical loadout's cargo list of shuttle 1 (`orvax-tool screen loadout-cargo`): the loadout's
// background under the Tactical computer's page buttons, the pictures the loadout page holds, then the
// list opened as the navigation bar's CARGO opens it; answers the run loop's result.
int screen_loadout_cargo_run();

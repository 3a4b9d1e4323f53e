#pragma once

// The player gives up the craft he controls: a fighter in space ejects, a craft resting on a planet (or a
// shuttle afloat) is abandoned with its people set down on foot, anything else destroys itself. With
// `confirmed` 0 only whether the command is possible now; with 1 it is carried out (false when it is not
// possible).
bool player_eject(int confirmed);

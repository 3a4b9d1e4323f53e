#pragma once

class Gamer;

// A repair of system n (any system code) that nobody works on any more, of the ship's engineers or the
// extra ones, waits suspended for a crew.
void suspend_repair_left_alone(Gamer& gamer, int n);

// The report code that names capital system n (0..64) in the chief engineer's reports; 0 for any other n.
int system_report_code(int n);

// The item kind that belongs in each of the 20 weapon-pod slots (a new game fills the pods from it too).
inline constexpr int default_pod_loadout[20] = {269, 269, 269, 269, 269, 277, 277, 277, 277, 277,
                                                275, 275, 275, 275, 275, 272, 272, 272, 272, 272};

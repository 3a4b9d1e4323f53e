#pragma once
// The crew's life aboard, as the record's minute step drives it: the once-a-minute update of every
// person and the walking steps that follow each fifth of a minute.

class Gamer;

// Every roster person 0..236 gets its update, then the ten extra systems engineers (posts 20..29).
void crew_update_all(Gamer& record);
// The walking after one fifth of a minute: evacuation steps while the alert is EVACUATE, a step for
// each roster person with chance 3 in 5 (unless `walk_roster` is false), a step for each extra engineer.
void crew_walk_step(Gamer& record, bool walk_roster = true);

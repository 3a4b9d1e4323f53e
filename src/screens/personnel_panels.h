#pragma once

// The commander's personnel file panels, shown by the roster screen's first tab and the Commlink's
// status page.

class Gamer;

// Kind 14: the statistics panel; kind 16: the medals awarded. The second argument is always 0.
void personnel_panel(Gamer& commander, int kind, int unused, int top, int left, int right);
// The head count of the people aboard the commander's capital ship.
void crew_statistics_panel(Gamer& commander);
// EARTHCOM, INSURGENT and MILITARY commanders serve: they have medals.
bool has_service_caste(const Gamer& commander);

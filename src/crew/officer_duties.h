#pragma once

// The medical officer's fatigue round comes every 30 game minutes from the first duty of the program's
// run; a new game does not restart it. This starts it afresh (for tests).
void reset_medical_round();

#pragma once
// What the new career needs of the career screen that is not built yet.

// Starting money (a new career), rank and salary, the roster next; answers 1.
int career_finish(int restored);

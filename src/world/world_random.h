#pragma once

// Seeds the generator with 4 and gives its next two results.
void randomise_start(int* a, int* b);
void randomise(int a);

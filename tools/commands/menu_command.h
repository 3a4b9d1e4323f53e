#pragma once

// Prints every open menu of the chain, root first: its rectangle, counts and scrolling, then one line
// per used row ("menu -" when none is open).
void print_open_menus();

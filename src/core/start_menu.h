#pragma once

// The start menu: 1 quit, 5 start a new instant-action commander.
int main_menu();

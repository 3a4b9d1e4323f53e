#pragma once

// The commander's own person model that a career (0 COMMANDER .. 9 SPACE FORCE MARINE) starts with, by sex
// (1 female): the officer's model for a commander, the pilots' and each marine force's for the others;
// "" for a career past the list.
const char* career_self_model(int career, int sex);

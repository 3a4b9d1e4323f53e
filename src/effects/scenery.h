#pragma once

void palette_load(const char* name, int planet);
void debris_init();
void stars_init();
void expire_debris(int ms, int all);

#pragma once

void sound_init();
void sound_shutdown();
void music_play();
void music_stop();

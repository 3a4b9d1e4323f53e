#pragma once

void clear_frame();
void g2d_end_flat();
void reset_clip_window();
void g2d_free();
void free_bitmap_texture_cache();

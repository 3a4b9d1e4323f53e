#pragma once

struct Bitmap;

// The damage textures of wrecks ("damageL<n>.tga", loaded as device-texture bitmaps); a slot is cleared
// when its bitmap is freed.
extern Bitmap* damage_texture_slots[4];

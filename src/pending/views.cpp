// Placeholders of the 2D layer, the HUD controls, the key commands, effects and explosions.
#include "commands/keyboard.h"
#include "dynamics/explosion_files.h"
#include "effects/scenery.h"
#include "hud/controls.h"
#include "hud/g2d.h"
#include "pending/pending.h"

void clear_frame()
{
    ORVAX_PENDING();
}
void g2d_end_flat()
{
    ORVAX_PENDING();
}
void reset_clip_window()
{
    ORVAX_PENDING();
}
void g2d_free()
{
    ORVAX_PENDING();
}
void free_bitmap_texture_cache()
{
    ORVAX_PENDING();
}
void control_open()
{
    ORVAX_PENDING();
}

void keyboard_open()
{
    ORVAX_PENDING();
}
void flush_keys()
{
    ORVAX_PENDING();
}

void palette_load(const char*, int)
{
    ORVAX_PENDING();
}
void debris_init()
{
    ORVAX_PENDING();
}
void stars_init()
{
    ORVAX_PENDING();
}
void expire_debris(int, int)
{
    ORVAX_PENDING();
}

void explosion_settings_close()
{
    ORVAX_PENDING();
}

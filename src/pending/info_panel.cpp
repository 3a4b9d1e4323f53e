// Placeholder of the planet map bitmap that the information panel reads.
#include "pending/info_panel_services.h"

#include "pending/pending.h"

void draw_planet_map_window(int x0, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_planet_map_window", nullptr, nullptr, x0);
}

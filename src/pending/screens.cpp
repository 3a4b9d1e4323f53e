// Placeholders of the front end's pop-up menus.
#include "pending/pending.h"
#include "screens/screen_popups.h"

int screen_switch_popup()
{
    ORVAX_PENDING();
    pending_record("screen_switch_popup", nullptr);
    return -1;
}

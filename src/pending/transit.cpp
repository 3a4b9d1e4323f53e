// Placeholders of the transit operations that are not built yet (pending/transit_services.h).
#include "pending/transit_services.h"

#include "pending/pending.h"

void tow_transit()
{
    ORVAX_PENDING();
    pending_record("tow_transit", nullptr);
}

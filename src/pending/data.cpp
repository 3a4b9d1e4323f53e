// Placeholders of the definition data.
#include "data/alliances.h"
#include "pending/pending.h"

void alliance_init()
{
    ORVAX_PENDING();
}

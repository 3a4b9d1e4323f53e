// Placeholders of the game data definitions.
#include "data/anomalies.h"
#include "pending/pending.h"

void anomalies_free(Region*)
{
    ORVAX_PENDING();
}

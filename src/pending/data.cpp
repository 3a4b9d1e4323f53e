// Placeholders of the game data definitions.
#include "data/anomalies.h"
#include "pending/pending.h"

void anomalies_free(Region*)
{
    ORVAX_PENDING();
}
Anomaly* anomaly_create(Region* region, int duration_ms)
{
    ORVAX_PENDING();
    pending_record("anomaly_create", nullptr, region, duration_ms);
    return nullptr;
}
bool anomaly_jump_possible(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("anomaly_jump_possible", object);
    return pending_answer("anomaly_jump_possible", 0) != 0;
}

// Placeholders of core operations that are not built yet.
#include "core/jxmain.h"
#include "pending/pending.h"

int shutdown()
{
    ORVAX_PENDING();
    return 0;
}

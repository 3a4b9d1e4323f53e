// Placeholders of the definition data.
#include "data/alliances.h"
#include "data/class_database.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "pending/pending.h"

void message_tree_reset()
{
    ORVAX_PENDING();
}
void language_set(int)
{
    ORVAX_PENDING();
}
const char* message_text(const char* key)
{
    ORVAX_PENDING();
    return key;
}
void message_tree_free()
{
    ORVAX_PENDING();
}

int class_load(const char*)
{
    ORVAX_PENDING();
    return 0;
}
int class_verify()
{
    ORVAX_PENDING();
    return 0;
}
void class_free_all()
{
    ORVAX_PENDING();
}

int objdefs_load(const char*)
{
    ORVAX_PENDING();
    return 0;
}
int connect_load(const char*)
{
    ORVAX_PENDING();
    return 0;
}
void objdefs_free()
{
    ORVAX_PENDING();
}
void regions_free()
{
    ORVAX_PENDING();
}
void intern_tree_free()
{
    ORVAX_PENDING();
}

void alliance_init()
{
    ORVAX_PENDING();
}

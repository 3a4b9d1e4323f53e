#include "commands/object_queries.h"

#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"

bool object_is_missile(const WorldObject* object)
{
    const DynamicObject* o = as_dynamic(object);
    const ObjectDefinition* d = o ? o->definition : nullptr;
    if (!d || !(d->flags & 0x4000u)) return false;
    const int k = d->kind;
    return k != 10 && k != 29 && k != 30 && k != 38 && k != 39 && k != 40;
}

bool object_is_afloat(const DynamicObject* object)
{
    return object->nav_mode == NAV_FLOATING || object->nav_mode == NAV_LISTING || object->nav_mode == NAV_SINKING;
}

int object_id(const DynamicObject* object)
{
    if (!object) return 0;
    const bool second = object->definition && (object->definition->flags & DEFINITION_SECOND_ID_WORD);
    return second ? object->script_id2 : object->script_id;
}

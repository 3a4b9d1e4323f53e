/*
 * Walks the linked zone and scene lists from the head; lookups compare the stored index, not the
 * list position, and give null without a match.
 */
#include "terrain/planet_defs.h"

int Mzone::SceneCount() const
{
    int n = 0;
    for (const MzoneScene* s = first_scene; s; s = s->next) ++n;
    return n;
}

MzoneScene* Mzone::SceneAt(int i) const
{
    for (MzoneScene* s = first_scene; s; s = s->next)
        if (s->index == i) return s;
    return nullptr;
}

Mzone* PlanetDef::MzoneAt(Mzone* first, int i)
{
    for (Mzone* z = first; z; z = z->next)
        if (z->index == i) return z;
    return nullptr;
}

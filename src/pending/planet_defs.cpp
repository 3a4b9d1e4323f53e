// The planet descriptions' stand-in (pending/planet_defs.h).
#include "pending/planet_defs.h"

// Holds the current planet and walks the linked lists of placements and scenes, counting them or
// indexing from zero; an empty list gives 0 or null.
PlanetDef* current_planet = nullptr;

int SceneDef::StartPointCount() const
{
    int n = 0;
    for (const SceneObjectPlacement* p = objects; p; p = p->next) ++n;
    return n;
}

SceneObjectPlacement* SceneDef::StartPointAt(int i) const
{
    // Without this check a negative index would skip the loop and return the first entry.
    if (i < 0) return nullptr;
    SceneObjectPlacement* p = objects;
    while (p && i-- > 0) p = p->next;
    return p;
}

int Mzone::SceneCount() const
{
    int n = 0;
    for (const MzoneScene* s = first_scene; s; s = s->next) ++n;
    return n;
}

MzoneScene* Mzone::SceneAt(int i) const
{
    if (i < 0) return nullptr;
    MzoneScene* s = first_scene;
    while (s && i-- > 0) s = s->next;
    return s;
}

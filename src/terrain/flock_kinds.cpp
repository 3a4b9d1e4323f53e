/*
 * Keeps flock kinds in a vector that owns them and in a linked list through the same objects that
 * gives their order. Adding appends to both, finding walks the list, and freeing deletes the
 * models before the kinds that point to them.
 */
#include "terrain/flock_kinds.h"

#include "models/model_node.h"
#include "terrain/definition_reader.h"
#include "terrain/planet_defs.h"

#include <cstring>

FlockKindStore::~FlockKindStore()
{
    Free();
}

void FlockKindStore::Add(const char* name, const char* model_name, std::int32_t type, float min_speed,
                         float max_speed, float turn_factor, const std::int32_t values[5])
{
    storage.push_back(std::make_unique<FlockKind>());
    FlockKind* kind = storage.back().get();
    copy_definition_name(kind->name, sizeof kind->name, name, "Flock kind");
    copy_definition_name(kind->model_name, sizeof kind->model_name, model_name, "Flock model");
    kind->type = type;
    kind->min_speed = min_speed;
    kind->max_speed = max_speed;
    kind->turn_factor = turn_factor;
    kind->value_a = values[0];
    kind->members = values[1];
    kind->value_b = values[2];
    kind->range = values[3];
    kind->altitude = values[4];
    if (!first) {
        first = kind;
    } else {
        FlockKind* last = first;
        while (last->next) last = last->next;
        last->next = kind;
        // The first kind keeps index 0, so indices count up in list order.
        kind->index = last->index + 1;
    }
}

FlockKind* FlockKindStore::Find(const char* text) const
{
    // The kind's name is sought inside the text, not the reverse, so with "Bird" listed before
    // "BirdRed" the text "BirdRed" finds "Bird".
    for (FlockKind* k = first; k; k = k->next)
        if (std::strstr(text, k->name)) return k;
    return first;
}

FlockSet* FlockKindStore::NewSet(FlockSet*& list, std::vector<std::unique_ptr<FlockSet>>& owner)
{
    owner.push_back(std::make_unique<FlockSet>());
    FlockSet* set = owner.back().get();
    // Walking the links rather than the sets lets an empty list need no case of its own.
    FlockSet** link = &list;
    while (*link) link = &(*link)->next;
    *link = set;
    return set;
}

void FlockKindStore::Free()
{
    for (const std::unique_ptr<FlockKind>& kind : storage) {
        delete kind->model;
        kind->model = nullptr;
    }
    first = nullptr;
    storage.clear();
}

/*
 * Keeps tree kinds and tree sets in linked lists in the order they were added, while vectors of
 * unique pointers own the nodes. Each node is its own allocation, so pointers to it survive the
 * vector's growth but not its clearing.
 */
#include "terrain/tree_kinds.h"

#include "terrain/definition_reader.h"
#include "terrain/planet_defs.h"

#include <cstring>

void TreeKindStore::Add(const char* name, const char* model_name, std::int32_t atlas_cell, float tree_size,
                        float extra_value)
{
    storage.push_back(std::make_unique<TreeKind>());
    TreeKind* kind = storage.back().get();
    copy_definition_name(kind->name, sizeof kind->name, name, "Tree kind");
    copy_definition_name(kind->model_name, sizeof kind->model_name, model_name, "Tree model");
    kind->atlas_cell = atlas_cell;
    kind->tree_size = tree_size;
    kind->extra_value = extra_value;
    // Clear leaves next_index alone; numbering restarts here instead, when the first kind enters
    // an empty list.
    if (!tree_kinds_head) {
        next_index = 0;
        tree_kinds_head = kind;
    } else {
        TreeKind* last = tree_kinds_head;
        while (last->next) last = last->next;
        last->next = kind;
    }
    kind->index = next_index++;
}

TreeKind* TreeKindStore::Find(const char* text) const
{
    // The match is on part of the name, so an earlier "dead_oak" wins over a later "oak".
    for (TreeKind* k = tree_kinds_head; k; k = k->next)
        if (std::strstr(k->name, text)) return k;
    return tree_kinds_head;
}

void TreeKindStore::Clear()
{
    tree_kinds_head = nullptr;
    storage.clear();
}

TreeSet* TreeKindStore::Append(TreeSet*& list, std::vector<std::unique_ptr<TreeSet>>& owner)
{
    owner.push_back(std::make_unique<TreeSet>());
    TreeSet* set = owner.back().get();
    // link points at the pointer to fill, so an empty list needs no special case.
    TreeSet** link = &list;
    while (*link) link = &(*link)->next;
    *link = set;
    return set;
}

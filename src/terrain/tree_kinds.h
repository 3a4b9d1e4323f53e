#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// The tree kinds of the [treelist] sections, shared by all planets, in file order.
struct TreeKind {
    char name[32] = {};
    std::int32_t index = 0;
    char model_name[32] = {};
    std::int32_t atlas_cell = 0; // entry of the tree texture atlas
    float tree_size = 0.0f;
    float extra_value = 0.0f;
    TreeKind* next = nullptr;
};

struct TreeSet;

class TreeKindStore {
  public:
    void Add(const char* name, const char* model_name, std::int32_t atlas_cell, float tree_size, float extra_value);
    // The first kind whose name contains the text; else the first kind (null when the store is empty).
    TreeKind* Find(const char* text) const;
    void Clear();
    // Appends a new tree set at the end of a climate's list (its owner keeps it) and returns it.
    static TreeSet* Append(TreeSet*& list, std::vector<std::unique_ptr<TreeSet>>& owner);

    TreeKind* tree_kinds_head = nullptr;
    std::int32_t next_index = 0;
    std::vector<std::unique_ptr<TreeKind>> storage;
};

#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class ModelNode;
struct FlockSet;

// The flock kinds of the [flocklist] sections, in file order.
struct FlockKind {
    char name[32] = {};
    std::int32_t index = 0;
    char model_name[32] = {}; // the model is "%s.3d" of it
    ModelNode* model = nullptr; // loaded on first use, owned by the store
    std::int32_t type = 0;    // 0 ground, 1 air, 2 water, others just above the ground
    float min_speed = 0.0f, max_speed = 0.0f; // thousandths of a unit per frame
    float turn_factor = 0.0f;
    std::int32_t value_a = 0; // read, used by no pass
    std::int32_t members = 0;
    std::int32_t value_b = 0; // read, used by no pass
    std::int32_t range = 0;
    std::int32_t altitude = 0;
    FlockKind* next = nullptr;
};

inline constexpr int flock_set_kind_limit = 32;

class FlockKindStore {
  public:
    ~FlockKindStore();
    // The five integers are the [flocklist] line's tokens 6..10.
    void Add(const char* name, const char* model_name, std::int32_t type, float min_speed, float max_speed,
             float turn_factor, const std::int32_t values[5]);
    // The first kind whose name occurs in the text; else the first kind (null when the store is empty).
    FlockKind* Find(const char* text) const;
    // Appends a new empty set at the end of a climate's list (its owner keeps it) and returns it.
    static FlockSet* NewSet(FlockSet*& list, std::vector<std::unique_ptr<FlockSet>>& owner);
    // Deletes every kind's model and the kinds.
    void Free();

    FlockKind* first = nullptr;
    std::vector<std::unique_ptr<FlockKind>> storage;
};

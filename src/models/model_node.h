#pragma once
#include <cstdint>
#include <string>

#include "core/matrix.h"
#include "core/vector.h"

// A loaded model is a tree of ModelNodes. Each node holds one shared Mesh (one reference), its transform
// from the model file (pivot_tm), a placement transform applied before it (offset_tm), its world matrix,
// its boxes, its tags and its children. A placed model instance is simply a root node, owned by whoever
// created it; children go with their parent unless borrowed.
//
// Model space: (x_m, y_m, z_m) = (-y, z, x) of world axes, so y_m is the height.

class Mesh;
class ParticleEffect;
class ExplosionEmitter;

// Tag kinds.
enum : std::int32_t {
    TAG_UNKNOWN = 0,
    TAG_ANIMATE = 1,
    TAG_POD = 2,
    TAG_MISSILE = 3,
    TAG_SHIP = 4,
    TAG_TEAM = 5,
    TAG_TURRET = 6,
    TAG_COCKPIT = 7,
    TAG_GUN = 8,
    TAG_PARTICLEFX = 9,
    TAG_SINGLEFRAME = 10,
    TAG_CONTRAIL = 11,
    TAG_IG = 12,
    TAG_WP = 13,
    TAG_STROBE = 14,
    TAG_FLARE = 15,
    TAG_SPOTLIGHT = 16,
};

// A label on a node: its kind, up to four vectors in the node's frame (a position, a direction point and
// two more points) and a text (weapon name, contrail texture). It owns the effect and the emitter made
// for it; a copy starts without them.
struct ModelNodeTag {
    ModelNodeTag* next = nullptr;
    std::int32_t kind = TAG_UNKNOWN;
    std::int32_t opaque = 0;
    std::uint32_t value = 0;
    std::int32_t outside_bounds = 0;
    std::int32_t shape = 1;
    char text[32] = {};
    char text2[32] = {};
    float size = 0.0f;
    std::uint8_t spawned = 0;
    std::uint32_t vector_count = 0;
    ParticleEffect* effect = nullptr;
    ExplosionEmitter* emitter = nullptr;
    Vector vectors[4];
    std::int32_t number = 0;

    ModelNodeTag() = default;
    ModelNodeTag(const ModelNodeTag& other);
    ModelNodeTag& operator=(const ModelNodeTag&) = delete;
    // Removes the effect from the live effect list and the emitter from the special-effects manager.
    ~ModelNodeTag();

    void SetText(const char* s);
};

class ModelNode {
  public:
    static constexpr int max_children = 100;

    std::uint8_t skinned = 0;
    std::uint8_t large_explosion = 0;
    std::int32_t tag_count = 0;
    ModelNodeTag* tags = nullptr; // in insertion order
    std::int32_t bounds_from_tags = 0;
    std::string name; // on the root: the model's name up to its last "."
    std::uint8_t tag_effects_on = 1;
    float scale = 1.0f;
    std::uint32_t draw_flags = 0; // bit 0: the node does not take its parent's world matrix
    Matrix world_tm;
    Matrix offset_tm;
    Vector offset_angles{0.0f, 0.0f, 0.0f};
    Vector offset_position{0.0f, 0.0f, 0.0f};
    Matrix pivot_tm;
    Vector box_min{0.0f, 0.0f, 0.0f};
    Vector box_max{0.0f, 0.0f, 0.0f};
    Vector tag_box_min{0.0f, 0.0f, 0.0f};
    Vector tag_box_max{0.0f, 0.0f, 0.0f};
    float box_diagonal = 0.0f;
    Vector box_centre{0.0f, 0.0f, 0.0f};
    Mesh* mesh = nullptr; // one reference held
    ModelNode* parent = nullptr;
    std::uint16_t child_count = 0;
    ModelNode* children[max_children] = {};
    std::int32_t child_borrowed[max_children] = {};
    std::int32_t sequence = -1;
    float alpha = 1.0f;
    std::uint8_t electricity_on = 0;
    float effect_duration = 5.0f;

    ModelNode() = default;
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;
    // Drops the mesh reference, deletes the children that are not borrowed and every tag.
    virtual ~ModelNode();

    // A model loaded by name from the model resources, with an optional texture override; an empty root
    // when the file is missing or unreadable. The caller owns the result.
    static ModelNode* CreateFromFile(const char* model_name, const char* texture_override, bool optimise);
    // A deep copy of a tree that shares its meshes; the copied tags carry no effects.
    static ModelNode* CopyConstruct(const ModelNode& source);

    // The child takes the next slot (owned, or borrowed: its owner deletes it) and this node as parent.
    // False when every slot is taken.
    bool AddChild(ModelNode* node);
    bool AddBorrowedChild(ModelNode* node);
    // The last child moves into the removed child's slot; the node's parent link is cleared in any case.
    void RemoveChild(ModelNode* node);
    std::uint16_t ChildCount() const { return child_count; }
    ModelNode* GetChild(int index) const;

    // A node takes one reference of the mesh and drops the one it held.
    void SetMesh(Mesh* new_mesh);
    Mesh* GetMesh() const { return mesh; }
    // Name of the node's mesh, null without a mesh.
    const char* GetMeshName() const;
    // Depth-first, in pre-order, below and including this node: the last node whose mesh name equals the
    // name without regard to case.
    ModelNode* FindNodeByMeshName(const char* mesh_name);

    // A timed effect over the whole tree (mode 2 cloaking and 3 decloaking run on a timer), its
    // duration, and the electricity flicker.
    void SetTimedEffect(int mode, float size, int strength, const char* texture);
    void SetTimedEffectDuration(float seconds);
    void SetElectricity(bool on);
    // How far the timed effect has run, 0..1 (1 when it is over).
    float EffectProgress() const;
    // The current frame of animation channel `channel`.
    float GetFrame(int channel) const;

    void GetBounds(Vector& minimum, Vector& maximum) const;
    void GetTagWorldBounds(Vector& minimum, Vector& maximum) const;
    // Widens (minimum, maximum) by the world boxes of the tree and stores the subtree box in each node.
    void ComputeBounds(Vector& minimum, Vector& maximum);
    // Recomputes the world matrix of every node below and including this one (a node without a mesh ends
    // its branch). No animation is played yet.
    void UpdateMatrices(float elapsed_seconds);

    void SetAngles(const Vector& degrees);
    void SetTranslation(const Vector& translation);
    void GetTranslation(Vector& out) const { out = offset_position; }

    void SetPivotTM(const Matrix& m) { pivot_tm = m; }
    void SetWorldTM(const Matrix& m) { world_tm = m; }
    void SetOffsetTM(const Matrix& m) { offset_tm = m; }
    void GetPivotTM(Matrix& out) const { out = pivot_tm; }
    void GetWorldTM(Matrix& out) const { out = world_tm; }
    void GetOffsetTM(Matrix& out) const { out = offset_tm; }
    // The node's own matrix: offset_tm, then pivot_tm.
    Matrix LocalMatrix() const;

    // Appends a copy of the tag (the caller keeps its own); returns the copy.
    ModelNodeTag* AddTag(const ModelNodeTag& tag);
    ModelNodeTag* GetTag(int index) const;
    void RemoveTag(int index);

  private:
    void UpdateMatrices(float elapsed_seconds, const Matrix* parent_world);
    void RebuildOffsetTM();
    ModelNode* FindByMeshName(const char* mesh_name, ModelNode* found);
};

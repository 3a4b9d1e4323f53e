#pragma once
#include <iosfwd>
#include <cstdint>
#include <string>
#include <vector>

#include "core/matrix.h"
#include "core/vector.h"

// A loaded model is a tree of ModelNodes. Each node holds one shared Mesh (one reference), its transform
// from the model file (pivot_tm), a placement transform applied before it (offset_tm), its world matrix,
// its boxes, its tags and its children, and the state of the effects drawn on it. A placed model
// instance is simply a root node, owned by whoever created it; children go with their parent unless
// borrowed.
//
// Model space: (x_m, y_m, z_m) = (-y, z, x) of world axes, so y_m is the height.

class ByteReader;
class ByteWriter;
class Mesh;
class ParticleEffect;
class ExplosionEmitter;
class SpiralEffect;
struct EffectLink;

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
    TAG_WEAPON = 17,
    TAG_ENGINE = 18,
    TAG_REACTOR = 19,
    TAG_CLOAK = 20,
    TAG_LIFESUPPORT = 21,
    TAG_RADAR = 22,
    TAG_NAV = 23,
    TAG_TRACTORBEAM = 24,
    TAG_AIRLOCK = 25,
    TAG_LAUNCHBAY = 26,
    TAG_CARGOBAY = 27,
};

// What a tag carries besides its list link and the effects it owns.
struct ModelNodeTagFields {
    std::int32_t kind = TAG_UNKNOWN;
    std::int32_t opaque = 0; // "$": drawn without blending
    std::uint32_t value = 0; // stored with the tag in the file; a spotlight's colour (ARGB)
    std::int32_t outside_bounds = 0; // "@": an ANIMATE tag that does not widen the node box
    std::int32_t shape = 1;          // 0 for "#", 2 for "_"
    char text[32] = {};              // weapon name, or the texture of a contrail, strobe or flare
    // A spotlight's cone (radians), value and flag.
    float cone_angle = 0.0f;
    float spot_value = 0.0f;
    std::uint8_t spot_flag = 0;
    char text2[32] = {};
    float size = 0.0f; // flare size; 1.0 for strobes and flares
    std::uint8_t spawned = 0;
    std::uint32_t vector_count = 0;
    Vector vectors[4]; // position, direction point and two more points, in the node's frame
    std::int32_t number = 0;
    char anim_name[40] = {}; // ANIMATE and SINGLEFRAME: the picture's name
    std::int32_t anim_repeat = 0;
    std::int32_t anim_delay = 0; // strobes and flares: lit time in ms
    std::int32_t anim_period = 0; // strobes and flares: dark time in ms
    std::int32_t anim_first = 0;
    std::int32_t anim_frame = 0;
    std::int32_t anim_last = 0;
    std::int32_t avi_frame_shown = -1;
    std::int32_t avi_texture = -1;
    std::int32_t source_state = -1;
    std::uint8_t finished = 0;
};

// A label on a node, from the short texts model authors give (guns, pods, cockpit, lights, contrails,
// pictures, ship systems), with up to four vectors. It owns the particle effect and the emitter made
// for it; a copy starts without them.
struct ModelNodeTag : ModelNodeTagFields {
    ModelNodeTag* next = nullptr;
    ParticleEffect* effect = nullptr;
    ExplosionEmitter* emitter = nullptr;

    ModelNodeTag() = default;
    ModelNodeTag(const ModelNodeTag& other) : ModelNodeTagFields(other) {}
    ModelNodeTag& operator=(const ModelNodeTag&) = delete;
    // Removes the effect from the live effect list and the emitter from the special-effects manager.
    ~ModelNodeTag();

    void SetText(const char* s);
    // Fills the record from a tag text (the model reader hands it upper-cased); true when a kind was
    // recognised. The text itself is not changed.
    bool Parse(const char* tag_text);
    // The record as text, in the canonical form that parses back to it.
    std::string Format() const;
};

class ModelNode {
  public:
    static constexpr int max_children = 100;
    // Levels of a tree the model reader accepts.
    static constexpr int max_depth = 64;

    std::uint8_t skinned = 0;
    std::uint8_t large_explosion = 0;
    std::uint8_t large_sparks = 0;
    std::uint8_t animated = 0; // on the root: the tree was made for animation (the OptimizeModels form)
    std::int32_t tag_count = 0;
    ModelNodeTag* tags = nullptr; // in insertion order
    std::int32_t bounds_from_tags = 0;
    std::string name; // on the root: the model's name up to its last "."
    std::uint8_t tag_effects_on = 1;
    float glow_level = 1.0f; // on the root: non-zero while the model shows its glow
    // Break-up.
    std::int32_t breakup_clock = 0;
    std::int32_t breakup_lead = 0;
    std::int32_t breakup_base = 0;
    std::int32_t breakup_threshold = 0;
    std::int32_t breakup_segment_start = 0;
    Vector breakup_position{0.0f, 0.0f, 0.0f};
    Vector breakup_velocity{0.0f, 0.0f, 0.0f};
    Vector breakup_spin_axis{0.0f, 1.0f, 0.0f};
    float breakup_spin_rate = 0.0f;
    float breakup_gravity = 0.0f;
    float scale = 1.0f;
    std::int32_t debug_box_frames = 0;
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
    // Corners 0..7 of the mesh box in model space, its top-face centre (8) and its centre (9).
    Vector world_corners[10];
    Vector box_top_centre{0.0f, 0.0f, 0.0f};
    Vector box_centre{0.0f, 0.0f, 0.0f};
    std::vector<ExplosionEmitter*> attached_effects;
    ExplosionEmitter* breakup_emitter = nullptr;
    ExplosionEmitter* node_emitter = nullptr;
    Mesh* mesh = nullptr; // one reference held
    ModelNode* parent = nullptr;
    std::uint16_t child_count = 0;
    ModelNode* children[max_children] = {};
    std::int32_t child_borrowed[max_children] = {};
    // Keyframe animation.
    std::int32_t frame = 0;
    std::int32_t next_frame = 0;
    float frame_fraction = 0.0f;
    std::int32_t sequences_read = 0;
    std::int32_t sequence = -1;
    std::int32_t total_frames = 0;
    std::int32_t sequence_count = 0;
    std::int32_t blend_pending = 0;
    std::int32_t blending = 0;
    float rate_factor = 0.6f;
    std::int32_t requested_sequence = -1;
    std::int32_t draw_texture_override = -1;
    float alpha = 1.0f;
    std::int32_t box_colour = 0;
    std::int32_t tag_section_offset = 0; // where the tag section of the model file began
    std::uint8_t electricity_on = 0;
    // Timed effects.
    std::int32_t timed_mode = 0;
    std::int32_t timed_flags = 0;
    SpiralEffect* spiral_effect = nullptr;
    std::int32_t timed_phase = 0;
    std::int32_t timed_start = -1;
    std::string timed_texture;
    float timed_number_a = 0.0f;
    std::int32_t timed_number_b = 0;
    std::uint8_t dissolve_on = 0; // mode 6: the dissolve is running
    // The spark stream.
    std::uint8_t stream_on = 0;
    float stream_rate = 0.0f;
    float stream_period = 0.0f;
    float stream_speed = 0.0f;
    float stream_size = 0.0f;
    float stream_variation = 0.0f;
    float stream_gravity = 0.0f;
    std::string stream_texture;
    std::uint8_t bolt_arc_on = 0;
    ParticleEffect* attached_particle_effect = nullptr;
    std::uint8_t breakup_emitters_done = 0;
    float effect_duration = 5.0f;
    std::int32_t alpha_ramp_texture = -1;
    Vector beam_points[22];
    std::int32_t arc_timer_start = 0;
    std::int32_t arc_period = 0;
    std::int32_t arc_from_vertex = -1;
    std::int32_t arc_to_vertex = -1;
    std::uint8_t skeleton_debug = 0;
    std::string beam_texture = "beam19.tga";
    EffectLink* effect_link = nullptr;
    Matrix last_world_tm;

    ModelNode();
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;
    // Deletes the node's emitters, drops the mesh reference, lets the effect link go, deletes the
    // children that are not borrowed and every tag.
    virtual ~ModelNode();

    // A model loaded by name from the model resources, with an optional texture override; an empty root
    // when the file is missing or cannot be read. The caller owns the result.
    static ModelNode* CreateFromFile(const char* model_name, const char* texture_override, bool optimise);
    // A deep copy of a tree that shares its meshes; the copied tags carry no effects.
    static ModelNode* CopyConstruct(const ModelNode& source);

    // Finds the model file by name (path and case ignored) in the model sets and reads it: 0 when no set
    // has it, 1 otherwise, whether or not the data were accepted.
    int LoadFromArchive(const char* model_name, const char* texture_override, bool optimise);
    // Reads a model file from memory into this (empty) root. Data that cannot be read leave the root
    // empty: false.
    bool Read(ByteReader& in, const char* model_name, const char* texture_override, bool optimise);
    // The tag section: read quietly up to the first entry that does not fit; written in the same order.
    void ReadTags(ByteReader& in);
    void WriteTags(ByteWriter& out) const;
    // Replaces the tag section of a model file image (from tag_section_offset on) by this tree's.
    void RewriteTags(std::vector<std::uint8_t>& file) const;
    // After a model file is read: optimisation when asked for, then the device buffers of every mesh.
    int Finish(bool optimise);
    // Merges the tree below a root into one mesh held by the root (model optimisation); false in every
    // case. A tree with an animated mesh, or too big for 16-bit indices, stays as it is.
    bool Optimize();
    // The mesh names the next merge leaves out (case ignored); the merge empties the list.
    static void SetOptimizeExclusions(const char* const* names, int count);
    static bool IsOptimizeExcluded(const char* mesh_name);
    // Depth-first in pre-order, own tags before the children's: the first /COCKPIT tag and its node.
    ModelNodeTag* FindCockpitNode(ModelNode** node);
    // The node emitter of the cockpit node, when the tree has one.
    void StartCockpitEmitter();
    void StopCockpitEmitter();
    // The node's own emitter of the special-effects manager (made once; taken out and deleted again).
    void AttachEmitter();
    void DetachEmitter();
    // Emitters drawn with the node (explosions, shockwaves); an emitter's destruction detaches it.
    void AttachEffect(ExplosionEmitter* emitter);
    void DetachEffect(ExplosionEmitter* emitter);
    // Returns the tree to its unbroken state.
    void ResetEffects();
    // Prepares the break-up of the node and its subtree (draws from game_rand, parents first); returns
    // the node.
    ModelNode* StartBreakup();
    // Tag effects on or off for the node and its subtree; switching them off drops their particle
    // effects, which the drawing makes again once they are on.
    void SetVisible(bool on);

    // Drawing, once per frame and view: the caller has the model's placement on top of the device's
    // model-world stack and the camera on top of its world-view stack (the model-world stack is left as
    // found). Culls node by node (a node without a mesh hides its subtree), draws each visible mesh with
    // the opaque flag, runs the node's effects (with `effects`) and records last_world_tm. `meshes` false
    // draws no mesh; the cull factor drops spheres too small to matter (0: none). Returns the node.
    virtual ModelNode* Draw(bool effects, bool meshes, float cull_factor, std::uint8_t opaque);
    // The break-up speed factor of the node and every descendant.
    void SetScale(float s);
    // The node's alpha (below 1.0 it replaces its materials' alpha while it draws), and with whole_tree
    // its descendants'.
    void SetAlpha(float a, bool whole_tree);
    // Every used texture slot of the tree's meshes takes texture `id` (0 or more), or, with a negative
    // id, its own texture again by name. The meshes are shared: every instance of the model changes.
    // Returns 0.
    int ReplaceTextures(int id);
    // 1 when an axis of pivot_tm is not exactly of length 1, else 2 when its fourth column holds
    // something other than zeros (shear), else 0; the warnings go to the message sink.
    int CheckPivotTM() const;
    // Every node of the subtree that has tags takes m as its last_world_tm.
    void StoreHiddenWorldMatrix(const Matrix& m);
    void SetSkeletonDebug(bool on) { skeleton_debug = on ? 1 : 0; }
    // Skinned nodes: the bone data to a debugging hook with depth off; it draws nothing.
    void DrawSkeletonDebug();
    // The debug box's colour from box_colour and draw_flags.
    std::uint32_t DebugBoxColour() const;
    // Visits every descendant and does nothing.
    void VisitTree(int value);

    // Steps of the drawing that belong to the node's effects.
    // The emitters of the node's attached special effects.
    void DrawAttachedEffects();
    // The jagged bolt of light over the hull.
    void DrawBoltArc();
    // The beam of a beam node, drawn into the glow target by the glow passes.
    void DrawTurretBeam();
    // Creates, updates or queues what each tag shows; returns 0.
    int SpawnEffect(bool effects);
    // The picture of a tag as a quad in the device's quad queue (and a tag emitter's draw); returns 0.
    int DrawAviTexture(ModelNodeTag* tag, const Matrix& model_view, bool queued);
    // A contrail tag's emitter into the current viewport's deferred effects; returns 0.
    int QueueEffect(ModelNodeTag* tag, const Matrix& model_view);
    // True when a model-area file of that name is in the main or the fallback set.
    static bool FindModelFile(const char* file_name);
    // The bolt arc on or off, node before children; switching it on restarts it.
    void SetBoltArc(bool on);
    // Discharges between neighbouring vertices (about one frame in ten); 1 when one was made.
    int SpawnElectricity();
    // The spark stream between the parts of a tree.
    void SetStream(bool on, float rate, float period, float speed, float size, float variation, float gravity,
                   const char* texture);
    int EmitStream();
    // The particle effect attached with AttachSparks, AttachSmoke or AttachLaser, removed; returns 0.
    int DropAttachedEffect();
    // Each replaces the attached particle effect.
    void AttachSparks(const Vector& position, const Vector& direction, const char* texture, bool bind, int count,
                      float speed, float size, float variation, bool colourify, float decay_speed);
    struct SmokeAttachment {
        Vector position{0.0f, 0.0f, 0.0f};
        Vector direction{0.0f, 1.0f, 0.0f};
        const char* texture = "";
        bool bind = false;
        int count = 0;
        float wind_distortion = 0.0f, init_energy_max = 0.0f, init_energy_min = 0.0f, init_size_max = 0.0f,
              init_size_min = 0.0f, energy_speed = 0.0f, scale_speed = 0.0f, wind_strength = 0.0f;
    };
    struct LaserAttachment {
        Vector position{0.0f, 0.0f, 0.0f};
        Vector direction{0.0f, 0.0f, 1.0f};
        const char* texture = "";
        float length = 0.0f, scroll_speed = 0.0f, thickness = 0.0f, tiling = 0.0f;
        bool flare_on = false;
        const char* flare_texture = "";
        bool fade_flare = false;
    };
    void AttachSmoke(const SmokeAttachment& p);
    void AttachLaser(const LaserAttachment& p);
    // On the root: advances the tree's timed effect at the clock `now`; t (seconds since the effect's
    // start) becomes 0 when the effect starts in this call.
    void StepTimedEffect(std::uint32_t now, float& t);
    // The flight transform of a separated part (applied before world_tm); also fades the node.
    Matrix BreakupFlight();
    // The height coordinates of the timed effect in the second texture-coordinate pair, once per mode.
    void BuildTimedEffectCoordinates();
    // The timed effect's pass over the node's mesh, before its normal draw.
    void DrawTimedEffect(std::uint8_t opaque);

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
    // Drops the mesh of every node of the tree.
    void ReleaseMeshes();
    // Name of the node's mesh, null without a mesh.
    const char* GetMeshName() const;
    // Depth-first, in pre-order, below and including this node: the last node whose mesh name equals the
    // name without regard to case.
    ModelNode* FindNodeByMeshName(const char* mesh_name);

    // A timed effect over the whole tree (mode 2 cloaking and 3 decloaking run on a timer), its
    // duration, and the electricity flicker.
    void SetTimedEffect(int mode, float size, int strength, const char* texture, int reverse, int height_from_y,
                        int third);
    void SetTimedEffectDuration(float seconds);
    // The discharges on every node of the tree; true.
    bool SetElectricity(bool on);
    // The bolt arc of the node tree on or off, restarting its timers (SetBoltArc).
    void SetTurretBeam(bool on);
    // Creates (on) or drops the node tree's shared effect controller.
    void SetEffectController(bool on);
    void SetEffectLink(EffectLink* link) { effect_link = link; }
    // The tree's alpha-ramp texture, the root's, made on first use.
    int GetAlphaRampTexture();
    // How far the timed effect has run, 0..1 (1 when it is over).
    float GetTimedEffectProgress() const;
    float EffectProgress() const { return GetTimedEffectProgress(); }
    // The transporter spiral over the model: on makes it, off lets it run out; true.
    bool SpawnSpiral(bool on = true);
    // Advances the break-up clocks of the tree's active nodes by `amount` ms.
    void AdvanceBreakup(float amount);
    // Adds the explosion points of the named section of an explosion definition stream to the tree,
    // after removing earlier ones with `remove_first`: 0 when the section was found, 1 when not.
    int ReadExplosionPoints(std::istream& stream, const char* section, bool remove_first);
    // Removes the node's explosion points (not its children's); returns 0.
    int RemoveExplosionPoints();

    // Playback of the keyframe sequences. Starts sequence `index` (-1 stops) on the node and its
    // subtree: the sequence playing only takes the loop flag; another one is blended into, or entered
    // at once when nothing plays. A node without a mesh or sequence table ends the walk below it.
    void PlaySequence(int index, int loop);
    // Jumps to frame n of the current sequence (0 <= n < its length) on the node and its subtree.
    void SetSequenceFrame(int n);
    // Name of sequence `index` of the node's mesh; null outside the sequences read.
    const char* GetSequenceName(int index) const;
    // Index of the first sequence with that name (case ignored); -1 when none.
    int FindSequence(const char* sequence_name) const;
    // Frames of sequence `index`; 0 without mesh or table or outside the sequences listed.
    int GetSequenceLength(int index) const;
    // The current frame, or with `relative` set its place in the current sequence (0 while none plays).
    std::int32_t GetFrame(int relative) const;
    // How far the current sequence has played: 1.0 for a held sequence at its end; 0 without one.
    float GetSequenceTime() const;
    // Storage for `sequences` sequences and `frames` frames in every mesh of the tree.
    void AllocateAnimation(int sequences, int frames);

    void GetBounds(Vector& minimum, Vector& maximum) const;
    void GetTagWorldBounds(Vector& minimum, Vector& maximum) const;
    // The mesh's own box; nothing without a mesh.
    void GetMeshBounds(Vector& minimum, Vector& maximum) const;
    // Widens (minimum, maximum) by the world boxes of the tree and stores the subtree box in each node.
    void ComputeBounds(Vector& minimum, Vector& maximum);
    // The world corners and centres of the mesh box from world_tm.
    void ComputeWorldBox();
    // Recomputes the world matrix of every node below and including this one (a node without a mesh ends
    // its branch), advancing animations by the elapsed time.
    void UpdateMatrices(float elapsed_seconds);
    void AdvanceAnimation(float elapsed_seconds);
    // The keyframe animation of a freshly read tree, or, for a tree whose meshes came from the cache, the
    // sequence count again.
    void ReadKeyframeAnimation(const char* model_name);
    void ReadAnimationFile(const char* model_name);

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
    bool ReadTree(ByteReader& in, int depth);
    bool ReadTagEntry(ByteReader& in);
    void UpdateMatrices(float elapsed_seconds, const Matrix* parent_world);
    void RebuildOffsetTM();
    ModelNode* FindByMeshName(const char* mesh_name, ModelNode* found);
    // Back to an empty root: no mesh, children, tags or tag box.
    void Clear();
};

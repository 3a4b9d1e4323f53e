#pragma once
#include "core/matrix.h"
#include "core/vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class Mesh;

// The geometry of one model node: positions, texture coordinates, normals, faces, materials with their
// textures and, for the root of a skinned model, skin weights and bones. Meshes are read from the mesh
// block of a ".3D" file, shared through the mesh cache between every node that loads the same geometry
// and counted: each node that uses a mesh holds one reference.
//
// The drawable form (built once by BuildBuffers) stays on the CPU as well: the collision code reads the
// positions at the start of each 40-byte vertex and the triangles as three 16-bit indices each.

// Bits of Mesh::flags.
enum : std::uint32_t {
    MESH_PACKED = 0x1,           // positions packed in 32 bits (11 + 11 + 10); also "collide as its box"
    MESH_INDEXED_NORMALS = 0x2,  // normals are indices into normal_table
    MESH_VERTEX_KEYFRAMES = 0x4, // animation frames carry positions and normals
    MESH_NOT_DRAWN = 0x8,        // no material count in the block, never drawn
    MESH_NOT_DRAWN_2 = 0x10,     // the same as 0x8
    MESH_NO_POSITIONS = 0x80,    // set by the reader: a group node's mesh
    MESH_CORNER_NORMALS = 0x100, // normals per face corner; colours stored in drawing order
};

// Bits of MeshMaterial::flags.
enum : std::uint32_t {
    MATERIAL_TWO_SIDED = 0x1,
    MATERIAL_SPECULAR_MAP = 0x2, // slot 2
    MATERIAL_GLOW_MAP = 0x4,     // slot 4
};

// A material: fourteen 32-bit words in the file. Two materials are the same when all 56 bytes are.
struct MeshMaterial {
    std::int32_t textures[6] = {-1, -1, -1, -1, -1, -1}; // device texture ids; 0 base, 2 specular, 4 glow
    std::uint32_t spare[2] = {};
    std::uint32_t colours[3] = {}; // ARGB
    float alpha = 0.0f;            // replaced while a faded node draws
    std::uint32_t spare2 = 0;
    std::uint32_t flags = 0;
};
static_assert(sizeof(MeshMaterial) == 56);

struct MeshFace {
    std::uint16_t position[3] = {};
    std::uint16_t texcoord[3] = {};
    std::uint16_t material = 0;
};

// Four (bone, weight) slots of one position; a bone of -1 in the file is stored as 0.
struct SkinWeight {
    std::int32_t bone[4] = {};
    float weight[4] = {};
};

// A rotation: x, y, z and the scalar part w. A fresh one is (0, 1, 0, 0).
struct Quaternion {
    float x = 0.0f, y = 1.0f, z = 0.0f, w = 0.0f;

    // The rotation as a row-vector matrix (translation zero).
    Matrix ToMatrix() const;
    // Spherical interpolation along the shorter arc (q2 negated when the dot product is negative); the
    // linear mix when the two are within 0.0001 of each other. Not normalised.
    static Quaternion Slerp(const Quaternion& q1, const Quaternion& q2, float t);
};

// Arccosine and sine in single precision.
float FloatAcos(float v);
float FloatSin(float v);
// Splits a row-vector matrix into the scale of its axes, a rotation (in the form ToMatrix builds) and
// the translation row; a mirrored matrix takes a negative x scale. False when an axis has no length
// (the rotation is then the identity).
bool matrix_decompose(const Matrix& m, Vector& scale, Quaternion& rotation, Vector& translation);

struct MeshBone {
    std::int32_t parent_index = -1;
    std::int32_t child_count = 0;
    std::uint32_t influence_count = 0;
    std::vector<std::int32_t> influenced_positions;
    std::vector<float> influence_weights;
    float translation[3] = {};
    std::string name;
    Quaternion rotation;
    MeshBone* parent = nullptr;
    Matrix bind_matrix; // the bone's offset matrix from the file
    Matrix skinning_matrix;
    Matrix pose_matrix;
    std::vector<MeshBone*> children; // in bone order
};

// One animation sequence stored in a mesh.
struct MeshSequence {
    std::string name;
    std::uint32_t frame_rate = 0;
    std::int16_t first_frame = 0;
    std::int16_t end_frame = 0;
    float unused[3] = {};
    std::uint32_t loop = 0;
    std::vector<Matrix> bone_matrices;
    std::vector<std::uint32_t> morph_positions;
    std::vector<float> morph_normals;
    float morph_box_min[3] = {};
    float morph_box_max[3] = {};
    float morph_pack_scale[3] = {};
};

// The bone pose of one frame of a skinned mesh.
struct SkinFrame {
    std::vector<Vector> translations;
    std::vector<Quaternion> rotations;
    std::int32_t sequence = 0; // its per-bone matrices are that sequence's
};

// What one material draws: its index range, and the span of vertices those indices use.
struct MeshDrawRange {
    std::uint32_t start_index = 0;
    std::uint32_t face_count = 0;
    std::uint32_t first_vertex = 0;
    std::uint32_t vertex_count = 0;
};

// Vertex type 4 of the graphics device.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float detail_uv[2];
};
static_assert(sizeof(MeshVertex) == 40);

// Vertex type 8: a MeshVertex without the detail pair, with the bones and weights of its position.
struct SkinnedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float bones[4];
    float weights[4];
};
static_assert(sizeof(SkinnedVertex) == 64);

// The 812 unit normals that indexed normals point into: the points of a geodesic sphere of frequency 9
// on the icosahedron.
inline constexpr int normal_table_size = 812;
extern const std::array<std::array<float, 3>, normal_table_size> normal_table;
// The entry nearest to v (squared distance), the first on a tie.
int nearest_normal_index(const float v[3]);

// The size of the model whose buffers are being built; it sets the detail repeat of the vertices.
extern float mesh_build_size;

// 1 while models are drawn lit; the navigation panel sets 0 while it draws an object's outline, and
// every material is then drawn with the plain position program.
extern int model_lighting;

// What Mesh::Draw did with one material, for the tools and the tests: the program role it drew with
// and what became of its glow map. Null when nobody watches.
enum class MeshRole { Pos, Dlight, DlightSpec, EnvmapBase, EnvmapSpec, Planet, SpecularAdd, SpecularAddSpec };
enum class MeshGlow { None, Queued, DrawnAtOnce };
struct MeshDrawTrace {
    const Mesh* mesh = nullptr;
    int material = 0;
    MeshRole role = MeshRole::Pos;
    MeshGlow glow = MeshGlow::None;
};
using MeshDrawTraceFn = void (*)(const MeshDrawTrace& trace);
extern MeshDrawTraceFn mesh_draw_trace;
// Whether the meshes drawn now show the glow of their glowing materials (off while a model whose glow
// level is 0 draws).
extern bool mesh_glow_on;

// Drops a mesh from the meshes whose dynamic buffers a device reset refills (its destructor calls it).
void mesh_forget_dynamic_buffer(Mesh* mesh);

// The mesh block's counted strings: a u32 length L, then L bytes ending in a zero. A length of 0 gives
// "NULLSTRING" and reads nothing more; a length above 260 is refused (false) like a truncated string.
inline constexpr std::uint32_t counted_string_limit = 260;
bool read_counted_string(ByteReader& in, std::string& out);

class Mesh {
  public:
    static constexpr int vertex_stride = 40; // bytes per drawable vertex; the position is its first 12

    Mesh() = default;
    explicit Mesh(const char* mesh_name) : name(mesh_name ? mesh_name : "") {}
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    // Releases the textures and buffers on the graphics device.
    virtual ~Mesh();

    std::uint8_t skinned = 0; // set before the header is read, for the root mesh of a skinned file
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t position_count = 0;
    std::int32_t texcoord_count = 0;
    std::uint8_t tree = 0;          // the root mesh of a model whose name begins with "tree_"
    std::uint8_t two_materials = 0; // set by MergeIntoAtlas
    std::int32_t face_count = 0;
    std::int32_t extension_count = 0;
    std::int32_t sequence_count = 0;
    std::uint32_t spare_count = 0;
    std::int32_t bone_count = 0;
    std::int32_t material_count = 0;
    // The current pose; frame_b counts frames while they are read.
    std::int32_t frame_a = 0;
    std::int32_t frame_b = 0;
    float blend = 0.0f;
    float box_min[3] = {};
    float box_max[3] = {};

    std::vector<float> texcoords;                // (u, v) pairs; freed once buffers are built
    std::vector<std::uint32_t> packed_positions; // flag 0x1
    std::vector<float> positions;                // three per position without flag 0x1
    float pack_scale[3] = {};
    std::vector<std::uint16_t> normal_indices; // flag 0x2: one per position
    std::vector<float> normals;                // three per position, or per face corner with flag 0x100
    std::vector<MeshFace> faces;               // freed once buffers are built
    std::vector<std::array<std::uint8_t, 12>> extensions;
    std::vector<MeshSequence> sequences;
    std::vector<MeshMaterial> materials;
    std::vector<std::array<std::string, 6>> texture_names; // the file names read per slot, parallel to materials

    // Animation storage, filled by the animation reader.
    std::vector<std::uint32_t> frame_packed_positions;
    std::vector<float> frame_positions;
    std::vector<std::uint16_t> frame_normal_indices;
    std::vector<float> frame_normals;
    std::vector<SkinFrame> skin_frames;
    std::vector<Matrix> frame_matrices;
    std::vector<float> frame_box_min, frame_box_max, frame_pack_scales;
    std::int32_t last_morph_sequence = -1;

    std::vector<SkinWeight> skin_weights; // one per position
    std::vector<MeshBone> bones;

    // The drawable form.
    std::vector<MeshVertex> vertices;
    std::vector<SkinnedVertex> skinned_vertices;
    std::vector<std::uint16_t> indices; // three per triangle
    std::int32_t vertex_buffer = -1;
    std::int32_t index_buffer = -1;
    std::vector<std::uint16_t> vertex_positions; // the position index of each vertex
    std::vector<MeshDrawRange> draw_ranges;      // one per material
    std::int32_t vertex_count = 0;
    std::int32_t triangle_count = 0; // the faces at build time (the index face count)
    bool buffers_built = false;

    std::int32_t body_size = 0; // bytes the body took in the file

    const char* GetName() const { return name.c_str(); }
    // Position of drawable vertex i (model axes).
    void GetVertexPosition(int i, float out[3]) const;
    void SetVertexPosition(int i, const float position[3]);
    // Sets the drawable vertex and triangle counts (vertices and indices cleared).
    void Allocate(int vertices_wanted, int triangles_wanted);
    // box_min and box_max from the drawable vertices (both zero without vertices).
    void ComputeBounds();

    // The mesh block. Both answer false for data that cannot be read (truncated, a string above 260
    // bytes, bones that do not fit); the caller then refuses the model.
    bool ReadHeader(ByteReader& in);
    bool ReadBody(ByteReader& in);
    // Merges identical materials, sorts the faces by material (stable) and counts them per material.
    void GroupFacesByMaterial();
    // Packs the textures of the materials into one atlas (the root mesh of a tree model).
    void MergeIntoAtlas();

    // Position p unpacked or copied (model units).
    void GetPosition(int p, float out[3]) const;
    static void ComputePackScale(const float minimum[3], const float maximum[3], float scale[3]);
    // Step counts of a point in the box: each clamped to its field, a flat axis gives 0.
    static std::uint32_t PackPosition(const float p[3], const float minimum[3], const float maximum[3]);

    // The drawable form and the device buffers (ids -1 without a device).
    void BuildBuffers();
    void UploadVertices();
    // Storage for the animation (the animation reader): `sequences_wanted` sequence records and
    // `frames_wanted` frames; the records are filled from index 0 on, whatever the header counted.
    void AllocateAnimation(int sequences_wanted, int frames_wanted);
    // The next sequence's k frames from the animation stream (a skinned mesh hands over to
    // ReadSkinnedFrames). False, with nothing counted, when the stream fails, the table is full or
    // the frames do not fit the storage; what was stored of the frames is then overwritten later.
    bool ReadFrames(ByteReader& in, int k);
    bool ReadSkinnedFrames(ByteReader& in, int k);
    // The k frames just read become the next sequence of the table, from the frame cursor on.
    void CountSequence(int k);
    // The frames stored (the storage's size) and filled (the running frame cursor).
    int FrameCapacity() const { return static_cast<int>(frame_matrices.size()); }
    // Puts the mesh into the pose between frames a and b: the vertices of a vertex-keyframed mesh, the
    // bones of a skinned one.
    void AnimateVertices(int a, int b, float blend);
    // Skinned meshes: the bones in the matrix form (skinning matrices), and the morph step.
    void InterpolateFrame(int a, int b, float blend);
    // Skinned meshes: the pose unless it is current; `forced` poses in the quaternion form.
    void BlendFrames(int a, int b, float blend, bool forced);
    // After a device reset: every live mesh with a dynamic vertex buffer copies its vertices into it again.
    static void RestoreDynamicBuffers();

    // Drawing, with the model-world, world-view and projection matrices of the graphics device.
    // Every material with its base texture through the shader manager's roles; glowing materials are
    // queued for the glow passes or get their glow layer at once. `opaque` 0 draws blended and
    // alpha-tested with the plain position program.
    void Draw(std::uint8_t opaque);
    // All faces in one draw with the fixed pipeline and the states the caller set.
    void DrawGeometry();
    // The same without culling and lighting.
    void DrawGeometryUnlit();
    // In the pose (a, b, blend), all faces with the states the caller set.
    void DrawAnimated(int a, int b, float blend);
    // The material's glow map blended over its base texture (the high-quality glow pass).
    void DrawGlowMaterial(int material);
    // The material's opaque glow layer: its glow map modulated by its base texture.
    void DrawGlowLayer(int material);
    // A rigid mesh through the cloak and hyperjump programs of the special-effects manager.
    void DrawCloaked(float amount);
    void DrawHyperjump(float phase);
    // A skinned mesh with the bone-blending programs.
    void DrawSkinned();
    // A skinned mesh dissolving by `amount` (0..1 and beyond); nothing for a rigid mesh.
    void DrawSkinnedDissolve(float amount);
    // The skinned form of DrawAnimated, once the pose is set.
    void DrawAnimatedSkinned();
    // One material's range through the programmable path, with the states and program already set.
    void DrawRange(int material);

    int AddRef() { return ++ref_count_; }
    // Drops one reference; at zero the mesh leaves the mesh cache and deletes itself. The references
    // left.
    int Release();
    int RefCount() const { return ref_count_; }

  private:
    // The bones of pose (a, b, t); `quaternion_form` also turns each skinning matrix back into the
    // rotation and translation the quaternion programs take.
    void PoseBones(int a, int b, float t, bool quaternion_form);
    // A skinned sequence's morph target, or the rest shape, when frame a's sequence changed.
    void MorphStep(int a);
    bool ReadMaterials(ByteReader& in);
    bool ReadBones(ByteReader& in);
    void DropUnusableFaces();
    void ReleaseTextures(std::vector<MeshMaterial>& list);

    int ref_count_ = 0;
};

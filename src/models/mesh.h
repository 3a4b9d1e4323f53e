#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The geometry of a model node, shared between the nodes of every loaded copy of a model and counted:
// each node that uses a mesh holds one reference. The collision code reads the positions (model axes)
// at the start of each 40-byte vertex and the triangles as three 16-bit indices each.
class Mesh {
  public:
    static constexpr int vertex_stride = 40; // bytes per vertex; the position is its first 12 bytes

    Mesh() = default;
    explicit Mesh(const char* mesh_name) : name(mesh_name ? mesh_name : "") {}
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    virtual ~Mesh() = default;

    std::string name;
    std::uint32_t flags = 0; // bit 0: collide as its box
    int triangle_count = 0;
    int vertex_count = 0;
    float box_min[3] = {};
    float box_max[3] = {};
    std::vector<std::uint8_t> vertices; // vertex_count x vertex_stride bytes
    std::vector<std::uint16_t> indices; // three per triangle

    const char* GetName() const { return name.c_str(); }
    // Position of vertex i (model axes).
    void GetVertexPosition(int i, float out[3]) const;
    void SetVertexPosition(int i, const float position[3]);
    // Sets the vertex and triangle counts (vertices and indices cleared) and recomputes nothing else.
    void Allocate(int vertices_wanted, int triangles_wanted);
    // box_min and box_max from the vertex positions (both zero without vertices).
    void ComputeBounds();

    void AddRef() { ++ref_count_; }
    // Drops one reference; the mesh deletes itself at zero. Returns the references left.
    int Release();
    int RefCount() const { return ref_count_; }

  private:
    int ref_count_ = 0;
};

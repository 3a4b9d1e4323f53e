#pragma once
#include <cstdint>
#include <string>

class Mesh;
class ModelNode;

// The ".3D" model file: a magic number, a version, the root node record (its PivotTM rows, its child
// count, its mesh block, then its children's records, depth first), then the tag section.
inline constexpr std::uint32_t model_magic = 0x0B6AD3D6u;
inline constexpr std::uint32_t model_magic_skinned = 0x3000CEA5u;
inline constexpr std::int16_t model_lowest_version = 11;
inline constexpr std::uint32_t tag_entry_signature = 0x0023441Eu;

// State of the model being read: the name it is loaded by (part of the mesh cache key) and the texture
// loaded in place of every texture the file names (null when none).
extern std::string model_load_name;
extern const char* model_texture_override;

// The mesh cache key of the node's mesh: "<model>:<root mesh>.<...>.<node mesh>.(<positions>,<faces>):"
// followed by the graphics device's serial in hexadecimal.
std::string mesh_cache_key(const ModelNode* node, const Mesh* mesh);

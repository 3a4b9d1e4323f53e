#pragma once
// The keyframe animation files of a model: the sequence list NAME.ini and the frame data (one NAME.3DM,
// or the file a "[X]" line names, or one ".3D" file per sequence), read into the meshes of a tree.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ModelNode;

// Finds a file by name and copies its bytes; false when there is none.
using AnimationFileLookup = std::function<bool(const std::string& name, std::vector<std::uint8_t>& bytes)>;

// The model resource set's lookup (archive_main, then archive_fallback), as models are found.
bool animation_file_from_model_set(const std::string& name, std::vector<std::uint8_t>& bytes);

// The model name with the text after its last "." replaced by `extension` ("ini", "3DM").
std::string animation_file_name(const std::string& model_name, const char* extension);

// Lines of a sequence list are read up to this many characters; the rest of a longer line is dropped.
inline constexpr std::size_t animation_list_line_limit = 1023;
// Frames a list may announce: frame indices are 16-bit in the sequence records.
inline constexpr std::int32_t animation_frame_limit = 32767;

// Reads the list and the frame data into a freshly read tree (the root's counts, every mesh's
// sequences and frames).
void read_keyframe_animation(ModelNode& root, const std::string& model_name, const AnimationFileLookup& find);
// Counts the list again for a tree whose meshes already hold their frames (from the mesh cache).
void read_animation_counts(ModelNode& root, const std::string& model_name, const AnimationFileLookup& find);

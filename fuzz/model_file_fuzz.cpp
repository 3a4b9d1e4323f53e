// Fuzz target: the model file reader (".3D": node records, mesh blocks of every form, bones, the tag
// section), read twice by one name so that the second load takes its meshes from the mesh cache, and
// the tag section written back.
#include "fuzz_support.h"

#include "platform/byte_reader.h"
#include "models/mesh_cache.h"
#include "models/model_node.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void walk(const ModelNode* node)
{
    for (const ModelNodeTag* t = node->tags; t; t = t->next) (void)t->Format();
    for (int i = 0; i < node->ChildCount(); ++i) walk(node->GetChild(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto first = std::make_unique<ModelNode>();
    auto second = std::make_unique<ModelNode>();
    fuzz_read_until_fatal([&] {
        ByteReader in(data, size);
        if (!first->Read(in, "fuzz.3D", nullptr, false)) return;
        walk(first.get());
        ByteWriter tags;
        first->WriteTags(tags);
        ByteReader again(data, size);
        second->Read(again, "fuzz.3D", nullptr, false);
    });
    first.reset();
    second.reset();
    // Every mesh goes with the last node that holds it.
    if (!mesh_cache.empty()) std::abort();
    return 0;
}

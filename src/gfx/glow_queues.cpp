// The glow queues of the shader manager: what the model drawing hands over for the glow passes.
#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"

namespace {

// A material's glow map carries the glow flag of TextureDB.ini: its glow is drawn with the model.
bool glow_flagged(const Mesh* mesh, int material)
{
    // A null mesh or an index outside its materials counts as not flagged, so the queue calls keep
    // such an item. These checks must come before the materials are indexed.
    if (!mesh || material < 0 || std::size_t(material) >= mesh->materials.size()) return false;
    return gfx_device && gfx_device->GetTextureGlow(mesh->materials[std::size_t(material)].textures[4]);
}

} // namespace

// An occluder: the passes draw it into the depth buffer before anything that glows, so that it
// hides the glow behind it. The mesh must outlive the queue entry, since it is drawn later.
void ShaderManager::QueueMesh(Mesh* mesh, const Matrix& model_view)
{
    GlowQueueItem item;
    item.mesh = mesh;
    item.matrix = model_view;
    occluder_items.push_back(item);
}

void ShaderManager::QueueAnimatedMesh(Mesh* mesh, ModelNode* node, const Matrix& model_view)
{
    GlowQueueItem item;
    item.mesh = mesh;
    item.node = node;
    item.matrix = model_view;
    occluder_items.push_back(item);
}

// DrawGlowPasses calls DrawAnimated with these poses, except that a pose_a of -1 selects the plain
// DrawGeometry.
void ShaderManager::QueueMeshWithParams(Mesh* mesh, const Matrix& model_view, int pose_a, int pose_b, float pose_blend)
{
    GlowQueueItem item;
    item.mesh = mesh;
    item.matrix = model_view;
    item.pose_a = pose_a;
    item.pose_b = pose_b;
    item.pose_blend = pose_blend;
    occluder_items.push_back(item);
}

void ShaderManager::QueueMaterial(Mesh* mesh, int material, const Matrix& model_view)
{
    if (glow_flagged(mesh, material)) return;
    GlowQueueItem item;
    item.mesh = mesh;
    item.material = material;
    item.matrix = model_view;
    glow_material_items.push_back(item);
}

// Only the high quality pass draws this queue. It sets the matrix, runs the callback if there is
// one, then draws the material, so the callback can still change state for that draw.
void ShaderManager::QueueGlowMaterial(Mesh* mesh, int material, const Matrix& model_view, GlowCallback callback,
                                      float argument)
{
    if (glow_flagged(mesh, material)) return;
    GlowQueueItem item;
    item.mesh = mesh;
    item.material = material;
    item.matrix = model_view;
    item.callback = callback;
    item.callback_argument = argument;
    glow_callback_items.push_back(item);
}

void ShaderManager::QueueNode(ModelNode* node, const Matrix& model_view)
{
    GlowQueueItem item;
    item.node = node;
    item.matrix = model_view;
    beam_node_items.push_back(item);
}

// DrawGlowPasses reads the queues without emptying them, so whatever is not cleared here is drawn
// again by the next pass.
void ShaderManager::ClearQueues()
{
    glow_callback_items.clear();
    glow_material_items.clear();
    beam_node_items.clear();
    occluder_items.clear();
    SpecialFxManager::Instance()->ClearBeams();
}

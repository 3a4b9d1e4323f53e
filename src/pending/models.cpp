// Placeholders of the model files.
#include "models/mesh.h"
#include "models/model_node.h"
#include "models/instance_list.h"
#include "models/model_preload.h"
#include "models/skinned_mesh_renderer.h"
#include "pending/pending.h"

#include <string>

// Until the model files are read, every model is a single node holding a 2 x 2 x 2 box.
ModelNode* ModelNode::CreateFromFile(const char* model_name, const char* texture_override, bool optimise)
{
    ORVAX_PENDING();
    (void)texture_override;
    (void)optimise;
    ModelNode* root = new ModelNode;
    std::string cut = model_name ? model_name : "";
    const std::size_t dot = cut.rfind('.');
    if (dot != std::string::npos) cut.resize(dot);
    root->name = cut;

    Mesh* box = new Mesh("box");
    box->Allocate(8, 12);
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
        box->SetVertexPosition(i, p);
    }
    // Two triangles per face, corners numbered by the bits x = 1, y = 2, z = 4.
    static const std::uint16_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                               {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k) box->indices[t * 3 + k] = faces[t][k];
    box->ComputeBounds();
    root->SetMesh(box);
    root->box_min = Vector(box->box_min[0], box->box_min[1], box->box_min[2]);
    root->box_max = Vector(box->box_max[0], box->box_max[1], box->box_max[2]);
    root->UpdateMatrices(0.0f);
    Vector minimum(1e20f, 1e20f, 1e20f);
    Vector maximum(-1e20f, -1e20f, -1e20f);
    root->ComputeBounds(minimum, maximum);
    return root;
}

void preload_all_models()
{
    ORVAX_PENDING();
}
void preload_crew_models()
{
    ORVAX_PENDING();
}
void free_preloaded_models()
{
    ORVAX_PENDING();
}
void free_crew_models()
{
    ORVAX_PENDING();
}
void ModelNode::SetTimedEffect(int, float, int, const char*)
{
    ORVAX_PENDING();
}
void ModelNode::SetTimedEffectDuration(float)
{
    ORVAX_PENDING();
}
void ModelNode::SetElectricity(bool)
{
    ORVAX_PENDING();
}

std::vector<ModelNode*> LoadInstanceList(const char*)
{
    ORVAX_PENDING();
    return {};
}
std::vector<std::string> ReadInstanceNames(const char*)
{
    ORVAX_PENDING();
    return {};
}

float ModelNode::EffectProgress() const
{
    ORVAX_PENDING();
    return 1.0f;
}
float ModelNode::GetFrame(int) const
{
    ORVAX_PENDING();
    return 0.0f;
}

SkinnedMeshRenderer* SkinnedMeshRenderer::Instance()
{
    ORVAX_PENDING();
    static SkinnedMeshRenderer renderer;
    return &renderer;
}
void SkinnedMeshRenderer::CreateShaders()
{
    ORVAX_PENDING();
    pending_record("SkinnedMeshRenderer::CreateShaders", this);
}
void SkinnedMeshRenderer::ReleaseShaders()
{
    ORVAX_PENDING();
    pending_record("SkinnedMeshRenderer::ReleaseShaders", this);
}

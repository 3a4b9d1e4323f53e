// Placeholders of the model code that later work builds: animation, optimisation, effects, preloading
// and instance lists.
#include "models/instance_list.h"
#include "models/breakup.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "models/model_preload.h"
#include "pending/pending.h"
#include <cstdio>

#include <string>

void ModelNode::ResetEffects()
{
    ORVAX_PENDING();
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
void ModelNode::SetTimedEffect(int, float, int, const char*, int, int, int)
{
    ORVAX_PENDING();
}
void ModelNode::SetTimedEffectDuration(float)
{
    ORVAX_PENDING();
}
// Recorded, so tests and traces see the fire's controller made.
void ModelNode::SetEffectController(bool on)
{
    ORVAX_PENDING();
    pending_record("ModelNode::SetEffectController", this, nullptr, on ? 1 : 0);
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

// Until the timed effects run, an effect is over at once; a test or a run may hold it, in thousandths.
float ModelNode::GetTimedEffectProgress() const
{
    ORVAX_PENDING();
    return static_cast<float>(pending_answer("ModelNode::GetTimedEffectProgress", 1000)) * 0.001f;
}

void model_start_breakup(ModelNode*, float scale, float fall_acceleration)
{
    ORVAX_PENDING();
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.1f", scale, fall_acceleration);
    pending_record("model_start_breakup", nullptr, nullptr, 0, line);
}

void ModelNode::StepTimedEffect(std::uint32_t now, float&)
{
    ORVAX_PENDING();
    pending_record("ModelNode::StepTimedEffect", this, nullptr, now);
}
Matrix ModelNode::BreakupFlight()
{
    ORVAX_PENDING();
    pending_record("ModelNode::BreakupFlight", this);
    return Matrix();
}
void ModelNode::BuildTimedEffectCoordinates()
{
    ORVAX_PENDING();
    pending_record("ModelNode::BuildTimedEffectCoordinates", this);
}
void ModelNode::DrawTimedEffect(std::uint8_t opaque)
{
    ORVAX_PENDING();
    pending_record("ModelNode::DrawTimedEffect", this, nullptr, opaque);
}

void ModelNode::AdvanceBreakup(float)
{
    ORVAX_PENDING();
}
int ModelNode::ReadExplosionPoints(std::istream&, const char* section, bool)
{
    ORVAX_PENDING();
    pending_record("ReadExplosionPoints", nullptr, nullptr, 0, section);
    return 1;
}

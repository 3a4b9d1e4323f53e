// Placeholders of the model code that later work builds: optimisation and the node effects.
#include "models/mesh.h"
#include "models/model_node.h"
#include "pending/pending.h"

#include <string>

bool ModelNode::Optimize()
{
    ORVAX_PENDING();
    return false;
}

void ModelNode::SetVisible(bool on)
{
    ORVAX_PENDING();
    pending_record("ModelNode::SetVisible", this, nullptr, on ? 1 : 0);
}

void ModelNode::SetElectricity(bool)
{
    ORVAX_PENDING();
}
// Recorded, so tests and traces see the shimmer switched.
void ModelNode::SetTurretBeam(bool on)
{
    ORVAX_PENDING();
    pending_record("ModelNode::SetTurretBeam", this, nullptr, on ? 1 : 0);
}

void ModelNode::SpawnSpiral(bool on)
{
    ORVAX_PENDING();
    pending_record("ModelNode::SpawnSpiral", this, nullptr, on ? 1 : 0);
}

// The node's effects in its drawing.
void ModelNode::DrawAttachedEffects()
{
    ORVAX_PENDING();
    pending_record("ModelNode::DrawAttachedEffects", this);
}
void ModelNode::DrawBoltArc()
{
    ORVAX_PENDING();
    pending_record("ModelNode::DrawBoltArc", this);
}
void ModelNode::DrawTurretBeam()
{
    ORVAX_PENDING();
    pending_record("ModelNode::DrawTurretBeam", this);
}
int ModelNode::SpawnEffect(bool effects)
{
    ORVAX_PENDING();
    pending_record("ModelNode::SpawnEffect", this, nullptr, effects ? 1 : 0);
    return 0;
}

#pragma once

class ModelNode;
struct WorldObject;

// Sets an object's orientation and position from a model node's transform, in game axes.
void object_set_from_node_transform(ModelNode* node, WorldObject* object);

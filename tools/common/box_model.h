#pragma once

class ModelNode;

// A one-node model holding a box mesh between two corners (model axes): 8 vertices and 12 triangles
// wound so that their normals point outward; with collide_as_box the mesh asks the collision code to
// take it as its box. The caller owns the node.
ModelNode* box_model(const double lo[3], const double hi[3], bool collide_as_box);

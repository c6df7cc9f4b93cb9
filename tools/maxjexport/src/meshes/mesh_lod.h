// Level-of-detail groups of meshes: a placeholder node whose children are detail nodes named "mesh_lod", a
// level digit 1 to 9 and at least one more character. The mesh manager exports such a group as one engine
// level-of-detail holder whose levels are the detail nodes' meshes, in the group's frame.
#pragma once

#include "jutils/string.h"

class INode;

// A placeholder with a child that has a detail-node name.
bool isMeshLodGroup(INode* node);
// The node's name is a detail-node name: its level and what follows the digit, when asked for.
bool parseMeshLodName(INode* node, int* level = nullptr, Utils::String* rest = nullptr);
// The engine name of a mesh node: "mesh_lod", the level plus one, "_" and the parent's name for a detail node;
// the node's own name otherwise.
Utils::String meshLodNodeName(INode* node);

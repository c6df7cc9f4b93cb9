// Level-of-detail groups of meshes: a placeholder node whose children are detail nodes named "mesh_lod", a
// level digit 1 to 9 and at least one more character. The mesh manager exports such a group as one engine
// level-of-detail holder whose levels are the detail nodes' meshes, in the group's frame.
#pragma once

#include <vector>

#include "jserver/lodholder.h"
#include "jutils/string.h"

class INode;
class JExport;

// A placeholder with a child that has a detail-node name.
bool isMeshLodGroup(INode* node);
// The node's name is a detail-node name: its level and what follows the digit, when asked for.
bool parseMeshLodName(INode* node, int* level = nullptr, Utils::String* rest = nullptr);
// The engine name of a mesh node: "mesh_lod", the level plus one, "_" and the parent's name for a detail node;
// the node's own name otherwise.
Utils::String meshLodNodeName(INode* node);

// What mesh and skin detail nodes share, `prefix` being "mesh_lod" or "skin_lod": the name test, the name of a
// group's level n (prefix, n, "_", the group's name), a detail node's engine name (its level plus one), the
// detail nodes of a group by level (false after the error when a level is missing, the children that are no
// detail nodes skipped with a warning), and the holder of that name found (after the error) or made.
bool parseLodName(INode* node, const char* prefix, int* level, Utils::String* rest);
Utils::String lodLevelName(const char* prefix, int level, const char* groupName);
Utils::String lodNodeName(INode* node, const char* prefix);
bool collectLodLevels(INode* group, const char* prefix, std::vector<INode*>& levels);
J::LodHolder findOrCreateLodHolder(JExport& run, const Utils::String& name, INode* node);

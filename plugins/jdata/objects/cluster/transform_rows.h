// What the cluster's rows and its transforms' rows list, and bringing a node's rows in line with it: the
// transform rows of the wanted indices stay, the others go, and the missing ones are added in order; the
// same for the rows of the geometries attached to a transform. Indices are struck through a set, so that a
// cluster of many transforms populates in time proportional to its size.
#pragma once

#include <vector>

#include "jserver/cluster.h"
#include "jserver/geom.h"

namespace JEditor {

class TreeItem;

// The indices of the cluster's root transforms, in order.
std::vector<unsigned int> rootTransforms(const J::Cluster& cluster);
// The indices of the transforms whose parent is `parent`, in order.
std::vector<unsigned int> childTransforms(const J::Cluster& cluster, unsigned int parent);
// The valid, persistent geometries attached to the transform, in order; none when it cannot be reached.
std::vector<J::Geom> attachedGeoms(const J::Cluster& cluster, unsigned int index);

// The item's node shows a transform row for each of the indices, in order; other kinds of rows stay.
void showTransformRows(TreeItem& item, const J::Cluster& cluster, const std::vector<unsigned int>& indices);
// The item's node shows a row for each geometry, made by its builder or the "Unknown" one; rows of other
// objects go, and rows that are not object rows stay.
void showGeomRows(TreeItem& item, const std::vector<J::Geom>& geoms);

}  // namespace JEditor

// What names a cluster's transforms: the design name of each, kept in the knowledge base as the answer to
// (cluster, "_Tools_ClusterIdx_<index>"), and the animation markups that jgamedev's heart target of the
// cluster places on each, in the target's order.
#pragma once

#include <QtCore/QStringList>

#include <map>

#include "jserver/cluster.h"

namespace JEditor {

// Null when the cluster has no such fact.
QString transformDesignName(const J::Cluster& cluster, unsigned int index);
// The markup names by transform index, read by index from one heart target; empty without a target.
std::map<unsigned int, QStringList> transformMarkups(const J::Cluster& cluster);

}  // namespace JEditor

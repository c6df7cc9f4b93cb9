// The rows below a warehouse node brought in line with a list of concepts: a row whose concept is in the list
// stays and takes that entry, every other row goes, and the entries left get new rows made by the warehouse's
// builder, in list order. The concepts are hashed, so that a warehouse of many objects syncs in linear time.
#pragma once

#include <vector>

#include "jserver/concept.h"

namespace JEditor {

class JObjectItemBuilder;
class TreeNode;

void syncWarehouseRows(TreeNode& node, JObjectItemBuilder& builder, const std::vector<J::Concept>& concepts);

}  // namespace JEditor

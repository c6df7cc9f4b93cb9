// Bringing the rows below a tree node in line with what should be shown there, keeping the rows that stay
// (and so their open state and their own children): the rows of engine objects by their concepts, the rows
// that child-item builders make by their `sameAs`.
#pragma once

#include <vector>

#include "jemanager/tree_item.h"
#include "jserver/concept.h"
#include "jutils/vector.h"

namespace JEditor {

class TreeNode;

// The tree node that shows the item; null while it has none.
TreeNode* treeNodeOf(TreeItem& item);

// The concepts of the objects that belong below a node: those whose object is valid and not internal.
std::vector<J::Concept> shownConcepts(const Utils::Vector<J::Concept>& concepts);

// Removes the object rows whose concept is not among `concepts`, or beyond the times it is listed there, and
// adds a row for each listing not shown yet, made by the builder of its class (the "Unknown" builder when the
// class has none). Other rows stay.
void showConcepts(TreeNode& node, const std::vector<J::Concept>& concepts);

// Removes the child-builder rows that no new item is the same as, and adds the new items that no row is the
// same as. Other rows stay.
void showChildItems(TreeNode& node, const std::vector<Utils::Ref<TreeItem>>& items);

// The row of the object's concept directly below the node; null when there is none.
TreeNode* rowOfConcept(TreeNode& node, const J::Concept& concept);

}  // namespace JEditor

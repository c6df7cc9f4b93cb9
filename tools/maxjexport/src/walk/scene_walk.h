// Counting the nodes of a subtree without recursion, for the pre-scan and for the nodes a walk skips.
#pragma once

#include <stdint.h>

class INode;

// The node and all of its descendants.
uint32_t countSubtree(INode* node);

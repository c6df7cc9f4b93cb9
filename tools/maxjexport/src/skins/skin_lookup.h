// Where a node's skin is found: the first Skin modifier in the derived objects over the node's object, its
// skin interface with the bones in slot order, and the context data that holds the node's points with their
// bone assignments.
#pragma once

#include "jutils/vector.h"

class INode;
class ISkin;
class Modifier;

// The first Skin modifier, walking the node's object reference while it is a derived object; null for none.
Modifier* findSkinModifier(INode* node);
// The Skin modifier's skin interface; null without one.
ISkin* skinOfNode(INode* node);
bool hasSkinModifier(INode* node);
// The bones of the slots that hold one, in slot order.
Utils::Vector<INode*> collectBones(ISkin* skin);

/*
 * Finds a node's Skin modifier by going down its chain of derived objects, then gets the skin
 * interface and bones from it.
 */
#include "skins/skin_lookup.h"

#include "maxsdk/inode.h"
#include "maxsdk/modifiers.h"

Modifier* findSkinModifier(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  while (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
    IDerivedObject* derived = static_cast<IDerivedObject*>(object);
    // Index 0 is the top of the modifier stack, so the uppermost Skin modifier wins.
    for (int i = 0; i < derived->NumModifiers(); ++i) {
      Modifier* modifier = derived->GetModifier(i);
      if (modifier && modifier->ClassID() == SKIN_CLASSID) return modifier;
    }
    object = derived->GetObjRef();
  }
  return nullptr;
}

ISkin* skinOfNode(INode* node) {
  Modifier* modifier = findSkinModifier(node);
  return modifier ? static_cast<ISkin*>(modifier->GetInterface(I_SKIN)) : nullptr;
}

bool hasSkinModifier(INode* node) { return findSkinModifier(node) != nullptr; }

Utils::Vector<INode*> collectBones(ISkin* skin) {
  Utils::Vector<INode*> bones;
  for (int slot = 0; skin && slot < skin->GetNumBones(); ++slot) {
    // Empty slots are dropped, so positions here are not slot numbers: slots A, empty, B give A
    // and B at 0 and 1.
    if (INode* bone = skin->GetBone(slot)) bones.add(bone);
  }
  return bones;
}

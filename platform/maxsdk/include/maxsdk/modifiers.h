// Modifiers and the derived objects that stack them over a node's base object, and the two interfaces of the
// Skin modifier: its bones in slot order, and for a node it deforms, the points with their bone assignments
// and weights.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/object.h"

class INode;

// The super class of a derived object.
#define GEN_DERIVOB_CLASS_ID 2u
#define SKIN_CLASSID Class_ID(9815843, 87654)
// The identifier of the Skin modifier's interface.
#define I_SKIN 0x00010000u

class MAXSDK_API Modifier {
 public:
  virtual ~Modifier();
  virtual Class_ID ClassID() = 0;
  // The modifier's interface of that identifier, or null.
  virtual void* GetInterface(DWORD /*id*/) { return nullptr; }
};

// A node's object reference with modifiers over it, the first modifier applied last.
class MAXSDK_API IDerivedObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(GEN_DERIVOB_CLASS_ID, 0); }
  virtual int NumModifiers() = 0;
  // Null past the last.
  virtual Modifier* GetModifier(int index) = 0;
  // The object the modifiers apply to: a base object or another derived object.
  virtual Object* GetObjRef() = 0;
};

// What a Skin modifier holds for one node: its points (the mesh's vertices) and their bone assignments, each
// a bone slot of the modifier with a weight.
class MAXSDK_API ISkinContextData {
 public:
  virtual ~ISkinContextData();
  virtual int GetNumPoints() = 0;
  virtual int GetNumAssignedBones(int point) = 0;
  // -1 and 0 outside the point's assignments.
  virtual int GetAssignedBone(int point, int assignment) = 0;
  virtual float GetBoneWeight(int point, int assignment) = 0;
};

class MAXSDK_API ISkin {
 public:
  virtual ~ISkin();
  virtual int GetNumBones() = 0;
  // The bone of the slot; null for an empty slot.
  virtual INode* GetBone(int slot) = 0;
  // Null for a node the modifier does not deform.
  virtual ISkinContextData* GetContextInterface(INode* node) = 0;
};

// The host's Skin modifier and the derived object that holds modifiers over a node's mesh. The modifier's
// bones stand in slot order (an empty slot, which only code makes, holds no node), and for each node it
// deforms it keeps the mesh's points with their bone assignments.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/modifiers.h"

namespace MaxHost {

struct BoneAssignment {
  int bone = 0;  // the modifier's slot
  float weight = 0.0f;
};

class MAXSDK_API SkinModifier : public Modifier, public ISkin {
 public:
  SkinModifier();
  ~SkinModifier() override;

  Class_ID ClassID() override { return SKIN_CLASSID; }
  void* GetInterface(DWORD id) override;
  int GetNumBones() override { return static_cast<int>(bones_.size()); }
  INode* GetBone(int slot) override;
  ISkinContextData* GetContextInterface(INode* node) override;

  // A slot after the others; null makes an empty one.
  void addBone(INode* bone) { bones_.push_back(bone); }
  // The node's points, each with its assignments in order.
  void setPoints(INode* node, std::vector<std::vector<BoneAssignment>> points);

 private:
  class Context;

  std::vector<INode*> bones_;
  std::map<INode*, std::unique_ptr<Context>> contexts_;
};

class MAXSDK_API DerivedObject : public IDerivedObject {
 public:
  explicit DerivedObject(std::shared_ptr<Object> base) : base_(std::move(base)) {}

  int NumModifiers() override { return static_cast<int>(modifiers_.size()); }
  Modifier* GetModifier(int index) override;
  Object* GetObjRef() override { return base_.get(); }

  // A modifier applied before the ones there.
  void addModifier(std::shared_ptr<Modifier> modifier) { modifiers_.push_back(std::move(modifier)); }

 private:
  std::shared_ptr<Object> base_;
  std::vector<std::shared_ptr<Modifier>> modifiers_;
};

}  // namespace MaxHost

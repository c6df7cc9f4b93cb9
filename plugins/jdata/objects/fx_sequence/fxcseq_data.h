// The property snapshot of an fx class sequence: its uses in order, each the used class by concept name with
// the life, its range and its distribution, compared exactly. Written back, a different count of uses
// replaces them all and a different use is replaced in place; either way the tree rebuilds the sequence's
// children once. A use whose class name no longer names a class is left out rather than written as a use of
// no class.
#pragma once

#include <QtCore/QString>

#include <vector>

#include "jserver/fx_class.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class FXCSeqData : public JObjectDataImpl {
 public:
  struct Use {
    // Empty for a class that was not stored.
    QString className;
    float life = 0.0f;
    float lifeRange = 0.0f;
    J::FxClass::distribution lifeDistribution = J::FxClass::kUniform;

    bool operator==(const Use& other) const;
  };

  FXCSeqData();
  ~FXCSeqData() override;

  // No uses for an object that is no sequence.
  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  const std::vector<Use>& uses() const { return uses_; }
  std::vector<Use>& uses() { return uses_; }

 private:
  std::vector<Use> uses_;
};

}  // namespace JEditor

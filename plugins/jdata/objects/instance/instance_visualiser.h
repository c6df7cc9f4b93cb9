// The visualiser of an instance in the 3-D screens: the cages round the instance's box, in its own frame and
// in the world's, in the colours of a mark by the user or of the active instance, each shown and pickable as
// the instance visualisation preferences say. What it draws lives in the run time's transient database.
#pragma once

#include <memory>

#include "jejwidgets/visualisee.h"

namespace JEditor {

class InstanceVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  InstanceVisualiser(VisType type, InstanceVisualisee* visualisee);
  ~InstanceVisualiser() override;

  void unplug() override;
  void replug() override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor

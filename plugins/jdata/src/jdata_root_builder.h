// The root builder of the scene-data tree ("vesk/core/jdata" among the tree's root items): the top-level item
// under which the tree shows the objects of the open scene-data files.
#pragma once

#include "jemanager/builder.h"

namespace JEditor {

class JDataRootBuilder : public RootBuilder {
 public:
  JDataRootBuilder();
  QString name() override;
  // The item "J Data".
  Utils::Ref<TreeItem> create() override;
};

}  // namespace JEditor

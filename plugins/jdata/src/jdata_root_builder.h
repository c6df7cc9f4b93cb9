// The root builder of the scene-data tree ("vesk/core/jdata" among the tree's root items): the top-level item
// under which the tree shows the objects of the open scene-data files.
#pragma once

#include "jemanager/builder.h"

namespace JEditor {

class JDataRootBuilder : public RootBuilder {
 public:
  JDataRootBuilder();
  QString name() override;
  // The scene-data tree's items make the root; until they do there is none.
  Utils::Ref<TreeItem> create() override;
};

}  // namespace JEditor

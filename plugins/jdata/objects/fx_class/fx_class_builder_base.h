// The base of the object-item builders of fx classes, filed like every object-item builder; the concrete
// class's builder answers everything else.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class FXClassBuilderBase : public JObjectItemBuilder {
 public:
  FXClassBuilderBase();
  ~FXClassBuilderBase() override;
};

}  // namespace JEditor

// The base of the object-item builders of the geometry classes drawn in the 3-D screens: beside what every
// builder does, it makes the visualiser that marks one geometry of its class, which the geometry visualisees
// find it for by dynamic cast.
#pragma once

#include "jejwidgets/export.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/visualisee.h"

namespace JEditor {

class JEJWIDGETS_API GeomBuilder : public JObjectItemBuilder {
 public:
  GeomBuilder();
  ~GeomBuilder() override;

  // The visualiser of the geometry the visualisee (an instanced or a clustered geometry) names; empty when
  // the class has no visualiser of its own.
  virtual Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) = 0;
};

}  // namespace JEditor

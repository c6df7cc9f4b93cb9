// The base of the object-item builders of every instance kind: the instance's geometry as its only child, the
// visualiser that marks one instance, which the instance visualisees find it for by dynamic cast, and the
// checks and clean-up before an instance is destroyed that the instance builders share.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/export.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/visualisee.h"

namespace JEditor {

class JEJWIDGETS_API InstanceBuilderBase : public JObjectItemBuilder {
 public:
  InstanceBuilderBase();
  ~InstanceBuilderBase() override;

  // The instance's geometry when it is valid and persistent; nothing otherwise.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  // The visualiser that marks the instance the visualisee names.
  virtual Utils::Ref<Visualiser> createVisualiser(VisType type, InstanceVisualisee* visualisee) = 0;

  // Refused for no instance ("Software error: not an instance.") and for an instance of another database
  // whose group lies in a read-only database file; it takes nothing with it.
  static bool canDestroyInstance(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason);
  // The instance stops being the active one and loses its mark and its geometry's.
  static void prepareDestroyInstance(const J::Object& object);
  // Instances are made under groups.
  static bool isGroupClass(unsigned int classType);
  // The geometry builders whose geometries an instance of the class may show, in the registry's order.
  static Utils::Vector<JObjectItemBuilder*> geomBuildersFor(unsigned int instanceClassType);
};

}  // namespace JEditor

// The object-item builder of cameras ("JtCameraInstance"): their tree rows with the instance's children, the
// snapshot and properties dialog, copies and new cameras in a group of the database the user chose, a new
// group with a camera at its origin at a point picked in the 3-D screen, the MaxScript lines of a camera, and
// the clean-up before a camera goes.
#pragma once

#include "jejwidgets/instance_builder_base.h"

namespace JEditor {

class CameraBuilder : public InstanceBuilderBase,
                      public JOIBCreateObject,
                      public JOIBMaxScript,
                      public JOIBProperties,
                      public JOIBCreateAtPickPoint {
 public:
  // The plug-in's one camera builder.
  static CameraBuilder& instance();

  // Registers the builder.
  CameraBuilder();
  ~CameraBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, InstanceVisualisee* visualisee) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` with its properties, in the group `parent` when that is one, else in the
  // source's group; without a source a new camera in the group `parent`. Either goes into the database the
  // user chose. Invalid when the user cancelled or the engine refused.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // The camera stops being the active instance and loses its marks.
  void prepareDestroy(const J::Object& object) override;
  // A new group at the pick under the chosen zone's creation root with a camera at its origin, both
  // announced, the group first, as one undo step.
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;

  // Manual clipping, the near and far clip distances and the field of view in degrees.
  QStringList maxScript(const J::Object& object) override;
};

}  // namespace JEditor

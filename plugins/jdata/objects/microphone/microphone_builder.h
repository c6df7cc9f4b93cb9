// The object-item builder of microphones ("JtMicrophone"): their tree rows with the effect override below,
// the snapshot and properties dialog, the marker that shows a microphone in the 3-D screens, copies and new
// microphones in a group of the database the user chose, and a new group with a microphone at its origin at a
// point picked in the 3-D screen.
#pragma once

#include "jejwidgets/instance_builder_base.h"

namespace JEditor {

class MicrophoneBuilder : public InstanceBuilderBase,
                          public JOIBCreateObject,
                          public JOIBProperties,
                          public JOIBCreateAtPickPoint {
 public:
  // The page sets of the microphone's dialog: a microphone not yet stored gets fewer pages than a stored one.
  static constexpr int kNewMicrophonePages = 1;
  static constexpr int kStoredMicrophonePages = 3;

  // The plug-in's one microphone builder.
  static MicrophoneBuilder& instance();

  // Registers the builder.
  MicrophoneBuilder();
  ~MicrophoneBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The instance's children, then the stored effect override.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, InstanceVisualisee* visualisee) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
  // The page set the microphone's dialog shows: the stored one's for a valid, persistent microphone.
  static int pageSet(const J::Object& object);

  // A copy of a valid `source` with its properties, in the group `parent` when that is one, else in the
  // source's group; without a source a new microphone in the group `parent`. Either goes into the database the
  // user chose. Invalid when the user cancelled or the engine refused.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // The microphone stops being the active instance and loses its marks.
  void prepareDestroy(const J::Object& object) override;
  // A new group at the pick under the chosen zone's creation root with a microphone at its origin, both
  // announced, the group first, as one undo step.
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;
};

}  // namespace JEditor

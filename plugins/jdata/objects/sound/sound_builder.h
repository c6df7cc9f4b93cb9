// The object-item builder of sounds ("JtSound"): their tree rows with the clips of their samples and their
// effect override below, snapshots and properties dialog, the marker that shows a sound in the 3-D screens,
// new sounds and copies of a sound with all its properties; under a group, and at a point picked in the 3-D
// screen, it makes a sound instance of a sound instead.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class SoundBuilder : public GeomBuilder,
                     public JOIBCreateObject,
                     public JOIBProperties,
                     public JOIBGeom,
                     public JOIBCreateAtPickPoint {
 public:
  // The plug-in's one sound builder.
  static SoundBuilder& instance();

  // Registers the builder.
  SoundBuilder();
  ~SoundBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The stored audio clips of the sound's samples in sample order, then its stored effect override.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) override;

  // The sound's dialog; a sound instance, made by this builder under a group, gets the sound instance's.
  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` with all its properties; else, under a group, a new sound instance of a sound
  // the user picks; else a new sound. The user confirms the name and chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  // "instance of ", as what is made under a group is a sound instance.
  QString createPrefix(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; every instance of the sound goes with it.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;

  bool canBeInstancedBy(unsigned int instanceClassType) override;

  // A new group at the pick with a sound instance of a sound the user picks.
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;
  QString pickPointPrefix() override;
};

}  // namespace JEditor

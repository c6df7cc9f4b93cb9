// The object-item builder of fx source cuboids ("JtFxSourceCuboid"): their tree rows with the sequence below,
// snapshots, properties dialog and markers. A cuboid is placed by an fx instance, so the creation entry under a
// group and the creation at a picked point make an fx instance of a cuboid through the fx instance builder;
// elsewhere a new cuboid without a sequence is made, or a copy of one.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class FXSCBuilder : public GeomBuilder,
                    public JOIBProperties,
                    public JOIBCreateObject,
                    public JOIBGeom,
                    public JOIBCreateAtPickPoint {
 public:
  // The plug-in's one cuboid builder.
  static FXSCBuilder& instance();

  // Registers the builder.
  FXSCBuilder();
  ~FXSCBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The sequence the cuboid emits when it is stored; none otherwise.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) override;

  // None for an object that is no cuboid.
  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source`; under a group an fx instance of a cuboid in it; else a new cuboid without a
  // sequence. The user confirms the name and chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  // "instance of ".
  QString createPrefix(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Every instance that shows the cuboid goes with it.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;

  // Fx instances and plain instances.
  bool canBeInstancedBy(unsigned int instanceClassType) override;

  // A new group at the pick with an fx instance of a cuboid in it.
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;
  // "instance of ".
  QString pickPointPrefix() override;
};

}  // namespace JEditor

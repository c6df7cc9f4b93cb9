// The object-item builder of regions ("JtRegion"): their tree rows, snapshots, properties dialog and
// visualiser; new regions from the tree, copies of a region, instances of a region in a group or at a point
// picked in the 3-D screen, clones for the asset tools, and the check before a region is destroyed.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class RegionBuilder : public GeomBuilder,
                      public JOIBCreateObject,
                      public JOIBProperties,
                      public JOIBGeom,
                      public JOIBCreateAtPickPoint,
                      public JOIBCloneAsset {
 public:
  // The plug-in's one region builder.
  static RegionBuilder& instance();

  // Registers the builder.
  RegionBuilder();
  ~RegionBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` (its name proposed, its flags and box copied); under a group an instance of a
  // region the user chooses; else a new region with the empty box at the origin. The user confirms the name
  // and chooses the database; an invalid handle when cancelled or refused.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  QString createPrefix(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; every instance of the region goes with it.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;

  bool canBeInstancedBy(unsigned int instanceClassType) override;

  // A new group at the pick holding an instance of a region the user chooses.
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;
  QString pickPointPrefix() override;

  // A new region of that name in the database with the source's flags and box; an invalid handle, with an
  // error logged, when the source is no region, the name is taken or the engine refuses.
  J::Object clone(const J::Object& source, const QString& name, const J::Database& database) override;
};

}  // namespace JEditor

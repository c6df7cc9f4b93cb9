// The object-item builder of portals ("JtPortal"): the tree rows of portals, their snapshots and properties
// dialog, and the visualiser that draws a marked portal's polygon and normal. Portals are shown by portal
// instances only and are not made in the editor.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class PortalBuilder : public GeomBuilder, public JOIBGeom, public JOIBProperties {
 public:
  // The plug-in's one portal builder.
  static PortalBuilder* instance();

  // Registers the builder.
  PortalBuilder();
  ~PortalBuilder() override;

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
  // Always a PortalVisualiser.
  Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) override;

  // True for portal instances only.
  bool canBeInstancedBy(unsigned int instanceClassType) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor

// The object-item builder of zones ("JtCell"): the tree rows of zones, whose children are what the zone's
// unnamed root group holds (it has no concept of its own to show) followed by the zone's own environment;
// their snapshots and properties dialog, new zones and copies of a zone with its environment, the check
// before a zone is destroyed and the removal of its marks, and the MaxScript line of its fog.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class ZoneBuilder : public JObjectItemBuilder, public JOIBProperties, public JOIBMaxScript, public JOIBCreateObject {
 public:
  // The plug-in's one zone builder.
  static ZoneBuilder* instance();

  // Registers the builder.
  ZoneBuilder();
  ~ZoneBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The root group's stored child groups and instances, then the zone's own environment when it is stored.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // "setUserPropBuffer $name "fogColor=r,g,b\r\nfogStart=s\r\nfarClip=e\r\n"" for a zone with its own
  // environment; nothing otherwise.
  QStringList maxScript(const J::Object& object) override;

  // A copy of a valid `source` with its environment, else a new zone; the user confirms a free name and
  // chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; everything the root group holds goes with the zone.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // The zone, its groups and their instances lose their marks.
  void prepareDestroy(const J::Object& object) override;
};

}  // namespace JEditor

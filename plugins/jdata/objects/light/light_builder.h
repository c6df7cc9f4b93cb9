// The object-item builder of lights ("JtLight"): their tree rows and snapshots, the box marker of a light
// shown by an instance, new lights (under a group an instance of a light the user picks), copies and clones
// of a light, a new group with an instance of a light at a point picked in the 3-D screen, and the MaxScript
// lines that give a 3ds Max light the light's colour, multiplier, attenuation and cone.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class LightBuilder : public GeomBuilder,
                     public JOIBCreateObject,
                     public JOIBProperties,
                     public JOIBMaxScript,
                     public JOIBGeom,
                     public JOIBCreateAtPickPoint,
                     public JOIBCloneAsset {
 public:
  // The plug-in's one light builder.
  static LightBuilder& instance();

  // Registers the builder.
  LightBuilder();
  ~LightBuilder() override;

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

  // A copy of a valid `source`; else under a group an instance of a light the user picks, else a new light.
  // The user confirms the name and chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  QString createPrefix(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed for a light; every instance that shows it goes with it.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // The marks of the light on each of its instances go before the light does.
  void prepareDestroy(const J::Object& object) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // Six lines for a point light; eight, with the hotspot and falloff, for a spot light.
  QStringList maxScript(const J::Object& object) override;

  bool canBeInstancedBy(unsigned int instanceClassType) override;

  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;
  QString pickPointPrefix() override;

  // A new light of that name in the database with the source's properties; invalid, with an error logged,
  // for a source that is no light, a name already taken by a light or a light the engine refuses.
  J::Object clone(const J::Object& source, const QString& name, const J::Database& database) override;

  // The distance at which the light's attenuation from `origin` to `atRadius` at `radius` falls to 1; 0 when
  // it never rises above 1 or does not fall.
  static float unitIntensityDistance(float origin, float atRadius, float radius);
};

}  // namespace JEditor

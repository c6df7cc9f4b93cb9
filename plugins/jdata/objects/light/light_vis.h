// The light visualisation preferences, application page "Core/Visualisation/Light": the thickness and size
// steps of the cage round a light's marker box and the cage's two colours (a user mark, the active object's).
// It owns the two shared cage meshes every light marker shows, rebuilt once per change; before a rebuild it
// tells the markers to let go of the cage they show, after it which values changed.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"
#include "jserver/mesh.h"

namespace JEditor {

// The cage colours: 0 the cage of a user mark ("Inactive Cage"), 1 that of the active object ("Active Cage").
enum LightVisColor : int { kLightNormalCage = 0, kLightActiveCage = 1 };

class LightVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 2;
  static constexpr float kCageThicknessBase = 0.0015f;
  static constexpr float kCageSizeBase = 0.025f;
  // Opaque lilac and magenta.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xFFCC66FFu, 0xFFFF00FFu};

  LightVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int cageThickness() const { return cageThickness_; }
  int cageSize() const { return cageSize_; }
  // Opaque black for an index out of 0..1.
  Maths::Color4b lvcColor(int index) const;
  // In scene units at the scene scale of now.
  float cageThicknessSize() const { return scaledSize(kCageThicknessBase, cageThickness_); }
  float cageHalfSize() const { return scaledSize(kCageSizeBase, cageSize_); }

  // The shared cage of the active object's marker or of a user mark, both built when missing.
  const J::Mesh& cage(bool active);
  // How many times the shared cages were built in this run.
  int cageBuilds() const { return cageBuilds_; }

 public slots:
  void setCageThickness(int step);
  void setCageSize(int step);
  void setLvcColor(JEditor::LightVisColor index, Maths::Color4b colour);

 signals:
  // The shared cages are about to be destroyed: a marker takes out the cage it shows.
  void cagesGoing();
  void lvcColorChanged(JEditor::LightVisColor index);
  void cageThicknessChanged();
  void cageSizeChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  void buildCages();
  // Only once the cages were built: the markers let go, the cages go and are built anew.
  void rebuildCages();

  int cageThickness_ = 0;
  int cageSize_ = 0;
  Maths::Color4b colours_[kColourCount];
  J::Mesh normalCage_;
  J::Mesh activeCage_;
  int cageBuilds_ = 0;
};

// The plug-in's one instance.
LightVis* lightVis();

}  // namespace JEditor

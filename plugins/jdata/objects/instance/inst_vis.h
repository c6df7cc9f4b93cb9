// The instance visualisation preferences, application page "Core/Visualisation/Instance": the thickness step
// of the instance cages, their four colours (local and world cage, of a user mark and of the active instance)
// and whether each cage is shown and can be picked. The instance visualisers rebuild what a change concerns.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The cage colours: the local cage of a user mark and of the active instance, then the world cage's two.
enum InstVisColor : int { kNormalLocal = 0, kActiveLocal = 1, kNormalWorld = 2, kActiveWorld = 3 };

class InstVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 4;
  static constexpr float kCageThicknessBase = 0.0015f;
  // Opaque grey, white, light blue and pale blue.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xFF808080u, 0xFFFFFFFFu, 0xFF73CAFFu,
                                                                 0xFFCCECFFu};

  InstVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int cageThickness() const { return cageThickness_; }
  // Opaque black for an index out of 0..3.
  Maths::Color4b colour(int index) const;
  bool showLocalBox() const { return showLocal_; }
  bool showWorldBox() const { return showWorld_; }
  bool clickLocalBox() const { return clickLocal_; }
  bool clickWorldBox() const { return clickWorld_; }
  // The cages' wire thickness at the scene scale of now.
  float cageWidth() const { return scaledSize(kCageThicknessBase, cageThickness_); }

  // The stored key of a colour.
  static const char* colourKey(int index);

 public slots:
  void setCageThickness(int step);
  void setIvcColor(JEditor::InstVisColor index, Maths::Color4b colour);
  void setShowLocalBox(bool on);
  void setShowWorldBox(bool on);
  void setClickLocalBox(bool on);
  void setClickWorldBox(bool on);

 signals:
  void ivcColorChanged(JEditor::InstVisColor index);
  void cageThicknessChanged();
  void showLocalBoxToggled(bool on);
  void showWorldBoxToggled(bool on);
  void clickLocalBoxToggled(bool on);
  void clickWorldBoxToggled(bool on);

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  int cageThickness_ = 0;
  Maths::Color4b colours_[kColourCount];
  bool showLocal_ = true;
  bool showWorld_ = true;
  bool clickLocal_ = false;
  bool clickWorld_ = false;
};

// The plug-in's one instance.
InstVis* instVis();

}  // namespace JEditor

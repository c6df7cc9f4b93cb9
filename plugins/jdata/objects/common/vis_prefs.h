// The base of the visualisation preference pages ("Core/Visualisation/..."): a page builder that owns the
// sizes and colours of one family's markers. Its setters store a changed value, tell the visualisers and, unless
// the builder is loading (defaults or a stored bag), tell the preferences manager. Sizes come in steps of
// -10..10 that scale a base size of the project's scene scale.
#pragma once

#include <QtCore/QString>

#include "jemanager/prefs_page.h"
#include "jmaths/color.h"

namespace JEditor {

class VisPrefs : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr int kLeastStep = -10;
  static constexpr int kMostStep = 10;

  // f(v): 1 + 0.4·v above 0, 1 − 0.08·|v| below 0 and 1 at 0, for v clamped to -10..10 (0.2 to 5).
  static float sizeStep(int step);
  // The scene scale of the visualiser manager (1 without one) × base × f(step).
  static float scaledSize(float base, int step);

  // Connects the visualiser manager's scale to onScaleChanged.
  void postStart() override;
  // A null bag sets the defaults; else the bag's entries in their order, through the setters, keys of no use
  // here or of a text of the wrong type skipped; keys missing keep their values.
  void read(const Utils::Ref<PropertyBag>& bag) override;

 protected:
  bool loading() const { return loading_; }
  // Tells the preferences manager of a change, unless loading.
  void settled();
  // The defaults through the setters, while loading.
  void setDefaults();
  virtual void applyDefaults() = 0;
  // One stored entry: its key and its text.
  virtual void readEntry(const QString& key, const QString& text) = 0;
  virtual void onScaleChanged(float scale) = 0;

  // The text as a step, colour or switch; false, leaving the value, when it is not one.
  static bool stepOf(const QString& text, int& step);
  static bool colourOf(const QString& text, Maths::Color4b& colour);
  static bool switchOf(const QString& text, bool& on);

 private:
  bool loading_ = false;
};

}  // namespace JEditor

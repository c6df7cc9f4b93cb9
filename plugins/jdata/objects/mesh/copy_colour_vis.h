// The base of the two visualisation pages of the mesh families ("Core/Visualisation/Mesh" and ".../Intersect
// Mesh"): the colour of the copy that marks a disabled instance, one under an ordinary mark and one under the
// active mark, each stored under a key of the family's own. There are no sizes, so the scene scale does not
// concern it.
#pragma once

#include "common/vis_prefs.h"

namespace JEditor {

class CopyColourVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 2;
  // The inactive copy half transparent cyan, the active one opaque cyan.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0x8000C0C0u, 0xFF00FFFFu};

  // The keys of the inactive and the active colour.
  explicit CopyColourVis(const char* const (&keys)[kColourCount]);

  void postStart() override;
  Utils::Ref<PropertyBag> write() override;

  // Opaque black for an index out of 0..1.
  Maths::Color4b colour(int index) const;
  // The colour a mark of the visualisation type shows: the active one for type 1.
  Maths::Color4b colourOfType(int type) const;

 protected:
  // Stores a colour that differs, tells the family (colourChanged) and, unless loading, the preferences.
  void storeColour(int index, Maths::Color4b colour);
  virtual void colourChanged(int index) = 0;
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  const char* const (&keys_)[kColourCount];
  Maths::Color4b colours_[kColourCount];
};

}  // namespace JEditor

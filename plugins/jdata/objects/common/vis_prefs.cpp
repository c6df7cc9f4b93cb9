/*
 * Turns stored text into values and size steps into marker sizes for the derived pages. Reading a
 * bag and setting defaults both run with loading_ set, which keeps settled from emitting changed
 * for values that were loaded and not edited.
 */
#include "common/vis_prefs.h"

#include <algorithm>

#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"

namespace JEditor {

float VisPrefs::sizeStep(int step) {
  const int v = std::clamp(step, kLeastStep, kMostStep);
  // Step 10 gives 1 + 0.4 * 10 = 5 and step -10 gives 1 - 0.08 * 10 = 0.2, so the factor stays
  // positive; 0 takes the lower formula and gives 1, and 25 is first clamped to 10.
  if (v > 0) return 1.0f + 0.1f * 4.0f * static_cast<float>(v);
  return 1.0f - 0.1f * 0.8f * static_cast<float>(-v);
}

float VisPrefs::scaledSize(float base, int step) {
  VisManager* manager = getVisManager();
  const float scale = manager ? manager->sceneScale() : 1.0f;
  return scale * base * sizeStep(step);
}

void VisPrefs::postStart() {
  VisManager* manager = getVisManager();
  // Each call adds another connection; having this as context ends it when the page builder is
  // destroyed.
  if (manager) connect(manager, &VisManager::changedScale, this, [this](float scale) { onScaleChanged(scale); });
}

void VisPrefs::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    setDefaults();
    return;
  }
  loading_ = true;
  for (Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    if (!entry->item()->isBag()) readEntry(entry->key(), entry->stringValue());
  }
  loading_ = false;
}

void VisPrefs::settled() {
  if (!loading_) emit changed();
}

void VisPrefs::setDefaults() {
  loading_ = true;
  applyDefaults();
  loading_ = false;
}

bool VisPrefs::stepOf(const QString& text, int& step) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (ok) step = value;
  return ok;
}

bool VisPrefs::colourOf(const QString& text, Maths::Color4b& colour) {
  bool ok = false;
  // Decimal only: "255" is taken, while "0xff" and "-1" are refused.
  const unsigned int packed = text.trimmed().toUInt(&ok);
  if (ok) colour = Maths::Color4b(packed);
  return ok;
}

bool VisPrefs::switchOf(const QString& text, bool& on) {
  const QString word = text.trimmed().toLower();
  const bool yes = word == "yes" || word == "true" || word == "1" || word == "-1";
  const bool no = word == "no" || word == "false" || word == "0";
  // A word from neither list, such as "on", leaves the value alone.
  if (yes || no) on = yes;
  return yes || no;
}

}  // namespace JEditor

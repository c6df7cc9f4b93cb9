/*
 * Drives a ClassCombo through its inner combo box and records an object's creator package as a
 * concept, so the dialog tests can set up both without a user or an exporter.
 */
#include "instance_dialog_support.h"

#include <QtWidgets/QComboBox>

#include "exporter_pref.h"
#include "jejwidgets/class_combo.h"
#include "jserver/concept.h"
#include "jewidgets/markup.h"
#include "prefs_pages.h"

namespace JDataTest {

QComboBox& comboOf(ClassCombo& chooser) { return *chooser.findChild<QComboBox*>(QStringLiteral("combo_")); }

bool choose(ClassCombo& chooser, const QString& text) {
  QComboBox& combo = comboOf(chooser);
  const int index = combo.findText(text, Qt::MatchExactly);
  if (index < 0) return false;
  combo.setCurrentIndex(index);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
  // hand.
  emit combo.activated(index);
  return true;
}

void markCreatedBy(const J::Object& object, const QString& package) {
  JEditor::MarkupImpl::instance();
  const J::Concept relation("_Tools_CreatorPackage");
  const QByteArray label = package.toUtf8();
  J::Concept creator(label.constData());
  // A new concept is made only when none of that name is valid.
  if (!creator.valid()) creator = J::Concept::create(label.constData());
  J::Concept(object).let(relation, creator);
}

JEditor::ExporterPref* exporterPrefs() {
  return appPrefsPage<JEditor::ExporterPref>("Core/Import & Export/Exporter Integration");
}

}  // namespace JDataTest

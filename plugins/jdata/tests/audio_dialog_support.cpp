/*
 * Stands in for the user's hands on a dialog: combo picks and typed text are turned into the
 * signals and key events Qt would deliver, and the page's answers are recorded by connected slots.
 * The sound profile is process state that surrounds the base fixture's SetUp and TearDown.
 * Snapshots go through the object's builder, so two of them can be compared to show that nothing
 * was written.
 */
#include "audio_dialog_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "dsound/test_face.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "sound_test_support.h"

namespace JDataTest {

Announcements::Announcements(QObject& page) {
  connect(&page, SIGNAL(objectChanged(J::Object)), this, SLOT(onObject()));
  // String-based connects are resolved at run time, so a page that lacks this signal is found by
  // its metaobject and left unconnected.
  if (page.metaObject()->indexOfSignal("childrenChanged(J::Object)") >= 0) {
    connect(&page, SIGNAL(childrenChanged(J::Object)), this, SLOT(onChildren()));
  }
}

void Announcements::onObject() { heard.append(QStringLiteral("object")); }
void Announcements::onChildren() { heard.append(QStringLiteral("children")); }

void AudioDialogTest::SetUp() {
  // Set before the base fixture starts, and reset only after it has ended.
  DSound::setProfile({{{"Loopback", "loop", true}}, true, 44100});
  DialogTest::SetUp();
}

void AudioDialogTest::TearDown() {
  DialogTest::TearDown();
  DSound::resetProfile();
}

J::Database AudioDialogTest::openSampleWithTones(const char* access) {
  const QString sample = sampleDatabase();
  // The tones go into the sample before the project opens it.
  if (!importTones(folder_.path(), "sample.j")) return J::Database();
  openProject(writeProject("level.jep", {sample}, access));
  return onlyDatabase(handler());
}

void AudioDialogTest::pick(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  ASSERT_GE(index, 0) << text;
  combo.setCurrentIndex(index);
  // setCurrentIndex does not emit the signals of a user's choice, so both are sent by hand, even
  // when the entry was already current.
  emit combo.activated(index);
  emit combo.textActivated(text);
}

void AudioDialogTest::pick(ClassCombo& chooser, const QString& text) {
  auto* combo = chooser.findChild<QComboBox*>(QStringLiteral("combo_"));
  ASSERT_NE(combo, nullptr);
  pick(*combo, text);
}

QStringList AudioDialogTest::entries(const QComboBox& combo) {
  QStringList texts;
  for (int index = 0; index < combo.count(); ++index) texts.append(combo.itemText(index));
  return texts;
}

QStringList AudioDialogTest::entries(ClassCombo& chooser) {
  auto* combo = chooser.findChild<QComboBox*>(QStringLiteral("combo_"));
  return combo ? entries(*combo) : QStringList();
}

void AudioDialogTest::typeAndLeave(QLineEdit& field, const QString& text) {
  // Window activations still queued would take the activation back.
  QApplication::processEvents();
  activate(*field.window());
  field.setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  field.selectAll();
  // Backspace empties the field even when the text is empty and no further keys follow.
  QTest::keyClick(&field, Qt::Key_Backspace);
  QTest::keyClicks(&field, text);
  QTest::keyClick(&field, Qt::Key_Tab);
  QApplication::processEvents();
}

Utils::Ref<JEditor::JObjectData> AudioDialogTest::snapshotOf(const J::Object& object) {
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(object);
  if (!builder) return Utils::Ref<JEditor::JObjectData>();
  Utils::Ref<JEditor::JObjectData> data = builder->createData();
  data->read(object, false);
  return data;
}

bool AudioDialogTest::sameSnapshot(const JEditor::JObjectData& before, const J::Object& object) {
  const Utils::Ref<JEditor::JObjectData> now = snapshotOf(object);
  // An object without a builder gives a null snapshot, which counts as different.
  return now && before.equals(*now);
}

}  // namespace JDataTest

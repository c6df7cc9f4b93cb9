// What the tests of the audio dialogs share (simple sound, audio effect, microphone): the editor playing
// through the sound layer's loopback device, the sample database with two audio tones opened in it, the
// user's pick of an entry of a combo or an object chooser, a field
// typed into and left with Tab, and snapshots taken through the object's builder, which show that a dialog
// wrote nothing.
#pragma once

#include <QtCore/QStringList>

#include "dialog_support.h"
#include "jejwidgets/j_object_data.h"

class ClassCombo;
class QComboBox;
class QLineEdit;

namespace JDataTest {

// What a page announces, in the order it does: "object" for objectChanged, "children" for childrenChanged.
class Announcements : public QObject {
  Q_OBJECT

 public:
  explicit Announcements(QObject& page);

  QStringList heard;

 private slots:
  void onObject();
  void onChildren();
};

class AudioDialogTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The sample database with the audio clips "TONE" and "CHIME" opened in a project; its database, or an
  // invalid handle.
  J::Database openSampleWithTones(const char* access = "read-modify-create");

  // What the user's pick of the entry with the text does: the entry becomes current and Qt announces it.
  static void pick(QComboBox& combo, const QString& text);
  static void pick(ClassCombo& chooser, const QString& text);
  static QStringList entries(const QComboBox& combo);
  static QStringList entries(ClassCombo& chooser);
  // The field is given the focus in its active dialog, emptied, typed into and left with Tab.
  void typeAndLeave(QLineEdit& field, const QString& text);

  // The object's properties as its builder records them.
  static Utils::Ref<JEditor::JObjectData> snapshotOf(const J::Object& object);
  static bool sameSnapshot(const JEditor::JObjectData& before, const J::Object& object);
};

}  // namespace JDataTest

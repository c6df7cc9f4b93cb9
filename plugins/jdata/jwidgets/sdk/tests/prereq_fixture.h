// The fixture of the tests of the class combo and the prerequisite dialogs: the fake editor over a database of
// the test's own, the scene-data file handler with the files a test adds, builders of groups and meshes, and
// the user's moves on combos and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include "jdata_test_support.h"
#include "jserver/mesh.h"

namespace JDataTest {

using Utils::Ref;

class PrereqFixture : public SceneDataFixture {
 protected:
  void registerBuilder(JEditor::Builder& builder) { manager_.plugins().registerBuilder(&builder); }
  // The scene-data file handler, registered, with a file item per file the test adds.
  FakeJFileHandler& handler() {
    manager_.plugins().registerBuilder(&handler_);
    return handler_;
  }
  Ref<FakeJFileItem> addFile(const char* name, const J::Database& database, JEditor::JFileItem::Kind kind,
                             bool readOnly) {
    return handler().addItem(path(name), database, kind, readOnly);
  }

  // What the user's pick of the entry with the text does: Qt announces the index, then the text.
  static void pick(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo.setCurrentIndex(index);
    emit combo.activated(index);
    emit combo.textActivated(text);
  }
  // Presses OK: the result code the dialog ends with, Rejected while it stays open.
  static int pressOK(QDialog& dialog) {
    dialog.setResult(QDialog::Rejected);
    dialog.accept();
    return dialog.result();
  }
  static QStringList entries(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts.append(combo.itemText(i));
    return texts;
  }
  QStringList questions() const {
    QStringList texts;
    for (const auto& question : prompter_.questions()) texts.append(question.caption + " | " + question.text);
    return texts;
  }

  PlainBuilder groupBuilder_{"JtMover", "Group", J::Group::classType()};
  PlainBuilder meshBuilder_{"JtMesh", "Mesh", J::Mesh::classType()};
  FakeJFileHandler handler_;
};

}  // namespace JDataTest

// The fixture of the tests of the class combo and the prerequisite dialogs: the fake editor put in place over
// a real database in a folder of the test's own, with a scripted prompter.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <ostream>

#include "editor_fakes.h"
#include "jemanager/scripted_prompter.h"
#include "jserver/mesh.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace PrereqTest {

using Utils::Ref;

// The fake editor around a database of the test's own, with a scripted prompter.
class PrereqFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    database_ = openDatabase("scene.j");
    ASSERT_TRUE(database_.valid());
    manager_.plugins().addTool(JEditor::JData::kToolKey, tool_.get());
  }

  J::Database openDatabase(const char* name) {
    return J::Database::open(path(name).toUtf8().constData(), J::Database::kReadModifyCreate);
  }
  QString path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

  void registerBuilder(JEditor::Builder& builder) { manager_.plugins().registerBuilder(&builder); }
  // The scene-data file handler, registered, with a file item per file the test adds.
  FakeFileHandler& handler() {
    manager_.plugins().registerBuilder(&handler_);
    return handler_;
  }
  Ref<FakeFileItem> addFile(const char* name, const J::Database& database, JEditor::JFileItem::Kind kind,
                            bool readOnly) {
    Ref<FakeFileItem> item(new FakeFileItem(path(name), database, kind, readOnly));
    handler().items.push_back(Ref<JEditor::JFileItem>(item.get()));
    return item;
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

  QTemporaryDir folder_;
  FakeBuilder groupBuilder_{"JtMover", "Group", J::Group::classType()};
  FakeBuilder meshBuilder_{"JtMesh", "Mesh", J::Mesh::classType()};
  FakeManager manager_;
  Ref<FakeJData> tool_{new FakeJData};
  FakeFileHandler handler_;
  JEditor::ScriptedPrompter prompter_;
  J::Database database_;
};

}  // namespace PrereqTest

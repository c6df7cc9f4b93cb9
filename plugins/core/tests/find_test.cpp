// The find bar over a real database: its combo lists the object-item builders' labels sorted; a find of the
// chosen class by a wildcard name pattern, case-insensitive, tells of no match through the prompter, has the
// scene-data tool locate a single match, and lists several sorted for the user to choose; characters that
// mean something in a regular expression match only themselves.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "core_test_support.h"
#include "jdata_fakes.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"

namespace {

// Runs the find bar of the started editor against a small database of groups. The scene-data tool
// is a fake that records what it is asked to locate, so a test reads the result of a find from
// `located` and from the prompter's questions.
class Find : public CoreTest::Editor {
 protected:
  void SetUp() override {
    for (JDataTest::PlainBuilder* builder : {&instances_, &groups_, &cameras_}) {
      // The builders are linked before the editor starts, so that they are known by the time the
      // bar fills its combo box.
      JEditor::PluginManager::addLinked(builder);
    }
    Editor::SetUp();
    // A skip or failure in the base does not stop this function; without the check a skipped run
    // would go on to use an editor that was not started.
    if (IsSkipped()) return;
    front_.frontPlugins().fakeToolKey = QString::fromUtf8(JEditor::JData::kToolKey);
    front_.frontPlugins().fakeTool = data_;
    ASSERT_TRUE(folder_.isValid());
    database_ = J::Database::open(folder_.filePath("scene.j").toUtf8().constData(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    // The names come in pairs that tell a wildcard from a regular expression: read as an
    // expression, "a+b" would match "aab" and miss itself, and "(x)" would match "x". "Door" and
    // "door.2" differ in case.
    for (const char* name : {"Window", "Door", "door.2", "a+b", "aab", "(x)", "x"}) {
      ASSERT_TRUE(J::Group::create(name, database_).valid()) << name;
    }
    bar_ = dock()->findChild<QWidget*>(QStringLiteral("TreeFindWidget"));
    ASSERT_NE(bar_, nullptr);
    combo_ = bar_->findChild<QComboBox*>(QStringLiteral("comboType_"));
    name_ = bar_->findChild<QLineEdit*>(QStringLiteral("edtName_"));
    button_ = bar_->findChild<QPushButton*>(QStringLiteral("btnFind_"));
    ASSERT_TRUE(combo_ && name_ && button_);
    combo_->setCurrentIndex(combo_->findText(QStringLiteral("Group")));
  }

  void findByButton(const char* pattern) {
    name_->setText(QString::fromUtf8(pattern));
    button_->click();
  }

  // The registry holds bare pointers to these three, so they are members and outlive the editor,
  // which TearDown shuts first.
  JDataTest::PlainBuilder instances_{"JtInstance", "Instance", J::Instance::classType()};
  JDataTest::PlainBuilder groups_{"JtMover", "Group", J::Group::classType()};
  JDataTest::PlainBuilder cameras_{"JtCameraInstance", "Camera", 0x7fff};
  Utils::Ref<JDataTest::FakeJData> data_ = new JDataTest::FakeJData;
  QTemporaryDir folder_;
  J::Database database_;
  QWidget* bar_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* button_ = nullptr;
};

TEST_F(Find, TheBarListsTheClassLabelsSortedAndIsBoundToItsHelpPage) {
  QStringList labels;
  for (int index = 0; index < combo_->count(); ++index) labels.append(combo_->itemText(index));
  // The builders were linked as Instance, Group, Camera, so this order can come only from sorting.
  EXPECT_EQ(labels, (QStringList{"Camera", "Group", "Instance"}));
  EXPECT_EQ(front_.help->contexts[bar_], "findwidget.html");
  EXPECT_EQ(button_->size(), QSize(22, 22));
  EXPECT_TRUE(button_->text().isEmpty());
  EXPECT_FALSE(button_->icon().isNull()) << "the bar gives the button its picture";
}

TEST_F(Find, NoMatchIsToldOneIsLocatedAndAPatternsRegularExpressionCharactersMatchThemselves) {
  findByButton("nothing*");
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].kind, JEditor::Prompter::Kind::Information);
  EXPECT_EQ(prompter_.questions()[0].text, "No Group has a name that matches 'nothing*'.");
  EXPECT_TRUE(data_->located.isEmpty());

  // The question mark stands for the "d" and case is ignored, so this finds "Window" alone.
  findByButton("WIN?OW");
  name_->setText(QStringLiteral("a+b"));
  // Return in the name field must start a find just as the button does.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(name_, &press);
  // Matches "(x)" but not "x"; two matches would open a list instead of locating one.
  findByButton("(X)");
  findByButton(".");
  EXPECT_EQ(data_->located, (QStringList{"group Window", "group a+b", "group (x)"}));
  EXPECT_EQ(prompter_.questions().size(), 2u) << "'.' matched nothing: the names hold no one-character name '.'";
}

TEST_F(Find, SeveralMatchesAreListedSortedAndTheChosenOneIsLocated) {
  QStringList listed;
  // The answer runs inside the click on the find button below, while the dialog is open, so what
  // it captures by reference must live until then.
  prompter_.answerForm([&listed](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listItems_"));
    for (int row = 0; row < list->count(); ++row) listed.append(list->item(row)->text());
    EXPECT_EQ(dialog.windowTitle(), "Select Matching Object");
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnOK_"))->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btnHelp_"))->shortcut(), QKeySequence(Qt::Key_F1));
    dialog.findChild<QPushButton*>(QStringLiteral("btnHelp_"))->click();
    // Row 1 is "door.2", the second in sorted order; choosing it shows that the selection counts
    // and not just the first match.
    list->setCurrentRow(1);
    return int(QDialog::Accepted);
  });
  findByButton("d*");
  EXPECT_EQ(listed, (QStringList{"Door", "door.2"}));
  EXPECT_EQ(data_->located, QStringList{"group door.2"});
  EXPECT_EQ(front_.help->pages, std::vector<std::string>{"findwidget.html"});

  // All seven groups match, so a second list opens; the only scripted answer went to the first
  // one.
  findByButton("*");
  EXPECT_EQ(data_->located.size(), 1) << "a cancelled list locates nothing";
  ASSERT_EQ(prompter_.questions().size(), 2u);
  EXPECT_EQ(prompter_.questions()[1].kind, JEditor::Prompter::Kind::Form);
}

}  // namespace

// The file properties dialog, run through the scripted prompter, which answers by working the shown dialog.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "editor_fakes.h"
#include "jemanager/scripted_prompter.h"
#include "jewidgets/simple_file_props.h"
#include "widget_test_support.h"

namespace {

// Drives the file properties dialog without a person: a scripted prompter receives the form and
// hands it to a callback, which reads and works the widgets. The fixture's run() installs that
// callback, calls showProperties, and returns what was seen along with the function's result. A
// table of cases lists the arguments, the expected look and the expected result. Each case is run
// once closing with OK and once with Escape, as both must give the same result.
struct PropsCase {
  const char* name;
  bool readOnlyDialog;
  // Just bit 0 is looked at, here and in writable: a value of 2 acts like 0.
  unsigned int canChangeReadOnly;
  unsigned int writable;
  bool userToggles;
  // What the dialog shows, then the result.
  const char* caption;
  // The state when the dialog opens, before the user's click.
  bool checked;
  bool enabled;
  // The opposite of the box at closing: 1 for writable, 0 for checked. In the second case the box
  // starts clear, the click checks it, and 1 becomes 0.
  unsigned int result;
};

const PropsCase kCases[] = {
    {"writable, left alone", false, 1, 1, false, "File Properties", false, true, 1},
    {"writable, checked by the user", false, 1, 1, true, "File Properties", false, true, 0},
    {"read-only dialog", true, 1, 1, false, "File Properties (read-only)", false, false, 1},
    {"read-only file, not changeable", false, 0, 0, false, "File Properties", true, false, 0},
    {"only bit 0 counts", false, 2, 2, false, "File Properties", true, false, 0},
};

// Plain copies of what the widgets showed, so that the test can compare them after the dialog has
// closed.
struct Shown {
  QString caption;
  QString fileName;
  bool fileNameReadOnly = false;
  bool checked = false;
  bool enabled = false;
  bool helpBound = false;
};

class SimpleFilePropsTest : public ::testing::Test {
 protected:
  // Answers the dialog: shows it, records what it shows, lets the user toggle the box, closes it.
  Shown run(const PropsCase& c, bool closeWithOk, unsigned int& result) {
    Shown shown;
    // The callback runs inside showProperties below, so the locals it captures by reference are
    // still alive.
    prompter_.answerForm([&](QDialog& dialog) {
      dialog.show();
      QApplication::setActiveWindow(&dialog);
      auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("chkReadOnly_"));
      auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edtFilename_"));
      shown = {dialog.windowTitle(), edit->text(), edit->isReadOnly(), box->isChecked(), box->isEnabled(),
               manager_.help().page(&dialog) == "simplefilepropsdlg.html"};
      // Near the left edge and at half height, to hit the check mark's square whatever the width
      // of the box.
      if (c.userToggles) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      if (closeWithOk)
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK_")), Qt::LeftButton);
      else
        QTest::keyClick(&dialog, Qt::Key_Escape);
      EXPECT_FALSE(dialog.isVisible());
      return dialog.result();
    });
    result = JEditor::SimpleFileProps::showProperties(c.readOnlyDialog, "/projects/level.j", c.canChangeReadOnly,
                                                      c.writable, nullptr, nullptr, false);
    return shown;
  }

  // Declared before the prompter, so it is built first and destroyed last.
  WidgetsTest::FakeManager manager_;
  JEditor::ScriptedPrompter prompter_;
};

TEST_F(SimpleFilePropsTest, TheBoxFollowsTheArgumentsAndGivesTheResultWhicheverWayTheDialogCloses) {
  for (const PropsCase& c : kCases) {
    for (const bool closeWithOk : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (closeWithOk ? ", OK" : ", Escape"));
      // No case expects 99, so a result that was never filled in would fail.
      unsigned int result = 99;
      const Shown shown = run(c, closeWithOk, result);
      EXPECT_EQ(shown.caption, c.caption);
      EXPECT_EQ(shown.fileName, "/projects/level.j");
      EXPECT_TRUE(shown.fileNameReadOnly);
      EXPECT_EQ(shown.checked, c.checked);
      EXPECT_EQ(shown.enabled, c.enabled);
      EXPECT_TRUE(shown.helpBound);
      EXPECT_EQ(result, c.result);
    }
  }
  // Five cases closed in two ways make ten questions: one dialog per call.
  ASSERT_EQ(prompter_.questions().size(), 2 * std::size(kCases));
  EXPECT_EQ(prompter_.questions()[0].kind, JEditor::Prompter::Kind::Form);
  EXPECT_EQ(prompter_.questions()[0].text, "SimpleFilePropsDlg");
}

TEST_F(SimpleFilePropsTest, TheDialogTakesTheGivenNameAndUnbindsItsHelpWhenDeleted) {
  QWidget* dialogSeen = nullptr;
  prompter_.answerForm([&](QDialog& dialog) {
    // Kept as an address to look up the help binding later; the dialog is gone by then, so it must
    // not be dereferenced.
    dialogSeen = &dialog;
    return int(QDialog::Accepted);
  });
  // A given name replaces the default, "SimpleFilePropsDlg", that the null name in run() leads to.
  JEditor::SimpleFileProps::showProperties(false, "a.j", 1, 1, nullptr, "Props", true);
  ASSERT_NE(dialogSeen, nullptr);
  EXPECT_EQ(prompter_.questions().back().text, "Props");
  EXPECT_FALSE(manager_.help().bound(dialogSeen));
}

}  // namespace

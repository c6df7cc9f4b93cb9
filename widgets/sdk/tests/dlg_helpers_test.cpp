// The dialogs' shared help and default-button behaviour, on shown, active dialogs.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "editor_fakes.h"
#include "jewidgets/dlg_helpers.h"
#include "widget_test_support.h"

namespace {

using JEditor::DlgHelpers;

// A dialog with a line edit, a Help button and a visible OK button that is the default one.
class HelpedDialog : public QDialog {
 public:
  HelpedDialog() {
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    help = new QPushButton(QStringLiteral("Help"), this);
    ok = new QPushButton(QStringLiteral("OK"), this);
    // Return in the line edit presses the dialog's default button, so this is what the sink has to
    // take over.
    ok->setDefault(true);
    for (QWidget* widget : {static_cast<QWidget*>(edit), static_cast<QWidget*>(help), static_cast<QWidget*>(ok)})
      layout->addWidget(widget);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
  // Key focus needs an active window, so the dialog is shown and activated before the edit is
  // given the focus.
  void showActive() {
    show();
    QApplication::setActiveWindow(this);
    edit->setFocus();
  }

  QLineEdit* edit;
  QPushButton* help;
  QPushButton* ok;
};

class DlgHelpersTest : public ::testing::Test {
 protected:
  // Declared before the dialog, so the fake manager is installed before the dialog is built and
  // put back after it is destroyed.
  WidgetsTest::FakeManager manager_;
  HelpedDialog dialog_;
};

TEST_F(DlgHelpersTest, F1AndTheHelpButtonShowTheBoundPageUntilRemoveHelpUnbindsIt) {
  DlgHelpers::addHelp(&dialog_, dialog_.help, "J_Data/test.html");
  EXPECT_EQ(manager_.help().page(&dialog_), "J_Data/test.html");
  dialog_.showActive();

  // The page is bound to the dialog, not to the edit; the fake help manager finds it by walking up
  // from the focused widget.
  QTest::keyClick(dialog_.edit, Qt::Key_F1);
  QTest::mouseClick(dialog_.help, Qt::LeftButton);
  EXPECT_EQ(manager_.help().shown, QStringList({"J_Data/test.html", "J_Data/test.html"}));

  DlgHelpers::removeHelp(&dialog_);
  EXPECT_FALSE(manager_.help().bound(&dialog_));
  manager_.help().shown.clear();
  dialog_.edit->setFocus();
  QTest::keyClick(dialog_.edit, Qt::Key_F1);
  // F1 stays connected after the unbinding, but no ancestor has a page any more, so the fake falls
  // back to its contents entry.
  EXPECT_EQ(manager_.help().shown, QStringList({"<contents>"}));
}

TEST_F(DlgHelpersTest, WithoutAPageOrAButtonF1StillAsksForContextHelp) {
  // A null page binds nothing and a null button connects nothing, which leaves just the F1 key.
  DlgHelpers::addHelp(&dialog_, nullptr, nullptr);
  EXPECT_FALSE(manager_.help().bound(&dialog_));
  dialog_.showActive();
  QTest::keyClick(dialog_.edit, Qt::Key_F1);
  QTest::mouseClick(dialog_.help, Qt::LeftButton);
  EXPECT_EQ(manager_.help().shown, QStringList({"<contents>"})) << "only F1 is connected";
}

TEST_F(DlgHelpersTest, ReturnPressesTheVisibleDefaultButtonOnlyWithoutASink) {
  for (const bool sink : {false, true}) {
    // Each round needs its own dialog, because without a sink Return accepts and closes it.
    HelpedDialog dialog;
    if (sink) DlgHelpers::addDefaultSink(&dialog);
    dialog.showActive();
    QSignalSpy okClicks(dialog.ok, &QPushButton::clicked);
    QTest::keyClick(dialog.edit, Qt::Key_Return);
    EXPECT_EQ(okClicks.count(), sink ? 0 : 1) << "sink " << sink;
    // Rejected is also the result of a dialog that was never finished, so the visibility check
    // below tells that the sink left it open.
    EXPECT_EQ(dialog.result(), sink ? QDialog::Rejected : QDialog::Accepted) << "sink " << sink;
    EXPECT_EQ(dialog.isVisible(), sink);
  }
}

TEST_F(DlgHelpersTest, TheSinkIsAnEmptyButtonOfNoSize) {
  DlgHelpers::addDefaultSink(&dialog_);
  const QList<QPushButton*> defaults = [this] {
    QList<QPushButton*> found;
    for (QPushButton* button : dialog_.findChildren<QPushButton*>()) {
      if (button->isDefault()) found.append(button);
    }
    return found;
  }();
  // A dialog has one default button at a time, so making the sink the default takes that role from
  // OK.
  ASSERT_EQ(defaults.size(), 1);
  EXPECT_TRUE(defaults[0]->objectName().isEmpty());
  EXPECT_TRUE(defaults[0]->text().isEmpty());
  EXPECT_EQ(defaults[0]->maximumSize(), QSize(0, 0));
  EXPECT_FALSE(dialog_.ok->isDefault());
}

}  // namespace

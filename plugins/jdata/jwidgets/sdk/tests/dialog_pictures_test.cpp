// Pictures of the two dialogs as they show, written to the build folder for a look: a properties dialog with
// two pages and the MaxScript dialog of an object from the 3ds Max exporter.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "jdata_test_support.h"
#include "jejwidgets/j_props_dlg.h"
#include "jkit_testing/program_location.h"
#include "max_script_dlg.h"

namespace {

class DialogPicturesTest : public JDataTest::DialogFixture {
 protected:
  static void save(QWidget& dialog, const char* name) {
    dialog.show();
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QString(JEJWIDGETS_TEST_OUTPUT) + "/" + name, "PNG"));
  }
};

TEST_F(DialogPicturesTest, APropertiesDialogWithTwoPagesAndTheMaxScriptDialog) {
  JDataTest::ScriptBuilder script(QStringLiteral("JtMover"),
                                  {QStringLiteral("g = dummy name:\"Door\""), QStringLiteral("g.pos = [1,2,3]")});
  manager_.plugins().registerBuilder(&script);
  const J::Group door = group("Door");
  markFromMax(door);

  JEditor::JPropsDlg props(door, true, QStringLiteral("Group"), nullptr, nullptr, "GroupProps", true, {});
  auto* position = new QWidget;
  auto* form = new QFormLayout(position);
  for (const char* axis : {"X:", "Y:", "Z:"}) form->addRow(QString::fromUtf8(axis), new QSpinBox);
  form->addRow(new QCheckBox(QStringLiteral("Visible")));
  props.addTab(position, QStringLiteral("&Position"));
  auto* notes = new QWidget;
  (new QFormLayout(notes))->addRow(QStringLiteral("Notes:"), new QLineEdit);
  props.addTab(notes, QStringLiteral("&Notes"));
  EXPECT_TRUE(props.findChild<QPushButton*>(QStringLiteral("btnMaxScript_"))->isEnabled());
  save(props, "j_props_dlg.png");

  JEditor::MaxScriptDlgImpl maxScript(door, nullptr, "MaxScriptDlgImpl", {});
  save(maxScript, "max_script_dlg.png");
}

}  // namespace

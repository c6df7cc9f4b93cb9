// The MaxScript dialog over a real engine object and real files: the joined line, the clipboard, the saved
// lines, the ".ms" extension, the question about an existing file, failures to open and to write, and the
// states without a script.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "jdata_test_support.h"
#include "max_script_dlg.h"

namespace {

using JEditor::MaxScriptDlgImpl;
using JEditor::Prompter;

// An unopenable file gives a marker text, not an empty array, so a failed comparison tells a
// missing file from an empty one.
QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Opening with WriteOnly truncates, so each call resets the file to exactly these contents. QFile
// closes on return, so the bytes are on disk before a dialog looks at the file.
void writeFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

class MaxScriptDlgTest : public JDataTest::DialogFixture {
 protected:
  void SetUp() override {
    JDataTest::DialogFixture::SetUp();
    // Must come before a test builds its dialog: the test without a script takes this registration
    // back first, and its dialogs then come up disabled.
    manager_.plugins().registerBuilder(&script_);
    door_ = group("Door");
  }

  // Children are looked up by object name, so renaming a widget in the dialog breaks these
  // helpers: findChild then gives null, which the callers dereference at once.
  QLineEdit* edit(MaxScriptDlgImpl& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("edtScript_")); }
  QPushButton* button(MaxScriptDlgImpl& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromUtf8(name));
  }
  // Saves through the Save button, choosing the name and answering the existing-file question when asked.
  void save(const QString& name, int existingFileAnswer = -2) {
    // The answers are queued before the click because click() emits its signal before it returns.
    // The value -2 stands for "no question expected", since -1 is itself an answer, the one for
    // Escape.
    MaxScriptDlgImpl dialog(door_, nullptr, "MaxScriptDlgImpl", {});
    prompter_.answerNames({name});
    if (existingFileAnswer != -2) prompter_.answerButton(existingFileAnswer);
    button(dialog, "btnSave_")->click();
  }
  // The prompter keeps its questions for the whole test, so a second save() adds to the list and
  // the expected captions grow with it.
  QStringList captions() const {
    QStringList texts;
    for (const auto& question : prompter_.questions()) texts.append(question.caption);
    return texts;
  }

  // Two lines are the least that shows the difference between the forms: the edit and the
  // clipboard join them with "; ", the file ends each with a line break.
  JDataTest::ScriptBuilder script_{QStringLiteral("JtMover"),
                                   {QStringLiteral("g = dummy name:\"Door\""), QStringLiteral("g.pos = [0,0,0]")}};
  J::Group door_;
};

TEST_F(MaxScriptDlgTest, TheLinesShowAndCopyAsOneLineAndSaveOneLineEachThenAnEmptyOne) {
  MaxScriptDlgImpl dialog(door_, nullptr, "MaxScriptDlgImpl", {});
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(dialog.objectName(), "MaxScriptDlgImpl");
  EXPECT_EQ(dialog.windowTitle(), "MaxScript");
  EXPECT_EQ(edit(dialog)->text(), "g = dummy name:\"Door\"; g.pos = [0,0,0]");
  EXPECT_TRUE(edit(dialog)->isReadOnly());
  EXPECT_EQ(manager_.help().page(&dialog), "J_Data/maxscriptdlg.html");

  // Known text goes in first, so the comparison after the click can succeed only if Copy replaced
  // it.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  button(dialog, "btnCopy_")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "g = dummy name:\"Door\"; g.pos = [0,0,0]");

  prompter_.answerNames({path("door.ms")});
  button(dialog, "btnSave_")->click();
  // Two script lines with a break each, then one more break for the empty line that separates this
  // script from one appended later.
  EXPECT_EQ(contentsOf(path("door.ms")), "g = dummy name:\"Door\"\ng.pos = [0,0,0]\n\n");
  // Exactly one question: door.ms did not exist yet, so the chooser is not followed by the one
  // about overwriting.
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].kind, Prompter::Kind::SaveFile);
  EXPECT_EQ(prompter_.questions()[0].caption, "Save MaxScript as");
  EXPECT_EQ(prompter_.questions()[0].text, "MaxScript files (*.ms)");
}

// The comparison is case-sensitive and nothing is replaced: "upper.MS" gains a second extension
// and "dotted.m" becomes "dotted.m.ms". Every case writes a new file, so save() needs no answer
// for an existing one.
TEST_F(MaxScriptDlgTest, TheExtensionIsAddedUnlessTheNameEndsInItExactly) {
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {{"plain", "plain.ms"}, {"kept.ms", "kept.ms"}, {"upper.MS", "upper.MS.ms"}, {"dotted.m", "dotted.m.ms"}};
  for (const auto& c : cases) {
    save(path(c.chosen));
    EXPECT_TRUE(QFileInfo::exists(path(c.written))) << c.chosen;
  }
  EXPECT_FALSE(QFileInfo::exists(path("upper.MS")));
}

TEST_F(MaxScriptDlgTest, AnExistingFileIsOverwrittenAppendedToOrLeftAsTheUserAnswers) {
  const QByteArray old = "old line\n";
  const QByteArray script = "g = dummy name:\"Door\"\ng.pos = [0,0,0]\n\n";
  // The answer is the index of the button in the list checked below: 0 overwrites, 1 cancels, 2
  // appends. Escape gives -1 and must leave the file as Cancel does.
  const struct {
    const char* what;
    int answer;
    QByteArray after;
  } cases[] = {
      {"Overwrite", 0, script}, {"Cancel", 1, old}, {"Append", 2, old + script}, {"Escape", -1, old}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the old contents in each round, as Overwrite changes the file and Append would
    // otherwise add to the result of an earlier round.
    writeFile(path("there.ms"), old);
    const size_t before = prompter_.questions().size();
    save(path("there.ms"), c.answer);
    EXPECT_EQ(contentsOf(path("there.ms")), c.after);
    ASSERT_EQ(prompter_.questions().size(), before + 2) << "the name, then the question; nothing else";
    const auto& question = prompter_.questions().back();
    EXPECT_EQ(question.kind, Prompter::Kind::Information);
    EXPECT_EQ(question.caption, "Overwrite file ?");
    EXPECT_EQ(question.text, "The file " + path("there.ms") +
                                 " already exists. Do you want to overwrite it erasing  current contents or append to "
                                 "the file ?");
    EXPECT_EQ(question.buttons, QStringList({"&Overwrite", "&Cancel", "&Append"}));
  }
}

TEST_F(MaxScriptDlgTest, CancellingTheChooserWritesNothing) {
  MaxScriptDlgImpl dialog(door_, nullptr, "MaxScriptDlgImpl", {});
  // With no name queued the chooser counts as cancelled, and the single caption below shows that
  // neither the overwrite question nor an error follows.
  button(dialog, "btnSave_")->click();
  EXPECT_EQ(captions(), QStringList({"Save MaxScript as"}));
}

TEST_F(MaxScriptDlgTest, AFileThatCannotBeOpenedOrWrittenIsReported) {
  // Opening a file does not create its folder, so this fails on open. The file does not exist
  // either, so no overwrite question comes between the chooser and the error.
  const QString unopenable = path("no-such-folder/door.ms");
  save(unopenable);
  EXPECT_EQ(captions(), QStringList({"Save MaxScript as", "File open failed"}));
  EXPECT_EQ(prompter_.questions().back().text, "Could not open file " + unopenable);
  EXPECT_FALSE(QFileInfo::exists(unopenable));

  // On Linux this device opens normally but refuses every write as if the disk were full. The skip
  // stands here so that the open failure above is checked on other systems too.
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
  const QString full = path("full.ms");
  // The link gives the device a name in the test's own folder. It counts as an existing file,
  // hence the answer 0 to the overwrite question.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
  save(full, 0);
  EXPECT_EQ(captions(), QStringList({"Save MaxScript as", "File open failed", "Save MaxScript as", "Overwrite file ?",
                                     "File write failed"}));
  EXPECT_EQ(prompter_.questions().back().text, "Could not write file " + full);
}

TEST_F(MaxScriptDlgTest, WithoutAScriptTheEditCopyAndSaveAreDisabled) {
  JDataTest::PlainBuilder plain(QStringLiteral("JtMover"), QStringLiteral("Group"), J::Group::classType());
  const struct {
    const char* what;
    J::Object object;
    JEditor::Builder* builder;
  } cases[] = {
      {"no builder of the class", door_, nullptr},
      {"a builder without a script", door_, &plain},
      {"an unnamed object", group(nullptr), &script_},
      {"a null object", J::Object(), &script_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the registration from SetUp, or from an earlier round, so that script_ is present
    // only in the rounds that name it.
    manager_.plugins().removeBuilder(&script_);
    if (c.builder) manager_.plugins().registerBuilder(c.builder);
    MaxScriptDlgImpl dialog(c.object, nullptr, "MaxScriptDlgImpl", {});
    EXPECT_TRUE(edit(dialog)->text().isEmpty());
    EXPECT_FALSE(edit(dialog)->isEnabled());
    EXPECT_FALSE(button(dialog, "btnCopy_")->isEnabled());
    EXPECT_FALSE(button(dialog, "btnSave_")->isEnabled());
    // OK and Help do not depend on a script, so the user can still leave the dialog.
    EXPECT_TRUE(button(dialog, "btnOK_")->isEnabled());
    EXPECT_TRUE(button(dialog, "btnHelp_")->isEnabled());
  }
}

}  // namespace

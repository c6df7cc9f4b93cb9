// The text window over real files, driven by key events offscreen: its caption, the close question, the
// find and go-to-line dialogs, and the reading of streams that deliver short pieces or bytes it cannot show.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "doc_fakes.h"
#include "find_dlg_impl.h"
#include "goto_line_dlg_impl.h"
#include "jemanager/scripted_prompter.h"
#include "jkit_testing/program_location.h"
#include "project_fakes.h"

namespace {

using JEditor::TextWindow;
using Utils::Ref;

// Serves the bytes in pieces of at most `piece`, then reads of 0 bytes.
class PieceStream : public Net::ReadStream {
 public:
  // A small piece forces many reads: 3000 bytes in pieces of 7 take 428 full reads, one of 4 bytes
  // and one of 0.
  PieceStream(QByteArray bytes, unsigned int piece) : bytes_(std::move(bytes)), piece_(piece) {}
  Com::Result queryInterface(const Com::UUID&, void** out) override {
    *out = nullptr;
    return Com::kNoInterface;
  }
  // The stream lives on the test's stack, so counting references does nothing and release() never
  // deletes it.
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  Com::Result getMedia(Net::MediaObject** media) override {
    *media = nullptr;
    return Com::kFail;
  }
  // The end is told by a count of 0, not by the result, which is true even then. A reader that
  // waits for false would never stop.
  bool read(void* buffer, unsigned int size, unsigned int& got, bool) override {
    ++reads;
    // The smallest of the space offered, the piece size and the bytes left; at the end the last of
    // these is 0.
    got = static_cast<unsigned int>(qMin<qsizetype>(qMin(size, piece_), bytes_.size() - at_));
    memcpy(buffer, bytes_.constData() + at_, got);
    at_ += got;
    return true;
  }
  int reads = 0;

 private:
  QByteArray bytes_;
  unsigned int piece_;
  qsizetype at_ = 0;
};

TEST(TextStreams, StreamsAreReadWholeAndBytesTheEditorCannotGiveBackAreTold) {
  struct Case {
    const char* name;
    QByteArray bytes;
    unsigned int piece;
    bool faithful;
  };
  const QByteArray exact(2048, 'a');
  // Pieces of 1 byte split the two-byte UTF-8 characters between reads. The zero-byte case gives
  // its length of 5 because the text would otherwise end at the zero, and the literal after \xFF
  // is split so that "cd" isn't taken as more hex digits.
  const Case cases[] = {
      {"a multiple of 1024", exact, 1024, true},
      {"short pieces", QByteArray(3000, 'b'), 7, true},
      {"UTF-8", QByteArray("gr\xC3\xBC\xC3\x9F"), 1, true},
      {"a zero byte", QByteArray("ab\0cd", 5), 1024, false},
      {"invalid UTF-8", QByteArray("ab\xFF" "cd"), 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceStream stream(c.bytes, c.piece);
    QString text;
    EXPECT_EQ(TextWindow::ReadStreamToQString(&stream, text), c.faithful);
    if (c.faithful) {
      // Faithful means that encoding the text again gives exactly the bytes that were read.
      EXPECT_EQ(text.toUtf8(), c.bytes);
    }
  }
  // A fresh stream, since both the position and the read count carry on from earlier use.
  PieceStream stream(exact, 1024);
  QString text;
  TextWindow::ReadStreamToQString(&stream, text);
  EXPECT_EQ(stream.reads, 3) << "the read after the last full piece gives 0 bytes and ends";
}

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("notes.txt"));
    // The searches below rely on these offsets: "one" starts at 0 and, after the 8 characters of
    // the first line, at 8. The go-to-line test relies on there being three lines.
    DocTest::writeFile(path_, "one two\none three\nlast line");
    doc_ = new DocTest::TestDoc(path_);
  }

  // The caller has to get rid of the window, by deleting it or by closing it and letting the
  // deferred delete run. It is made active first because a widget gets the keyboard focus only in
  // the active window.
  TextWindow* open(const char* desc = "window") {
    TextWindow* window = new TextWindow(doc_.get(), desc);
    window->show();
    QApplication::setActiveWindow(window);
    window->editor()->setFocus();
    return window;
  }

  // Declared first so that it is made before the other members and destroyed after them; widgets
  // need a living application.
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QTemporaryDir dir_;
  QString path_;
  JEditor::ScriptedPrompter prompter_;
  Ref<DocTest::TestDoc> doc_;
};

TEST_F(TextWindowTest, TypingMarksTheCaptionChangedAndLoadingDoesNot) {
  TextWindow* window = open();
  EXPECT_EQ(window->windowTitle(), path_);
  EXPECT_EQ(window->editor()->toPlainText(), "one two\none three\nlast line");
  EXPECT_EQ(window->editor()->objectName(), "TextEdit");
  EXPECT_EQ(window->size(), QSize(320, 240));
  EXPECT_FALSE(doc_->changesPending());
  // The cursor starts at the beginning of the text, so the typed characters land before "one two".
  QTest::keyClicks(window->editor(), "new ");
  EXPECT_EQ(window->windowTitle(), path_ + " *");
  EXPECT_TRUE(doc_->changesPending());
  window->grab().save(QString(JEMANAGER_TEST_OUTPUT) + "/text_window.png");

  doc_->save();
  EXPECT_EQ(DocTest::contents(path_), "new one two\none three\nlast line");
  delete window;
}

TEST_F(TextWindowTest, ClosingWithChangesAsksAndNoDropsThem) {
  QPointer<TextWindow> window = open();
  QTest::keyClicks(window->editor(), "x");
  // Queued before close(), which asks its question before it returns. Button 1 is No and button 0
  // is Yes.
  prompter_.answerButton(1);
  window->close();
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].caption, "Save changes ?");
  EXPECT_EQ(prompter_.questions()[0].text, QStringLiteral("Save changes to %1 ?").arg(path_));
  // Closing only schedules the deletion, and no event loop runs here to carry it out, so it is
  // delivered by hand. The QPointer then turns null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(doc_->changesPending());
  EXPECT_EQ(DocTest::contents(path_), "one two\none three\nlast line");

  // Yes saves; an unchanged window closes without asking.
  window = open();
  // The new window reads the file again, so the dropped "x" is gone and the save below gives "yone
  // two".
  QTest::keyClicks(window->editor(), "y");
  prompter_.answerButton(0);
  window->close();
  EXPECT_EQ(DocTest::contents(path_), "yone two\none three\nlast line");
  QPointer<TextWindow> unchanged = open();
  unchanged->close();
  // One question for No and one for Yes; closing the unchanged window added none.
  EXPECT_EQ(prompter_.questions().size(), 2u);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TextWindowTest, FilesTheEditorCannotSaveUnchangedOpenReadOnly) {
  // Both fail the round trip through text: the first holds a zero byte, and in the second E9
  // begins a UTF-8 sequence that never completes.
  for (const QByteArray& bytes : {QByteArray("ab\0cd", 5), QByteArray("caf\xE9")}) {
    DocTest::writeFile(path_, bytes);
    Ref<DocTest::TestDoc> doc = new DocTest::TestDoc(path_);
    std::unique_ptr<TextWindow> window(new TextWindow(doc.get(), "window"));
    EXPECT_TRUE(window->editor()->isReadOnly());
    EXPECT_FALSE(window->canWrite());
    EXPECT_EQ(window->windowTitle(), path_ + " (read-only)");
    // Even a document marked as changed must leave the bytes on disk alone when its window is
    // read-only.
    doc->markChanged();
    doc->save();
    EXPECT_EQ(DocTest::contents(path_), bytes);
  }
}

TEST_F(TextWindowTest, AFileThatCannotBeWrittenOpensReadOnly) {
  QFile::setPermissions(path_, QFileDevice::ReadOwner);
  // A user such as root can write despite the permissions, and then the window would rightly be
  // writable.
  if (QFileInfo(path_).isWritable()) GTEST_SKIP() << "this user writes to read-only files";
  std::unique_ptr<TextWindow> window(new TextWindow(doc_.get(), "window"));
  EXPECT_TRUE(window->editor()->isReadOnly());
  EXPECT_EQ(window->windowTitle(), path_ + " (read-only)");
}

TEST_F(TextWindowTest, FindGoesForwardsAndBackwardsWithTheWrapAndRemembersTheText) {
  std::unique_ptr<TextWindow> window(open());
  JEditor::TextEdit* editor = window->editor();
  QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
  QPointer<JEditor::FindDlgImpl> find = editor->findDialog();
  ASSERT_TRUE(find);
  EXPECT_EQ(find->objectName(), "TextEditFind");
  EXPECT_FALSE(find->isModal());
  QTest::keyClicks(find->edtFind_, "one");
  // Gives the start of the selection, or -1 when a search has left nothing selected.
  const auto selected = [&] {
    const QTextCursor cursor = editor->textCursor();
    return cursor.hasSelection() ? cursor.selectionStart() : -1;
  };
  QList<int> forwards;
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(find->btnFind_, Qt::LeftButton);
    forwards << selected();
  }
  // The third search finds nothing after offset 8 and clears the selection; only the fourth wraps
  // round to the first match.
  EXPECT_EQ(forwards, QList<int>({0, 8, -1, 0}));

  QTest::mouseClick(find->rrbBackward_, Qt::LeftButton);
  // Starting at the end puts both matches behind the cursor, so the backward search meets 8 first,
  // then 0, then nothing, and wraps to 8.
  editor->moveCursor(QTextCursor::End);
  QList<int> backwards;
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(find->btnFind_, Qt::LeftButton);
    backwards << selected();
  }
  EXPECT_EQ(backwards, QList<int>({8, 0, -1, 8}));

  QTest::mouseClick(find->btnClose_, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(find.isNull());
  EXPECT_EQ(editor->findDialog(), nullptr);
  editor->onFind();
  EXPECT_EQ(editor->findDialog()->edtFind_->text(), "one");
  // The remembered text comes back selected, so typing replaces it.
  EXPECT_EQ(editor->findDialog()->edtFind_->selectedText(), "one");
}

TEST_F(TextWindowTest, GotoLineTellsWhatIsWrongStaysOpenAndSelectsTheWholeLine) {
  std::unique_ptr<TextWindow> window(open());
  JEditor::TextEdit* editor = window->editor();
  QStringList texts;
  int result = -1;
  // Set up before the key press because the dialog is modal: the function plays the user while the
  // dialog is open.
  prompter_.answerForm([&](QDialog& form) {
    auto& dialog = dynamic_cast<JEditor::GotoLineDlgImpl&>(form);
    EXPECT_EQ(dialog.objectName(), "TextEditGoto");
    EXPECT_TRUE(dialog.isModal());
    for (const char* line : {"0", "abc", "4", "2"}) {
      // A refused entry leaves the dialog open, so the field is emptied before the next one is
      // typed.
      dialog.edtLine_->clear();
      QTest::keyClicks(dialog.edtLine_, line);
      QTest::mouseClick(dialog.btnGoto_, Qt::LeftButton);
      texts << QString::number(dialog.result());
    }
    result = dialog.result();
    return dialog.result();
  });
  QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(texts, QStringList({"0", "0", "0", "1"}));
  QStringList messages;
  for (const auto& question : prompter_.questions()) {
    if (question.kind == JEditor::Prompter::Kind::Information) messages << question.caption + ": " + question.text;
  }
  EXPECT_EQ(messages, QStringList({"Invalid line: Line number must be between 1 and 3", "Invalid line: Invalid line number",
                                   "Invalid line: Line number must be between 1 and 3"}));
  // The selection stops before the line break, which selectedText() would show as an extra
  // separator character.
  EXPECT_EQ(editor->textCursor().selectedText(), "one three");
}

}  // namespace

// The answer syntax of scripts and the terminal, and the scripted prompter's transcript of boxes and the
// open-file dialog as the plug-in's calls show them.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "maxsdk/dialogs.h"
#include "maxsdk/open_file_dialog.h"
#include "maxsdk/prompter.h"
#include "maxsdk/shell.h"
#include "maxsdk/terminal_prompter.h"
#include "memory_transcript.h"

namespace {

using MaxHost::DialogAction;

using Scripted = MaxHostTesting::ScriptedAnswers;

// Pins which lines are taken as a dialog action and what they yield. The text after the control
// number of a set is kept as written, inner spaces included, while click and close refuse trailing
// words.
TEST(AnswerSyntax, DialogActions) {
  struct Case {
    const char* line;
    bool valid;
    DialogAction::Kind kind;
    int control;
    const char* text;
  } cases[] = {
      {"click 1", true, DialogAction::Kind::Click, 1, ""},
      {"click 1034", true, DialogAction::Kind::Click, 1034, ""},
      {"set 1033 2.5abc", true, DialogAction::Kind::Set, 1033, "2.5abc"},
      {"set 1033 ", true, DialogAction::Kind::Set, 1033, ""},
      {"set 1033 a b", true, DialogAction::Kind::Set, 1033, "a b"},
      {"close", true, DialogAction::Kind::Close, 0, ""},
      {"click", false, DialogAction::Kind::Default, 0, ""},
      {"click x", false, DialogAction::Kind::Default, 0, ""},
      {"click 1 2", false, DialogAction::Kind::Default, 0, ""},
      {"close now", false, DialogAction::Kind::Default, 0, ""},
      {"OK", false, DialogAction::Kind::Default, 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<DialogAction> action = MaxHost::parseDialogAction(c.line);
    ASSERT_EQ(action.has_value(), c.valid) << c.line;
    // A refused line has no action to look into; the kind, control and text in those rows are
    // fillers.
    if (!action) continue;
    EXPECT_EQ(action->kind, c.kind) << c.line;
    EXPECT_EQ(action->control, c.control) << c.line;
    EXPECT_EQ(action->text, c.text) << c.line;
  }
}

// Button names match without regard to case, and a name counts only if the request has that
// button, so OK is refused for a Yes/No box. Cancelling is an accepted answer, while the word file
// without a path is refused.
TEST(AnswerSyntax, ButtonsAndFiles) {
  MaxHost::MessageBoxRequest request;
  request.buttons = {IDYES, IDNO};
  EXPECT_EQ(MaxHost::parseButton("yes", request), IDYES);
  EXPECT_EQ(MaxHost::parseButton("No", request), IDNO);
  EXPECT_FALSE(MaxHost::parseButton("OK", request));
  EXPECT_EQ(MaxHost::parseOpenFileAnswer("file /a b/class.j"), "/a b/class.j");
  EXPECT_EQ(MaxHost::parseOpenFileAnswer("cancel"), "");
  EXPECT_FALSE(MaxHost::parseOpenFileAnswer("file"));
  EXPECT_FALSE(MaxHost::parseOpenFileAnswer("class.j"));
}

// Three boxes meet two answers. The first takes Yes over its default No, the second gets an answer
// that fits no button and falls back to its default, and the third finds the script used up. The
// unfit answer is spent, not asked for again.
TEST(ScriptedPrompter, BoxesShowCaptionTextButtonsAndTheAnswer) {
  Scripted scripted({"Yes", "maybe"});
  EXPECT_EQ(MessageBoxA(nullptr, "3 errors and 1 warning were found.\nView the log ?", "Caption",
                        MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR | MB_TASKMODAL),
            IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Really Cancel", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "Box", MB_OK), IDOK);
  EXPECT_EQ(scripted.transcript(),
            "box \"Caption\" (error icon, task-modal)\n"
            "  3 errors and 1 warning were found.\n"
            "  View the log ?\n"
            "  buttons: Yes [No]\n"
            "> Yes\n"
            "box \"Question\" (question icon)\n"
            "  Really Cancel\n"
            "  buttons: [Yes] No\n"
            "> maybe\n"
            "  (no such button: the default)\n"
            "box \"Box\"\n"
            "  Done\n"
            "  buttons: [OK]\n"
            "> (no answer left: the default)\n");
}

TEST(ScriptedPrompter, OpenFileAsksAgainForAMissingFileThatMustExist) {
  char existing[] = "/tmp/maxsdk-open-XXXXXX";
  const int file = mkstemp(existing);
  ASSERT_GE(file, 0);
  close(file);
  Scripted scripted({"file /no/such/class.j", std::string("file ") + existing, "cancel"});
  char chosen[256] = "class.j";
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400;
  // Pairs of label and pattern, each ended by a null; the literal's own terminator after the last
  // one gives the empty string that closes the list.
  dialog.lpstrFilter = "Base (class.j)\0class.j\0All files (*.*)\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = sizeof chosen;
  dialog.lpstrTitle = "Find it";
  dialog.Flags = OFN_FILEMUSTEXIST;
  // One call uses up two answers: the missing file is refused because of OFN_FILEMUSTEXIST, and
  // the dialog is shown again.
  ASSERT_TRUE(GetOpenFileNameA(&dialog));
  EXPECT_STREQ(chosen, existing);
  EXPECT_FALSE(GetOpenFileNameA(&dialog));
  // This call fails before anything is shown, so the transcript below has three showings: two from
  // the first call and one from the second.
  dialog.lStructSize = 88;
  EXPECT_FALSE(GetOpenFileNameA(&dialog)) << "a record size of neither release";
  const std::string shown = "open file \"Find it\"\n"
                            "  filters: [Base (class.j) | class.j], All files (*.*) | *.*\n";
  EXPECT_EQ(scripted.transcript(), shown + "  file name: class.j\n> file /no/such/class.j\n" + shown +
                                       "  file name: class.j\n> file " + existing + "\n" + shown +
                                       "  file name: " + existing + "\n> cancel\n");
  unlink(existing);
}

// On Windows a ShellExecute result above 32 means success and 2 means the file was not found. The
// missing file leaves no line in the transcript, backslashes become slashes, and a repeated 50% is
// written once.
TEST(ScriptedPrompter, ShellOpenNamesTheFileAndProgressStepsOnce) {
  Scripted scripted({});
  EXPECT_EQ(ShellExecuteA(nullptr, nullptr, "/no/such/file.log", nullptr, nullptr, SW_SHOWNORMAL),
            reinterpret_cast<HINSTANCE>(2));
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "\\dev\\null", nullptr, nullptr, 1)), 32);
  MaxHost::prompter().progressStart("Burning");
  MaxHost::prompter().progressUpdate(50);
  MaxHost::prompter().progressUpdate(50);
  MaxHost::prompter().progressEnd();
  EXPECT_EQ(scripted.transcript(), "shell open: /dev/null\nprogress \"Burning\"\nprogress 50%\nprogress end\n");
}

// Relies on no prompter being installed, which the helper classes provide for by clearing theirs
// in the destructor. The box of unknown type returns 0 and prints nothing.
TEST(SilentPrompter, BoxesGiveTheirDefaultButton) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Question text", "Caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 0x000F), 0) << "a type with no buttons the host knows";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Question text\n");
}

}  // namespace

namespace {

// A terminal prompter reading the given input; what it shows is kept in memory.
class Terminal {
 public:
  // Members are initialised in their declared order: the input text before the stream that reads
  // from it, the buffer fields before open_memstream gets their addresses, and both streams before
  // the prompter that uses them.
  explicit Terminal(const std::string& input)
      : input_(input), in_(fmemopen(input_.data(), input_.size(), "r")), out_(open_memstream(&buffer_, &size_)),
        prompter_(in_, out_) {
    MaxHost::setPrompter(&prompter_);
  }
  // The prompter is unset before its streams close, and the buffer is freed after fclose, which
  // may still write to it.
  ~Terminal() {
    MaxHost::setPrompter(nullptr);
    fclose(in_);
    fclose(out_);
    free(buffer_);
  }
  // The flush brings buffer_ and size_ up to date; until then they can lag behind what was
  // written.
  std::string shown() {
    fflush(out_);
    return std::string(buffer_, size_);
  }

 private:
  std::string input_;
  FILE* in_;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* out_;
  MaxHost::TerminalPrompter prompter_;
};

// The first box reads two lines, since maybe fits no button, and repeats the question but not the
// box. The empty line gives the second box its default, No, and the ended input gives the third
// its default, OK.
TEST(TerminalPrompter, AsksAgainUntilAnAnswerFitsAndTakesTheDefaultAtTheEnd) {
  Terminal terminal("maybe\nyes\n\n");
  EXPECT_EQ(MessageBoxA(nullptr, "Really Cancel", "Question", MB_YESNO | MB_DEFBUTTON2), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Again", "Question", MB_YESNO | MB_DEFBUTTON2), IDNO) << "an empty answer";
  EXPECT_EQ(MessageBoxA(nullptr, "Ended", "Question", MB_OKCANCEL), IDOK) << "the end of the input";
  const std::string question = "button (empty for the one in brackets): ";
  EXPECT_EQ(terminal.shown(), "box \"Question\"\n  Really Cancel\n  buttons: Yes [No]\n" + question + question +
                                  "box \"Question\"\n  Again\n  buttons: Yes [No]\n" + question +
                                  "box \"Question\"\n  Ended\n  buttons: [OK] Cancel\n" + question);
}

TEST(TerminalPrompter, DrawsTheProgressBar) {
  Terminal terminal("");
  MaxHost::prompter().progressStart("Burning");
  MaxHost::prompter().progressUpdate(50);
  // A value past 100 is capped: 140 shows all 40 cells filled and 100%, where 50 filled 20 of
  // them.
  MaxHost::prompter().progressUpdate(140);
  MaxHost::prompter().progressEnd();
  const std::string empty(40, '.'), half = std::string(20, '#') + std::string(20, '.'), full(40, '#');
  EXPECT_EQ(terminal.shown(), "\rBurning [" + empty + "]   0%\rBurning [" + half + "]  50%\rBurning [" + full +
                                  "] 100%\n");
}

}  // namespace

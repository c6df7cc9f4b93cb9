// The screen tool in the started editor: its tool bar and menu, the aspect actions and the custom ratio, the
// preset sizes, full screen, the background override with its undo, the screen's project block through a
// project file, the camera that the camera selection announces, and the load-stall warning.
#include <QtCore/QFile>
#include <QtGui/QValidator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>

#include <cmath>
#include <limits>

#include "fake_camera_select.h"
#include "jdata_fakes.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/project_content.h"
#include "jemanager/project_data_handler.h"
#include "jemanager/service_keys.h"
#include "jewidgets/focus_line_edit.h"
#include "jkit_testing/log_capture.h"
#include "jserver/application.h"
#include "jserver/load_queue.h"
#include "prefs/j_app_pref.h"
#include "screen/screen_impl.h"
#include "screen/screen_view.h"
#include "screen/screen_widget.h"
#include "screen/stall_warning.h"
#include "screen_test_support.h"

namespace {

using JEditor::PropertyBag;
using JEditor::Screen;
using Utils::Ref;

// Opaque black as alpha, red, green, blue; the tests expect it after a project is cleared and when
// there is no scene-data tool.
constexpr unsigned int kBlack = 0xff000000u;

// A block of another plug-in, read with the project.
class OtherDataHandler : public JEditor::ProjectDataHandler {
 public:
  QString name() override { return QStringLiteral("vesk/test/other"); }
  // The tests look at this value to see that a project's other blocks are still read when the
  // screen's own block is refused.
  void read(const Ref<PropertyBag>& data) override { data->getString("k", value); }
  Ref<PropertyBag> write() override {
    Ref<PropertyBag> bag = PropertyBag::create();
    bag->setString("k", value.toUtf8().constData());
    return bag;
  }
  // Does nothing, so a value read from a project is still there after the project closes.
  void clear() override {}

  QString value;
};

// The editor with its screen tool; the scene-data tool is a fake.
class ScreenTool : public CoreTest::Editor {
 protected:
  void SetUp() override {
    Editor::SetUp();
    // The base set-up can skip the test and still return normally; going on would use an editor
    // that was not started.
    if (IsSkipped()) return;
    // Key and tool go in together: from here on the fake answers for the scene-data tool, and the
    // tests read the background from it.
    front_.frontPlugins().fakeToolKey = QString::fromUtf8(JEditor::JData::kToolKey);
    front_.frontPlugins().fakeTool = data_;
    // The reference returned here ends with the statement, so screen_ does not keep the tool
    // alive; the fixture relies on the plug-in manager to do so.
    screen_ = dynamic_cast<Screen*>(front_.pluginManager()->tool(QString::fromUtf8(Screen::kToolKey)).get());
    ASSERT_NE(screen_, nullptr);
    // The bar and its edit are found by object name, so renaming either one in the tool fails the
    // whole fixture here.
    bar_ = mainWindow()->findChild<QToolBar*>(QStringLiteral("ScreenToolbar"));
    ASSERT_NE(bar_, nullptr);
    edit_ = bar_->findChild<FocusLineEdit*>(QStringLiteral("edtCustom_"));
    ASSERT_NE(edit_, nullptr);
    ASSERT_NE(screen_->widget(), nullptr);
  }

  // Finds the first entry with exactly this text. When there is none it records a failure and
  // returns null, so the test does not stop by itself.
  QAction* action(const char* text) const {
    for (QAction* entry : bar_->actions()) {
      if (entry->text() == QLatin1String(text)) return entry;
    }
    ADD_FAILURE() << "no action " << text;
    return nullptr;
  }
  // The bar's entries: texts, "-" for a separator, the object name of a widget.
  QStringList barEntries() const {
    QStringList texts;
    for (QAction* entry : bar_->actions()) {
      auto* widget = qobject_cast<QWidgetAction*>(entry);
      // A widget action hands over the widget it was given; for a plain action the bar is asked
      // for the button it made. That is how the edit can be told from the buttons.
      QWidget* shown = widget ? widget->defaultWidget() : bar_->widgetForAction(entry);
      if (entry->isSeparator()) {
        texts.append(QStringLiteral("-"));
      } else if (shown && qobject_cast<FocusLineEdit*>(shown)) {
        texts.append(shown->objectName());
      } else {
        texts.append(entry->text());
      }
    }
    return texts;
  }
  JEditor::ScreenView* view() const { return screen_->widget()->view(); }
  // Looked up anew on each call, because the window's parent may change when it leaves the
  // workspace for full screen and comes back.
  QWidget* frame() const { return screen_->widget()->parentWidget(); }
  Ref<JEditor::HistoryManager> history() { return front_.historyManager(); }
  // The screen's project block is handled by a builder registered under the screen tool's own key.
  // The result is null when there is no such builder or it is of another type.
  JEditor::ProjectDataHandler* handler() {
    return dynamic_cast<JEditor::ProjectDataHandler*>(front_.pluginManager()->findBuilder(
        QString::fromUtf8(JEditor::TypeKey::kProjectDataHandler), QString::fromUtf8(Screen::kToolKey)));
  }
  // Setting the text from code goes past the edit's validator, so even "x" gets as far as the
  // tool. The signal is what commits it: text that is set without the signal changes no ratio.
  void commitCustom(const char* text) {
    edit_->setText(QString::fromUtf8(text));
    emit edit_->lostFocus();
  }
  // Opens the project file through the file manager's Open entry.
  void openProject(const QString& fileName) {
    // Projects open only once a template database is named; these projects make no database from it.
    const QString base = folder_.filePath(QStringLiteral("base.j"));
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement.
    QFile(base).open(QIODevice::WriteOnly);
    JEditor::BaseJPref::instance().setBaseJPath(base);
    // The answer is queued first, because the file name is asked for while the call below is still
    // running.
    prompter_.answerNames({fileName});
    ASSERT_TRUE(QMetaObject::invokeMethod(front_.fileManager().get(), "onOpenActivated"));
    QStringList asked;
    // The questions asked so far go into the failure message, since a project that did not open
    // would otherwise show only as a null pointer.
    for (const JEditor::ScriptedPrompter::Question& question : prompter_.questions()) {
      asked.append(question.caption + ": " + question.text);
    }
    ASSERT_NE(front_.fileManager()->project(), nullptr) << "the project opens; asked " << asked.join(" / ").toStdString();
  }
  // Writes a project with one file entry, the given screen block and a second block for
  // OtherDataHandler. The level file that it names is not created here, so these projects open
  // with an entry that has nothing behind it.
  QString writeProject(const char* name, const Ref<PropertyBag>& screenBlock) {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Screens");
    content.files.push_back({-1, folder_.filePath(QStringLiteral("level.unknown")), PropertyBag::create()});
    content.data.push_back({-1, QString::fromUtf8(Screen::kToolKey), screenBlock});
    Ref<PropertyBag> other = PropertyBag::create();
    other->setString("k", "kept");
    content.data.push_back({-1, QStringLiteral("vesk/test/other"), other});
    const QString path = folder_.filePath(QString::fromUtf8(name));
    // Only an expectation: the path is returned even when writing failed, and the test then fails
    // again on opening it.
    EXPECT_GT(JEditor::writeProjectContent(path, content), 0);
    return path;
  }
  // All four values are passed as text, the colour in decimal, so that a test can also store
  // values which are no number or no known choice.
  static Ref<PropertyBag> screenBlock(const char* use, const char* colour, const char* type, const char* ratio) {
    Ref<PropertyBag> bag = PropertyBag::create();
    bag->setString("UseBgColour", use);
    bag->setString("BgColour", colour);
    bag->setString("AspectType", type);
    bag->setString("CustomAspectRatio", ratio);
    return bag;
  }
  // The screen's block of the project file as written.
  Ref<PropertyBag> storedBlock(const QString& path) {
    JEditor::ProjectContent content;
    QString error;
    EXPECT_TRUE(JEditor::readProjectContent(path, content, error)) << error.toStdString();
    for (const JEditor::ProjectFileEntry& block : content.data) {
      if (block.name == QLatin1String(Screen::kToolKey)) return block.data;
    }
    ADD_FAILURE() << "no screen block";
    // An empty bag rather than null lets the callers read from the result; their own checks then
    // fail after the failure recorded above.
    return PropertyBag::create();
  }
  static QString text(PropertyBag& bag, const char* key) {
    QString value;
    bag.getString(key, value);
    return value;
  }
  // Each pass handles the events that are waiting and returns. Window changes can post further
  // events, which is why the tests ask for several passes.
  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }

  // The fixture keeps its own reference, so the fake outlives the moment when a test takes it away
  // from the editor.
  Ref<JDataTest::FakeJData> data_ = new JDataTest::FakeJData;
  Screen* screen_ = nullptr;
  QToolBar* bar_ = nullptr;
  FocusLineEdit* edit_ = nullptr;
  QTemporaryDir folder_;
};

TEST_F(ScreenTool, TheToolBarAndMenuHoldTheActionsInOrderWithTheirTipsAndFirstStates) {
  const QStringList sizes = {"320x240", "640x480", "800x600", "1024x768", "1280x1024"};
  const QStringList background = {"Fullscreen", "Override Background colour", "Choose Background colour"};
  // The bar is compared as one flat list, so a moved separator or a swapped pair of actions fails
  // as surely as a missing one.
  EXPECT_EQ(barEntries(), QStringList({"2.35:1", "1.33:1", "Custom", "edtCustom_", "-"}) + sizes + QStringList("-") +
                              background);
  EXPECT_EQ(bar_->windowTitle(), QStringLiteral("Screen"));
  EXPECT_EQ(mainWindow()->toolBarArea(bar_), Qt::TopToolBarArea);

  QMenu* popup = nullptr;
  for (QAction* entry : menuOf(JEditor::MainWindow::kToolsMenu)->actions()) {
    if (entry->text() == QLatin1String("Screen")) popup = entry->menu();
  }
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), QStringLiteral("ScreenPopup"));
  // The menu differs from the bar in two ways: it has no entry for the edit, and its last entry is
  // marked as off because the override is not set yet.
  EXPECT_EQ(entries(popup), QStringList({"2.35:1", "1.33:1", "Custom", "-"}) + sizes +
                                QStringList({"-", "Fullscreen", "Override Background colour",
                                             "Choose Background colour (off)"}));

  struct Row {
    const char* text;
    const char* tip;
    bool toggle;
  };
  const Row rows[] = {{"2.35:1", "Select 2.35:1 aspect ratio", true},
                      {"1.33:1", "Select 1.33:1 aspect ratio", true},
                      {"Custom", "Select custom aspect ratio", true},
                      {"320x240", "Screen size 320x240", false},
                      {"1280x1024", "Screen size 1280x1024", false},
                      {"Fullscreen", "Fullscreen the host 3D window (F11)", true},
                      {"Override Background colour", "Override Background colour and fogging settings", true},
                      {"Choose Background colour", "Choose Background colour", false}};
  for (const Row& row : rows) {
    QAction* entry = action(row.text);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->toolTip(), QString::fromUtf8(row.tip)) << row.text;
    EXPECT_EQ(entry->isCheckable(), row.toggle) << row.text;
    EXPECT_FALSE(entry->isChecked()) << row.text;
    // The main window is the parent, not the bar, although the bar and the menu both list the
    // action.
    EXPECT_EQ(entry->parent(), mainWindow()) << row.text;
    EXPECT_FALSE(entry->icon().isNull()) << row.text;
    // Only a toggle has a picture for its On state. For "Fullscreen" the list of sizes must not be
    // empty, for "320x240" it must be, hence the negation.
    EXPECT_EQ(entry->icon().availableSizes(QIcon::Normal, QIcon::On).isEmpty(), !row.toggle) << row.text;
  }
  EXPECT_EQ(action("Fullscreen")->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_TRUE(action("Fullscreen")->isEnabled());
  // A colour can be chosen only while the override is on.
  EXPECT_FALSE(action("Choose Background colour")->isEnabled());

  EXPECT_EQ(edit_->text(), QStringLiteral("1"));
  EXPECT_EQ(edit_->size(), QSize(60, 20));
  EXPECT_FALSE(edit_->isEnabled());
  // The limits are the ones that the warning for a bad custom ratio names, 0.1 and 10, so a change
  // to one needs the other changed too.
  const auto* validator = qobject_cast<const QDoubleValidator*>(edit_->validator());
  ASSERT_NE(validator, nullptr);
  EXPECT_EQ(validator->objectName(), QStringLiteral("edtCustomVal_"));
  EXPECT_DOUBLE_EQ(validator->bottom(), 0.1);
  EXPECT_DOUBLE_EQ(validator->top(), 10.0);
  EXPECT_EQ(validator->decimals(), 3);

  EXPECT_EQ(screen_->info()->id(), QStringLiteral("vesk/core/screen"));
  EXPECT_EQ(screen_->info()->version(), 1020000u);
  EXPECT_EQ(screen_->info()->comment(), QStringLiteral("3D camera display"));
  // The engine screen exists as soon as the tool has its window, before any camera is set.
  EXPECT_TRUE(screen_->screen().valid());
  EXPECT_FALSE(screen_->aspectLocked());
  EXPECT_FALSE(screen_->camera().valid());
  // Checked first, since the maximised state asked for next belongs to the workspace frame and not
  // to some other parent.
  ASSERT_NE(qobject_cast<QMdiSubWindow*>(frame()), nullptr) << "the window sits in the workspace";
  EXPECT_TRUE(frame()->isMaximized());

  // Asked again, the tool bar is not made twice.
  screen_->createToolbar(false);
  EXPECT_EQ(mainWindow()->findChildren<QToolBar*>(QStringLiteral("ScreenToolbar")).size(), 1);
  EXPECT_TRUE(action("Fullscreen")->isEnabled());
}

TEST_F(ScreenTool, TheAspectActionsExcludeEachOtherAndUnlockingFromTheWideRatioSignalsTwice) {
  QAction* wide = action("2.35:1");
  QAction* normal = action("1.33:1");
  QAction* custom = action("Custom");
  QSignalSpy changed(screen_, &Screen::aspectRatioChanged);
  // Reads the three actions at the moment of each call, so a single comparison shows both the one
  // that went on and those that went off.
  const auto checked = [&] { return std::vector<bool>{wide->isChecked(), normal->isChecked(), custom->isChecked()}; };

  wide->setChecked(true);
  EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(screen_->aspectLocked());
  EXPECT_TRUE(view()->aspectLocked());
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 2.35f);
  // How many signals a lock sends is left open; only the last must carry the new ratio. An empty
  // list has no last entry, hence the assertion.
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_FLOAT_EQ(changed.last().at(0).toFloat(), 2.35f);

  normal->setChecked(true);
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 1.33f);
  EXPECT_FALSE(edit_->isEnabled());

  custom->setChecked(true);
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(edit_->isEnabled());
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 1.0f) << "the edit's ratio";

  // A ratio set from code locks as a custom one even though it differs from the edit's: the screen
  // uses 1.8 while the edit still says 1.
  screen_->setAspectRatio(1.8f);
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 1.8f);
  EXPECT_EQ(edit_->text(), QStringLiteral("1")) << "the edit keeps its text";

  custom->setChecked(false);
  EXPECT_FALSE(screen_->aspectLocked());
  EXPECT_FALSE(view()->aspectLocked());

  wide->setChecked(true);
  // Made after the wide ratio is locked, so that the unlock caused by turning Custom off above is
  // not counted among the two.
  QSignalSpy unlocked(screen_, &Screen::aspectRatioUnlocked);
  screen_->unlockAspectRatio();
  EXPECT_EQ(unlocked.count(), 2) << "the wide action's handler unlocks once more as it turns off";
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(edit_->isEnabled());
  EXPECT_FALSE(view()->aspectLocked());
}

TEST_F(ScreenTool, ACustomRatioThatIsEmptyOrOutOfRangeKeepsTheLastRatioAndSaysSo) {
  // Custom has to be on first: the edit is disabled otherwise, and the committed 1.5 becomes the
  // ratio that the refusals below must keep.
  action("Custom")->setChecked(true);
  commitCustom("1.5");
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 1.5f);
  // In turn: no text, below 0.1, above 10, negative, and not a number. Each is committed over a
  // good 1.5.
  for (const char* bad : {"", "0.05", "12", "-1", "x"}) {
    // Counted before each commit, so that every bad text must ask exactly one question of its own.
    const size_t asked = prompter_.questions().size();
    commitCustom(bad);
    EXPECT_FLOAT_EQ(screen_->aspectRatio(), 1.5f) << "'" << bad << "'";
    EXPECT_TRUE(view()->aspectLocked());
    EXPECT_EQ(edit_->text(), QStringLiteral("1.5")) << "the edit shows the ratio kept";
    ASSERT_EQ(prompter_.questions().size(), asked + 1) << "'" << bad << "'";
    const JEditor::ScriptedPrompter::Question& question = prompter_.questions().back();
    EXPECT_EQ(question.kind, JEditor::Prompter::Kind::Warning);
    EXPECT_EQ(question.text,
              QStringLiteral("The custom aspect ratio must be a number from 0.1 to 10. The ratio stays 1.5."));
  }
  const size_t asked = prompter_.questions().size();
  // After five refusals a ratio within the range is still taken, and without a question.
  commitCustom("2.5");
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 2.5f);
  EXPECT_EQ(prompter_.questions().size(), asked);
}

TEST_F(ScreenTool, TheProjectsAspectEnablesTheEditOnlyWhenCustomAndTheLockedCustomRatioIsTheOneSaved) {
  // The calls used by this test are made on the implementation class, so the tool is cast to it.
  auto* screen = dynamic_cast<JEditor::ScreenImpl*>(screen_);
  ASSERT_NE(screen, nullptr);
  using JEditor::ScreenImpl;
  // Each type is set straight after the custom one, when the edit is enabled. Otherwise an edit
  // that had never been enabled would pass the check.
  for (const unsigned int type : {ScreenImpl::kAspectWide, ScreenImpl::kAspectNormal, ScreenImpl::kAspectNone}) {
    screen->setAspectFromProject(ScreenImpl::kAspectCustom, 1.5f);
    EXPECT_TRUE(edit_->isEnabled());
    screen->setAspectFromProject(type, 1.5f);
    EXPECT_FALSE(edit_->isEnabled()) << "aspect type " << type << " after the custom one";
  }

  // The ratio to save follows commits, not typing: 1.5 comes from the project, "50" is only typed
  // and leaves 1.5, 2.5 is committed and taken, and the "3" typed after it leaves 2.5.
  screen->setAspectFromProject(ScreenImpl::kAspectCustom, 1.5f);
  edit_->setText(QStringLiteral("50"));
  EXPECT_FLOAT_EQ(screen->customAspectRatio(), 1.5f) << "text not committed, and out of range";
  commitCustom("2.5");
  edit_->setText(QStringLiteral("3"));
  EXPECT_FLOAT_EQ(screen->customAspectRatio(), 2.5f);
}

TEST_F(ScreenTool, EachPresetSizeMakesTheViewExactlyThatSizeAlsoFromAMinimisedWindow) {
  QSignalSpy sized(screen_, &Screen::sizeChanged);
  const std::pair<const char*, QSize> presets[] = {{"320x240", {320, 240}},
                                                   {"640x480", {640, 480}},
                                                   {"800x600", {800, 600}},
                                                   {"1024x768", {1024, 768}},
                                                   {"1280x1024", {1280, 1024}}};
  // Flips after every preset, so 320x240, 800x600 and 1280x1024 start from a minimised frame, and
  // the two between them from the frame as the preset before left it.
  bool minimise = true;
  for (const auto& [text, size] : presets) {
    if (minimise) {
      frame()->showMinimized();
      turn(2);
      ASSERT_TRUE(frame()->isMinimized());
    }
    action(text)->trigger();
    // The view gets its final size through events, so the loop turns before the size is read.
    turn(4);
    EXPECT_FALSE(frame()->isMinimized()) << text;
    // The view itself must have the preset's size; the frame round it is larger by its borders and
    // title.
    EXPECT_EQ(view()->size(), size) << text << (minimise ? " from minimised" : "");
    ASSERT_FALSE(sized.isEmpty());
    EXPECT_EQ(sized.last().at(0).toUInt(), static_cast<unsigned int>(size.width()));
    EXPECT_EQ(sized.last().at(1).toUInt(), static_cast<unsigned int>(size.height()));
    minimise = !minimise;
  }
  // One signal for each preset: minimising the frame and restoring it must not send any of their
  // own.
  EXPECT_EQ(sized.count(), 5);
}

TEST_F(ScreenTool, F11AndSetFullscreenToggleSwitchFullScreenAndBackAsTheFrameWasUnlessTheActionIsDisabled) {
  QAction* fullscreen = action("Fullscreen");
  QSignalSpy requested(screen_, &Screen::fullscreenRequested);
  // Switched on through the tool's method and off again with the key below, so both ways must
  // drive the same action, window state and signal.
  screen_->setFullscreenToggle(true);
  EXPECT_TRUE(fullscreen->isChecked());
  EXPECT_TRUE(screen_->fullscreenToggle());
  EXPECT_TRUE(screen_->widget()->fullScreen());
  ASSERT_EQ(requested.count(), 1);
  EXPECT_TRUE(requested.last().at(0).toBool());

  QTest::keyPress(view(), Qt::Key_F11);
  EXPECT_FALSE(fullscreen->isChecked());
  EXPECT_FALSE(screen_->widget()->fullScreen());
  // The cast gives null for any parent other than a workspace frame, so this shows that the window
  // was put back into one.
  EXPECT_NE(qobject_cast<QMdiSubWindow*>(screen_->widget()->parentWidget()), nullptr) << "back in the workspace";
  ASSERT_EQ(requested.count(), 2);
  EXPECT_FALSE(requested.last().at(0).toBool());
  turn(4);
  EXPECT_TRUE(frame()->isMaximized()) << "back as it was";
  // A view that came back into the workspace squeezed to almost nothing would pass the checks
  // above, but not this one.
  EXPECT_GT(view()->height(), 100);

  // A normal frame comes back at its place and size.
  frame()->showNormal();
  // Differs from the maximised state tested before, so a frame that always came back maximised
  // would fail here.
  const QRect place(10, 20, 400, 300);
  frame()->setGeometry(place);
  turn(2);
  screen_->setFullscreenToggle(true);
  turn(2);
  screen_->setFullscreenToggle(false);
  turn(4);
  EXPECT_FALSE(frame()->isMaximized());
  EXPECT_EQ(frame()->geometry(), place);
  // Two full round trips make four requests: on and off with the key, then on and off through the
  // method.
  EXPECT_EQ(requested.count(), 4);

  // With the action disabled, neither the method nor the key may switch, and the count of requests
  // stays at four.
  fullscreen->setEnabled(false);
  screen_->setFullscreenToggle(true);
  QTest::keyPress(view(), Qt::Key_F11);
  EXPECT_FALSE(fullscreen->isChecked());
  EXPECT_FALSE(screen_->fullscreenToggle());
  EXPECT_FALSE(screen_->widget()->fullScreen());
  EXPECT_EQ(requested.count(), 4);
}

TEST_F(ScreenTool, TheBackgroundOverrideAndChoiceUndoAndRedoThroughTheHistory) {
  QAction* override = action("Override Background colour");
  QAction* choose = action("Choose Background colour");
  // Set on the fake directly, before the history is counted, so the starting colour is known and
  // is no undo step.
  data_->setBackgroundColour(kBlack);
  // Later counts are taken relative to this one, so steps already in the history do not matter.
  const int before = history()->undoCount();

  override->setChecked(true);
  EXPECT_TRUE(data_->backgroundOverride());
  EXPECT_TRUE(choose->isEnabled());
  // Asserted because the newest entry is read next; with no step added there might be none to
  // read.
  ASSERT_EQ(history()->undoCount(), before + 1);
  EXPECT_EQ(history()->undoItem(0)->undoText(), QStringLiteral("Background Colour Change"));
  EXPECT_EQ(history()->undoItem(0)->redoText(), QStringLiteral("Background Colour Change"));

  // The answer has alpha 0x40, which must not reach the scene: 0x40102030 is stored as 0xff102030.
  prompter_.answerColour(QColor(0x10, 0x20, 0x30, 0x40));
  choose->trigger();
  EXPECT_EQ(data_->backgroundColour(), 0xff102030u) << "the alpha is forced to 0xFF";
  ASSERT_EQ(history()->undoCount(), before + 2);
  const JEditor::ScriptedPrompter::Question& asked = prompter_.questions().back();
  EXPECT_EQ(asked.kind, JEditor::Prompter::Kind::Colour);
  EXPECT_EQ(asked.caption, QStringLiteral("ScreenBgColor"));
  EXPECT_EQ(asked.text, QColor(0, 0, 0).name()) << "the dialog starts at the current colour";

  // The same colour again, or a cancelled dialog, adds nothing.
  prompter_.answerColour(QColor(0x10, 0x20, 0x30));
  // The first trigger uses up the queued answer, the colour already set; the second finds no
  // answer left and stands for a cancelled dialog.
  choose->trigger();
  choose->trigger();
  EXPECT_EQ(history()->undoCount(), before + 2);
  EXPECT_EQ(data_->backgroundColour(), 0xff102030u);

  // Steps are undone newest first: this one takes back the colour and leaves the override on, the
  // next one takes back the override.
  history()->undo();
  EXPECT_EQ(data_->backgroundColour(), kBlack);
  EXPECT_TRUE(data_->backgroundOverride());
  history()->undo();
  EXPECT_FALSE(data_->backgroundOverride());
  EXPECT_FALSE(override->isChecked());
  EXPECT_FALSE(choose->isEnabled());
  EXPECT_EQ(history()->undoCount(), before);
  // The two redos run in the order of the original steps, the override and then the colour, and
  // the actions must follow just as they did when clicked.
  history()->redo();
  history()->redo();
  EXPECT_TRUE(data_->backgroundOverride());
  EXPECT_TRUE(override->isChecked());
  EXPECT_TRUE(choose->isEnabled());
  EXPECT_EQ(data_->backgroundColour(), 0xff102030u);

  const Ref<PropertyBag> block = handler()->write();
  EXPECT_EQ(text(*block, "UseBgColour"), QStringLiteral("yes"));
  // The colour is stored as one decimal number with its alpha included: 0xff102030 is written as
  // 4279246896.
  EXPECT_EQ(text(*block, "BgColour"), QString::number(0xff102030u));
}

TEST_F(ScreenTool, WithoutTheSceneDataToolTheBackgroundChangesNothingAndStoresBlack) {
  // Takes away the fake that the fixture put in, so the screen tool finds no scene-data tool under
  // the key.
  front_.frontPlugins().fakeToolKey.clear();
  front_.frontPlugins().fakeTool = nullptr;
  const int before = history()->undoCount();
  action("Override Background colour")->setChecked(true);
  // An answer lies ready, so if the dialog did show, the colour could change; the empty list of
  // questions proves that it was never asked.
  prompter_.answerColour(QColor(0x10, 0x20, 0x30));
  action("Choose Background colour")->trigger();
  EXPECT_EQ(history()->undoCount(), before);
  EXPECT_FALSE(action("Choose Background colour")->isEnabled());
  EXPECT_TRUE(prompter_.questions().empty()) << "no dialog shows";
  // Writing the block must still work without the scene data, with black in place of a colour it
  // cannot ask for.
  const Ref<PropertyBag> block = handler()->write();
  EXPECT_EQ(text(*block, "BgColour"), QString::number(kBlack));
}

TEST_F(ScreenTool, TheScreenBlockGoesThroughAProjectFileAndBack) {
  OtherDataHandler other;
  front_.pluginManager()->registerBuilder(&other);
  // A custom ratio too small to show: the edit stays empty and the view locks to it all the same.
  ASSERT_NO_FATAL_FAILURE(openProject(writeProject("tiny.jep", screenBlock("yes", "4279242800", "3", "0.0005"))));
  // Type "3" in the block is the custom ratio. It is taken although 0.0005 lies below the 0.1 that
  // the edit accepts, since the edit's limits do not apply to a stored ratio.
  EXPECT_TRUE(action("Custom")->isChecked());
  EXPECT_TRUE(edit_->text().isEmpty());
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 0.0005f);
  EXPECT_TRUE(data_->backgroundOverride());
  // The stored decimal is 0xff101030, and it reaches the scene data unchanged.
  EXPECT_EQ(data_->backgroundColour(), 4279242800u);
  EXPECT_TRUE(action("Override Background colour")->isChecked());
  EXPECT_TRUE(action("Choose Background colour")->isEnabled());
  EXPECT_EQ(other.value, QStringLiteral("kept"));

  // Saved as it is, the ratio that the edit does not show is kept.
  ASSERT_TRUE(front_.fileManager()->saveAll());
  // Kept as a copy, because the project is closed further down and the same file is then opened
  // again.
  const QString path = front_.fileManager()->project()->fileName();
  Ref<PropertyBag> stored = storedBlock(path);
  EXPECT_EQ(text(*stored, "AspectType"), QStringLiteral("3"));
  // Compared as a number, so the way the ratio is spelled in the file does not matter.
  EXPECT_FLOAT_EQ(text(*stored, "CustomAspectRatio").toFloat(), 0.0005f);
  EXPECT_EQ(text(*stored, "UseBgColour"), QStringLiteral("yes"));
  EXPECT_EQ(text(*stored, "BgColour"), QStringLiteral("4279242800"));

  action("1.33:1")->setChecked(true);
  action("Override Background colour")->setChecked(false);
  // The two changes above must mark the project as changed.
  EXPECT_TRUE(front_.fileManager()->project()->changed());
  ASSERT_TRUE(front_.fileManager()->saveAll());
  stored = storedBlock(path);
  // Type "2" is the 1.33 ratio, next to "1" for 2.35 and "3" for custom.
  EXPECT_EQ(text(*stored, "AspectType"), QStringLiteral("2"));
  EXPECT_EQ(text(*stored, "UseBgColour"), QStringLiteral("no"));

  // Closing clears the screen; opening again brings the stored state back.
  bool closed = true;
  front_.fileManager()->closeOpenFiles(&closed);
  // Opening the file again proves nothing unless the project was really closed, so the test stops
  // here if it was not.
  ASSERT_TRUE(closed);
  EXPECT_FALSE(screen_->aspectLocked());
  EXPECT_FALSE(data_->backgroundOverride());
  EXPECT_EQ(data_->backgroundColour(), kBlack);
  ASSERT_NO_FATAL_FAILURE(openProject(path));
  // The cleared screen had no lock, so this one can only come from the file saved after the second
  // change.
  EXPECT_TRUE(action("1.33:1")->isChecked());
  EXPECT_FLOAT_EQ(screen_->aspectRatio(), 1.33f);
  EXPECT_FALSE(action("Override Background colour")->isChecked());
}

TEST_F(ScreenTool, ACustomRatioStoredBesideAnotherLockIsKeptByTheNextSave) {
  ASSERT_NO_FATAL_FAILURE(openProject(writeProject("wide.jep", screenBlock("no", "0", "1", "2.5"))));
  EXPECT_TRUE(action("2.35:1")->isChecked());
  // The edit shows the stored 2.5 although the wide ratio is the one in force.
  EXPECT_EQ(edit_->text(), QStringLiteral("2.5"));
  // A change that has nothing to do with the ratio, made before the save; the stored 2.5 must go
  // out again and not be replaced by 2.35.
  action("Override Background colour")->setChecked(true);
  ASSERT_TRUE(front_.fileManager()->saveAll());
  const Ref<PropertyBag> stored = storedBlock(front_.fileManager()->project()->fileName());
  EXPECT_EQ(text(*stored, "AspectType"), QStringLiteral("1"));
  EXPECT_FLOAT_EQ(text(*stored, "CustomAspectRatio").toFloat(), 2.5f);
}

TEST_F(ScreenTool, AMalformedScreenBlockIsRefusedAloneWithALoggedError) {
  OtherDataHandler other;
  front_.pluginManager()->registerBuilder(&other);
  struct Row {
    const char* use;
    const char* type;
    const char* ratio;
    const char* blamed;
  };
  // The blamed text is a part of the expected log line, the key with its value. "7" is a number
  // but no known type, "nan" and "inf" can be read as floating-point values but are no ratio, and
  // a ratio must be above zero.
  const Row rows[] = {{"yes", "wide", "1.5", "\"AspectType\" is \"wide\""},
                      {"yes", "7", "1.5", "\"AspectType\" is \"7\""},
                      {"yes", "3", "nan", "\"CustomAspectRatio\" is \"nan\""},
                      {"yes", "3", "inf", "\"CustomAspectRatio\" is \"inf\""},
                      {"yes", "3", "-2", "\"CustomAspectRatio\" is \"-2\""},
                      {"yes", "3", "0", "\"CustomAspectRatio\" is \"0\""},
                      {"maybe", "1", "1.5", "\"UseBgColour\" is \"maybe\""}};
  for (const Row& row : rows) {
    // The lock and the override are set before each row, so that their absence afterwards shows
    // the refused block cleared them.
    screen_->setAspectRatio(1.8f);
    data_->setBackgroundOverride(true);
    // A new capture for each row, so that the error of an earlier row cannot satisfy a later one.
    JkitTesting::LogCapture log;
    handler()->read(screenBlock(row.use, "4279242800", row.type, row.ratio));
    EXPECT_TRUE(log.errorMentions(row.blamed)) << row.blamed;
    EXPECT_FALSE(screen_->aspectLocked()) << row.blamed;
    // The block is refused as a whole: even where "UseBgColour" is a valid "yes", neither the
    // override nor the colour is taken from it.
    EXPECT_FALSE(data_->backgroundOverride()) << row.blamed;
    EXPECT_EQ(data_->backgroundColour(), kBlack) << row.blamed;
  }

  // In a project file the other blocks and the files load all the same.
  JkitTesting::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(openProject(writeProject("bad.jep", screenBlock("yes", "4279242800", "custom", "2"))));
  EXPECT_TRUE(log.errorMentions("\"AspectType\" is \"custom\""));
  EXPECT_EQ(other.value, QStringLiteral("kept"));
  // The name comes from the same file as the bad block, so the rest of the project was read.
  EXPECT_EQ(front_.fileManager()->project()->name(), QStringLiteral("Screens"));
  EXPECT_FALSE(screen_->aspectLocked());

  // Absent keys read as the defaults, without complaint.
  log.clear();
  // Locked again first, so that reading an empty block has something to reset.
  screen_->setAspectRatio(1.8f);
  handler()->read(PropertyBag::create());
  EXPECT_TRUE(log.errors->lines.empty());
  EXPECT_FALSE(screen_->aspectLocked());
}

// A tool of the test's own, so that a fake camera selection is there at its first stage; the window of the
// editor's tool gives the engine screen up to it.
class ScreenToolOnSample : public CoreTest::SampleScene {};

TEST_F(ScreenToolOnSample, TheScreenShowsTheCameraTheSelectionAnnouncesAndClearsWithTheProject) {
  // The fake must be in place before the tool is initialised below, which is when the tool looks
  // for the camera selection.
  Ref<CoreTest::FakeCameraSelect> cameras = new CoreTest::FakeCameraSelect;
  front_.frontPlugins().fakeToolKey = QString::fromUtf8(CoreTest::FakeCameraSelect::kToolKey);
  front_.frontPlugins().fakeTool = cameras;
  closeToolWindow();
  Ref<JEditor::ScreenImpl> tool = new JEditor::ScreenImpl;
  // The spy is connected before the first stage, since the signal is sent while the tool
  // initialises.
  QSignalSpy created(tool.get(), &Screen::screenCreated);
  // The stages run in order, 0 and then 1; the window and the engine screen are expected only
  // after both.
  tool->initialise(0);
  tool->initialise(1);
  ASSERT_NE(tool->widget(), nullptr);
  EXPECT_EQ(created.count(), 1);
  ASSERT_TRUE(tool->screen().valid());

  tool->setCamera("camera");
  const J::Camera camera = tool->camera();
  ASSERT_TRUE(camera.valid());
  EXPECT_TRUE(tool->cameraLayer());
  // An announced empty camera clears the screen's camera, so the next announcement has to set it
  // again and cannot pass on the one from before.
  emit cameras->activeCameraChanged(J::Camera());
  EXPECT_FALSE(tool->camera().valid());
  emit cameras->activeCameraChanged(camera);
  EXPECT_EQ(tool->camera(), camera);

  // Gives the clearing below a lock to remove besides the camera.
  tool->setAspectRatio(2.0f);
  emit front_.fileManager()->closeClearData();
  EXPECT_FALSE(tool->camera().valid());
  EXPECT_FALSE(tool->aspectLocked());

  QSignalSpy destroying(tool.get(), &Screen::destroyingScreen);
  // This gives up the test's reference. The signal arriving at once shows that it was the last one
  // and that nothing else kept the tool alive.
  tool = nullptr;
  EXPECT_EQ(destroying.count(), 1);
}

// The stall warning with a clock the test moves and a loader whose backlog it sets.
class StallWarningTest : public ::testing::Test {
 protected:
  // The preference belongs to the whole process, so a test that turns it on would otherwise leave
  // it on for the tests after it.
  void TearDown() override { JEditor::JAppPref::instance().setWarnOnLoadStalls(false); }

  // A frame that begins and reaches the tick's listeners at those times.
  void frame(double begins, double ends) {
    // The warning reads the time through its callback during the call, so the clock is moved
    // before each of the two calls.
    now_ = begins;
    warning_->frameStarted();
    now_ = ends;
    // The tick's own argument stays zero: the length of a frame is taken from the clock alone.
    warning_->onTick(0.0);
  }
  // Picks out the stall lines, so that other warnings in the log do not disturb the counts.
  std::vector<std::string> stalls(const JkitTesting::LogCapture& log) const {
    std::vector<std::string> lines;
    for (const std::string& line : log.warnings->lines) {
      if (line.find("on the loader") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  // The clock and the backlog are declared before the warning, which reads them through its
  // callbacks; members are destroyed in reverse order, so they outlast it.
  double now_ = 0.0;
  JEditor::StallWarning::Backlog backlog_;
  Ref<JEditor::StallWarning> warning_ =
      new JEditor::StallWarning([this] { return now_; }, [this] { return backlog_; });
};

TEST_F(StallWarningTest, AFrameLongerThanASecondWithObjectsStillToLoadLogsOneWarningNamingThem) {
  // A row without a warning text expects silence.
  struct Row {
    bool ticked;
    double takes;
    JEditor::StallWarning::Backlog backlog;
    const char* warning;
  };
  // The limit itself does not warn: the second row runs from 110 to 111, exactly one second, and
  // stays silent, while 1.2 seconds warns. The last two rows take five seconds and stay silent for
  // want of a backlog or of the preference.
  const Row rows[] = {
      {true, 0.9, {3, "crate"}, nullptr},
      {true, 1.0, {3, "crate"}, nullptr},
      {true, 1.2, {3, "crate"}, "A frame waited 1.2 s on the loader: 3 objects still to load, next \"crate\""},
      {true, 2.3, {2, ""}, "A frame waited 2.3 s on the loader: 2 objects still to load"},
      {true, 5.0, {0, ""}, nullptr},
      {false, 5.0, {3, "crate"}, nullptr},
  };
  double at = 100.0;
  for (const Row& row : rows) {
    JEditor::JAppPref::instance().setWarnOnLoadStalls(row.ticked);
    backlog_ = row.backlog;
    JkitTesting::LogCapture log;
    frame(at, at + row.takes);
    // Frames start ten seconds apart and last five at the most, so they never overlap.
    at += 10.0;
    const std::vector<std::string> lines = stalls(log);
    if (!row.warning) {
      EXPECT_TRUE(lines.empty()) << row.takes << (row.ticked ? " ticked" : " unticked");
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << row.warning;
    EXPECT_NE(lines[0].find(row.warning), std::string::npos) << lines[0];
    // The search above would also accept a line with more text after the match, so the missing
    // name is checked separately.
    if (row.backlog.next.empty()) {
      EXPECT_EQ(lines[0].find(", next"), std::string::npos) << lines[0];
    }
  }
}

TEST_F(StallWarningTest, TheTimeBetweenFramesAndATickOutsideATimerDoNotCount) {
  JEditor::JAppPref::instance().setWarnOnLoadStalls(true);
  backlog_ = {3, "crate"};
  JkitTesting::LogCapture log;
  // Two short frames with almost thirty seconds between them; only the tenth of a second inside
  // each may count.
  frame(0.0, 0.1);
  frame(30.0, 30.1);
  // No frame was begun before this tick. Measured from the last frame's start at 30.0 it would
  // look like a stall of thirty seconds, so a start must not be used twice.
  now_ = 60.0;
  warning_->onTick(0.0);
  EXPECT_TRUE(stalls(log).empty());
}

// The world's loader, with the test's clock.
class StallOnSample : public CoreTest::SampleScene {};

TEST_F(StallOnSample, TheWarningCountsAndNamesWhatTheWorldsLoaderHasStillToLoad) {
  // As in the fixture above, the pointer holds no reference, and the plug-in manager has to keep
  // the tool alive.
  auto* screen = dynamic_cast<Screen*>(front_.pluginManager()->tool(QString::fromUtf8(Screen::kToolKey)).get());
  ASSERT_NE(screen, nullptr);
  // The plug-in's screen loads through the loader, frame by frame, in place of preloading.
  auto* page = dynamic_cast<JEditor::PrefsPageBuilder*>(front_.pluginManager()->findBuilder(
      QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Application")));
  ASSERT_NE(page, nullptr);
  // Called by name through Qt's meta-object system, so a renamed slot fails here when the test
  // runs, not when it is built. It comes before the camera is set, so nothing is preloaded ahead
  // of the queue.
  ASSERT_TRUE(QMetaObject::invokeMethod(page->qObject(), "setPreloadScenes", Q_ARG(bool, false)));
  screen->setCamera("camera");
  ASSERT_TRUE(screen->camera().valid());
  scope_ = J::Scope::create(screen->camera().group(), 2);
  // A drawn frame asks the loader for what it shows; the next frame's loader brings it in.
  for (int frames = 0; J::LoadQueue::waiting() == 0 && frames < 20; ++frames) turn(1);
  // Count and name are both read before the event loop turns again, so the warning below finds the
  // queue in the same state.
  const unsigned int waiting = J::LoadQueue::waiting();
  ASSERT_GT(waiting, 0u);
  const std::string next = J::LoadQueue::nextName();
  EXPECT_FALSE(next.empty()) << "the sample names what it draws";

  JEditor::JAppPref::instance().setWarnOnLoadStalls(true);
  double now = 0.0;
  // The callbacks read the live queue, not a copy, so the warning's text is compared with what the
  // loader itself reports.
  const Ref<JEditor::StallWarning> warning = new JEditor::StallWarning([&now] { return now; }, [] {
    return JEditor::StallWarning::Backlog{J::LoadQueue::waiting(), J::LoadQueue::nextName()};
  });
  JkitTesting::LogCapture log;
  warning->frameStarted();
  // One and a half seconds after the frame's start at zero, which is over the limit of one second.
  now = 1.5;
  warning->onTick(0.0);
  // Turned off again before the loop goes on, so the engine's own frames below run without stall
  // warnings.
  JEditor::JAppPref::instance().setWarnOnLoadStalls(false);
  const std::string expected = "A frame waited 1.5 s on the loader: " + std::to_string(waiting) +
                               " objects still to load, next \"" + next + "\"";
  EXPECT_TRUE(log.warningMentions(expected)) << expected;

  turn(20);
  // The backlog was a real one: once the loop has turned further, nothing waits and there is no
  // next name.
  EXPECT_EQ(J::LoadQueue::waiting(), 0u) << "the scope is in";
  EXPECT_TRUE(J::LoadQueue::nextName().empty());
}

TEST_F(StallOnSample, TheEnginesFramesRunFromTheTimerThatTicksIt) {
  // Each reading of the clock comes a second and a half after the one before, so every frame stalls.
  double now = 0.0;
  // Nothing here calls frameStarted or onTick: the engine's own frames must do so. If the start
  // reads 1.5 and the tick reads 3.0, the frame lasted 1.5 seconds.
  const Ref<JEditor::StallWarning> warning = new JEditor::StallWarning(
      [&now] { return now += 1.5; }, [] { return JEditor::StallWarning::Backlog{1, "crate"}; });
  JkitTesting::LogCapture log;
  const unsigned int ticks = J::Application::app().ticks();
  turn(3);
  EXPECT_FALSE(log.warningMentions("on the loader")) << "the box is not ticked";
  JEditor::JAppPref::instance().setWarnOnLoadStalls(true);
  turn(3);
  JEditor::JAppPref::instance().setWarnOnLoadStalls(false);
  // Guards the checks on the log: an engine that stood still would give no warning either,
  // whatever the preference says.
  ASSERT_GT(J::Application::app().ticks(), ticks) << "the engine ticked";
  // The wording does not change for a single object, so "1 objects" is the exact text expected.
  EXPECT_TRUE(log.warningMentions("A frame waited 1.5 s on the loader: 1 objects still to load, next \"crate\""));
}

}  // namespace

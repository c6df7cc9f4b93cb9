// The help manager offscreen: F1 in a bound dialog and outside every binding, rebinding, unbinding and
// destroyed widgets, the address asked for with a local and with a web base, the box of a failing opener, the
// contents tree of a help folder (skipped "_" folders, blanks for "_", a folder link that loops), the web
// entry and the main window's Help menu in web mode; the about box's tool rows and the windows dialog's buttons,
// Activate and Close Window(s).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "help_about_impl.h"
#include "help_manager_impl.h"
#include "jemanager/builder.h"
#include "jemanager/help_pref.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tool.h"
#include "jemanager/main_window.h"
#include "main_window_widget.h"
#include "plugin_manager_impl.h"
#include "project_fakes.h"
#include "windows_dlg_impl.h"

namespace {

using JEditor::HelpManagerImpl;
using JEditor::HelpPref;
using JEditor::ScriptedPrompter;

// Fixture that swaps the process-wide opener for one that records each address in opened_, so no
// browser starts. HelpPref is one shared instance too, so a base set by one test is still there
// when the next one begins.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // setOpener hands back the opener it replaces. The lambda holds this fixture's address, so
    // TearDown must put the old one back before the fixture is destroyed. It reads openerWorks_ at
    // each call, which lets a test make opening fail after SetUp.
    previous_ = HelpManagerImpl::setOpener([this](const QUrl& url) {
      opened_.append(url);
      return openerWorks_;
    });
    // Starts every test from the same local base, whatever the test before it left; a web address
    // set earlier stays stored but gives way to a local path.
    useLocalBase(QStringLiteral("/usr/share/jeditor/help"));
  }
  void TearDown() override { HelpManagerImpl::setOpener(previous_); }

  static void useLocalBase(const QString& folder) { HelpPref::instance().setHelpPath(folder); }
  // The local path has to be emptied as well, because web mode applies only when there is none.
  static void useWebBase(const QString& address) {
    HelpPref::instance().setHelpPath(QString());
    HelpPref::instance().setWebHelpPath(address);
  }
  // Gives an empty address when nothing was opened, so the comparison fails in the test instead of
  // last() being called on an empty list.
  QUrl lastOpened() const { return opened_.isEmpty() ? QUrl() : opened_.last(); }
  static QUrl local(const QString& path) { return QUrl::fromLocalFile(path); }

  // Declared first, so it is built before the other members and destroyed after them; widgets need
  // a living QApplication.
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  Utils::Ref<HelpManagerImpl> help_ = new HelpManagerImpl(HelpPref::instance());
  QList<QUrl> opened_;
  bool openerWorks_ = true;
  HelpManagerImpl::Opener previous_;
};

// Focus is the window system's: the dialog is made the active window first.
void focus(QWidget& widget) {
  // setFocus in an inactive window only takes effect once that window becomes active, so the order
  // here is show, activate, focus.
  QWidget* window = widget.window();
  window->show();
  QApplication::setActiveWindow(window);
  widget.setFocus();
}

TEST_F(HelpTest, F1ShowsThePageOfTheNearestBoundParentElseTheContents) {
  QDialog dialog;
  auto* inner = new QWidget(&dialog);
  auto* edit = new QLineEdit(inner);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(inner);
  // Only the dialog is bound, two steps above the focused edit, so the lookup has to climb from
  // edit to inner to dialog.
  help_->setContext(&dialog, "objectpr.html");
  focus(*edit);
  // Context help starts from the focus widget; without focus the checks below would test something
  // else, so the test stops here.
  ASSERT_EQ(QApplication::focusWidget(), edit);
  help_->displayContextHelp();
  EXPECT_EQ(lastOpened(), local("/usr/share/jeditor/help/objectpr.html"));

  help_->setContext(inner, "first.html");
  help_->setContext(inner, "second.html");
  help_->displayContextHelp();
  EXPECT_EQ(lastOpened(), local("/usr/share/jeditor/help/second.html")) << "the second binding wins";
  // A null page removes the binding, and the climb passes inner and reaches the dialog's page
  // again.
  help_->setContext(inner, nullptr);
  help_->displayContextHelp();
  EXPECT_EQ(lastOpened(), local("/usr/share/jeditor/help/objectpr.html")) << "unbound, the parent's page";

  // The first dialog is still bound but is no parent of this edit, so the lookup runs out of
  // parents and falls back to the contents page.
  QDialog outside;
  auto* other = new QLineEdit(&outside);
  focus(*other);
  help_->displayContextHelp();
  EXPECT_EQ(lastOpened(), local("/usr/share/jeditor/help/contents.html"));
}

// A binding that outlived its widget could answer for a later widget created at the same address.
TEST_F(HelpTest, ABindingGoesWithItsWidget) {
  auto* widget = new QWidget;
  const QWidget* address = widget;
  help_->setContext(widget, "gone.html");
  EXPECT_EQ(help_->context(widget), "gone.html");
  delete widget;
  // The old address serves only as a lookup key here. isNull is stricter than isEmpty: an unbound
  // widget gives a null string.
  EXPECT_TRUE(help_->context(const_cast<QWidget*>(address)).isNull());
}

// Backslashes of a local base become slashes, and a web base that already ends in a slash gets no
// second one: ".../jeditor/" and "J_Data/objectpr.html" join with a single slash.
TEST_F(HelpTest, ALocalBaseOpensAFileAddressAndAWebBaseTheAddressAsGiven) {
  useLocalBase(QStringLiteral("C:\\JEditor\\Help"));
  help_->displayHelp("J_Data/objectpr.html");
  EXPECT_EQ(lastOpened(), local("C:/JEditor/Help/J_Data/objectpr.html"));
  useWebBase(QStringLiteral("https://help.example.org/jeditor/"));
  help_->displayHelp("J_Data/objectpr.html");
  EXPECT_EQ(lastOpened(), QUrl("https://help.example.org/jeditor/J_Data/objectpr.html"));
}

TEST_F(HelpTest, AFailingOpenerShowsTheCantFindHelpBoxWithThePathAsGiven) {
  openerWorks_ = false;
  // Must exist before the call that fails, as it takes the box in place of a user and records its
  // caption, text and buttons.
  ScriptedPrompter prompter;
  help_->displayHelp("treetool.html");
  ASSERT_EQ(prompter.questions().size(), 1u);
  EXPECT_EQ(prompter.questions()[0].caption, "Can't find help");
  EXPECT_EQ(prompter.questions()[0].text,
            "Can't show help file /usr/share/jeditor/help/treetool.html\nEnsure that an HTML browser is installed,\n"
            "and the HelpPath Configuration is correct.");
  EXPECT_EQ(prompter.questions()[0].buttons, QStringList{"OK"});
}

// Separators become "-", so one list comparison checks the texts, their order and the places of
// the separators.
QStringList entries(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts.append(action->isSeparator() ? "-" : action->text());
  return texts;
}

// Needs the exact title, including any "&", and returns null when no entry with that title has a
// submenu; callers assert before using the result.
QMenu* submenu(const QMenu& menu, const QString& title) {
  for (const QAction* action : menu.actions()) {
    if (action->menu() && action->text() == title) return action->menu();
  }
  return nullptr;
}

// The folder must exist already, since opening a file creates no folders. A failed ASSERT leaves
// only this helper, but still marks the test as failed.
void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(HelpTest, TheContentsTreeFollowsTheHelpFolder) {
  QTemporaryDir folder;
  const QDir root(folder.path());
  // "_images" and "_private" are left out for their leading underscore, while "Notes" is left out
  // because it gets no contents page below.
  for (const char* dir : {"J_Data", "_images", "_private", "Notes", "Game_Design", "J_Data/Deeper"}) {
    ASSERT_TRUE(root.mkpath(dir));
  }
  // "_private" does get a page, so its absence from the menu can only come from its name.
  for (const char* page : {"contents.html", "J_Data/contents.html", "_private/contents.html",
                           "Game_Design/contents.html", "J_Data/Deeper/contents.html"}) {
    touch(root.filePath(page));
  }
  // The link leads from the deepest folder back to the root, which has a contents page; following
  // it would repeat J Data, Deeper, Loop without end.
  ASSERT_EQ(symlink(folder.path().toUtf8().constData(), root.filePath("J_Data/Deeper/Loop").toUtf8().constData()), 0);
  useLocalBase(folder.path());

  QMenu menu;
  help_->addHelpMenuItems(&menu);
  EXPECT_EQ(entries(menu), (QStringList{"Context-sensitive help", "JEditor"}));
  EXPECT_EQ(menu.actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));
  QMenu* top = submenu(menu, "JEditor");
  ASSERT_TRUE(top);
  EXPECT_EQ(entries(*top), (QStringList{"Contents", "Game Design", "J Data"}));
  QMenu* data = submenu(*top, "J Data");
  ASSERT_TRUE(data);
  EXPECT_EQ(entries(*data), (QStringList{"Contents", "Deeper"}));
  QMenu* deeper = submenu(*data, "Deeper");
  ASSERT_TRUE(deeper);
  EXPECT_EQ(entries(*deeper), QStringList{"Contents"}) << "the link back to the help folder is not entered again";

  // The title shows a blank, but the address must keep the real folder name, "J_Data".
  data->actions()[0]->trigger();
  EXPECT_EQ(lastOpened(), local(folder.path() + "/J_Data/contents.html"));
}

TEST_F(HelpTest, WithoutAContentsPageTheMenuHoldsOnlyContextHelp) {
  QTemporaryDir folder;
  useLocalBase(folder.path());
  QMenu menu;
  help_->addHelpMenuItems(&menu);
  EXPECT_EQ(entries(menu), QStringList{"Context-sensitive help"});
}

TEST_F(HelpTest, TheWebModeMenuHasTheWebEntry) {
  useWebBase(QStringLiteral("https://help.example.org/jeditor"));
  QMenu menu;
  help_->addHelpMenuItems(&menu);
  EXPECT_EQ(entries(menu), (QStringList{"Context-sensitive help", "Help on the Web"}));
  // This base has no slash at its end, so one has to be added before "contents.html".
  menu.actions()[1]->trigger();
  EXPECT_EQ(lastOpened(), QUrl("https://help.example.org/jeditor/contents.html"));
}

class HelpedManager : public ProjectTest::FakeManager {
 public:
  explicit HelpedManager(const Utils::Ref<HelpManagerImpl>& help) : help_(help) {}
  Utils::Ref<JEditor::HelpManager> helpManager() override { return Utils::Ref<JEditor::HelpManager>(help_.get()); }

 private:
  Utils::Ref<HelpManagerImpl> help_;
};

TEST_F(HelpTest, InWebModeTheMainWindowsHelpMenuHasTheWebEntryASeparatorAndAbout) {
  useWebBase(QStringLiteral("https://help.example.org/jeditor"));
  // Declared before the window that uses it, so it is destroyed after it.
  HelpedManager manager(help_);
  JEditor::MainWindowWidget window(nullptr, &manager, 1000, 700, QString());
  ASSERT_TRUE(window.menu(JEditor::MainWindow::kHelpMenu));
  EXPECT_EQ(entries(*window.menu(JEditor::MainWindow::kHelpMenu)),
            (QStringList{"Context-sensitive help", "Help on the Web", "-", "&About..."}));
  // The window binds itself while it is constructed, which makes this the F1 page for children
  // without a nearer binding.
  EXPECT_EQ(help_->context(&window), "mainwindow.html");
}

// Each text is derived from the id but differs by its ending, so a swapped column in the about box
// would show.
class Info : public JEditor::ToolInfo {
 public:
  Info(const char* id, unsigned int version) : id_(QString::fromUtf8(id)), version_(version) {}
  QString id() override { return id_; }
  unsigned int version() override { return version_; }
  QString comment() override { return id_ + " comment"; }
  QString company() override { return id_ + " company"; }
  QString copyright() override { return id_ + " copyright"; }

 private:
  QString id_;
  unsigned int version_;
};

class InfoBuilder : public JEditor::ToolBuilder {
 public:
  InfoBuilder(const char* id, unsigned int version) : info_(id, version), name_(QString::fromUtf8(id)) {}
  QString name() override { return name_; }
  JEditor::ToolInfo* info() override { return &info_; }
  // The about box needs only the description from info(), so no tool is ever made here.
  Utils::Ref<JEditor::Tool> create() override { return {}; }

 private:
  Info info_;
  QString name_;
};

TEST(HelpAbout, TheAboutBoxListsOneRowPerToolBuilder) {
  std::unique_ptr<QApplication> application = ProjectTest::makeApplication();
  Utils::Ref<JEditor::PluginManagerImpl> plugins = new JEditor::PluginManagerImpl;
  InfoBuilder tree("vesk/core/tree", 1030000);
  InfoBuilder screen("vesk/core/screen", 2000107);
  plugins->registerBuilder(&tree);
  plugins->registerBuilder(&screen);
  // The dialog deletes itself on closing; QPointer turns null then, which the last check relies
  // on.
  QPointer<JEditor::HelpAboutImpl> about = new JEditor::HelpAboutImpl(plugins.get());
  EXPECT_EQ(about->objectName(), "JEditorHelpAboutDlg");
  EXPECT_EQ(about->windowTitle(), "About JEditor");
  EXPECT_EQ(about->lblLine1_->text(), "JEditor version 1.1.1.1555");
  EXPECT_EQ(about->lblQtVer_->text(), QString("Built with Trolltech's Qt version ") + qVersion());
  const QTreeWidget& list = *about->listToolInfo_;
  ASSERT_EQ(list.columnCount(), 5);
  EXPECT_EQ(list.headerItem()->text(0), "ID");
  EXPECT_EQ(list.headerItem()->text(4), "Comment");
  ASSERT_EQ(list.topLevelItemCount(), 2);
  QStringList rows;
  for (int row = 0; row < 2; ++row) {
    QStringList cells;
    for (int column = 0; column < 5; ++column) cells.append(list.topLevelItem(row)->text(column));
    rows.append(cells.join(" | "));
  }
  // Sorted so that the check does not depend on the order in which the builders are listed.
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"vesk/core/screen | 02.00.01.07 | vesk/core/screen company | vesk/core/screen "
                               "copyright | vesk/core/screen comment",
                               "vesk/core/tree | 01.03.00.00 | vesk/core/tree company | vesk/core/tree copyright | "
                               "vesk/core/tree comment"}));
  about->btnOK_->click();
  // The deletion is only posted on closing, and no event loop runs in the test, so it is delivered
  // by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull()) << "deleted when closed";
}

class WindowsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* title : {"A", "B", "C"}) {
      QMdiSubWindow* window = workspace_.addSubWindow(new QWidget);
      window->setWindowTitle(QString::fromUtf8(title));
      window->show();
      windows_.append(window);
    }
    // The dialog comes after the three windows, so that its list shows rows 0 to 2 as A, B and C.
    workspace_.show();
    dialog_ = new JEditor::WindowsDlgImpl(&workspace_);
  }
  // A dialog that has closed is already gone and the pointer is null, which delete accepts.
  void TearDown() override { delete dialog_.data(); }

  // Replaces the selection: it is cleared first, then the Select flag adds each row to those
  // before it. The last row given is also the current one.
  void select(std::initializer_list<int> rows) {
    dialog_->listWindows_->clearSelection();
    for (int row : rows) {
      dialog_->listWindows_->setCurrentRow(row, QItemSelectionModel::Select);
    }
  }
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QMdiArea workspace_;
  QList<QPointer<QMdiSubWindow>> windows_;
  QPointer<JEditor::WindowsDlgImpl> dialog_;
};

// With no row selected both buttons are off, with one both are on, and with two only closing stays
// possible.
TEST_F(WindowsDialogTest, TheButtonsFollowTheSelectionAndCloseWindowsClosesEverySelectedOne) {
  QStringList listed;
  const QListWidget& list = *dialog_->listWindows_;
  for (int row = 0; row < list.count(); ++row) listed.append(list.item(row)->text());
  EXPECT_EQ(listed, (QStringList{"A", "B", "C"}));
  EXPECT_FALSE(dialog_->btnActivate_->isEnabled());
  EXPECT_FALSE(dialog_->btnCloseWindows_->isEnabled());
  select({0});
  EXPECT_TRUE(dialog_->btnActivate_->isEnabled());
  EXPECT_TRUE(dialog_->btnCloseWindows_->isEnabled());
  select({0, 1});
  EXPECT_FALSE(dialog_->btnActivate_->isEnabled());
  EXPECT_TRUE(dialog_->btnCloseWindows_->isEnabled());

  dialog_->btnCloseWindows_->click();
  flushDeletes();
  EXPECT_TRUE(windows_[0].isNull());
  EXPECT_TRUE(windows_[1].isNull());
  ASSERT_FALSE(windows_[2].isNull());
  EXPECT_TRUE(dialog_.isNull()) << "the dialog closed and went";
}

TEST_F(WindowsDialogTest, ActivateShowsTheCurrentWindowNormalAndCloses) {
  // Minimized first, so that the later check proves the button restored the window.
  windows_[2]->showMinimized();
  select({2});
  dialog_->btnActivate_->click();
  EXPECT_FALSE(windows_[2]->isMinimized());
  EXPECT_EQ(workspace_.activeSubWindow(), windows_[2].data());
  flushDeletes();
  EXPECT_TRUE(dialog_.isNull());
}

}  // namespace

// The main window and the user-interface manager, offscreen: the geometry stored at close and read back (first
// run, maximised, off every monitor, bad sizes and layouts, a refused close), the menus and their anchors, the
// Window menu over the document area, the placement of dialogs on the dialog monitor of two, and the modal
// dialog that takes the main window's activation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <memory>
#include <string>

#include "jemanager/mgr_utils.h"
#include "jsys/config.h"
#include "user_interface_manager_impl.h"

namespace {

using JEditor::MainWindow;
using JEditor::UIManagerImpl;

// These tests drive a real main window on Qt's offscreen platform and compare what it shows with
// what lies in the configuration store. SetUp gives each test a new QApplication and a store
// without the six geometry keys; makeUI then builds the manager and its window. Values that a
// window should read back are therefore stored before makeUI. The helpers widget() and menu()
// reach through ui_ and need makeUI to have run. A second makeUI in the same test replaces the
// window but leaves the store alone, which is how a close and the next start are played through.
const char* const kGeometryKeys[] = {"X", "Y", "Width", "Height", "IsMaximized", "Layout"};

// key("Width") gives "JEditor.Manager.MainWindow.Width". The string is returned by value, so the
// c_str() taken at the call sites is good until the end of that statement.
std::string key(const char* name) { return std::string("JEditor.Manager.MainWindow.") + name; }

// The first-run test relies on a deleted key reading as an empty string.
QString stored(const char* name) { return JEditor::MgrUtils::readConfigString(key(name).c_str()); }

// ASSERT_EQ needs a function returning void. A failed write ends this helper and marks the test as
// failed, but the calling test runs on.
void store(const char* name, const char* value) { ASSERT_EQ(JIF_PutConfigString(key(name).c_str(), value), 0); }

// A fresh application and store for each test; `screens` monitors side by side, 800 by 600 each.
class MainWindowTest : public ::testing::Test {
 protected:
  // One monitor suits nearly all the tests; the one that needs two calls startApplication again
  // with 2.
  void SetUp() override { startApplication(1); }
  void TearDown() override {
    // The manager owns widgets, and Qt requires widgets to be gone before their QApplication is.
    ui_.reset();
    application_.reset();
  }

  // Can be called again within a test, since it first drops the manager and application of the
  // call before. With `screens` = 2 it describes screen0 at x 0 and screen1 at x 800, so the
  // desktop runs from 0 to 1599 across.
  void startApplication(int screens) {
    ui_.reset();
    application_.reset();
    // The keys are deleted after the old manager has gone, so whatever it might write on its way
    // out cannot reach the next window. The results are ignored because a key may well be absent.
    for (const char* name : kGeometryKeys) JIF_DeleteConfigValue(key(name).c_str());
    // JIF_CONFIG_FILE must be set in the environment: its value goes straight into a std::string,
    // which cannot be made from null. The monitor description lies beside the configuration file.
    const std::string config = std::string(getenv("JIF_CONFIG_FILE")) + ".screens.json";
    QFile file(QString::fromStdString(config));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray json = "{\"screens\": [";
    for (int screen = 0; screen < screens; ++screen) {
      json += QByteArray(screen ? "," : "") + "{\"name\": \"screen" + QByteArray::number(screen) +
              "\", \"x\": " + QByteArray::number(800 * screen) +
              ", \"y\": 0, \"width\": 800, \"height\": 600, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
    }
    file.write(json + "]}");
    // Closing flushes the buffered text, so the platform plug-in finds the whole description.
    file.close();
    // The platform is chosen while the QApplication is constructed, so the variable has to be set
    // before the next line. The last argument lets it replace the value left by an earlier call.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    application_ = std::make_unique<QApplication>(argumentCount_, arguments_);
  }

  // A user-interface manager of no manager, its main window made.
  UIManagerImpl& makeUI() {
    // On a repeated call the new manager is constructed before the assignment destroys the old
    // one, so for a moment both exist.
    ui_ = std::make_unique<UIManagerImpl>(nullptr);
    ui_->makeMainWindow();
    return *ui_;
  }
  QMainWindow* widget() { return ui_->mainWindow()->widget(); }
  // The index counts the menus on the bar: 0 is File, 4 is Window and 5 is Help. The insert
  // functions of MainWindow count differently, with 4 standing for Help.
  QMenu* menu(int index) { return widget()->menuBar()->actions().at(index)->menu(); }
  // Separators become "-", so one list comparison checks both the entries and where the separators
  // stand.
  static QStringList texts(QMenu* popup) {
    QStringList found;
    for (QAction* action : popup->actions()) found.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return found;
  }

  // QApplication keeps a reference to the count and uses the array while it lives. These members
  // are declared before application_ and so are destroyed after it.
  int argumentCount_ = 1;
  char program_[16] = "jemanager_tests";
  char* arguments_[2] = {program_, nullptr};
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<UIManagerImpl> ui_;
};

TEST_F(MainWindowTest, AFirstRunOpensAtTheDefaultSizeAndClosingWritesTheSixKeys) {
  UIManagerImpl& ui = makeUI();
  // The spy is attached before the window is shown, so it catches the signal that showMainWindow
  // sends; once that has gone out, beforeEventLoop() is expected to be false.
  QSignalSpy started(&ui, &UIManagerImpl::startedEventLoop);
  EXPECT_TRUE(ui.mainWindowHidden());
  ui.showMainWindow();
  EXPECT_EQ(started.count(), 1);
  EXPECT_FALSE(ui.beforeEventLoop());
  EXPECT_FALSE(ui.mainWindowHidden());
  EXPECT_EQ(widget()->size(), QSize(1000, 700));
  EXPECT_FALSE(widget()->isMaximized());
  EXPECT_EQ(widget()->windowTitle(), QString("JEditor"));
  EXPECT_EQ(widget()->objectName(), QString("JEditorMainWindow"));
  EXPECT_EQ(ui.dialogParent(), widget());
  auto* toolBar = widget()->findChild<QToolBar*>("JEditorMainWindowToolbar");
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(widget()->toolBarArea(toolBar), Qt::TopToolBarArea);
  ASSERT_NE(widget()->findChild<QMdiArea*>("JEditorMDIWorkspace"), nullptr);
  for (const char* name : kGeometryKeys) EXPECT_TRUE(stored(name).isEmpty()) << "nothing before the first close";

  EXPECT_TRUE(widget()->close());
  EXPECT_EQ(stored("Width"), QString("1000"));
  EXPECT_EQ(stored("Height"), QString("700"));
  // The position is compared with the widget's own, since no position was stored and the test
  // fixes none.
  EXPECT_EQ(stored("X"), QString::number(widget()->pos().x()));
  EXPECT_EQ(stored("Y"), QString::number(widget()->pos().y()));
  EXPECT_EQ(stored("IsMaximized"), QString("no"));
  EXPECT_FALSE(stored("Layout").isEmpty());
  EXPECT_FALSE(stored("Layout").contains('\n'));
}

TEST_F(MainWindowTest, AReceiverThatRefusesTheCloseKeepsTheWindowAndTheOldKeys) {
  // Comparing with a std::string compares characters and not pointers. The 7s are marks: a close
  // that wrote its keys would put the real geometry in their place.
  for (const char* name : kGeometryKeys) store(name, name == std::string("IsMaximized") ? "no" : "7");
  makeUI();
  ui_->showMainWindow();
  // A lambda connected without a context object runs directly inside the emit, so the refusal is
  // written through the pointer before close() goes on to decide.
  QObject::connect(ui_->mainWindow(), &MainWindow::closeRequested, [](bool* allowed) { *allowed = false; });
  EXPECT_FALSE(widget()->close());
  EXPECT_TRUE(widget()->isVisible());
  EXPECT_EQ(stored("Width"), QString("7"));
  EXPECT_EQ(stored("X"), QString("7"));
  EXPECT_EQ(stored("IsMaximized"), QString("no"));
}

TEST_F(MainWindowTest, AStoredMaximisedWindowSkipsTheRectangleAndOpensMaximised) {
  store("IsMaximized", "yes");
  store("Width", "300");
  store("Height", "200");
  makeUI();
  // Checked before the window is shown, because maximising would hide which normal size it was
  // given.
  EXPECT_EQ(widget()->size(), QSize(1000, 700)) << "the stored size is not read";
  ui_->showMainWindow();
  EXPECT_TRUE(widget()->isMaximized());
  widget()->close();
  EXPECT_EQ(stored("IsMaximized"), QString("yes"));
}

TEST_F(MainWindowTest, AStoredRectangleGivesItsSizeAndOnlyOnAMonitorItsPosition) {
  struct Case {
    const char* x;
    const char* y;
    const char* width;
    const char* height;
    QSize size;
    bool placed;
  };
  // The monitor covers 800 by 600. At (790, 590) only 10 by 10 pixels of the window would show and
  // the position is dropped; at (700, 500) it is 100 by 100 and the position is kept. One bad
  // size, be it text, negative, zero or empty, sends both width and height back to 1000 by 700,
  // while a good position still counts.
  for (const Case& c : {
           Case{"100", "50", "640", "480", {640, 480}, true},
           Case{"5000", "5000", "640", "480", {640, 480}, false},
           Case{"790", "590", "200", "200", {200, 200}, false},
           Case{"700", "500", "200", "200", {200, 200}, true},
           Case{"100", "50", "abc", "480", {1000, 700}, true},
           Case{"100", "50", "-5", "480", {1000, 700}, true},
           Case{"100", "50", "640", "0", {1000, 700}, true},
           Case{"100", "50", "640", "", {1000, 700}, true},
       }) {
    store("IsMaximized", "no");
    store("X", c.x);
    store("Y", c.y);
    store("Width", c.width);
    store("Height", c.height);
    // The windows of this loop are neither shown nor closed, so no case writes keys that the next
    // would read.
    makeUI();
    EXPECT_EQ(widget()->size(), c.size) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    // Comparing the equality with `placed` lets one line check both outcomes.
    EXPECT_EQ(widget()->pos() == QPoint(atoi(c.x), atoi(c.y)), c.placed) << c.x << "," << c.y;
  }
}

TEST_F(MainWindowTest, TheLayoutComesBackAndOneThatCannotBeReadLeavesTheDefault) {
  makeUI();
  ui_->showMainWindow();
  auto* toolBar = widget()->findChild<QToolBar*>("JEditorMainWindowToolbar");
  // Adding a tool bar that the window already has moves it to the other area, so the layout stored
  // at close differs from the default.
  widget()->addToolBar(Qt::LeftToolBarArea, toolBar);
  widget()->close();

  makeUI();
  ui_->showMainWindow();
  EXPECT_EQ(widget()->toolBarArea(widget()->findChild<QToolBar*>("JEditorMainWindowToolbar")), Qt::LeftToolBarArea);
  widget()->close();

  // Stored after the close above, which writes the Layout key itself and would otherwise replace
  // this value.
  store("Layout", "bm90IGEgbGF5b3V0");
  makeUI();
  ui_->showMainWindow();
  EXPECT_EQ(widget()->toolBarArea(widget()->findChild<QToolBar*>("JEditorMainWindowToolbar")), Qt::TopToolBarArea);
}

TEST_F(MainWindowTest, EntriesLandBeforeTheAnchorsOfFileToolsAndHelpAndAfterTheRestOfEditAndView) {
  MainWindow* window = makeUI().mainWindow();
  QStringList titles;
  for (QAction* action : widget()->menuBar()->actions()) titles.append(action->text());
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
  // The slot merely has to exist for the connection. No entry is triggered here, which matters
  // because deleteLater() must not run on an object on the stack.
  QObject receiver;
  // The five insert indices stand for File, Edit, View, Tools and Help; Window is left out.
  // Inserting three things in turn shows that each lands after the ones before it and still ahead
  // of the menu's anchor. In Tools the anchor is the closing separator.
  for (int index : {0, 1, 2, 3, 4}) {
    EXPECT_GE(window->insertMenuItem(index, QStringLiteral("first %1").arg(index), &receiver, SLOT(deleteLater())), 0);
    EXPECT_GE(window->insertSeparator(index), 0);
    EXPECT_GE(window->insertMenu(index, QStringLiteral("sub %1").arg(index), new QMenu(widget())), 0);
  }
  EXPECT_EQ(texts(menu(0)), (QStringList{"first 0", "-", "sub 0", "-", "E&xit"}));
  EXPECT_EQ(texts(menu(1)), (QStringList{"first 1", "-", "sub 1"}));
  EXPECT_EQ(texts(menu(2)), (QStringList{"first 2", "-", "sub 2"}));
  EXPECT_EQ(texts(menu(3)), (QStringList{"first 3", "-", "sub 3", "-"}));
  EXPECT_EQ(texts(menu(5)), (QStringList{"first 4", "-", "sub 4", "-", "&About..."}));
  // Index 5 is refused although the menu bar has a menu at 5, since the insert functions know just
  // 0 to 4.
  for (int index : {-1, 5, 6}) {
    EXPECT_EQ(window->insertMenuItem(index, QStringLiteral("x"), &receiver, SLOT(deleteLater())), -1);
    EXPECT_EQ(window->insertSeparator(index), -1);
    // The window is the parent of the new menu, so the menu is freed with it even when the
    // insertion is refused.
    EXPECT_EQ(window->insertMenu(index, QStringLiteral("x"), new QMenu(widget())), -1);
  }
  EXPECT_TRUE(texts(menu(4)).isEmpty()) << "the Window menu is filled as it opens";
  EXPECT_EQ(texts(menu(5)).size(), 5);

  window->setStatisticsText(QStringLiteral("Tri = 12"));
  EXPECT_EQ(widget()->findChild<QLabel*>()->text(), QString("Tri = 12"));
  window->setCaption(QStringLiteral("level.jep"));
  EXPECT_EQ(widget()->windowTitle(), QString("level.jep"));
  EXPECT_EQ(widget()->windowIconText(), QString("level.jep"));
}

TEST_F(MainWindowTest, TheWindowMenuListsTenWindowsWithTheActiveOneCheckedAndActsOnTheWorkspace) {
  MainWindow* window = makeUI().mainWindow();
  ui_->showMainWindow();
  QMenu* windows = menu(4);
  emit windows->aboutToShow();
  EXPECT_EQ(texts(windows), (QStringList{"&Close", "Close A&ll", "-", "C&ascade", "&Tile", "-", "&Windows..."}));
  // With no document open, the separators are the enabled actions and all the real entries are
  // disabled.
  for (QAction* action : windows->actions()) EXPECT_EQ(action->isEnabled(), action->isSeparator());

  QMdiArea* area = window->workspace();
  for (int count = 1; count <= 12; ++count) {
    QMdiSubWindow* sub = area->addSubWindow(new QLabel(QStringLiteral("text")));
    sub->setWindowTitle(QStringLiteral("doc %1").arg(count));
    sub->resize(200, 150);
    sub->show();
  }
  // Position 3 is "doc 4", as the list runs in order of creation by default.
  area->setActiveSubWindow(area->subWindowList().at(3));
  emit windows->aboutToShow();
  const QList<QAction*> entries = windows->actions();
  // Six actions come first (Close, Close All, separator, Cascade, Tile, separator), then ten
  // windows at 6 to 15, then "Windows..." at 16, which makes 17. The last two of the twelve
  // windows are not listed.
  ASSERT_EQ(entries.size(), 17);
  EXPECT_EQ(entries.at(6)->text(), QString("&1 doc 1"));
  EXPECT_EQ(entries.at(15)->text(), QString("&10 doc 10"));
  for (int index = 0; index < 10; ++index) EXPECT_EQ(entries.at(6 + index)->isChecked(), index == 3) << index;
  for (QAction* action : entries) EXPECT_TRUE(action->isEnabled());

  // Entry 6 + 7 is the eighth window, at position 7 of the area's list. The action pointers are
  // used to the end of the test without another aboutToShow, which fills the menu anew.
  entries.at(6 + 7)->trigger();
  EXPECT_EQ(area->activeSubWindow(), area->subWindowList().at(7));

  entries.at(4)->trigger();
  const QList<QMdiSubWindow*> tiled = area->subWindowList();
  for (int a = 0; a < tiled.size(); ++a) {
    for (int b = a + 1; b < tiled.size(); ++b) EXPECT_FALSE(tiled[a]->geometry().intersects(tiled[b]->geometry()));
  }
  entries.at(3)->trigger();
  const QList<QMdiSubWindow*> cascaded = area->subWindowList();
  for (int a = 0; a < cascaded.size(); ++a) {
    for (int b = a + 1; b < cascaded.size(); ++b) EXPECT_NE(cascaded[a]->pos(), cascaded[b]->pos());
  }
  EXPECT_TRUE(cascaded[0]->geometry().intersects(cascaded[1]->geometry())) << "cascaded windows overlap";

  QMdiSubWindow* active = area->activeSubWindow();
  entries.at(0)->trigger();
  // A closed sub-window is deleted through a deferred event. No event loop runs here, so that
  // event is sent by hand before the windows are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(area->subWindowList().size(), 11);
  // The pointer may dangle by now; it is just compared and not followed.
  EXPECT_FALSE(area->subWindowList().contains(active));
  entries.at(1)->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, DialogsCascadeFromTheDialogMonitorsCornerAndOneAlreadyThereStays) {
  startApplication(2);
  UIManagerImpl& ui = makeUI();
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  QWidget dialog;
  // The dialog is first moved onto the second monitor (x from 800), since a dialog already on the
  // dialog monitor would be left where it is.
  const auto placeFromSecond = [&] {
    dialog.move(900, 100);
    ui.placeOnDialogScreen(&dialog);
    return dialog.pos();
  };
  EXPECT_EQ(placeFromSecond(), QPoint(5, 25));
  EXPECT_EQ(placeFromSecond(), QPoint(25, 45));
  ui.placeOnDialogScreen(&dialog);
  EXPECT_EQ(dialog.pos(), QPoint(25, 45)) << "a dialog already there is not moved";
  EXPECT_EQ(placeFromSecond(), QPoint(45, 65)) << "nor does it advance the cascade";
  // The offsets start again once y passes half the monitor's height (300).
  QPoint last;
  // Three placements have reached (45, 65). Eleven more steps of 20 give 45 + 220 = 265 and 65 +
  // 220 = 285; the next y would be 305, beyond 300, so the cascade returns to (5, 25).
  for (int count = 0; count < 11; ++count) last = placeFromSecond();
  EXPECT_EQ(last, QPoint(265, 285));
  EXPECT_EQ(placeFromSecond(), QPoint(5, 25));

  // The two monitors end at x = 1600, so 2000 lies on neither.
  dialog.move(2000, 100);
  ui.placeOnDialogScreen(&dialog);
  EXPECT_EQ(dialog.pos(), QPoint(2000, 100)) << "a widget on no monitor stays";
  QDialog modal;
  modal.setModal(true);
  modal.move(900, 100);
  modal.show();
  ui.placeOnDialogScreen(&modal);
  EXPECT_EQ(modal.pos(), QPoint(900, 100)) << "a modal dialog stays";
}

TEST_F(MainWindowTest, AModalDialogThatIsOpenTakesTheMainWindowsActivation) {
  makeUI();
  ui_->showMainWindow();
  QDialog modal;
  modal.setModal(true);
  modal.show();
  widget()->activateWindow();
  QCoreApplication::processEvents();
  // The event is sent straight to the main window, so the test does not depend on the platform
  // delivering an activation to a window that a modal dialog blocks.
  QEvent activate(QEvent::WindowActivate);
  EXPECT_FALSE(QCoreApplication::sendEvent(widget(), &activate));
  // Activation can take a turn of the event loop, so pending events are run before the active
  // window is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &modal);
}

}  // namespace

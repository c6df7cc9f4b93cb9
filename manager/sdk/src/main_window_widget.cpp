/*
 * Builds the main window: tool bar, menus, status bar and the central area for subwindows. The
 * constructor restores size and place, then lets the managers add their menu entries and docks;
 * the stored layout waits for the first show, when those exist. Plug-in entries go through
 * insertAction, which places them by the menus_ and anchors_ filled in buildMenus. Closing asks
 * the listeners first and then writes the geometry that the next start reads.
 */
#include "main_window_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <vector>

#include "editor_icon.h"
#include "help/help_manager_impl.h"
#include "help/help_about_impl.h"
#include "help/windows_dlg_impl.h"
#include "history_manager_impl.h"
#include "jemanager/file_manager.h"
#include "jemanager/help_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/manager.h"
#include "jemanager/mgr_utils.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prompter.h"
#include "jsys/config.h"
#include "log/log_manager_impl.h"
#include "prefs/prefs_manager_impl.h"
#include "project/file_manager_impl.h"
#include "user_interface_manager_impl.h"

namespace JEditor {

namespace {

// With 12 subwindows open, the Window menu lists the first 10.
constexpr int kWindowMenuEntries = 10;

QByteArray key(const char* name) { return QByteArray("JEditor.Manager.MainWindow.") + name; }

QString readKey(const char* name) { return MgrUtils::readConfigString(key(name).constData()); }

void writeKey(const char* name, const QString& value) {
  MgrUtils::writeConfigString(key(name).constData(), value.toUtf8().constData());
}

// The stored text however long it is: a layout does not fit the store's usual 2048 bytes.
QString readWholeKey(const char* name) {
  const QByteArray fullKey = key(name);
  std::vector<char> text(4096);
  for (;;) {
    const int read = JIF_GetConfigString(fullKey.constData(), text.data(), static_cast<int32_t>(text.size()));
    if (read == 0) return QString::fromUtf8(text.data());
    // Only a result of -2 is tried again, with the buffer doubled from 4096 to 8192 and so on;
    // another nonzero result gives a null string, which the caller takes as no stored layout.
    if (read != -2) return QString();
    text.resize(text.size() * 2);
  }
}

// A stored number; false for one that is missing or malformed.
bool readNumber(const char* name, int& value) {
  bool ok = false;
  const int read = readKey(name).trimmed().toInt(&ok);
  // On failure the caller's value stays as it was, so a missing X or Y remains 0 in
  // restoreStoredGeometry.
  if (ok) value = read;
  return ok;
}

// Widened before multiplying: a stored 50000 by 50000 gives 2,500,000,000, which does not fit a
// 32-bit int.
qint64 area(const QRect& rect) { return static_cast<qint64>(rect.width()) * rect.height(); }

// How much of the rectangle lies on the monitors.
qint64 visibleArea(const QRect& rect) {
  QRegion desktop;
  // Joining the screens in one region counts an area that two of them share, as when mirrored,
  // only once.
  for (const QScreen* screen : QGuiApplication::screens()) desktop += screen->geometry();
  qint64 visible = 0;
  for (const QRect& part : desktop.intersected(rect)) visible += area(part);
  return visible;
}

// Runs a dialog that deletes itself when it closes; one the prompter left open goes too.
void runDeletedOnClose(QDialog* dialog) {
  // The guarded pointer turns null when the dialog deletes itself, and deleting null does nothing,
  // so the dialog is not freed twice.
  const QPointer<QDialog> running(dialog);
  Prompter::current().runForm(*dialog);
  delete running.data();
}

}  // namespace

MainWindowWidget::MainWindowWidget(UIManagerImpl* owner, Manager* manager, int width, int height,
                                   const QString& caption)
    : owner_(owner) {
  setObjectName(QStringLiteral("JEditorMainWindow"));
  // This size must be set before restoreStoredGeometry, which falls back on the current size.
  resize(width, height);
  setCaption(caption.isNull() ? QStringLiteral("JEditor") : caption);
  setWindowIcon(QIcon(editorIconImage()));
  restoreStoredGeometry();

  toolBar_ = new QToolBar(QStringLiteral("Main"), this);
  // saveState and restoreState recognise tool bars and docks by object name; with another name, a
  // layout already stored would no longer place this bar.
  toolBar_->setObjectName(QStringLiteral("JEditorMainWindowToolbar"));
  // Hiding the toggle action keeps the tool bar out of the main window's context menu, so it
  // cannot be switched off there.
  toolBar_->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  statistics_ = new QLabel(QStringLiteral("Statistics"), this);
  statistics_->setToolTip(QStringLiteral(
      "Shows statistics: Shdr = '# of shader changes/frame', Tri = '# triangles rendered/frame', Mat = '# matrix "
      "changes/frame', FPS = 'Frames per second', Obj = 'Object cache usage'"));
  statusBar()->addPermanentWidget(statistics_, 0);

  plugins_ = manager ? manager->pluginManager().get() : nullptr;
  if (manager) {
    buildMenus(SubManagers(*manager));
  } else {
    // Without a manager the menus are still made, with just the window's own entries.
    buildMenus(SubManagers());
  }
  buildCentralArea();
  if (manager && manager->helpManager()) manager->helpManager()->setContext(this, "mainwindow.html");
}

MainWindowWidget::~MainWindowWidget() = default;

void MainWindowWidget::setCaption(const QString& text) {
  setWindowTitle(text);
  setWindowIconText(text);
}

MainWindowWidget::SubManagers::SubManagers(Manager& manager)
    : history(manager.historyManager()),
      files(manager.fileManager()),
      prefs(manager.prefsManager()),
      help(manager.helpManager()),
      log(manager.logManager()) {}

// The menus in their order on the menu bar; the file, log, preferences and help managers add their own entries
// as they come.
void MainWindowWidget::buildMenus(const SubManagers& managers) {
  HistoryManager* history = managers.history.get();
  // The calls that add entries belong to the implementation classes, not to the interfaces. A
  // manager that is absent or of another class casts to null, and its entries are left out.
  auto* files = dynamic_cast<FileManagerImpl*>(managers.files.get());
  auto* prefs = dynamic_cast<PrefsManagerImpl*>(managers.prefs.get());
  auto* help = dynamic_cast<HelpManagerImpl*>(managers.help.get());
  auto* log = dynamic_cast<LogManagerImpl*>(managers.log.get());
  const auto addMain = [this](int index, const char* title) {
    QMenu* popup = menuBar()->addMenu(QString::fromUtf8(title));
    menus_.insert(index, popup);
    return popup;
  };
  QMenu* file = addMain(MainWindow::kFileMenu, "&File");
  if (files) files->addFileMenuItems(file, toolBar_, this);
  // Plug-in entries go in before this separator, so they land below the file manager's entries and
  // above Exit. The Edit and View menus get no anchor, and entries for them are appended at the
  // end.
  anchors_.insert(MainWindow::kFileMenu, file->addSeparator());
  file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

  QMenu* edit = addMain(MainWindow::kEditMenu, "&Edit");
  if (auto* historyImpl = dynamic_cast<HistoryManagerImpl*>(history)) historyImpl->installUI(edit, toolBar_, this);

  QMenu* view = addMain(MainWindow::kViewMenu, "&View");
  if (files) files->addProjectDock(view, toolBar_, this);
  if (log) log->addViewMenuItems(view, this);

  QMenu* tools = addMain(MainWindow::kToolsMenu, "&Tools");
  anchors_.insert(MainWindow::kToolsMenu, tools->addSeparator());
  if (prefs) prefs->addToolsMenuItems(tools);

  // This menu is kept out of menus_, so the insert operations cannot reach it: it is cleared each
  // time it opens, and an inserted entry would be lost.
  windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
  connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindowWidget::onWindowsMenuAboutToShow);

  QMenu* helpMenu = addMain(MainWindow::kHelpMenu, "&Help");
  if (help) help->addHelpMenuItems(helpMenu);
  anchors_.insert(MainWindow::kHelpMenu, helpMenu->addSeparator());
  helpMenu->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("&About..."), this,
                  &MainWindowWidget::onHelpAbout);
}

void MainWindowWidget::buildCentralArea() {
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("JEditorMDIVBox"));
  box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  box->setLineWidth(1);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(1, 1, 1, 1);
  workspace_ = new QMdiArea(box);
  workspace_->setObjectName(QStringLiteral("JEditorMDIWorkspace"));
  workspace_->setBackground(palette().brush(QPalette::Dark));
  workspace_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  workspace_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(workspace_);
  // The frame is the central widget, with the workspace inside it, so the sunken border shows
  // around the subwindows.
  setCentralWidget(box);
}

// Takes over the action: for an unknown menu it is deleted and -1 returned. The insert methods
// check the index before calling, so a plug-in's own menu action does not meet that delete.
int MainWindowWidget::insertAction(int menuIndex, QAction* action) {
  QMenu* popup = menus_.value(menuIndex);
  if (!popup) {
    delete action;
    return -1;
  }
  // An action without an owner is given to the menu and freed with it; one that has a parent keeps
  // it.
  if (!action->parent()) action->setParent(popup);
  // A missing anchor reads as null, which makes Qt append the action at the end.
  popup->insertAction(anchors_.value(menuIndex), action);
  // One counter serves all menus, and separators use up a number too.
  return nextId_++;
}

int MainWindowWidget::insertMenu(int menuIndex, const QString& text, QMenu* popup) {
  if (!popup || !menus_.contains(menuIndex)) return -1;
  popup->setTitle(text);
  return insertAction(menuIndex, popup->menuAction());
}

int MainWindowWidget::insertMenuItem(int menuIndex, const QString& text, QObject* receiver, const char* member) {
  if (!menus_.contains(menuIndex)) return -1;
  auto* action = new QAction(text, menus_.value(menuIndex));
  // The connection is made by signature text, so member must be a string from the SLOT or SIGNAL
  // macro. Without a receiver or member the entry appears but triggers nothing.
  if (receiver && member) connect(action, SIGNAL(triggered()), receiver, member);
  return insertAction(menuIndex, action);
}

int MainWindowWidget::insertSeparator(int menuIndex) {
  if (!menus_.contains(menuIndex)) return -1;
  auto* separator = new QAction(menus_.value(menuIndex));
  separator->setSeparator(true);
  return insertAction(menuIndex, separator);
}

// No stored maximised state is a first run. A maximised window shows maximised and reads nothing more. A size
// that is missing, malformed or not positive keeps the size made; a rectangle hardly on any monitor keeps the
// place the window system chooses.
void MainWindowWidget::restoreStoredGeometry() {
  const QString maximised = readKey("IsMaximized");
  if (maximised.isEmpty() || maximised == QLatin1String("yes")) return;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  readNumber("X", x);
  readNumber("Y", y);
  // Width and height stand or fall together: a stored width of 800 with no height is dropped, and
  // both come from the current size.
  if (!readNumber("Width", width) || !readNumber("Height", height) || width <= 0 || height <= 0) {
    width = this->width();
    height = this->height();
  }
  resize(width, height);
  const QRect stored(x, y, width, height);
  // More than a twentieth must be visible. For 1000 by 800 that is 40,000 pixels: a strip 60 wide
  // shows 48,000 and the window moves there, while one 40 wide shows 32,000 and it does not.
  if (visibleArea(stored) > area(stored) / 20) move(x, y);
}

void MainWindowWidget::writeGeometry() {
  // pos counts the window frame and width and height do not, which matches what move and resize
  // expect when the values are read back.
  writeKey("X", QString::number(pos().x()));
  writeKey("Y", QString::number(pos().y()));
  writeKey("Width", QString::number(width()));
  writeKey("Height", QString::number(height()));
  writeKey("IsMaximized", isMaximized() ? QStringLiteral("yes") : QStringLiteral("no"));
  // The saved state is binary, so it is stored as base64 text; showEvent decodes it.
  writeKey("Layout", QString::fromLatin1(saveState().toBase64()));
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
  bool allowed = true;
  // The listeners get a pointer to the flag and clear it to refuse. It is read as soon as the emit
  // returns, so they must be connected directly, not queued. The Exit entry comes through here as
  // well, since it calls close.
  emit closeRequested(&allowed);
  if (!allowed) {
    event->ignore();
    return;
  }
  writeGeometry();
  event->accept();
  QCoreApplication::quit();
}

void MainWindowWidget::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again, for instance after the window was hidden; restoring the layout then
  // would undo what the user has since rearranged. The flag is set before the work, so a show
  // event raised during it does not repeat it.
  if (shown_) return;
  shown_ = true;
  const QString layout = readWholeKey("Layout");
  // The docks and tool bars must exist by now, since restoreState places only those it finds.
  if (!layout.isEmpty()) restoreState(QByteArray::fromBase64(layout.toLatin1()));
  if (owner_) owner_->onFirstShow();
}

// A modal dialog that is open takes the activation the main window was given.
bool MainWindowWidget::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
      if (topLevel != this && topLevel->testAttribute(Qt::WA_ShowModal) && topLevel->isVisible() &&
          !topLevel->isHidden()) {
        topLevel->activateWindow();
        // The search stops at the first such dialog, and the main window does not process the
        // activation itself.
        return false;
      }
    }
  }
  return QMainWindow::event(event);
}

void MainWindowWidget::onWindowsMenuAboutToShow() {
  // Clearing also deletes the actions the menu owns, and their connections with them, so entries
  // do not pile up from one opening to the next.
  windowMenu_->clear();
  std::vector<QAction*> fixed;
  fixed.push_back(windowMenu_->addAction(style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                                         QStringLiteral("&Close"), this, &MainWindowWidget::onWindowClose));
  fixed.push_back(windowMenu_->addAction(QStringLiteral("Close A&ll"), this, &MainWindowWidget::onWindowCloseAll));
  windowMenu_->addSeparator();
  fixed.push_back(windowMenu_->addAction(style()->standardIcon(QStyle::SP_TitleBarNormalButton),
                                         QStringLiteral("C&ascade"), workspace_, &QMdiArea::cascadeSubWindows));
  fixed.push_back(windowMenu_->addAction(style()->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("&Tile"),
                                         workspace_, &QMdiArea::tileSubWindows));
  windowMenu_->addSeparator();
  const QList<QMdiSubWindow*> windows = workspace_->subWindowList();
  for (int index = 0; index < windows.size() && index < kWindowMenuEntries; ++index) {
    QAction* entry = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(windows[index]->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(windows[index] == workspace_->activeSubWindow());
    // The entry keeps the index, not the subwindow's pointer, so a subwindow destroyed in the
    // meantime leaves nothing dangling. onWindowSelect fetches the list again and checks the
    // range.
    connect(entry, &QAction::triggered, this, [this, index] { onWindowSelect(index); });
  }
  fixed.push_back(windowMenu_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                         QStringLiteral("&Windows..."), this, &MainWindowWidget::onWindowWindows));
  // With no subwindow open there is nothing to act on, so the fixed entries are greyed, the
  // Windows dialog included.
  if (windows.isEmpty()) {
    for (QAction* action : fixed) action->setEnabled(false);
  }
}

void MainWindowWidget::onWindowClose() { workspace_->closeActiveSubWindow(); }

void MainWindowWidget::onWindowCloseAll() {
  // The list is a copy, so subwindows may vanish while it is walked. One that refuses to close
  // stays open, and the loop goes on to the next.
  for (QMdiSubWindow* window : workspace_->subWindowList()) window->close();
}

void MainWindowWidget::onWindowSelect(int index) {
  const QList<QMdiSubWindow*> windows = workspace_->subWindowList();
  if (index < 0 || index >= windows.size()) return;
  // A minimised or maximised subwindow returns to its normal size before it is activated.
  windows[index]->showNormal();
  workspace_->setActiveSubWindow(windows[index]);
  windows[index]->setFocus();
}

void MainWindowWidget::onWindowWindows() { runDeletedOnClose(new WindowsDlgImpl(workspace_)); }

void MainWindowWidget::onHelpAbout() { runDeletedOnClose(new HelpAboutImpl(plugins_)); }

}  // namespace JEditor

/*
 * Finds the help page for a widget or a menu entry and opens it. All ways end in showFile, which
 * makes a web or a local address and passes it to the installed opener or the desktop. Context
 * help looks the page up in contexts_, filled by setContext; menu entries look theirs up in
 * contents_ by a number. Pages named by setContext are relative to the help base, while contents_
 * holds full paths.
 */
#include "help/help_manager_impl.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include "jemanager/help_pref.h"
#include "jemanager/prompter.h"

namespace JEditor {

namespace {

const char kContentsPage[] = "contents.html";

// A static inside the function exists from the first use on, and all managers of the process share
// it.
HelpManagerImpl::Opener& opener() {
  static HelpManagerImpl::Opener installed;
  return installed;
}

// An empty std::function tests as false, which selects the desktop's handler.
bool open(const QUrl& url) { return opener() ? opener()(url) : QDesktopServices::openUrl(url); }

// A local path as the system takes it: "\" separators of a Windows-made setting become "/".
QString localPath(const QString& path) { return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')); }

}  // namespace

HelpManagerImpl::HelpManagerImpl(const HelpPref& prefs) : prefs_(prefs) {}
HelpManagerImpl::~HelpManagerImpl() = default;

HelpManagerImpl::Opener HelpManagerImpl::setOpener(Opener replacement) {
  Opener before = std::move(opener());
  opener() = std::move(replacement);
  return before;
}

void HelpManagerImpl::setContext(QWidget* widget, const char* file) {
  if (!widget) return;
  // A null file removes the binding and the watch on the widget's end.
  if (!file) {
    contexts_.remove(widget);
    disconnect(widget, &QObject::destroyed, this, &HelpManagerImpl::onWidgetDestroyed);
    return;
  }
  contexts_.insert(widget, QString::fromUtf8(file));
  // The unique connection keeps a widget that is bound again from being connected twice.
  connect(widget, &QObject::destroyed, this, &HelpManagerImpl::onWidgetDestroyed, Qt::UniqueConnection);
}

QString HelpManagerImpl::context(QWidget* widget) const { return contexts_.value(widget); }

// By the time this signal arrives the widget part of the object is already gone, so the pointer
// serves only as a key and is not used as a widget.
void HelpManagerImpl::onWidgetDestroyed(QObject* widget) { contexts_.remove(widget); }

// The focused widget, else the active window, and then its parents up to the first that is bound.
void HelpManagerImpl::displayContextHelp() {
  QWidget* widget = QApplication::focusWidget();
  if (!widget) widget = QApplication::activeWindow();
  for (; widget; widget = widget->parentWidget()) {
    const auto bound = contexts_.constFind(widget);
    if (bound != contexts_.constEnd()) {
      displayHelp(bound->toUtf8().constData());
      return;
    }
  }
  // Nothing on the way up was bound, so the general contents page is shown.
  displayHelp(kContentsPage);
}

void HelpManagerImpl::displayHelp(const char* file) {
  if (!file) return;
  // The two parts are joined as they are, so the help base has to end in a separator.
  showFile(prefs_.helpBase() + QString::fromUtf8(file));
}

void HelpManagerImpl::showFile(const QString& path) {
  const QUrl url = prefs_.usingWebHelp() ? QUrl(path) : QUrl::fromLocalFile(localPath(path));
  if (open(url)) return;
  Prompter::information(nullptr, QStringLiteral("Can't find help"),
                        QStringLiteral("Can't show help file %1\nEnsure that an HTML browser is installed,\nand the "
                                       "HelpPath Configuration is correct.")
                            .arg(path));
}

void HelpManagerImpl::addHelpMenuItems(QMenu* help) {
  QAction* context = help->addAction(QStringLiteral("Context-sensitive help"), this,
                                     &HelpManagerImpl::displayContextHelp);
  context->setShortcut(Qt::Key_F1);
  if (prefs_.usingWebHelp()) {
    addContentsEntry(help, QStringLiteral("Help on the Web"), prefs_.helpBase() + QLatin1String(kContentsPage));
    return;
  }
  // Starts empty for each menu, so the guard against repeated folders works within one tree only.
  QSet<QString> visited;
  addContentsTree(help, prefs_.helpBase(), QStringLiteral("JEditor"), visited);
}

// The folder must end in "/", since the page name and the subfolder names are appended directly.
void HelpManagerImpl::addContentsTree(QMenu* menu, const QString& folder, const QString& title,
                                      QSet<QString>& visited) {
  const QDir dir(localPath(folder));
  // A folder without a contents page ends its branch: its subfolders are not searched either.
  if (!QFileInfo(dir.filePath(QLatin1String(kContentsPage))).isFile()) return;
  // The canonical path resolves symbolic links, so a link back to a parent folder is recognised
  // and the recursion ends.
  const QString real = dir.canonicalPath();
  if (visited.contains(real)) return;
  visited.insert(real);
  // A folder named First_Steps appears as "First Steps".
  QMenu* popup = menu->addMenu(QString(title).replace(QLatin1Char('_'), QLatin1Char(' ')));
  addContentsEntry(popup, QStringLiteral("Contents"), folder + QLatin1String(kContentsPage));
  const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    // A leading underscore keeps a folder out of the menu.
    if (!name.startsWith(QLatin1Char('_'))) addContentsTree(popup, folder + name + QLatin1Char('/'), name, visited);
  }
}

void HelpManagerImpl::addContentsEntry(QMenu* menu, const QString& text, const QString& target) {
  // Numbers are not reused, so entries added by later calls leave the targets of earlier ones
  // intact.
  const int id = nextId_++;
  contents_.insert(id, target);
  menu->addAction(text, this, [this, id] { onContentsMenu(id); });
}

void HelpManagerImpl::onContentsMenu(int id) {
  const auto entry = contents_.constFind(id);
  if (entry != contents_.constEnd()) showFile(*entry);
}

}  // namespace JEditor

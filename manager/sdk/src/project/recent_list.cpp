/*
 * Keeps a list of file names in memory, writes it to the configuration store after each opened
 * file and once more at destruction, and rebuilds the submenu whenever it is about to show. A
 * chosen entry passes through two signals whose receivers can stop it, and only then moves to the
 * front.
 */
#include "recent_list.h"

#include <QtWidgets/QMenu>

#include <algorithm>

#include "jsys/config.h"

namespace JEditor {

namespace {

constexpr int32_t kEntrySize = 2048;

}  // namespace

RecentList::RecentList(const QString& name, QMenu* parentMenu, unsigned int maximum)
    : prefix_(QStringLiteral("JEditor.Manager.FileManager.RecentList.") + name),
      menu_(new QMenu(QStringLiteral("&Recent"), parentMenu)),
      maximum_(maximum) {
  parentMenu->addMenu(menu_);
  connect(menu_, &QMenu::aboutToShow, this, &RecentList::onAboutToShow);
  load();
}

RecentList::~RecentList() { save(); }

QByteArray RecentList::key(const QString& suffix) const { return (prefix_ + suffix).toUtf8(); }

// A stored size beyond the list's maximum reads only the entries the list can hold.
void RecentList::load() {
  entries_.clear();
  int32_t stored = 0;
  if (JIF_GetConfigNumber(key(QStringLiteral(".Size")).constData(), &stored) != 0) return;
  // Widened to 64 bits so that a negative stored size stays negative and the loop reads nothing;
  // with 20 stored and a maximum of 8, entries 0 to 7 are read.
  const int64_t count = std::min<int64_t>(stored, maximum_);
  char text[kEntrySize];
  for (int64_t index = 0; index < count; ++index) {
    if (JIF_GetConfigString(key(QStringLiteral(".Entry%1").arg(index)).constData(), text, sizeof text) == 0) {
      entries_.append(QString::fromUtf8(text));
    }
  }
}

void RecentList::save() {
  // Entries stored beyond this size are left as they are, since load stops at the size.
  JIF_PutConfigNumber(key(QStringLiteral(".Size")).constData(), static_cast<int32_t>(entries_.size()));
  for (int index = 0; index < entries_.size(); ++index) {
    JIF_PutConfigString(key(QStringLiteral(".Entry%1").arg(index)).constData(), entries_[index].toUtf8().constData());
  }
}

void RecentList::onItemOpened(const QString& fileName) {
  current_ = fileName;
  const QString folded = fileName.toLower();
  for (int index = 0; index < entries_.size(); ++index) {
    if (entries_[index].toLower() == folded) {
      entries_.removeAt(index);
      break;
    }
  }
  entries_.prepend(fileName);
  while (static_cast<unsigned int>(entries_.size()) > maximum_) entries_.removeLast();
  save();
}

void RecentList::onItemClosed() { current_ = QString(); }

void RecentList::onAboutToShow() {
  menu_->clear();
  for (int index = 0; index < entries_.size(); ++index) {
    QAction* entry = menu_->addAction(entries_[index]);
    entry->setData(index);
    connect(entry, &QAction::triggered, this, [this, index] { onItemActivated(index); });
  }
}

void RecentList::onItemActivated(int index) {
  if (index < 0 || index >= entries_.size()) return;
  // A copy, because onItemOpened, which receivers may trigger too, reorders the list under the
  // index.
  const QString entry = entries_[index];
  // The file already open is left alone; this comparison, unlike the one in onItemOpened, heeds
  // case.
  if (entry == current_) return;
  bool ok = true;
  emit itemOpenRequested(&ok);
  if (ok) emit itemOpened(entry, &ok);
  if (ok) onItemOpened(entry);
}

}  // namespace JEditor

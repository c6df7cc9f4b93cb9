/*
 * Keeps two lists of steps, with the newest at the end of each, and moves a step from one to the
 * other as it is undone or redone. New steps enter through add, which puts them in the innermost
 * open compound or, with none open, in the undo list. A HistoryContext opens a compound and closes
 * it by its destructor. After a change, announce sends the availability signals, from which the
 * menu entries and buttons installed by installUI take their text and state.
 */
#include "history_manager_impl.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "log_category.h"

namespace JEditor {

namespace {

// Opens a compound step as it is made and closes it as it goes; one that outlives its history closes nothing.
class HistoryContextImpl : public HistoryContext {
 public:
  HistoryContextImpl(HistoryManagerImpl& history, const QString& undoText, const QString& redoText)
      : history_(&history) {
    history_->openCompound(undoText, redoText);
  }
  ~HistoryContextImpl() override {
    if (history_) history_->closeCompound();
  }

 private:
  QPointer<HistoryManagerImpl> history_;
};

// A 16 by 16 arrow of three colours: transparent, its outline and its body; it points left for undo.
QIcon arrowIcon(bool pointsLeft, const QColor& body) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QPolygon arrow({{1, 8}, {7, 2}, {7, 5}, {14, 5}, {14, 11}, {7, 11}, {7, 14}});
  if (!pointsLeft) {
    // Mirrors the arrow across the 16 pixels: the tip at x 1 moves to 14, and the tail at 14 moves
    // to 1.
    for (QPoint& point : arrow) point.setX(15 - point.x());
  }
  painter.setPen(Qt::black);
  painter.setBrush(body);
  painter.drawPolygon(arrow);
  return QIcon(pixmap);
}

// The last step in the list is the next to run, so its text is the one shown. Without a step the
// bare action name remains.
QString label(const char* action, bool available, const QList<Utils::Ref<HistoryItem>>& steps) {
  QString text = QString::fromUtf8(action);
  if (available && !steps.isEmpty()) text += QLatin1Char(' ') + steps.last()->undoText();
  return text;
}

}  // namespace

HistoryItem::HistoryItem() = default;
HistoryItem::~HistoryItem() = default;
HistoryContext::HistoryContext() = default;
HistoryContext::~HistoryContext() = default;
HistoryManager::HistoryManager() = default;
HistoryManager::~HistoryManager() = default;

HistoryManagerImpl::HistoryManagerImpl(int historySize, int menuHistorySize)
    : historySize_(historySize), menuHistorySize_(menuHistorySize) {}

HistoryManagerImpl::~HistoryManagerImpl() = default;

// The oldest steps are at the front and go first: with a size of 3 and five steps, the first two
// are dropped. The redo list is not trimmed here.
void HistoryManagerImpl::trim() {
  while (undoList_.size() > historySize_) undoList_.removeFirst();
}

void HistoryManagerImpl::setHistorySize(unsigned int size) {
  historySize_ = static_cast<int>(size);
  trim();
  announce();
}

// Takes effect when a popup is next opened, since it is filled only then.
void HistoryManagerImpl::setMenuHistorySize(unsigned int size) { menuHistorySize_ = static_cast<int>(size); }

void HistoryManagerImpl::add(const Utils::Ref<HistoryItem>& item) {
  // A running undo or redo may change things that report steps of their own; recording them would
  // clear the redo list in the middle of the run.
  if (busy_ || suspended_ || !item) return;
  if (!compounds_.isEmpty()) {
    // A child step neither clears the redo list nor sends a signal; that happens when the
    // outermost compound is added.
    compounds_.last()->addChild(item);
    return;
  }
  undoList_.append(item);
  // The undone steps no longer fit the state after a new one.
  redoList_.clear();
  trim();
  announce();
}

// The caller has to hold the returned reference for as long as the step should stay open: the
// compound closes when the last reference goes.
Utils::Ref<HistoryContext> HistoryManagerImpl::createContext(const char* undoText, const char* redoText) {
  return Utils::Ref<HistoryContext>(
      new HistoryContextImpl(*this, QString::fromUtf8(undoText), QString::fromUtf8(redoText)));
}

void HistoryManagerImpl::openCompound(const QString& undoText, const QString& redoText) {
  compounds_.append(Utils::Ref<CompoundHistoryItemImpl>(new CompoundHistoryItemImpl(undoText, redoText)));
}

void HistoryManagerImpl::closeCompound() {
  if (compounds_.isEmpty()) {
    JEMANAGER_ERROR("Attempt to close non-existent compound history item");
    return;
  }
  // Taken off the stack before add is called, so that add puts it into the enclosing compound or,
  // if it was the outermost, into the undo list. With A open and B opened inside it, closing B
  // makes it a child of A, and closing A records one step. A compound without children is dropped
  // and leaves the redo list alone.
  const Utils::Ref<CompoundHistoryItemImpl> compound = compounds_.takeLast();
  if (compound->childCount() > 0) add(Utils::Ref<HistoryItem>(compound));
}

void HistoryManagerImpl::undo() { step(undoList_, redoList_, true); }

void HistoryManagerImpl::redo() { step(redoList_, undoList_, false); }

// An item that throws still ends its run: the busy flag is cleared and the lists announced before the
// exception goes on to the caller, so later steps are recorded and run again.
void HistoryManagerImpl::step(QList<Utils::Ref<HistoryItem>>& from, QList<Utils::Ref<HistoryItem>>& to, bool undoing) {
  // An item that calls undo or redo while it runs has no effect, and neither does a call on an
  // empty list.
  if (busy_ || from.isEmpty()) return;
  // This reference keeps the item alive even if the lists are cleared while it runs.
  const Utils::Ref<HistoryItem> item = from.takeLast();
  // The move comes before the run, so an item that throws is already in the other list.
  to.append(item);
  busy_ = true;
  try {
    if (undoing) {
      item->undo();
    } else {
      item->redo();
    }
  } catch (...) {
    busy_ = false;
    announce();
    throw;
  }
  busy_ = false;
  announce();
}

void HistoryManagerImpl::clear() {
  undoList_.clear();
  redoList_.clear();
  // Open compounds are dropped as well, with the children gathered so far.
  compounds_.clear();
  emit undoAvailable(false);
  emit redoAvailable(false);
}

// Both signals are sent even when the availability stays the same, because the step named in the
// labels may have changed.
void HistoryManagerImpl::announce() {
  emit undoAvailable(!undoList_.isEmpty());
  emit redoAvailable(!redoList_.isEmpty());
}

// The menu and the tool bar are used without a test and must not be null. The main window becomes
// the parent of the two popups, which are then deleted with it.
void HistoryManagerImpl::installUI(QMenu* editMenu, QToolBar* toolBar, QMainWindow* mainWindow) {
  editMenu_ = editMenu;
  const QColor undoColour(0, 128, 0);
  const QColor redoColour(0, 0, 192);
  undoAction_ =
      editMenu->addAction(arrowIcon(true, undoColour), QStringLiteral("&Undo"), this, &HistoryManagerImpl::undo);
  undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction_ =
      editMenu->addAction(arrowIcon(false, redoColour), QStringLiteral("&Redo"), this, &HistoryManagerImpl::redo);
  redoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));

  undoPopup_ = new QMenu(mainWindow);
  undoPopup_->setObjectName(QStringLiteral("UndoPopup"));
  redoPopup_ = new QMenu(mainWindow);
  redoPopup_->setObjectName(QStringLiteral("RedoPopup"));
  const auto makeButton = [&](const QIcon& icon, const char* text, QMenu* popup, void (HistoryManagerImpl::*run)()) {
    auto* button = new QToolButton(toolBar);
    button->setIcon(icon);
    button->setText(QString::fromUtf8(text));
    button->setMenu(popup);
    // A click on the button runs one step; the small arrow beside it opens the list of steps.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(button, &QToolButton::clicked, this, run);
    toolBar->addWidget(button);
    return button;
  };
  undoButton_ = makeButton(arrowIcon(true, undoColour.lighter()), "Undo", undoPopup_, &HistoryManagerImpl::undo);
  redoButton_ = makeButton(arrowIcon(false, redoColour.lighter()), "Redo", redoPopup_, &HistoryManagerImpl::redo);
  // The popups are filled just before they show, so they need no update when the lists change.
  connect(undoPopup_, &QMenu::aboutToShow, this, &HistoryManagerImpl::onAboutToShowUndoPopup);
  connect(redoPopup_, &QMenu::aboutToShow, this, &HistoryManagerImpl::onAboutToShowRedoPopup);
  // The manager listens to its own signals, so the labels follow announce and clear alike.
  connect(this, &HistoryManager::undoAvailable, this, &HistoryManagerImpl::onUndoAvailable);
  connect(this, &HistoryManager::redoAvailable, this, &HistoryManagerImpl::onRedoAvailable);
  // Sets the plain labels and the disabled state until the first signal comes.
  onUndoAvailable(false);
  onRedoAvailable(false);
}

void HistoryManagerImpl::onUndoAvailable(bool available) {
  // Without installed menu entries and buttons there is nothing to label.
  if (!undoAction_ || !undoButton_) return;
  const QString text = label("Undo", available, undoList_);
  // The ampersand makes the first letter the menu's access key; the button's text goes without it.
  undoAction_->setText(QLatin1Char('&') + text);
  undoAction_->setEnabled(available);
  undoButton_->setText(text);
  undoButton_->setEnabled(available);
}

void HistoryManagerImpl::onRedoAvailable(bool available) {
  if (!redoAction_ || !redoButton_) return;
  const QString text = label("Redo", available, redoList_);
  redoAction_->setText(QLatin1Char('&') + text);
  redoAction_->setEnabled(available);
  redoButton_->setText(text);
  redoButton_->setEnabled(available);
}

void HistoryManagerImpl::onAboutToShowUndoPopup() { fillPopup(undoPopup_, undoList_, true); }

void HistoryManagerImpl::onAboutToShowRedoPopup() { fillPopup(redoPopup_, redoList_, false); }

void HistoryManagerImpl::fillPopup(QMenu* popup, const QList<Utils::Ref<HistoryItem>>& steps, bool undoing) {
  popup->clear();
  // Limits the entries to the menu size, or to the steps there are if fewer.
  const int shown = std::min(static_cast<int>(steps.size()), menuHistorySize_);
  for (int i = 0; i < shown; ++i) {
    // Entries run from the newest step back: of five steps, entry 0 is steps[4] and entry 2 is
    // steps[2].
    QAction* entry = popup->addAction(steps[steps.size() - 1 - i]->redoText());
    // The entry keeps its distance from the newest step, by value, and not a pointer to the step.
    connect(entry, &QAction::triggered, this, [this, i, undoing] {
      if (undoing) {
        onUndoSelect(i);
      } else {
        onRedoSelect(i);
      }
    });
  }
}

void HistoryManagerImpl::onUndoSelect(int i) {
  // Choosing entry i also runs the newer steps above it, i + 1 in all: entry 2 undoes three steps.
  // If the list runs out earlier, the remaining calls do nothing.
  for (int run = 0; run <= i; ++run) undo();
}

void HistoryManagerImpl::onRedoSelect(int i) {
  for (int run = 0; run <= i; ++run) redo();
}

}  // namespace JEditor

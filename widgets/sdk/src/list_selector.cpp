/*
 * Lets the user move strings between an available and a selected list with four buttons. The two
 * string lists hold the state and the list boxes are refilled from them after every change. Each
 * button goes through move(), which updates both lists, redraws and then announces the change.
 */
#include "jewidgets/list_selector.h"

#include "ui_list_selector.h"

namespace {

QStringList chosenTexts(const QListWidget& box) {
  QStringList texts;
  for (int row = 0; row < box.count(); ++row) {
    if (box.item(row)->isSelected()) texts.append(box.item(row)->text());
  }
  return texts;
}

// Sorts the caller's list itself, not a copy, so the stored list and the box keep the same order.
void fill(QListWidget& box, QStringList& items) {
  box.clear();
  items.sort();
  box.addItems(items);
}

}  // namespace

ListSelector::ListSelector(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<Ui::ListSelector>()) {
  form_->setupUi(this);
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("ListSelector"));
  connect(form_->btnAdd_, &QPushButton::clicked, this, &ListSelector::onAddClicked);
  connect(form_->btnAddAll_, &QPushButton::clicked, this, &ListSelector::onAddAllClicked);
  connect(form_->btnRemove_, &QPushButton::clicked, this, &ListSelector::onRemoveClicked);
  connect(form_->btnRemoveAll_, &QPushButton::clicked, this, &ListSelector::onRemoveAllClicked);
  connect(form_->listAvailable_, &QListWidget::itemSelectionChanged, this,
          &ListSelector::onAvailableSelectionChanged);
  connect(form_->listSelected_, &QListWidget::itemSelectionChanged, this, &ListSelector::onSelectedSelectionChanged);
  // No selection signal has arrived yet, so the buttons are matched to the initial boxes here.
  setButtonStates();
}

ListSelector::~ListSelector() = default;

// Replaces the available strings only; the selected ones stay, and selectionChanged is not
// emitted.
void ListSelector::setAvailableItems(const QStringList& items) {
  available_ = items;
  fill(*form_->listAvailable_, available_);
  setButtonStates();
}

void ListSelector::onAddClicked() { move(chosenTexts(*form_->listAvailable_), available_, selected_); }

void ListSelector::onAddAllClicked() { move(available_, available_, selected_); }

void ListSelector::onRemoveClicked() { move(chosenTexts(*form_->listSelected_), selected_, available_); }

void ListSelector::onRemoveAllClicked() { move(selected_, selected_, available_); }

void ListSelector::onAvailableSelectionChanged() { setButtonStates(); }

void ListSelector::onSelectedSelectionChanged() { setButtonStates(); }

void ListSelector::move(const QStringList& items, QStringList& source, QStringList& destination) {
  // The copy is needed because the "all" buttons pass the same list as items and source, and
  // removeAll would otherwise shrink the list being looped over.
  const QStringList moving = items;
  for (const QString& item : moving) {
    destination.append(item);
    source.removeAll(item);
  }
  refill();
  // Sent after the refill, so that listeners find the lists, boxes and buttons already up to date.
  emit selectionChanged();
}

void ListSelector::refill() {
  fill(*form_->listAvailable_, available_);
  fill(*form_->listSelected_, selected_);
  setButtonStates();
}

// The single-move buttons depend on the selection, the "all" buttons on the row count. A refill
// changes the count, so this has to follow each one and not just the selection signals.
void ListSelector::setButtonStates() {
  form_->btnAdd_->setEnabled(!form_->listAvailable_->selectedItems().isEmpty());
  form_->btnAddAll_->setEnabled(form_->listAvailable_->count() > 0);
  form_->btnRemove_->setEnabled(!form_->listSelected_->selectedItems().isEmpty());
  form_->btnRemoveAll_->setEnabled(form_->listSelected_->count() > 0);
}

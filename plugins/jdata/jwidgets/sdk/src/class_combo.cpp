/*
 * Lets the user pick one engine object of a class from a list of names, view its properties or
 * create another. The combo holds text only: setSelection finds an object's entry by its name, and
 * onComboChanged gets from the chosen text back to the object by name and class. selection_ is the
 * actual choice, and the list is refilled around it. setClassType fills the list and learns from
 * the class's builder which buttons make sense. The scene-data tool's objectLifetime signal
 * triggers a refill whenever objects come or go.
 */
#include "jejwidgets/class_combo.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/dialog_parent.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/small_icons.h"
#include "jemanager/prompter.h"
#include "jserver/object_iterator.h"
#include "registry.h"

using JEditor::BusyMark;
using JEditor::JData;

namespace {

const char kUnnamed[] = "<unnamed>";
const char kInternalPrefix[] = "__";
const char kInvalidChoice[] = "Invalid choice";
const int kButtonSide = 22;

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

QPushButton* smallButton(QWidget* parent, const char* name, const QPixmap& icon, const char* tip) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setFixedSize(kButtonSide, kButtonSide);
  button->setIcon(QIcon(icon));
  button->setToolTip(QString::fromUtf8(tip));
  return button;
}

// A new object needs a writable database file to go into; a missing file handler counts as having
// none.
bool writableFilesExist() {
  JEditor::JFileHandler* handler = JEditor::JFileHandler::find();
  return handler && handler->writableFiles().count() != 0;
}

// The dialog the widget lies in, and whether it is shown modal.
QWidget* parentDialog(QWidget* widget, bool& modal) {
  QWidget* dialog = JEditor::dialogParent(widget);
  modal = dialog && dialog->isModal();
  return dialog;
}

}  // namespace

ClassCombo::ClassCombo(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), nullText_(QStringLiteral("<null>")) {
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("ClassCombo"));
  setWindowTitle(QStringLiteral("ClassCombo"));
  setFocusPolicy(Qt::NoFocus);
  resize(238, 51);
  layout_ = new QVBoxLayout(this);
  layout_->setObjectName(QStringLiteral("ClassComboLayout"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  groupBox_ = new QGroupBox(QStringLiteral("Title"), this);
  groupBox_->setObjectName(QStringLiteral("gbCCombo_"));
  auto* column = new QVBoxLayout(groupBox_);
  column->setSpacing(6);
  column->setContentsMargins(10, 10, 10, 10);
  row_ = new QHBoxLayout;
  column->addLayout(row_);
  column->setAlignment(row_, Qt::AlignTop);
  combo_ = new QComboBox(groupBox_);
  combo_->setObjectName(QStringLiteral("combo_"));
  combo_->setEditable(false);
  combo_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  combo_->setMinimumWidth(160);
  row_->addWidget(combo_);
  propsButton_ = smallButton(groupBox_, "btnProps_", JEditor::propertiesIcon(), "View object properties");
  row_->addWidget(propsButton_);
  newButton_ = smallButton(groupBox_, "btnNew_", JEditor::newObjectIcon(), "Create new object");
  row_->addWidget(newButton_);
  layout_->addWidget(groupBox_);
  // Needs the combo and both buttons to exist, as it connects them and sets their states.
  init();
  resize(minimumSizeHint());
}

ClassCombo::~ClassCombo() = default;

void ClassCombo::init() {
  // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so setSelection
  // and refills never run onComboChanged.
  connect(combo_, qOverload<int>(&QComboBox::activated), this, &ClassCombo::onComboChanged);
  connect(propsButton_, &QPushButton::clicked, this, &ClassCombo::onPropsButtonClicked);
  connect(newButton_, &QPushButton::clicked, this, &ClassCombo::onNewButtonClicked);
  propsAllowed_ = newAllowed_ = enabled_ = true;
  classCreates_ = classHasProperties_ = false;
  if (Utils::Ref<JData> tool = JData::find()) {
    connect(tool.get(), &JData::objectLifetime, this, &ClassCombo::onObjectLifetime);
  }
  // Without a class yet there is nothing to show or create.
  setButtonStates();
}

// Refills the list without touching selection_. Clearing loses the shown entry, so a caller that
// wants the selection displayed follows with setSelection. With class type 0 the list stays empty,
// without even the null entry.
void ClassCombo::populateCombo(const J::Object& leftOut) {
  combo_->clear();
  if (classType_ == 0) return;
  BusyMark busy;
  Utils::Ref<JData> tool = JData::find();
  QStringList names;
  for (J::ObjectIterator objects = J::ObjectIterator::create(classType_); objects.valid(); objects.next()) {
    const J::Object object = objects.current();
    // An object announced as about to go can still be met by the iterator, so it is skipped by
    // handle.
    if (leftOut.valid() && object == leftOut) continue;
    QString name = nameOf(object);
    // An unnamed object has no entry of its own: "<unnamed>" stands for all of them.
    if (name.isEmpty()) continue;
    // Only a name that begins with two underscores can be internal: the tool is asked about those alone, so
    // that a refill reads each object's name once.
    if (name.startsWith(QLatin1String(kInternalPrefix)) && tool && tool->isInternal(object)) continue;
    if (filter_ && !filter_->accept(object)) continue;
    names.append(std::move(name));
  }
  // Sorted before the special entries are put in front, which keeps the null text at index 0,
  // where setSelection falls back to. Objects "b" and "a" with showUnnamed_ on give "<null>",
  // "<unnamed>", "a", "b".
  names.sort();
  QStringList entries;
  entries.reserve(names.size() + 2);
  entries.append(nullText_);
  if (showUnnamed_) entries.append(QString::fromUtf8(kUnnamed));
  entries.append(names);
  combo_->addItems(entries);
}

void ClassCombo::setClassType(unsigned int type) {
  classType_ = type;
  populateCombo();
  JEditor::JObjectItemBuilder* builder = JEditor::objectItemBuilderOfClass(type);
  // The cast of a null builder is null, so a class without a builder leaves both buttons disabled.
  classCreates_ = dynamic_cast<JEditor::JOIBCreateObject*>(builder) != nullptr;
  classHasProperties_ = dynamic_cast<JEditor::JOIBProperties*>(builder) != nullptr;
  setButtonStates();
}

void ClassCombo::setPropsButtonEnabled(bool allowed) {
  propsAllowed_ = allowed;
  setButtonStates();
}

void ClassCombo::setNewButtonEnabled(bool allowed) {
  newAllowed_ = allowed;
  setButtonStates();
}

QString ClassCombo::title() const { return groupBox_->title(); }

void ClassCombo::setTitle(const QString& title) { groupBox_->setTitle(title); }

// The group box stays as parent of the row; only its margins, frame and title go.
void ClassCombo::hideBox() {
  groupBox_->layout()->setContentsMargins(0, 0, 0, 0);
  groupBox_->setFlat(true);
  groupBox_->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0px; padding: 0px; }"));
  groupBox_->setTitle(QString());
}

// The properties button does not depend on enabled_: with the combo disabled, a valid selection
// can still be viewed, while creating is off.
void ClassCombo::setButtonStates() {
  propsButton_->setEnabled(propsAllowed_ && selection_.valid() && classHasProperties_);
  newButton_->setEnabled(enabled_ && newAllowed_ && classCreates_ && writableFilesExist());
}

// Shows the object and makes it the selection. An invalid object, or an unnamed one while
// showUnnamed_ is off, becomes the null entry.
void ClassCombo::setSelection(const J::Object& object) {
  const J::Object old = selection_;
  J::Object chosen;
  QString label = nullText_;
  if (object.valid()) {
    const QString name = nameOf(object);
    if (!name.isEmpty()) {
      chosen = object;
      label = name;
    } else if (showUnnamed_) {
      chosen = object;
      label = QString::fromUtf8(kUnnamed);
    }
  }
  int index = combo_->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // No entry has this name, for instance because the filter or the internal test left the object
  // out: the selection becomes null, so that it agrees with the entry shown.
  if (index < 0) {
    chosen = J::Object();
    index = 0;
  }
  combo_->setCurrentIndex(index);
  selection_ = chosen;
  if (old != object) emit selectionChanged(selection_);
  setButtonStates();
}

// Reaches only the combo and the new-object button; the widget itself stays enabled, so the
// properties button remains usable.
void ClassCombo::setEnabled(bool enabled) {
  enabled_ = enabled;
  combo_->setEnabled(enabled);
  setButtonStates();
}

// The selection is saved and set again because the refill resets the shown entry. If the object
// about to go is the selected one, its name is no longer listed and setSelection falls back to
// null.
void ClassCombo::onObjectLifetime(const J::Object& object, bool created) {
  const J::Object kept = selection_;
  populateCombo(created ? J::Object() : object);
  setSelection(kept);
}

// The combo already displays the refused entry when this runs, so the old selection is set again
// to bring the display back.
void ClassCombo::refuse(const QString& text, const J::Object& old) {
  JEditor::Prompter::information(nullptr, QString::fromUtf8(kInvalidChoice), text);
  setSelection(old);
}

void ClassCombo::onComboChanged(int index) {
  const J::Object old = selection_;
  const QString text = combo_->itemText(index);
  if (text.isEmpty() || text == nullText_) {
    if (allowNull_) {
      selection_ = J::Object();
    } else {
      refuse(QStringLiteral("You may not set this object to <null>  as its parent does not support it. "
                            "Please reselect."),
             old);
    }
  } else if (text == QString::fromUtf8(kUnnamed)) {
    refuse(QStringLiteral("You cannot select <unnamed> - this is reserved for objects set through non-JEditor "
                          "mechanisms. Please reselect."),
           old);
  } else {
    BusyMark busy;
    // The text is turned back into UTF-8, the encoding nameOf reads names in, and the class type
    // limits the search to the combo's class.
    selection_ = classType_ ? J::Object::find(text.toUtf8().constData(), classType_) : J::Object();
  }
  // Picking the current entry again also activates the combo, but emits nothing here.
  if (selection_ != old) emit selectionChanged(selection_);
  setButtonStates();
}

void ClassCombo::onPropsButtonClicked() {
  bool modal = false;
  // The properties dialog takes its modality from the enclosing dialog, since a modal one would
  // block input to an independent window.
  QWidget* dialog = parentDialog(this, modal);
  Utils::Ref<JData> tool = JData::find();
  if (selection_.valid() && tool) tool->showProperties(classType_, selection_, dialog, modal);
}

void ClassCombo::onNewButtonClicked() {
  bool modal = false;
  QWidget* dialog = parentDialog(this, modal);
  Utils::Ref<JData> tool = JData::find();
  if (!tool) return;
  const J::Object created = tool->createObject(classType_, context_, dialog, modal);
  // The tool announces the new object during createObject, so onObjectLifetime has refilled the
  // list and the name can be found. An invalid handle, as after a cancel, leaves the selection
  // alone.
  if (created.valid()) setSelection(created);
}

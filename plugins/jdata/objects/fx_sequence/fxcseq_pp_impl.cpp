/*
 * Shows a sequence's entries as rows and writes edits of the chosen row back to the position with
 * the same index. Choosing a row runs onListSelectionChanged, which loads the entry into the
 * editors; their signals lead to onFxClassChanged or updateEntry, which change a copy of the
 * entry, store it and emit. rowState_ decides what an editor's signal may write, so it is set
 * before the editors are filled. Moving and removing copy the entries out and rewrite the whole
 * sequence.
 */
#include "fx_sequence/fxcseq_pp_impl.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QStringList>

#include <cmath>
#include <utility>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jemanager/prompter.h"

namespace JEditor {

namespace {

const char kParticleType[] = "FxClassParticle";
const char kUndefined[] = "<undefined>";
// Differs from -1 as well as from real rows, so that during a removal the unchanged-row check in
// onListSelectionChanged lets through even a report that no row is left.
constexpr int kRemoving = -2;

// Seconds, up to about eleven days, on a scale of 10^-4 to 10^6.
constexpr float kMaxLife = 1000000.0f;
constexpr int kMinLifeExponent = -6;
constexpr int kMaxLifeExponent = 7;
constexpr int kFirstLifeExponent = 1;
constexpr int kFirstDeltaExponent = 0;
// A new entry lives a second, without variation.
constexpr float kNewLife = 1.0f;

// The slider's window for a value: one decade above its integer part.
int exponentFor(float value) {
  // Zero and negative values have no usable logarithm, so they get a fixed window.
  if (value <= 0.0f) return 1;
  // For 250 the logarithm is about 2.4, cut to 2, which gives 3. The cut goes towards zero, so
  // 0.05, at about -1.3, gives -1 and then 0.
  return static_cast<int>(std::trunc(std::log10(value))) + 1;
}

QString rowText(const J::Object& fxClass) {
  return fxClass.valid() ? QString::fromUtf8(static_cast<const char*>(fxClass.name())) : QString::fromLatin1(kUndefined);
}

}  // namespace

FXCSeqPPImpl::FXCSeqPPImpl(const J::FxClassSequence& sequence, bool readOnly, QWidget* parent, const char* name,
                           Qt::WindowFlags flags)
    : FXCSeqPP(parent, name, flags), sequence_(sequence), readOnly_(readOnly) {
  // Kinds and limits are set before the connections below, so signals raised by this set-up reach
  // no slot of the page.
  fillTypes();
  fssLife_->setMax(kMaxLife);
  fssLife_->setMin(0.0f);
  fssLife_->setExponent(kFirstLifeExponent);
  fssLife_->setMaxExponent(kMaxLifeExponent);
  fssLife_->setMinExponent(kMinLifeExponent);
  fssLifeDelta_->setMax(kMaxLife);
  fssLifeDelta_->setMin(0.0f);
  fssLifeDelta_->setExponent(kFirstDeltaExponent);
  fssLifeDelta_->setMaxExponent(kMaxLifeExponent);
  fssLifeDelta_->setMinExponent(kMinLifeExponent);

  // The activated signal comes from the user's choice alone, so selectType can set the index
  // without raising the question about clearing. The list's currentRowChanged also fires for
  // changes made in code, hence listGuard_.
  connect(comboFxClassType_, qOverload<int>(&QComboBox::activated), this, &FXCSeqPPImpl::onFxClassTypeChanged);
  connect(listClasses_, &QListWidget::currentRowChanged, this, &FXCSeqPPImpl::onListSelectionChanged);
  connect(btnUp_, &QPushButton::clicked, this, &FXCSeqPPImpl::onListUp);
  connect(btnDown_, &QPushButton::clicked, this, &FXCSeqPPImpl::onListDown);
  connect(btnAdd_, &QPushButton::clicked, this, &FXCSeqPPImpl::onListAdd);
  connect(btnRemove_, &QPushButton::clicked, this, &FXCSeqPPImpl::onListRemove);
  connect(comboFxClass_, &ClassCombo::selectionChanged, this, &FXCSeqPPImpl::onFxClassChanged);
  connect(fssLife_, &FloatScaledSlider::valueChanged, this, &FXCSeqPPImpl::onLifeChanged);
  connect(fssLifeDelta_, &FloatScaledSlider::valueChanged, this, &FXCSeqPPImpl::onLifeDeltaChanged);
  connect(comboLifeDist_, qOverload<int>(&QComboBox::activated), this, &FXCSeqPPImpl::onLifeDistChanged);
  comboFxClassType_->setEnabled(!readOnly_);
  onObjectChanged();
}

FXCSeqPPImpl::~FXCSeqPPImpl() = default;

void FXCSeqPPImpl::fillTypes() {
  QStringList names{QString::fromLatin1(kParticleType)};
  names.sort();
  comboFxClassType_->clear();
  comboFxClassType_->addItems(names);
  selectType(QString::fromLatin1(kParticleType));
}

void FXCSeqPPImpl::selectType(const QString& typeName) {
  const int index = comboFxClassType_->findText(typeName, Qt::MatchExactly);
  // A kind the box does not list leaves both the box and typeName_ at the previous kind.
  if (index >= 0) {
    comboFxClassType_->setCurrentIndex(index);
    typeName_ = typeName;
  }
  if (typeName == QLatin1String(kParticleType)) comboFxClass_->setClassType(J::FxClassParticle::classType());
  comboFxClass_->setPropsButtonEnabled(true);
  comboFxClass_->setNewButtonEnabled(true);
  comboFxClass_->setContext(sequence_);
}

void FXCSeqPPImpl::onObjectChanged() {
  {
    BusyMark busy;
    const bool empty = sequence_.size() == 0;
    // The first entry stands for the kind of the whole sequence; the empty check comes first and
    // keeps at(0) from being called without entries.
    if (empty || sequence_.at(0).fxClass.type() == J::FxClassParticle::classType()) {
      selectType(QString::fromLatin1(kParticleType));
    }
  }
  rebuildList();
  listClasses_->clearSelection();
  // Forgets a new row as well: rebuildList lists stored entries only, so that row is already gone
  // from the list.
  rowState_ = kNoRow;
  currentRow_ = -1;
  setButtonStates();
}

void FXCSeqPPImpl::rebuildList() {
  // Clearing makes the list report that no row is current. Unguarded, the selection slot would
  // reset the currentRow_ that move() has just set.
  listGuard_ = true;
  {
    BusyMark busy;
    listClasses_->clear();
    for (const J::FxClassUse& use : entries()) listClasses_->addItem(rowText(use.fxClass));
  }
  listGuard_ = false;
}

void FXCSeqPPImpl::setButtonStates() {
  const int current = listClasses_->currentRow();
  if (current < 0 || readOnly_) {
    for (QWidget* widget : {static_cast<QWidget*>(btnRemove_), static_cast<QWidget*>(btnUp_),
                            static_cast<QWidget*>(btnDown_), static_cast<QWidget*>(fssLife_),
                            static_cast<QWidget*>(fssLifeDelta_), static_cast<QWidget*>(comboLifeDist_)}) {
      widget->setEnabled(false);
    }
    comboFxClass_->setEnabled(false);
    btnAdd_->setEnabled(!readOnly_ && current < 0);
    return;
  }
  // An incomplete row leaves two ways on: a class from the chooser, or Remove. Moving it would
  // rebuild the list from the sequence and lose a row not stored yet.
  const bool complete = rowState_ != kIncomplete;
  btnAdd_->setEnabled(complete);
  btnRemove_->setEnabled(true);
  btnUp_->setEnabled(current > 0 && complete);
  btnDown_->setEnabled(current < listClasses_->count() - 1 && complete);
  comboFxClass_->setEnabled(true);
  fssLife_->setEnabled(complete);
  fssLifeDelta_->setEnabled(complete);
  comboLifeDist_->setEnabled(complete);
}

void FXCSeqPPImpl::showClass(const J::Object& fxClass) {
  // The page's own selection is no choice of the user's.
  const QSignalBlocker quiet(comboFxClass_);
  comboFxClass_->setSelection(fxClass);
}

// The chooser's signal is blocked here but the sliders' signals are not. Callers therefore set
// rowState_ first: with kNoRow or kIncomplete, updateEntry ignores whatever the sliders report.
void FXCSeqPPImpl::showEntry(const J::FxClassUse& use) {
  showClass(use.fxClass);
  fssLife_->setValue(use.life);
  fssLife_->setExponent(exponentFor(use.life));
  fssLifeDelta_->setValue(use.lifeRange);
  fssLifeDelta_->setExponent(exponentFor(use.lifeRange));
  comboLifeDist_->setSelection(use.lifeDistribution);
}

void FXCSeqPPImpl::renameRow(int row, const J::Object& fxClass) {
  QListWidgetItem* item = listClasses_->item(row);
  if (!item) return;
  listGuard_ = true;
  item->setText(rowText(fxClass));
  listGuard_ = false;
}

bool FXCSeqPPImpl::isStored(int row) const {
  BusyMark busy;
  // A new row's index equals the size: with three stored entries it is row 3, and 3 < 3 fails.
  return row >= 0 && static_cast<unsigned int>(row) < sequence_.size();
}

std::vector<J::FxClassUse> FXCSeqPPImpl::entries() const {
  BusyMark busy;
  std::vector<J::FxClassUse> uses;
  const unsigned int count = sequence_.size();
  uses.reserve(count);
  for (unsigned int position = 0; position < count; ++position) uses.push_back(sequence_.at(position));
  return uses;
}

// Stores the entries in the order given and sends no signal, so callers emit once the sequence is
// whole again. The vector is separate from the sequence and outlives the clearing.
void FXCSeqPPImpl::rewrite(const std::vector<J::FxClassUse>& uses) {
  BusyMark busy;
  sequence_.clear();
  for (const J::FxClassUse& use : uses) sequence_.add(use);
}

void FXCSeqPPImpl::onListSelectionChanged() {
  if (listGuard_) return;
  const int row = listClasses_->currentRow();
  // Stops the echo of rows set in code: onListAdd sets currentRow_ before selecting its row, and
  // the refusal below selects the row already held.
  if (row == currentRow_) return;
  if (row < 0) {
    rowState_ = kNoRow;
    showEntry(J::FxClassUse(J::FxClass(), 0.0f));
    currentRow_ = -1;
    setButtonStates();
    return;
  }
  if (rowState_ == kIncomplete) {
    Prompter::information(nullptr, QStringLiteral("Incomplete sequence item"),
                          QStringLiteral("Please set the FxClass for the new item to a valid value, or remove the "
                                         "item."));
    listClasses_->setCurrentRow(currentRow_);
    return;
  }
  // State and row must name the new entry before showEntry fills the sliders, so that a slider's
  // signal is compared with this entry and not with the one just left.
  rowState_ = kEntry;
  currentRow_ = row;
  J::FxClassUse use;
  {
    BusyMark busy;
    use = sequence_.at(static_cast<unsigned int>(row));
  }
  showEntry(use);
  if (!use.fxClass.valid()) rowState_ = kIncomplete;
  setButtonStates();
}

// The new row's index equals the sequence's size, so the later add() puts the entry where the row
// stands: with two entries the row is 2, and the entry is stored at position 2.
void FXCSeqPPImpl::onListAdd() {
  listClasses_->addItem(QString::fromLatin1(kUndefined));
  currentRow_ = listClasses_->count() - 1;
  rowState_ = kIncomplete;
  listClasses_->setCurrentRow(currentRow_);
  showEntry(J::FxClassUse(J::FxClass(), kNewLife));
  setButtonStates();
}

void FXCSeqPPImpl::onFxClassChanged(const J::Object& chosen) {
  if (currentRow_ < 0) return;
  if (rowState_ == kIncomplete) {
    // There is no earlier class to go back to, so an invalid choice changes nothing and the row
    // stays incomplete.
    if (!chosen.valid()) return;
    {
      BusyMark busy;
      const J::FxClass fxClass = J::FxClass::cast(chosen);
      if (isStored(currentRow_)) {
        J::FxClassUse use = sequence_.at(static_cast<unsigned int>(currentRow_));
        use.fxClass = fxClass;
        sequence_.set(static_cast<unsigned int>(currentRow_), use);
      } else {
        // The sliders are disabled while the row is incomplete, so these are the values showEntry
        // put there for a new entry.
        sequence_.add(J::FxClassUse(fxClass, fssLife_->value(), fssLifeDelta_->value(), comboLifeDist_->selection()));
      }
      emit objectChanged(sequence_);
      emit childrenChanged(sequence_);
      rowState_ = kEntry;
      renameRow(currentRow_, chosen);
    }
    setButtonStates();
    return;
  }
  BusyMark busy;
  J::FxClassUse use = sequence_.at(static_cast<unsigned int>(currentRow_));
  if (!chosen.valid()) {
    Prompter::information(nullptr, QStringLiteral("Invalid FxClass"),
                          QStringLiteral("You cannot make the FxClass invalid for this item."));
    // Puts the stored class back in the chooser; showClass blocks the signal, so this slot is not
    // entered again.
    showClass(use.fxClass);
    return;
  }
  if (!(use.fxClass != chosen)) return;
  use.fxClass = J::FxClass::cast(chosen);
  sequence_.set(static_cast<unsigned int>(currentRow_), use);
  emit objectChanged(sequence_);
  emit childrenChanged(sequence_);
  renameRow(currentRow_, chosen);
}

// Works on a copy of the stored entry, and `change` tells whether the copy is to be kept. A
// lifetime of 2 over a stored 1 is written and announced; a second report of 2 returns false and
// neither writes nor emits.
void FXCSeqPPImpl::updateEntry(const std::function<bool(J::FxClassUse&)>& change) {
  if (rowState_ != kEntry) return;
  BusyMark busy;
  J::FxClassUse use = sequence_.at(static_cast<unsigned int>(currentRow_));
  if (!change(use)) return;
  sequence_.set(static_cast<unsigned int>(currentRow_), use);
  emit objectChanged(sequence_);
}

void FXCSeqPPImpl::onLifeChanged(float life) {
  updateEntry([life](J::FxClassUse& use) {
    if (sameFloat(life, use.life)) return false;
    use.life = life;
    return true;
  });
}

void FXCSeqPPImpl::onLifeDeltaChanged(float delta) {
  updateEntry([delta](J::FxClassUse& use) {
    if (sameFloat(delta, use.lifeRange)) return false;
    use.lifeRange = delta;
    return true;
  });
}

void FXCSeqPPImpl::onLifeDistChanged() {
  const J::FxClass::distribution chosen = comboLifeDist_->selection();
  updateEntry([chosen](J::FxClassUse& use) {
    if (chosen == use.lifeDistribution) return false;
    use.lifeDistribution = chosen;
    return true;
  });
}

void FXCSeqPPImpl::move(int by) {
  const int from = listClasses_->currentRow();
  std::vector<J::FxClassUse> uses = entries();
  const int to = from + by;
  // A step past either end does nothing: row 0 moved by -1 gives -1, and row 2 of three moved by 1
  // gives 3.
  if (from < 0 || to < 0 || to >= static_cast<int>(uses.size())) return;
  {
    BusyMark busy;
    std::swap(uses[static_cast<size_t>(from)], uses[static_cast<size_t>(to)]);
    rewrite(uses);
    emit objectChanged(sequence_);
  }
  currentRow_ = to;
  rebuildList();
  // The editors already show the moved entry, so its row is selected under the guard without
  // loading it again.
  listGuard_ = true;
  listClasses_->setCurrentRow(currentRow_);
  listGuard_ = false;
  setButtonStates();
}

void FXCSeqPPImpl::onListUp() { move(-1); }
void FXCSeqPPImpl::onListDown() { move(1); }

void FXCSeqPPImpl::onListRemove() {
  const int row = currentRow_;
  if (row < 0) return;
  currentRow_ = kRemoving;
  // Asked before the rewrite: afterwards the size is one smaller, and the row of the last entry
  // would pass for a new one.
  const bool stored = isStored(row);
  // The row that becomes current loads as any chosen row: no incomplete row is left to hold it back.
  rowState_ = kNoRow;
  if (stored) {
    std::vector<J::FxClassUse> uses = entries();
    uses.erase(uses.begin() + row);
    rewrite(uses);
  }
  // takeItem gives the item up to the caller, so it has to be deleted here.
  delete listClasses_->takeItem(row);
  if (stored) {
    emit objectChanged(sequence_);
    emit childrenChanged(sequence_);
  }
  // The list reports its new current row while the row is still in it: the buttons follow once it is gone.
  if (currentRow_ == kRemoving) onListSelectionChanged();
  setButtonStates();
}

void FXCSeqPPImpl::onFxClassTypeChanged() {
  const QString chosen = comboFxClassType_->currentText();
  // The box already shows the new kind here, while typeName_ still holds the old one; a refusal
  // below uses it to set the box back.
  if (chosen == typeName_) return;
  // Counts rows, not stored entries, so a new row without a class brings up the question too.
  if (listClasses_->count() == 0) {
    selectType(chosen);
    return;
  }
  Prompter::Message question;
  question.kind = Prompter::Kind::Warning;
  question.parent = this;
  question.caption = QStringLiteral("Change FxClassSequence type ?");
  question.text = QStringLiteral("Changing the type will clear all items in  thecurrent sequence. Proceed ?");
  question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
  question.defaultButton = 0;
  question.escapeButton = 1;
  // The answer is a button's index: 0 is Yes, and anything else keeps the entries.
  if (Prompter::current().message(question) != 0) {
    selectType(typeName_);
    return;
  }
  bool hadEntries = false;
  {
    BusyMark busy;
    hadEntries = sequence_.size() > 0;
    sequence_.clear();
    if (hadEntries) {
      emit objectChanged(sequence_);
      emit childrenChanged(sequence_);
    }
  }
  // The order matters: onObjectChanged selects the particle kind for an empty sequence, so the
  // user's choice has to be applied after it.
  onObjectChanged();
  selectType(chosen);
}

}  // namespace JEditor

/*
 * Shows one explosion in the form and writes the user's edits straight back to it. Zones, groups
 * and sources are held as names in the combo boxes, and the selected object is looked up by name
 * whenever it is needed. Changes made by the code run under an Updating guard, which the combo box
 * and repeat slots test before they write. The Fire button's checked state drives the run: closing
 * and unplug() uncheck it, and onFireToggled() then stops the explosion. updateEnabled() derives
 * what can be used from the explosion, the button and the selections.
 */
#include "explosion/explosion_dlg_impl.h"

#include <cmath>

#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include "explosion/explode_items.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "jserver/object_iterator.h"
#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// These texts are also compared with a box's current text to tell "nothing chosen" from a name, so
// the entry and the test must share one constant.
const char kChooseZone[] = "<choose Zone>";
const char kChooseGroup[] = "<choose Group>";
const char kChooseFxSource[] = "<choose FxSource>";
const char kChooseType[] = "<choose type>";

// The entries of the type box by waveform, "<choose type>" standing for none.
const char* const kTypeEntries[] = {"Square", "Triangle", "Increasing Sawtooth", "Decreasing Sawtooth", kChooseType};

// The locate button's icon: a magnifier.
const char* const kLocateXpm[] = {
    "16 16 3 1",        "  c None",         ". c #000000",      "o c #A0C0E0",      "                ",
    "    .....       ", "   .ooooo.      ", "  .ooooooo.     ", "  .ooooooo.     ", "  .ooooooo.     ",
    "  .ooooooo.     ", "  .ooooooo.     ", "   .ooooo.      ", "    ......      ", "         ...    ",
    "          ...   ", "           ...  ", "            ... ", "             .. ", "                "};

// The source properties button's icon: a page of settings.
const char* const kPropertiesXpm[] = {
    "16 16 3 1",        "  c None",         ". c #000000",      "o c #FFFFFF",      "                ",
    "  ..........    ", "  .oooooooo.    ", "  .o......o.    ", "  .oooooooo.    ", "  .o....ooo.    ",
    "  .oooooooo.    ", "  .o......o.    ", "  .oooooooo.    ", "  .o...oooo.    ", "  .oooooooo.    ",
    "  .o......o.    ", "  .oooooooo.    ", "  ..........    ", "                ", "                "};

// The names of the valid persistent objects of the class in the open databases.
QStringList persistentNames(unsigned int classType) {
  QStringList names;
  for (J::ObjectIterator at = J::ObjectIterator::create(classType, J::Database()); at.valid(); at.next()) {
    const J::Object object = at.current();
    if (object.valid() && object.isPersistent()) names << engineName(object);
  }
  return names;
}

// Keeps a slider that reports back the value just loaded from counting as an edit, which would
// signal a change merely because the dialog was opened.
bool differs(float edited, float stored) { return std::fabs(edited - stored) > 0.001f; }

// A text missing from the box leaves the selection as it was, so a caller that needs a fallback
// must select it first, as showFxSource() does.
void selectEntry(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  if (index >= 0) combo.setCurrentIndex(index);
}

}  // namespace

ExplosionDlgImpl::ExplosionDlgImpl(Explosion* explosion, bool readOnly, QWidget* parent, const char* name,
                                   bool modal, Qt::WindowFlags flags)
    : ExplosionDlg(parent, name, modal, toolDialogFlags(modal, flags)), explosion_(explosion), readOnly_(readOnly) {
  if (!modal) setAttribute(Qt::WA_DeleteOnClose);
  DlgHelpers::addDefaultSink(this);
  // Nothing is connected or loaded without an explosion; closeEvent(), reject() and the destructor
  // therefore test explosion_ before using it.
  if (!explosion) {
    close();
    return;
  }
  initHelp();
  // The boxes must hold their entries before loadExplosion() can select among them.
  initControls();
  loadExplosion();
  connect(explosion_.get(), &Explosion::stopped, this, &ExplosionDlgImpl::onExplosionStopped);
}

ExplosionDlgImpl::~ExplosionDlgImpl() {
  // Help was added only when there was an explosion.
  if (explosion_) DlgHelpers::removeHelp(this);
}

void ExplosionDlgImpl::initHelp() {
  DlgHelpers::addHelp(this, btnHelp_, "J_Data/explosion.html");
  setWindowIcon(QIcon(*explosionIcon()));
  updateCaption();
}

void ExplosionDlgImpl::initControls() {
  connect(btnClose_, &QPushButton::clicked, this, &ExplosionDlgImpl::onBtnClose);
  connect(edtName_, &FocusLineEdit::lostFocus, this, &ExplosionDlgImpl::onNameLostFocus);
  // Zones come first because fillGroups() reads the selected zone.
  fillZones();
  fillGroups();
  fillFxSources();
  fillTypes();
  // Qt emits textActivated only when the user picks an entry, not for setCurrentIndex(), so
  // showing the explosion does not run these slots.
  connect(comboZone_, &QComboBox::textActivated, this, &ExplosionDlgImpl::onZoneActivated);
  connect(comboGroup_, &QComboBox::textActivated, this, &ExplosionDlgImpl::onGroupActivated);
  connect(comboFxSource_, &QComboBox::textActivated, this, &ExplosionDlgImpl::onFxSourceActivated);
  connect(comboWaveType_, &QComboBox::textActivated, this, &ExplosionDlgImpl::onTypeActivated);
  connect(btnFire_, &QPushButton::toggled, this, &ExplosionDlgImpl::onFireToggled);
  btnLocate_->setIcon(QIcon(QPixmap(kLocateXpm)));
  btnLocate_->setIconSize(QSize(16, 16));
  btnFxSourceProps_->setIcon(QIcon(QPixmap(kPropertiesXpm)));
  btnFxSourceProps_->setIconSize(QSize(16, 16));
  connect(btnLocate_, &QPushButton::clicked, this, &ExplosionDlgImpl::onLocateClicked);
  connect(btnFxSourceProps_, &QPushButton::clicked, this, &ExplosionDlgImpl::onFxSourcePropsClicked);
  // Set up before the connections below, so a value changed by the setup itself cannot be stored
  // in the explosion, and before loadExplosion() sets the values.
  fssEmitTime_->setup(0.0f, 300.0f, -4, 3, 0);
  fssPeakRate_->setup(0.0f, 1000000.0f, -4, 6, 2);
  fssRepeatTime_->setup(0.0f, 300.0f, -4, 3, 0);
  connect(fssEmitTime_, &FloatScaledSlider::valueChanged, this, &ExplosionDlgImpl::onEmitTimeChanged);
  connect(fssPeakRate_, &FloatScaledSlider::valueChanged, this, &ExplosionDlgImpl::onPeakRateChanged);
  connect(fssRepeatTime_, &FloatScaledSlider::valueChanged, this, &ExplosionDlgImpl::onRepeatTimeChanged);
  connect(chkRepeat_, &QCheckBox::toggled, this, &ExplosionDlgImpl::onRepeatToggled);
  updateEnabled();
}

void ExplosionDlgImpl::loadExplosion() {
  edtName_->setText(explosion_->name());
  showGroup(explosion_->group());
  showFxSource(explosion_->fxSource());
  showType(explosion_->waveformType());
  fssEmitTime_->setValue(explosion_->emitTime());
  fssPeakRate_->setValue(explosion_->peakRate());
  {
    // Only the user's clicks are edits.
    const Updating updating(updating_);
    chkRepeat_->setChecked(explosion_->repeat());
  }
  fssRepeatTime_->setValue(explosion_->repeatTime());
  updateEnabled();
}

void ExplosionDlgImpl::unplug() {
  // A second unplug() before replug() would find the button off and record false, and the
  // explosion would not fire again.
  wasFiring_ = btnFire_->isChecked();
  btnFire_->setChecked(false);
}

void ExplosionDlgImpl::replug() {
  // Goes through onFireToggled() and start(), so the waveform begins again at time zero instead of
  // going on where it was.
  if (wasFiring_) btnFire_->setChecked(true);
}

void ExplosionDlgImpl::stopFiring() {
  // Unchecking the button rather than calling stop() directly keeps the button and the explosion
  // in step; the toggled signal does the stopping.
  if (btnFire_->isChecked()) btnFire_->setChecked(false);
}

void ExplosionDlgImpl::closeEvent(QCloseEvent* event) {
  if (explosion_) {
    // Stopped before the signal, so receivers of dialogClosed() get an idle explosion.
    stopFiring();
    emit dialogClosed(explosion_.get());
  }
  // The base handler is not called: for a visible dialog it would run reject() and so emit
  // dialogClosed() a second time.
  event->accept();
}

// Escape ends here without passing through closeEvent(), so the same steps are needed.
void ExplosionDlgImpl::reject() {
  if (explosion_) {
    stopFiring();
    emit dialogClosed(explosion_.get());
  }
  QDialog::reject();
}

void ExplosionDlgImpl::updateCaption() {
  QString caption = QStringLiteral("Explosion '%1' - properties").arg(explosion_->name());
  if (readOnly_) caption += QStringLiteral(" (read only)");
  setWindowTitle(caption);
  setWindowIconText(caption);
}

// The same conditions start() checks. The handles can turn invalid when the engine objects are
// deleted, so this is asked anew each time.
bool ExplosionDlgImpl::canFire() const { return explosion_->group().valid() && explosion_->fxSource().valid(); }

void ExplosionDlgImpl::updateEnabled() {
  btnFire_->setEnabled(canFire());
  // Name, zone, group and source are locked while firing, since a run keeps the group and source
  // it started with. The waveform controls stay open because their changes reach the next tick.
  // Read-only closes all of these, but Fire, Locate and the source properties do not edit the
  // explosion and depend only on valid objects.
  const bool placeable = !readOnly_ && !btnFire_->isChecked();
  edtName_->setEnabled(placeable);
  comboZone_->setEnabled(placeable);
  comboGroup_->setEnabled(placeable);
  comboFxSource_->setEnabled(placeable);
  comboWaveType_->setEnabled(!readOnly_);
  fssEmitTime_->setEnabled(!readOnly_);
  fssPeakRate_->setEnabled(!readOnly_);
  chkRepeat_->setEnabled(!readOnly_);
  fssRepeatTime_->setEnabled(!readOnly_ && chkRepeat_->isChecked());
  btnLocate_->setEnabled(selectedGroup().valid());
  btnFxSourceProps_->setEnabled(selectedFxSource().valid());
}

void ExplosionDlgImpl::fillCombo(QComboBox& combo, QStringList entries) {
  // Sorts its own copy, placeholder included. The order is case-sensitive: "Zone" comes before
  // "alley".
  entries.sort();
  const Updating updating(updating_);
  combo.clear();
  combo.addItems(entries);
}

void ExplosionDlgImpl::fillZones() {
  fillCombo(*comboZone_, QStringList{QString::fromLatin1(kChooseZone)} + persistentNames(J::Zone::classType()));
  updateEnabled();
}

void ExplosionDlgImpl::fillGroups() {
  QStringList entries{QString::fromLatin1(kChooseGroup)};
  // The group box depends on the zone box, so this must run after every change of zone; without a
  // zone only the placeholder is left.
  const J::Zone zone = selectedZone();
  if (zone.valid()) addGroupNames(zone.root(), entries);
  fillCombo(*comboGroup_, entries);
  updateEnabled();
}

void ExplosionDlgImpl::fillFxSources() {
  // Only cuboid sources are offered, although the explosion can hold another kind of source. Such
  // a source shows as the placeholder and stays in the explosion until the user picks an entry.
  fillCombo(*comboFxSource_,
            QStringList{QString::fromLatin1(kChooseFxSource)} + persistentNames(J::FxSourceCuboid::classType()));
  updateEnabled();
}

void ExplosionDlgImpl::fillTypes() {
  // Not done with fillCombo(), whose sort would break the waveform order. The placeholder comes
  // first, so Square, with value 0, sits at index 1; the other functions match by text and not by
  // index.
  const Updating updating(updating_);
  comboWaveType_->clear();
  comboWaveType_->addItem(QString::fromLatin1(kChooseType));
  for (int type = Explosion::Square; type < Explosion::Unknown; ++type) {
    comboWaveType_->addItem(QString::fromLatin1(kTypeEntries[type]));
  }
}

J::Zone ExplosionDlgImpl::selectedZone() const {
  const QString text = comboZone_->currentText();
  if (text.isEmpty() || text == QLatin1String(kChooseZone)) return J::Zone();
  return J::Zone::find(text.toUtf8().constData());
}

J::Group ExplosionDlgImpl::selectedGroup() const {
  const QString text = comboGroup_->currentText();
  // The text can still be empty: fillZones() gets here through updateEnabled() before the group
  // box is filled.
  if (text.isEmpty() || text == QLatin1String(kChooseGroup)) return J::Group();
  return J::Group::find(text.toUtf8().constData());
}

J::FxSourceCuboid ExplosionDlgImpl::selectedFxSource() const {
  const QString text = comboFxSource_->currentText();
  if (text.isEmpty() || text == QLatin1String(kChooseFxSource)) return J::FxSourceCuboid();
  return J::FxSourceCuboid::find(text.toUtf8().constData());
}

Explosion::WaveformType ExplosionDlgImpl::selectedType() const {
  const QString text = comboWaveType_->currentText();
  for (int type = Explosion::Square; type < Explosion::Unknown; ++type) {
    if (text == QLatin1String(kTypeEntries[type])) return static_cast<Explosion::WaveformType>(type);
  }
  // The placeholder matches none of the entries above and ends here.
  return Explosion::Unknown;
}

void ExplosionDlgImpl::showGroup(const J::Group& group) {
  {
    const Updating updating(updating_);
    if (group.valid() && group.zone().valid()) {
      // The zone has to be selected first, because fillGroups() lists the groups of the selected
      // zone and the group can be found only in that list.
      selectEntry(*comboZone_, engineName(group.zone()));
      fillGroups();
      selectEntry(*comboGroup_, engineName(group));
    } else {
      comboZone_->setCurrentIndex(0);
    }
  }
  updateEnabled();
}

void ExplosionDlgImpl::showFxSource(const J::FxSource& fxSource) {
  const Updating updating(updating_);
  // The fallback for an invalid source or one that is not in the list.
  comboFxSource_->setCurrentIndex(0);
  if (fxSource.valid()) selectEntry(*comboFxSource_, engineName(fxSource));
}

void ExplosionDlgImpl::showType(Explosion::WaveformType type) {
  {
    const Updating updating(updating_);
    // A value outside the enum shows the placeholder, the last entry of kTypeEntries, instead of
    // reading past the table.
    const int entry = type >= Explosion::Square && type < Explosion::Unknown ? type : Explosion::Unknown;
    selectEntry(*comboWaveType_, QString::fromLatin1(kTypeEntries[entry]));
  }
  // When loadExplosion() passes the explosion's own type this does nothing, so opening the dialog
  // signals no change.
  if (explosion_->waveformType() != type) explosion_->setWaveformType(type);
}

void ExplosionDlgImpl::onBtnClose() { close(); }

void ExplosionDlgImpl::onNameLostFocus() {
  // Losing the focus without an edit must not touch the explosion or the caption.
  if (edtName_->text() == explosion_->name()) return;
  explosion_->setName(edtName_->text());
  updateCaption();
}

void ExplosionDlgImpl::onTypeActivated(const QString& text) {
  if (updating_) return;
  // Picking the placeholder only brings up the message; the explosion keeps the waveform it had.
  if (text == QLatin1String(kChooseType)) {
    Prompter::Message message;
    message.kind = Prompter::Kind::Information;
    message.parent = this;
    message.caption = QStringLiteral("Invalid waveform type");
    message.text = QStringLiteral("Please select a valid waveform type");
    Prompter::current().message(message);
  } else if (selectedType() != explosion_->waveformType()) {
    explosion_->setWaveformType(selectedType());
  }
  updateEnabled();
}

// Switching off always stops: a group deleted meanwhile must not leave the explosion listening to the ticks.
void ExplosionDlgImpl::onFireToggled(bool on) {
  if (on && !canFire()) return;
  if (on) {
    // After a failed start the setChecked(false) below enters this slot again with on false, where
    // stop() finds nothing running and returns.
    explosion_->start();
    // An instance the engine could not make leaves the explosion idle: the button springs back.
    if (!explosion_->running()) btnFire_->setChecked(false);
  } else {
    explosion_->stop();
  }
  updateEnabled();
}

void ExplosionDlgImpl::onZoneActivated() {
  fillGroups();
  if (!updating_) {
    // The old group belongs to the zone just left, so the explosion loses it; updateEnabled() then
    // disables Fire until a group is picked.
    explosion_->setGroup(J::Group());
    refreshTree();
  }
  updateEnabled();
}

void ExplosionDlgImpl::onGroupActivated() {
  if (!updating_) {
    // Picking the placeholder gives an invalid group, which clears the explosion's group.
    explosion_->setGroup(selectedGroup());
    refreshTree();
  }
  updateEnabled();
}

void ExplosionDlgImpl::onFxSourceActivated() {
  if (!updating_) {
    explosion_->setFxSource(selectedFxSource());
    refreshTree();
  }
  updateEnabled();
}

void ExplosionDlgImpl::onLocateClicked() {
  // Looked up again, since the group may have been deleted after the button was enabled.
  const J::Group group = selectedGroup();
  if (!group.valid()) return;
  if (JData* tool = getJData()) tool->locateGroup(group);
}

void ExplosionDlgImpl::onFxSourcePropsClicked() {
  const J::FxSourceCuboid fxSource = selectedFxSource();
  if (!fxSource.valid()) return;
  if (JData* tool = getJData()) tool->showProperties(fxSource, this, isModal());
}

void ExplosionDlgImpl::onEmitTimeChanged(float value) {
  if (differs(value, explosion_->emitTime())) explosion_->setEmitTime(value);
}

void ExplosionDlgImpl::onPeakRateChanged(float value) {
  if (differs(value, explosion_->peakRate())) explosion_->setPeakRate(value);
}

void ExplosionDlgImpl::onRepeatTimeChanged(float value) {
  if (differs(value, explosion_->repeatTime())) explosion_->setRepeatTime(value);
}

void ExplosionDlgImpl::onRepeatToggled(bool on) {
  if (!updating_ && on != explosion_->repeat()) explosion_->setRepeat(on);
  // Runs also when the code sets the box, because the repeat time slider is usable only while
  // repeat is on.
  updateEnabled();
}

// The explosion has already stopped itself, so the stop() this leads to does nothing; the toggle
// is needed to unlock the name, zone, group and source.
void ExplosionDlgImpl::onExplosionStopped() { btnFire_->setChecked(false); }

}  // namespace JEditor

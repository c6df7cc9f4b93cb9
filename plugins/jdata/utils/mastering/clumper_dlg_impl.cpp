/*
 * Runs the mastering tool's window. Calculate gathers the chosen zone or, with none chosen, the
 * zones of the scene data, and one ClumperEstimate adds rows to the zone list for them; selecting
 * a zone row hands it to the object list. The window is itself the ClumperLimits given to the zone
 * list, so the rows' colours and load times follow the two limit fields. Settings are loaded once
 * the panes exist and saved a single time, by finish(), on closing or destruction.
 */
#include "mastering/clumper_dlg_impl.h"

#include <QtGui/QDoubleValidator>
#include <QtGui/QIcon>
#include <QtGui/QIntValidator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

#include "analysis/za_progress_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jeplugcore/camera_select.h"
#include "jewidgets/dlg_helpers.h"
#include "jserver/object_iterator.h"
#include "mastering/clumper_estimate.h"
#include "mastering/clumper_icon.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_obj_display_filter.h"
#include "mastering/clumper_pref.h"
#include "mastering/clumper_zone_display_filter.h"
#include "mastering/object_list.h"
#include "mastering/zone_list.h"

namespace JEditor {

namespace {

// Destroyed when closed; a title bar with the system menu and the minimise and maximise buttons.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowMaximizeButtonHint;

// The number times the factor, truncated; 0 for text that is no number, the most for a product beyond it.
uint64_t scaled(const QString& text, double factor, uint64_t most) {
  bool ok = false;
  const double product = text.trimmed().toDouble(&ok) * factor;
  // The negated comparison also catches NaN, which would pass a test for product < 0.0 and then
  // make the cast undefined.
  if (!ok || !(product >= 0.0)) return 0;
  // As a double, the 64-bit maximum rounds up to 2^64, so a product below it fits the integer.
  // "1.5" times 1048576 gives 1572864.
  if (product >= static_cast<double>(most)) return most;
  return static_cast<uint64_t>(product);
}

// An unsigned decimal number; 0 for text that is none, the most for a number beyond it.
uint64_t unsignedNumber(const QString& text, uint64_t most) {
  bool ok = false;
  const QString digits = text.trimmed();
  const qulonglong value = digits.toULongLong(&ok);
  if (ok) return std::min<uint64_t>(value, most);
  // toULongLong() fails for text that is no number and also for a number too large. Digits alone
  // mean the latter: "99999999999999999999" gives the most, "12a" gives 0.
  const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
    return c.isDigit();
  });
  return allDigits ? most : 0;
}

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
constexpr uint32_t kMostStored = std::numeric_limits<uint32_t>::max();

// A header of a pane: the title and a sunken line beside it.
QWidget* paneHeader(QWidget* pane, const QString& title) {
  auto* header = new QWidget(pane);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(title, header));
  auto* line = new QFrame(header);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line, 1);
  return header;
}

QWidget* pane(QWidget* parent, const QString& title) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(paneHeader(box, title));
  return box;
}

}  // namespace

ClumperDlgImpl::ClumperDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ClumperDlg(parent, name, false, flags | kWindowFlags) {
  setAttribute(Qt::WA_DeleteOnClose);
  DlgHelpers::addHelp(this, btnHelp_, "J_Data/masteringdlg.html");
  if (const QPixmap* icon = clumperIcon()) setWindowIcon(QIcon(*icon));

  comboZone_->setPropsButtonEnabled(true);
  comboZone_->setNewButtonEnabled(false);
  // An empty selection is shown as "<all>", and onCalculateClicked() takes it to mean every zone.
  comboZone_->setAllowNull(true);
  comboZone_->setNullText(QStringLiteral("<all>"));
  comboZone_->hideBox();
  comboZone_->setClassType(J::Zone::classType());

  if (const Utils::Ref<CameraSelect> cameras = getCameraSelect()) {
    spinScopeRadius_->setValue(static_cast<int>(cameras->scopeRadius()));
  }
  btnCalculate_->setEnabled(true);
  connect(btnCalculate_, &QPushButton::clicked, this, &ClumperDlgImpl::onCalculateClicked);

  buildPanes();
  connect(zoneList_, &ClumperHelpers::ZoneList::selectionChanged, this, &ClumperDlgImpl::onZoneSelectionChanged);

  auto* speed = new QIntValidator(edtSpeed_);
  speed->setBottom(0);
  edtSpeed_->setValidator(speed);
  auto* memory = new QDoubleValidator(edtMemLimit_);
  memory->setBottom(0.0);
  edtMemLimit_->setValidator(memory);

  // The order matters: the combo needs its names before loadSettings() can pick one, and
  // setWidgetStates() goes by the name picked. The signals below are connected afterwards, so
  // filling in the stored settings does not run their handlers.
  fillPlatforms();
  loadSettings();
  setWidgetStates();

  connect(comboPlatform_, &QComboBox::textActivated, this, &ClumperDlgImpl::onPlatformActivated);
  connect(edtMemLimit_, &FocusLineEdit::lostFocus, this, &ClumperDlgImpl::onLimitsChanged);
  connect(edtSpeed_, &FocusLineEdit::lostFocus, this, &ClumperDlgImpl::onLimitsChanged);
  connect(this, &QDialog::finished, this, [this] {
    finish();
    // Deletion waits for the event loop, so the dialog is still whole while finished() is being
    // delivered.
    deleteLater();
  });
}

ClumperDlgImpl::~ClumperDlgImpl() {
  // Covers a window destroyed without finished(), for instance along with its parent. The boxes
  // and fields that saveSettings() reads are child widgets and still exist at this point.
  finish();
  DlgHelpers::removeHelp(this);
}

void ClumperDlgImpl::finish() {
  if (closed_) return;
  // Set before the signal, so that a slot which leads back here returns at once.
  closed_ = true;
  saveSettings();
  emit dialogClosed();
}

void ClumperDlgImpl::buildPanes() {
  auto* layout = new QVBoxLayout(splitterFrame_);
  layout->setObjectName(QStringLiteral("splitterLayout"));
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(splitterFrame_);
  splitter_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(splitter_);

  QWidget* zones = pane(splitter_, QStringLiteral("Zones"));
  zoneFilter_ = new ClumperZoneDisplayFilter(zones, "ZoneFilter", Qt::WindowFlags());
  // The list takes this window as the source of its limits, and the filter, which therefore has to
  // be created first.
  zoneList_ = new ClumperHelpers::ZoneList(zones, "ZoneList", this, zoneFilter_);
  // pane() has already put the header into this layout, so the filter and the list follow below
  // it.
  zones->layout()->addWidget(zoneFilter_);
  zones->layout()->addWidget(zoneList_);
  splitter_->addWidget(zones);

  QWidget* objects = pane(splitter_, QStringLiteral(" Objects"));
  objectFilter_ = new ClumperObjDisplayFilter(objects, "ObjectFilter", Qt::WindowFlags());
  objectList_ = new ClumperHelpers::ObjectList(objects, "ObjectList", objectFilter_);
  objects->layout()->addWidget(objectFilter_);
  objects->layout()->addWidget(objectList_);
  splitter_->addWidget(objects);
}

// "64" gives 64 * 1048576 = 67108864 bytes, and a fraction such as "0.5" counts too.
uint64_t ClumperDlgImpl::memoryLimitBytes() const { return scaled(edtMemLimit_->text(), 1048576.0, kMost); }

// The cap is divided by 1024 beforehand so that the multiplication cannot overflow. "2048" gives
// 2097152 bytes a second.
uint64_t ClumperDlgImpl::accessSpeedBytes() const { return unsignedNumber(edtSpeed_->text(), kMost / 1024) * 1024; }

void ClumperDlgImpl::setWidgetStates() {
  const bool custom = comboPlatform_->currentText() == ClumperPref::platformName(ClumperPref::Custom);
  edtSpeed_->setEnabled(custom);
  edtMemLimit_->setEnabled(custom);
}

void ClumperDlgImpl::onCalculateClicked() {
  Manager* manager = Manager::instance();
  if (manager) manager->beginBusy();
  // The object list lets go of its zone row first, because clearing the zone list destroys the
  // rows.
  objectList_->clear();
  objectList_->setZoneItem(nullptr);
  zoneList_->clear();

  std::vector<J::Zone> zones;
  if (const J::Zone chosen = J::Zone::cast(comboZone_->selection()); chosen.valid()) {
    zones.push_back(chosen);
  } else {
    for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType()); at.valid(); at.next()) {
      if (const J::Zone zone = J::Zone::cast(at.current()); zone.valid()) zones.push_back(zone);
    }
  }
  {
    // The block ends the progress window's life before the busy state is lifted.
    ZAProgressDlgImpl progress(this);
    progress.setZoneCount(static_cast<unsigned int>(zones.size()));
    progress.setZoneIndex(0);
    progress.setCurrentZone(QString());
    progress.showProgress();
    // One estimate serves the whole run: calculateZone() replaces the clumps and levels of the
    // zone before, while the rows already made stay in the list.
    ClumperHelpers::ClumperEstimate estimate;
    const auto radius = static_cast<unsigned int>(spinScopeRadius_->value());
    unsigned int index = 0;
    for (const J::Zone& zone : zones) estimate.calculateZone(*zoneList_, zone, radius, progress, index++);
  }
  if (manager) manager->endBusy();
}

void ClumperDlgImpl::onZoneSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = zoneList_->selectedItems();
  // Summary and group rows are not ZoneItems, so the cast gives null and the object list is left
  // without a zone.
  objectList_->setZoneItem(selected.isEmpty() ? nullptr : dynamic_cast<ClumperHelpers::ZoneItem*>(selected.first()));
}

void ClumperDlgImpl::onPlatformActivated(const QString& platform) {
  if (loading_) return;
  const ClumperPref::PlatformType type = ClumperPref::platformFromName(platform);
  // Custom keeps the figures now in the fields as a starting point; another platform overwrites
  // them with its own.
  if (type != ClumperPref::Custom) {
    const ClumperPref::Limits& limits = ClumperPref::platformDefaults(type);
    showLimits(limits.accessSpeed, limits.memoryLimit);
  }
  setWidgetStates();
  // Setting the fields from code does not move the focus, so lostFocus() will not refresh the rows
  // and it is done here.
  onLimitsChanged();
}

void ClumperDlgImpl::onLimitsChanged() {
  std::vector<QTreeWidgetItem*> rows;
  for (QTreeWidgetItemIterator at(zoneList_); *at; ++at) rows.push_back(*at);
  // The iterator yields parents first; the titles are refreshed children first.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (auto* item = dynamic_cast<ClumperHelpers::ClumperItem*>(*row)) item->updateTitle();
  }
  // ClumperItem::data() works out the colours when asked, so a repaint is enough to bring them up
  // to date.
  zoneList_->viewport()->update();
}

void ClumperDlgImpl::fillPlatforms() {
  loading_ = true;
  for (unsigned int type = 0; type < ClumperPref::kPlatformCount; ++type) {
    comboPlatform_->addItem(ClumperPref::platformName(type));
  }
  loading_ = false;
}

void ClumperDlgImpl::showLimits(uint32_t speed, uint32_t memoryLimit) {
  // loadSettings() calls this with loading_ already set, so the old value is put back instead of
  // false.
  const bool wasLoading = loading_;
  loading_ = true;
  edtSpeed_->setText(QString::number(speed));
  // The preference holds kilobytes and the field shows megabytes: 1536 appears as 1.5, which
  // saveSettings() turns back into 1536.
  edtMemLimit_->setText(QString::number(memoryLimit / 1024.0, 'g', 6));
  loading_ = wasLoading;
}

void ClumperDlgImpl::loadSettings() {
  const ClumperPref& pref = *ClumperPref::instance();
  const uint32_t flags = pref.flags();
  objectFilter_->chkEssential_->setChecked(flags & ClumperPref::kShowEssential);
  objectFilter_->chkLuxury_->setChecked(flags & ClumperPref::kShowLuxury);
  objectFilter_->chkUnique_->setChecked(flags & ClumperPref::kShowNonDuplicate);
  objectFilter_->chkDuplicate_->setChecked(flags & ClumperPref::kShowDuplicate);
  objectFilter_->chkGrouped_->setChecked(flags & ClumperPref::kShowGrouped);
  loading_ = true;
  comboPlatform_->setCurrentText(ClumperPref::platformName(pref.platformType()));
  showLimits(pref.accessSpeed(), pref.memoryLimit());
  loading_ = false;
}

void ClumperDlgImpl::saveSettings() {
  ClumperPref& pref = *ClumperPref::instance();
  pref.setShowEssential(objectFilter_->chkEssential_->isChecked());
  pref.setShowLuxury(objectFilter_->chkLuxury_->isChecked());
  pref.setShowNonDuplicate(objectFilter_->chkUnique_->isChecked());
  pref.setShowDuplicate(objectFilter_->chkDuplicate_->isChecked());
  pref.setShowGrouped(objectFilter_->chkGrouped_->isChecked());
  const ClumperPref::PlatformType type = ClumperPref::platformFromName(comboPlatform_->currentText());
  pref.setPlatformType(type);
  // For a named platform the fields are disabled and just the type is stored; the two numbers are
  // written for Custom alone.
  if (type != ClumperPref::Custom) return;
  pref.setAccessSpeed(static_cast<uint32_t>(unsignedNumber(edtSpeed_->text(), kMostStored)));
  pref.setMemoryLimit(static_cast<uint32_t>(scaled(edtMemLimit_->text(), 1024.0, kMostStored)));
}

}  // namespace JEditor

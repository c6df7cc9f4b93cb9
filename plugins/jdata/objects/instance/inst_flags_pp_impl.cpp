/*
 * Drives seven check boxes from one table, kFlags, whose rows say how a flag is read, written and
 * offered. A toggle reaches applyFlag with the row's index, which writes the instance, emits
 * objectChanged and, for some flags, reads the page again. Reading sets the boxes and so can fire
 * the same toggles, which applyFlag ends by comparing with the instance's present value. The
 * table, the box list and the index constants have to agree on their order.
 */
#include "instance/inst_flags_pp_impl.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/geom.h"

namespace JEditor {

namespace {

constexpr int kIntersectable = 1;
constexpr int kDisabled = 6;
// Bounds the loops over kFlags and box(), so a new flag needs this count raised along with a row
// and a box.
constexpr int kFlagCount = 7;

bool toolIntersectable(const J::Instance& instance) {
  JData* tool = getJData();
  // Reading prefers the tool and falls back to the instance, the same choice the setter in kFlags
  // makes; both must use the same source for applyFlag's comparison to hold.
  return tool ? tool->isIntersectable(instance) : instance.intersectable();
}

bool toolDisabled(const J::Instance& instance) {
  JData* tool = getJData();
  return tool ? tool->isDisabled(instance) : instance.disabled();
}

// The flags by the scene-data tool's index: how the instance reads and sets each, what the geometry offers,
// and whether an edit re-reads the page.
struct Flag {
  bool (*get)(const J::Instance&);
  void (*set)(J::Instance&, bool);
  // Asked of the geometry, not the instance; it decides whether the box can be used, not whether
  // it is ticked.
  bool (*offered)(const J::Geom&);
  // True for visible and disabled, whose edits refresh all the boxes.
  bool rereads;
};

// Rows are addressed by position: 0 visible, 1 intersectable, 2 collidee, 3 collider, 4 bounds
// event, 5 lightable, 6 disabled. The last row offers its box only while the geometry itself is
// not disabled.
const Flag kFlags[] = {
    {[](const J::Instance& i) { return i.visible(); }, [](J::Instance& i, bool on) { i.setVisible(on); },
     [](const J::Geom& g) { return g.visible(); }, true},
    {&toolIntersectable,
     [](J::Instance& i, bool on) {
       if (JData* tool = getJData()) {
         tool->setIntersectable(i, on);
       } else {
         i.setIntersectable(on);
       }
     },
     [](const J::Geom& g) { return g.intersectable(); }, false},
    {[](const J::Instance& i) { return i.collidee(); }, [](J::Instance& i, bool on) { i.setCollidee(on); },
     [](const J::Geom& g) { return g.collidee(); }, false},
    {[](const J::Instance& i) { return i.collider(); }, [](J::Instance& i, bool on) { i.setCollider(on); },
     [](const J::Geom& g) { return g.collider(); }, false},
    {[](const J::Instance& i) { return i.boundsEvent(); }, [](J::Instance& i, bool on) { i.setBoundsEvent(on); },
     [](const J::Geom& g) { return g.boundsEvent(); }, false},
    {[](const J::Instance& i) { return i.lightable(); }, [](J::Instance& i, bool on) { i.setLightable(on); },
     [](const J::Geom& g) { return g.lightable(); }, false},
    {&toolDisabled,
     [](J::Instance& i, bool on) {
       if (JData* tool = getJData()) {
         tool->setDisabled(i, on);
       } else {
         i.setDisabled(on);
       }
     },
     [](const J::Geom& g) { return !g.disabled(); }, true},
};

}  // namespace

InstFlagsPPImpl::InstFlagsPPImpl(const J::Object& instance, bool readOnly, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : GeomFlagsPP(parent, name, flags), instance_(J::Instance::cast(instance)), readOnly_(readOnly) {
  connect(chkVisible_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onVisible);
  connect(chkCollidee_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onCollidee);
  connect(chkCollider_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onCollider);
  connect(chkBoundsEvent_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onBoundsEvent);
  connect(chkIntersectable_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onIntersectable);
  connect(chkLightable_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onLightable);
  connect(chkDisabled_, &QCheckBox::toggled, this, &InstFlagsPPImpl::onDisabled);
  onObjectChanged();
}

InstFlagsPPImpl::~InstFlagsPPImpl() = default;

QCheckBox* InstFlagsPPImpl::box(int flag) const {
  // Same order as kFlags, which differs from the order of the connections in the constructor. The
  // index is not checked, so callers must stay within 0 to 6.
  QCheckBox* const boxes[] = {chkVisible_,     chkIntersectable_, chkCollidee_, chkCollider_,
                              chkBoundsEvent_, chkLightable_,     chkDisabled_};
  return boxes[flag];
}

void InstFlagsPPImpl::onObjectChanged() {
  {
    BusyMark busy;
    // Each box gets the value just read from the instance, so a toggle fired here finds nothing to
    // change in applyFlag.
    for (int flag = 0; flag < kFlagCount; ++flag) box(flag)->setChecked(kFlags[flag].get(instance_));
  }
  setEnableStates();
}

void InstFlagsPPImpl::setEnableStates() {
  BusyMark busy;
  const J::Geom geom = instance_.geom();
  const bool editable = !readOnly_ && geom.valid();
  // With invalid geometry, editable is false and the short circuit keeps offered from being called
  // on it.
  for (int flag = 0; flag < kFlagCount; ++flag) box(flag)->setEnabled(editable && kFlags[flag].offered(geom));
}

void InstFlagsPPImpl::onVisible(bool on) { applyFlag(0, on); }
void InstFlagsPPImpl::onIntersectable(bool on) { applyFlag(kIntersectable, on); }
void InstFlagsPPImpl::onCollidee(bool on) { applyFlag(2, on); }
void InstFlagsPPImpl::onCollider(bool on) { applyFlag(3, on); }
void InstFlagsPPImpl::onBoundsEvent(bool on) { applyFlag(4, on); }
void InstFlagsPPImpl::onLightable(bool on) { applyFlag(5, on); }
void InstFlagsPPImpl::onDisabled(bool on) { applyFlag(kDisabled, on); }

void InstFlagsPPImpl::applyFlag(int flag, bool on) {
  {
    BusyMark busy;
    // Stops the echo of a programmatic tick: if the instance already has the value, nothing is
    // written or announced.
    if (kFlags[flag].get(instance_) == on) return;
    kFlags[flag].set(instance_, on);
  }
  // Sent after the block has ended the busy mark, and before the re-read, so listeners run first.
  emit objectChanged(instance_);
  // If the instance did not take the value, the re-read puts the box back: a tick on a flag still
  // reading false is cleared, and the resulting toggle ends at the comparison above.
  if (kFlags[flag].rereads) onObjectChanged();
}

}  // namespace JEditor

/*
 * Ties seven check boxes to the geometry's flags through a table addressed by flag index. A
 * toggled box calls its slot, which returns if the geometry already has that value; otherwise the
 * tool changes the instances where needed, the geometry is set, and objectChanged is emitted. The
 * table, box(), the slots and the tool must agree on the index. The disabled flag has its own path
 * because there switching on, not off, reaches the instances.
 */
#include "geom/geom_flags_pp_impl.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

namespace {

// The flags by the scene-data tool's index: how the geometry reads and sets each.
struct Capability {
  bool (*get)(const J::Geom&);
  void (*set)(J::Geom&, bool);
};

// The position is the index handed to setInstancesFlag, so a reorder here alone would pair a box
// with the wrong flag. Entry 3 is collider, as in box() and in onCollider.
const Capability kCapabilities[] = {
    {[](const J::Geom& g) { return g.visible(); }, [](J::Geom& g, bool on) { g.setVisible(on); }},
    {[](const J::Geom& g) { return g.intersectable(); }, [](J::Geom& g, bool on) { g.setIntersectable(on); }},
    {[](const J::Geom& g) { return g.collidee(); }, [](J::Geom& g, bool on) { g.setCollidee(on); }},
    {[](const J::Geom& g) { return g.collider(); }, [](J::Geom& g, bool on) { g.setCollider(on); }},
    {[](const J::Geom& g) { return g.boundsEvent(); }, [](J::Geom& g, bool on) { g.setBoundsEvent(on); }},
    {[](const J::Geom& g) { return g.lightable(); }, [](J::Geom& g, bool on) { g.setLightable(on); }},
    {[](const J::Geom& g) { return g.disabled(); }, [](J::Geom& g, bool on) { g.setDisabled(on); }},
};
constexpr int kDisabled = 6;
constexpr int kFlagCount = 7;

}  // namespace

GeomFlagsPPImpl::GeomFlagsPPImpl(const J::Geom& geom, bool readOnly, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : GeomFlagsPP(parent, name, flags), geom_(geom) {
  for (int flag = 0; flag < kFlagCount; ++flag) box(flag)->setEnabled(!readOnly);
  // Filled before the connections are made, so the first fill calls no slot.
  onObjectChanged();
  connect(chkVisible_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onVisible);
  connect(chkCollidee_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onCollidee);
  connect(chkCollider_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onCollider);
  connect(chkBoundsEvent_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onBoundsEvent);
  connect(chkIntersectable_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onIntersectable);
  connect(chkLightable_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onLightable);
  connect(chkDisabled_, &QCheckBox::toggled, this, &GeomFlagsPPImpl::onDisabled);
}

GeomFlagsPPImpl::~GeomFlagsPPImpl() = default;

QCheckBox* GeomFlagsPPImpl::box(int flag) const {
  // Same order as kCapabilities. The index is not tested and must lie in 0 to 6.
  QCheckBox* const boxes[] = {chkVisible_,     chkIntersectable_, chkCollidee_, chkCollider_,
                              chkBoundsEvent_, chkLightable_,     chkDisabled_};
  return boxes[flag];
}

void GeomFlagsPPImpl::onObjectChanged() {
  BusyMark busy;
  // A box whose state changes here emits toggled and so reaches its slot. The slot finds the
  // geometry already at that value and returns, so a refill writes nothing and does not loop.
  for (int flag = 0; flag < kFlagCount; ++flag) box(flag)->setChecked(kCapabilities[flag].get(geom_));
}

void GeomFlagsPPImpl::onVisible(bool on) { applyCapability(0, on); }
void GeomFlagsPPImpl::onIntersectable(bool on) { applyCapability(1, on); }
void GeomFlagsPPImpl::onCollidee(bool on) { applyCapability(2, on); }
void GeomFlagsPPImpl::onCollider(bool on) { applyCapability(3, on); }
void GeomFlagsPPImpl::onBoundsEvent(bool on) { applyCapability(4, on); }
void GeomFlagsPPImpl::onLightable(bool on) { applyCapability(5, on); }

void GeomFlagsPPImpl::applyCapability(int flag, bool on) {
  {
    BusyMark busy;
    if (kCapabilities[flag].get(geom_) == on) return;
  }
  JData* tool = getJData();
  // Clearing the collider box calls setInstancesFlag with 3 and false, then the geometry's setter;
  // ticking it calls the setter alone.
  if (!on && tool) tool->setInstancesFlag(geom_, flag, false);
  {
    // The inner scope ends the busy mark before the signal below runs its listeners.
    BusyMark busy;
    kCapabilities[flag].set(geom_, on);
  }
  emit objectChanged(geom_);
}

void GeomFlagsPPImpl::onDisabled(bool on) {
  {
    BusyMark busy;
    if (geom_.disabled() == on) return;
  }
  JData* tool = getJData();
  // The test is the reverse of the one in applyCapability, so this flag cannot go through that
  // method: it would reach the instances on enabling instead.
  if (on && tool) tool->setInstancesFlag(geom_, kDisabled, true);
  {
    BusyMark busy;
    geom_.setDisabled(on);
  }
  emit objectChanged(geom_);
  // Reads all seven boxes again, so that they show what the geometry reports after the change.
  onObjectChanged();
}

}  // namespace JEditor

/*
 * Fills the list with the geometry's instances and opens the properties of the selected one. A
 * refill comes either directly through onObjectChanged or, after a lifetime signal, through one
 * queued call. Both end in loadObject, which clears refillDue_, so a direct refill also cancels a
 * waiting one.
 */
#include "geom/geom_insts_pp_impl.h"

#include "common/object_rows.h"
#include "common/open_properties.h"
#include "geom/geom_inst_lbi.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jutils/vector.h"

namespace JEditor {

GeomInstsPPImpl::GeomInstsPPImpl(const J::Geom& geom, bool, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : GeomInstsPP(parent, name, flags), geom_(geom) {
  connect(btnInstanceProps_, &QPushButton::clicked, this, &GeomInstsPPImpl::onInstancePropsClicked);
  connect(listInstances_, &QListWidget::itemSelectionChanged, this, &GeomInstsPPImpl::onInstanceSelectionChanged);
  listInstances_->setEnabled(true);
  btnInstanceProps_->setEnabled(false);
  loadObject();
  if (JData* tool = getJData()) connect(tool, &JData::objectLifetime, this, &GeomInstsPPImpl::onObjectLifetime);
}

GeomInstsPPImpl::~GeomInstsPPImpl() = default;

void GeomInstsPPImpl::onObjectChanged() { loadObject(); }

void GeomInstsPPImpl::loadObject() {
  // Three lifetime signals in a row queue a single refillIfDue. If a direct load runs before it,
  // the flag is down and the queued call does nothing.
  refillDue_ = false;
  {
    BusyMark busy;
    listInstances_->clear();
    JData* tool = getJData();
    Utils::Vector<J::Object> instances;
    if (tool) tool->findGeomInstances(instances, geom_, J::Object(), true);
    for (unsigned int index = 0; index < instances.count(); ++index) {
      const J::Object& instance = instances[index];
      // The tool needs no null test here: without it the vector is empty and the loop does not
      // run.
      if (!instance.valid() || tool->isInternal(instance)) continue;
      JObjectItemBuilder* builder = builderOrUnknown(instance);
      // The row inserts itself into the list, which then owns it and deletes it on the next
      // clear().
      new GeomInstLBI(listInstances_, builder ? builder->pixmap() : nullptr, rowName(instance), instance);
    }
    listInstances_->sortItems(Qt::AscendingOrder);
    listInstances_->setCurrentRow(-1);
  }
  btnInstanceProps_->setEnabled(false);
}

void GeomInstsPPImpl::onInstanceSelectionChanged() {
  btnInstanceProps_->setEnabled(!listInstances_->selectedItems().isEmpty());
}

void GeomInstsPPImpl::onInstancePropsClicked() {
  const QList<QListWidgetItem*> selected = listInstances_->selectedItems();
  if (selected.isEmpty()) return;
  // The cast holds because loadObject fills the list with GeomInstLBI rows alone; another row type
  // would break it.
  openPropertiesOf(static_cast<GeomInstLBI*>(selected.first())->instance());
}

void GeomInstsPPImpl::onObjectLifetime() {
  if (refillDue_) return;
  refillDue_ = true;
  // Being queued on this page, the call is dropped by Qt if the page is destroyed first.
  QMetaObject::invokeMethod(this, &GeomInstsPPImpl::refillIfDue, Qt::QueuedConnection);
}

void GeomInstsPPImpl::refillIfDue() {
  if (refillDue_) loadObject();
}

}  // namespace JEditor

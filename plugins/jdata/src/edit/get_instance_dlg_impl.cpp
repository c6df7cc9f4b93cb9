/*
 * Fills a dialog with instances to pick from and geometries to make a new instance of, and hands
 * back one instance. The list rows and the combo box entries are added in the order of instances_
 * and geoms_, so a row number serves directly as an index into the vector. An instance made with
 * "New" is kept in made_ and takes precedence over the selected row.
 */
#include "edit/get_instance_dlg_impl.h"

#include "edit/geom_instances.h"
#include "jejwidgets/jdata.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "jserver/object_iterator.h"
#include "ui_get_instance_dlg.h"

namespace JEditor {

namespace {

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

template <class Kind>
std::vector<Kind> castAll(const Utils::Vector<J::Object>& objects) {
  std::vector<Kind> found;
  for (unsigned int index = 0; index < objects.count(); ++index) {
    const Kind each = Kind::cast(objects[index]);
    if (each.valid()) found.push_back(each);
  }
  return found;
}

std::vector<J::Instance> everyInstance() {
  std::vector<J::Instance> stored;
  for (const J::Instance& instance : everyPlacedInstance()) {
    if (instance.isPersistent()) stored.push_back(instance);
  }
  return stored;
}

std::vector<J::Geom> everyGeom() {
  std::vector<J::Geom> found;
  // The iterator is given an empty concept, and the cast picks the geometries out of whatever it
  // yields.
  for (J::ObjectIterator named = J::ObjectIterator::create(J::Concept()); named.valid(); named.next()) {
    const J::Geom geom = J::Geom::cast(named.current());
    if (geom.valid()) found.push_back(geom);
  }
  return found;
}

}  // namespace

GetInstanceDlgImpl::GetInstanceDlgImpl(const Utils::Vector<J::Object>& instances, const Utils::Vector<J::Object>& geoms,
                                       const J::Object& preset, QWidget* parent)
    : QDialog(parent),
      ui_(new Ui::GetInstanceDlg),
      instances_(instances.count() ? castAll<J::Instance>(instances) : everyInstance()),
      geoms_(geoms.count() ? castAll<J::Geom>(geoms) : everyGeom()) {
  ui_->setupUi(this);
  for (const J::Instance& instance : instances_) ui_->lstInstances_->addItem(nameOf(instance));
  for (const J::Geom& geom : geoms_) ui_->cmbGeom_->addItem(nameOf(geom));
  for (size_t row = 0; row < instances_.size(); ++row) {
    if (instances_[row] == preset) ui_->lstInstances_->setCurrentRow(static_cast<int>(row));
  }
  ui_->btnNew_->setEnabled(!geoms_.empty());
  connect(ui_->btnNew_, &QPushButton::clicked, this, &GetInstanceDlgImpl::onNew);
  connect(ui_->lstInstances_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  DlgHelpers::addHelp(this, ui_->btnHelp_, "J_Data/getinstance.html");
}

// Defined here, where the generated header makes Ui::GetInstanceDlg a complete type, which
// unique_ptr needs in order to delete it.
GetInstanceDlgImpl::~GetInstanceDlgImpl() = default;

J::Instance GetInstanceDlgImpl::chosen() const {
  if (made_.valid()) return made_;
  const int row = ui_->lstInstances_->currentRow();
  // Qt gives row -1 when nothing is current, which becomes an invalid handle.
  return row >= 0 && row < static_cast<int>(instances_.size()) ? instances_[static_cast<size_t>(row)] : J::Instance();
}

// The instance builder asks for what it needs; the new instance is the answer.
void GetInstanceDlgImpl::onNew() {
  const int row = ui_->cmbGeom_->currentIndex();
  const Utils::Ref<JData> tool = JData::find();
  if (!tool || row < 0 || row >= static_cast<int>(geoms_.size())) return;
  const J::Instance made = J::Instance::cast(
      tool->createObject(QStringLiteral("JtBody"), geoms_[static_cast<size_t>(row)], J::Object(), this, false));
  // When no instance comes back the dialog stays open, so the user can try again or pick an
  // existing one.
  if (!made.valid()) return;
  made_ = made;
  accept();
}

J::Instance GetInstanceDlgImpl::run(const Utils::Vector<J::Object>& instances, const Utils::Vector<J::Object>& geoms,
                                    const J::Object& preset) {
  GetInstanceDlgImpl dialog(instances, geoms, preset);
  // The dialog lives on the stack, so chosen() has to be read before it goes; the handle is
  // returned by value.
  if (Prompter::current().runForm(dialog) != QDialog::Accepted) return J::Instance();
  return dialog.chosen();
}

}  // namespace JEditor

/*
 * Builds the dialog with the object page in front and wires the pages to the frame. A page's
 * objectChanged goes out through the frame's emitting slot, and onObjectChanged drops whatever
 * arrives while that emission runs, so an edit made in this dialog does not make its pages re-read
 * themselves.
 */
#include "common/obj_prop_dlg.h"

#include "common/help_page.h"
#include "common/obj_assets_pp_impl.h"

namespace JEditor {

ObjPropDlg::ObjPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : JPropsDlg(object, readOnly, caption, icon, parent, name, modal, flags), object_(object) {
  assets_ = new ObjAssetsPPImpl(object_, readOnly, nullptr, "ObjAssetsPPImpl", Qt::WindowFlags());
  addPage(assets_, QStringLiteral("&Object"));
}

ObjPropDlg::~ObjPropDlg() = default;

void ObjPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  JPropsDlg::onObjectChanged(object);
  assets_->onObjectChanged();
}

void ObjPropDlg::setHelpPage(const char* file) {
  bindHelpPage(this, file);
}

void ObjPropDlg::addPage(QWidget* page, const QString& label) {
  const QMetaObject* meta = page->metaObject();
  // The signals are looked up by signature at run time, so a page that lacks one is added without
  // a failed connect. The text must be in Qt's normalised form, where const J::Object& is written
  // J::Object.
  if (meta->indexOfSignal("objectChanged(J::Object)") >= 0) {
    connect(page, SIGNAL(objectChanged(J::Object)), this, SLOT(emitObjectChanged(J::Object)));
  }
  if (meta->indexOfSignal("childrenChanged(J::Object)") >= 0) {
    connect(page, SIGNAL(childrenChanged(J::Object)), this, SIGNAL(childrenChanged(J::Object)));
  }
  addTab(page, label);
}

bool ObjPropDlg::isOwnChange(const J::Object& changed) const { return changed == object_ && !emitting(); }

}  // namespace JEditor

// The properties dialog of any engine object and the base of every object's own dialog: the dialog frame with
// the "Object" tab first (the object's sizes and assets). A derived dialog adds its pages with addPage, which
// wires each page's change signals to the frame, and re-reads its pages on a change of its object that came
// from elsewhere, after calling the base's onObjectChanged.
#pragma once

#include "jejwidgets/j_props_dlg.h"

namespace JEditor {

class ObjAssetsPPImpl;

class ObjPropDlg : public JPropsDlg {
  Q_OBJECT

 public:
  ObjPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
             const char* name, bool modal, Qt::WindowFlags flags);
  ~ObjPropDlg() override;

 public slots:
  // A change of its object not emitted by this dialog: the caption, the name and the Object page re-read.
  void onObjectChanged(const J::Object& object) override;

 protected:
  // Binds the dialog to its help page ("J_Data/..."); the last binding wins.
  void setHelpPage(const char* file);
  // Appends the page as a tab; its objectChanged relays through the dialog's emitting guard and its
  // childrenChanged reaches the dialog's signal, for each signal the page declares.
  void addPage(QWidget* page, const QString& label);
  // Whether a change of that object is one this dialog's pages re-read for.
  bool isOwnChange(const J::Object& changed) const;

 private:
  J::Object object_;
  ObjAssetsPPImpl* assets_;
};

}  // namespace JEditor

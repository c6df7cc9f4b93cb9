// The properties dialog of every kind of fx class, without an "Object" tab: the "Image" page with its texture
// view, the "Color" page and the "Physics" page. Closing the dialog, whichever way, closes its texture view,
// and leaving it brings the open view back to the front of the screen.
#pragma once

#include "jejwidgets/j_props_dlg.h"
#include "jserver/fx_class.h"

namespace JEditor {

class FXCImagePPImpl;
class FXCColorPPImpl;
class FXCPhysicsPPImpl;

class FXCPropDlg : public JPropsDlg {
  Q_OBJECT

 public:
  FXCPropDlg(const J::FxClass& fxClass, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
             const char* name, bool modal, Qt::WindowFlags flags);
  ~FXCPropDlg() override;

 public slots:
  // A change of its fx class that this dialog did not emit: the caption and the three pages re-read.
  void onObjectChanged(const J::Object& object) override;

 protected:
  // The image page hears of the activation change first, with the state before it.
  void changeEvent(QEvent* event) override;
  // Whether a change of that object is one this dialog's pages re-read for.
  bool isOwnChange(const J::Object& changed) const;
  // Binds the dialog to its help page ("J_Data/...").
  void setHelpPage(const char* file);

 private:
  void closeView();

  J::Object object_;
  FXCImagePPImpl* image_;
  FXCColorPPImpl* color_;
  FXCPhysicsPPImpl* physics_;
};

}  // namespace JEditor

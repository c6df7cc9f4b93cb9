// The properties dialog of an fx class sequence: one tab, "FxClassSequence", with the kind of its classes and
// its entries. Like the fx classes' dialogs it has no Object tab.
#pragma once

#include "jejwidgets/j_props_dlg.h"

namespace JEditor {

class FXCSeqPPImpl;

class FXCSeqPropDlg : public JPropsDlg {
  Q_OBJECT

 public:
  FXCSeqPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~FXCSeqPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private slots:
  // The tool answers a change of children with a change of the sequence, which the page made itself: the page
  // does not re-read for it, so that its chosen row stays, as for its own objectChanged.
  void relayChildrenChanged(const J::Object& object);

 private:
  J::Object object_;
  bool relayingChildren_ = false;
  FXCSeqPPImpl* page_;
};

}  // namespace JEditor

// The "Box" page of the instance dialogs: the corners of the instance's bounding box, six significant digits
// each, in the instance's own coordinates or, with "World", moved by its group's world matrix.
#pragma once

#include "instance/box_display_pp.h"
#include "jserver/instance.h"

namespace JEditor {

class InstBoxPPImpl : public BoxDisplayPP {
  Q_OBJECT

 public:
  // The read-only flag changes nothing: the page only shows.
  InstBoxPPImpl(const J::Object& instance, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~InstBoxPPImpl() override;

 public slots:
  virtual void onObjectChanged();

 protected slots:
  void onRBClicked();

 private:
  J::Instance instance_;
};

}  // namespace JEditor

// The "Fx" page of an fx instance: whether it emits at a rate of its own instead of its source's, and that
// rate, which can be edited only while the override is on. The override is written only when the user
// changes it, never by a read that checks the box.
#pragma once

#include "fx_instance/fx_instance_pp.h"
#include "jserver/fx_instance.h"

namespace JEditor {

class FXInstancePPImpl : public FXInstancePP {
  Q_OBJECT

 public:
  FXInstancePPImpl(const J::FxInstance& instance, bool readOnly, QWidget* parent, const char* name,
                   Qt::WindowFlags flags);
  ~FXInstancePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  // Part of the face of the instance pages; this page changes no children and never emits it.
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads the override and, while it is on, the rate again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onChkGenRateToggled(bool on);
  void onGenRateValueChanged(float rate);

 private:
  // The slider usable while the override is on (in a writable dialog), showing the instance's rate then.
  void showRate(bool overriding);

  J::FxInstance instance_;
  bool readOnly_;
};

}  // namespace JEditor

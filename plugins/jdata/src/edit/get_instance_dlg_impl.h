// The choice of an engine instance: one of the instances offered (the preset one selected), or a new one of a
// geometry offered, made through the instance builder with "New".
#pragma once

#include <QtWidgets/QDialog>
#include <memory>
#include <vector>

#include "jserver/geom.h"
#include "jserver/instance.h"
#include "jutils/vector.h"

namespace Ui {
class GetInstanceDlg;
}  // namespace Ui

namespace JEditor {

class GetInstanceDlgImpl : public QDialog {
  Q_OBJECT

 public:
  // Empty lists offer every instance and every geometry of the open files.
  GetInstanceDlgImpl(const Utils::Vector<J::Object>& instances, const Utils::Vector<J::Object>& geoms,
                     const J::Object& preset, QWidget* parent = nullptr);
  ~GetInstanceDlgImpl() override;
  // The instance chosen or made; invalid while none is.
  J::Instance chosen() const;

  // The run: the instance, or an invalid handle when the user cancelled.
  static J::Instance run(const Utils::Vector<J::Object>& instances, const Utils::Vector<J::Object>& geoms,
                         const J::Object& preset);

 private slots:
  void onNew();

 private:
  std::unique_ptr<Ui::GetInstanceDlg> ui_;
  std::vector<J::Instance> instances_;
  std::vector<J::Geom> geoms_;
  J::Instance made_;
};

}  // namespace JEditor

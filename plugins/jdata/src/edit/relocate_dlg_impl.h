// The choice of the file an object moves to: the other writable files of the project, the first selected.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>
#include <memory>

namespace Ui {
class RelocateDlg;
}  // namespace Ui

namespace JEditor {

class RelocateDlgImpl : public QDialog {
  Q_OBJECT

 public:
  RelocateDlgImpl(const QString& object, const QStringList& files, QWidget* parent = nullptr);
  ~RelocateDlgImpl() override;
  // The row of the file chosen, -1 for none.
  int chosen() const;

 private:
  std::unique_ptr<Ui::RelocateDlg> ui_;
};

}  // namespace JEditor

// The question before a deletion: the object, the objects the deletion takes with it or changes, and the
// other users of the object, with Yes and No.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>
#include <memory>

namespace Ui {
class DeleteDlg;
}  // namespace Ui

namespace JEditor {

class DeleteDlgImpl : public QDialog {
  Q_OBJECT

 public:
  DeleteDlgImpl(const QString& object, const QStringList& affected, const QStringList& users,
                QWidget* parent = nullptr);
  ~DeleteDlgImpl() override;

 private:
  std::unique_ptr<Ui::DeleteDlg> ui_;
};

}  // namespace JEditor

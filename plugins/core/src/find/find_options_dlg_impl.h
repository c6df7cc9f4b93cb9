// The list of the objects a find matched, for the user to choose the one shown in the tree. It shows the
// class and the pattern searched for; OK takes the current row.
#pragma once

#include <QtCore/QList>
#include <QtWidgets/QDialog>

#include "jserver/object.h"
#include "ui_find_options_dlg.h"

namespace JEditor {

class FindOptionsDlgImpl : public QDialog, public Ui::FindOptionsDlg {
  Q_OBJECT

 public:
  // The objects in the order they are listed.
  FindOptionsDlgImpl(QWidget* parent, unsigned int classType, const QString& pattern,
                     const QList<J::Object>& objects);
  ~FindOptionsDlgImpl() override;

  // The object of the current row; an invalid handle when no row is current.
  J::Object chosen() const;

 private:
  QList<J::Object> objects_;
};

}  // namespace JEditor

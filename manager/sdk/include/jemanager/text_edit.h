// The plain-text editor of a text window, in a fixed-pitch font without word wrap, with its find dialog
// (one at a time, not modal) and its go-to-line dialog.
#pragma once

#include <QtWidgets/QTextEdit>

#include "jemanager/export.h"

namespace JEditor {

class FindDlgImpl;
class TextWindow;

class JEMANAGER_API TextEdit : public QTextEdit {
  Q_OBJECT

 public:
  TextEdit(bool readOnly, TextWindow* parent, const char* name);
  ~TextEdit() override;

  // The open find dialog, null when none.
  FindDlgImpl* findDialog() const { return find_; }

 public slots:
  void onFind();
  void onGoto();
  void onCloseFind();

 private:
  FindDlgImpl* find_ = nullptr;
};

}  // namespace JEditor

// The form of an fx class sequence's page: the kind of fx class the sequence holds, its entries with Add,
// Remove, Move Up and Move Down, and the class, lifetime, its variation and distribution of the entry chosen.
// Widgets and texts only; the page class reads, writes and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxcseq_pp.h"

namespace JEditor {

class FXCSeqPP : public QWidget, public Ui_FXCSeqPP {
  Q_OBJECT

 public:
  FXCSeqPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor

// The form of a level-of-detail holder's "LOD Transitions" page: the list of its levels' geometries with a
// button that opens the chosen one's properties, the range between levels and the transition time. Widgets
// and texts only; the page class reads, writes and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_lod_pp.h"

namespace JEditor {

class LodPP : public QWidget, public Ui_LodPP {
  Q_OBJECT

 public:
  LodPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor

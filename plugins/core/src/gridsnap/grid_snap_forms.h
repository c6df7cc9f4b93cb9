// The designer forms of the grid and snap pages: the project page with the grid spacing and the application
// page with the grid's look and the move, surface and rotate snap. Each names itself after its class when
// given no name, reaches its widgets as members, and sets its texts again in languageChange().
#pragma once

#include <QtWidgets/QWidget>

#include "ui_grid_snap_app_pref_widget.h"
#include "ui_grid_snap_proj_pref_widget.h"

namespace JEditor {

class GridSnapProjPrefWidget : public QWidget, public Ui::GridSnapProjPrefWidget {
  Q_OBJECT

 public:
  GridSnapProjPrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

class GridSnapAppPrefWidget : public QWidget, public Ui::GridSnapAppPrefWidget {
  Q_OBJECT

 public:
  GridSnapAppPrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor

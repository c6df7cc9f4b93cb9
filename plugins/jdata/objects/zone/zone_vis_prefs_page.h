// The page of the zone visualisation preferences: its widget shows the values of ZoneVis, which take the
// widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "ui_zone_vis_widget.h"

namespace JEditor {

class ZoneVisWidgetImpl : public QWidget, public Ui::ZoneVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of ZoneVis.
  ZoneVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 public slots:
  void languageChange();

 private slots:
  void onCageThicknessChanged(int step);
};

class ZoneVisPrefsPage : public PrefsPage {
 public:
  ZoneVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The slider, then the colour, into ZoneVis.
  void apply() override;
  QString helpFile() override;

 private:
  ZoneVisWidgetImpl* widget_;
};

}  // namespace JEditor

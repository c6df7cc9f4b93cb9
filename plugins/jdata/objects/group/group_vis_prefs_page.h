// The page of the group visualisation preferences: its widget shows the values of GroupVis, which take the
// widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "ui_group_vis_widget.h"

namespace JEditor {

class GroupVisWidgetImpl : public QWidget, public Ui::GroupVisWidget {
  Q_OBJECT

 public:
  // The sliders span -10..10; the widget shows the values of GroupVis.
  GroupVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 public slots:
  void languageChange();
  void onTripodThicknessChanged(int step);
  void onTripodLengthChanged(int step);
  void onMarkerSizeChanged(int step);

 private:
  static void showStep(QLabel* label, int step);
};

class GroupVisPrefsPage : public PrefsPage {
 public:
  GroupVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The sliders, the colour and the switch into GroupVis, in that order.
  void apply() override;
  QString helpFile() override;

 private:
  GroupVisWidgetImpl* widget_;
};

}  // namespace JEditor

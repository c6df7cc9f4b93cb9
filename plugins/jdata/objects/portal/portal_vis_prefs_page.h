// The page of the portal visualisation preferences: its widget shows the values of PortalVis, one colour at a
// time in its picker, and PortalVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "portal/portal_vis.h"
#include "ui_portal_vis_widget.h"

namespace JEditor {

class PortalVisWidgetImpl : public QWidget, public Ui::PortalVisWidget {
  Q_OBJECT

 public:
  // The sliders span -10..10; the widget shows the values of PortalVis, the first colour in the picker.
  PortalVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onNormThicknessChanged(int step);
  void onNormSizeChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[PortalVis::kColourCount];
  int shown_ = 0;
};

class PortalVisPrefsPage : public PrefsPage {
 public:
  PortalVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The thickness, the length, then the four colours, into PortalVis.
  void apply() override;
  QString helpFile() override;

 private:
  PortalVisWidgetImpl* widget_;
};

}  // namespace JEditor

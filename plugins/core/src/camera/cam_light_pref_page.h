// The page of the camera light's settings: its widget over the form CamLightPrefWidget shows the range on a
// slider with its number beside it and the colour in a picker; applying the page hands both back.
#pragma once

#include "forms/core_forms.h"
#include "jemanager/prefs_page.h"

namespace JEditor {

class CamLightPrefWidgetImpl : public CamLightPrefWidget {
  Q_OBJECT

 public:
  explicit CamLightPrefWidgetImpl(QWidget* parent = nullptr);

  // The slider's range and the picker's colour into the settings.
  void apply();

 private slots:
  void showRange(int range);
};

class CamLightPrefPrefsPage : public PrefsPage {
 public:
  CamLightPrefPrefsPage();

  QString title() override;
  QWidget* widget() override;
  void apply() override;
  QString helpFile() override;

 private:
  CamLightPrefWidgetImpl* widget_;
};

}  // namespace JEditor

// The page of the sound visualisation preferences: its widget shows the values of SoundVis, one colour at a
// time in its picker, and SoundVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "sound/sound_vis.h"
#include "ui_sound_vis_widget.h"

namespace JEditor {

class SoundVisWidgetImpl : public QWidget, public Ui::SoundVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of SoundVis, the inactive colour in the picker.
  SoundVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onCageSizeChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[SoundVis::kColourCount];
  int shown_ = 0;
};

class SoundVisPrefsPage : public PrefsPage {
 public:
  SoundVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The slider, then the two colours, into SoundVis.
  void apply() override;
  QString helpFile() override;

 private:
  SoundVisWidgetImpl* widget_;
};

}  // namespace JEditor

// The audio manager's designer forms: its page, the microphone page, the DX8 driver's page and the strip of
// three volume sliders. Each names itself after its class when given no name, reaches its widgets as members
// and sets its texts again in languageChange(); the code that uses a form fills its combo boxes.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_audio_mgr_pref_widget.h"
#include "ui_dx8_pref_widget.h"
#include "ui_mike_pref_widget.h"
#include "ui_volume_sliders.h"

namespace JEditor {

class AudioMgrPrefWidget : public QWidget, public Ui::AudioMgrPrefWidget {
  Q_OBJECT

 public:
  AudioMgrPrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

class MikePrefWidget : public QWidget, public Ui::MikePrefWidget {
  Q_OBJECT

 public:
  MikePrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

class DX8PrefWidget : public QWidget, public Ui::DX8PrefWidget {
  Q_OBJECT

 public:
  DX8PrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

class VolumeSliders : public QWidget, public Ui::VolumeSliders {
  Q_OBJECT

 public:
  VolumeSliders(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor

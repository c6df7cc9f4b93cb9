// The form of an animation's page: the segment chooser with the segment's times, the track count and the
// track chooser, and the keys of the chosen track with their value range. Widgets and texts only; the page
// class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_animation_pp.h"

namespace JEditor {

class AnimationPP : public QWidget, public Ui_AnimationPP {
  Q_OBJECT

 public:
  AnimationPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor

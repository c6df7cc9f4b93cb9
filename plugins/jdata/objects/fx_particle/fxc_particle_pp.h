// The form of a particle class's particle page: the radius and the orientation, each a start and a growth
// with their spreads and distributions, and the aspect ratio. Widgets and texts only; the page class reads and
// writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxc_particle_pp.h"

namespace JEditor {

class FXCParticlePP : public QWidget, public Ui_FXCParticlePP {
  Q_OBJECT

 public:
  FXCParticlePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor

// The forms of the simulator dialog's parameter panels: the circle's axis, radius and speed, the line's
// direction, distance, speed and cycle type, and the blank panel of a simulator without a driver.
// Widgets and texts only; the panel classes fill and connect them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_sim_blank_widget.h"
#include "ui_sim_circle_widget.h"
#include "ui_sim_line_widget.h"

namespace JEditor {

class SimCircleWidget : public QWidget, public Ui_SimCircleWidget {
  Q_OBJECT

 public:
  explicit SimCircleWidget(QWidget* parent = nullptr, const char* name = nullptr);
};

class SimLineWidget : public QWidget, public Ui_SimLineWidget {
  Q_OBJECT

 public:
  explicit SimLineWidget(QWidget* parent = nullptr, const char* name = nullptr);
};

class SimBlankWidget : public QWidget, public Ui_SimBlankWidget {
  Q_OBJECT

 public:
  explicit SimBlankWidget(QWidget* parent = nullptr, const char* name = nullptr);
};

}  // namespace JEditor

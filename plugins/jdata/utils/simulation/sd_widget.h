// The parameter panels of the simulator dialog: each edits the driver of one kind at once, control by control,
// also while the simulation runs; the stack shows the panel of the chosen kind.
#pragma once

#include <map>

#include <QtWidgets/QStackedWidget>

#include "simulation/sim_driver.h"
#include "simulation/sim_widget_forms.h"

namespace JEditor {

class SDWidget {
 public:
  virtual ~SDWidget() = default;
  // Edits that driver and shows its values.
  virtual void setDriver(const Utils::Ref<SimDriver>& driver) = 0;
  // A new driver of the panel's kind with the defaults, edited and shown; null for the blank panel.
  virtual Utils::Ref<SimDriver> createDriver() = 0;
  // Lets go of the driver; the controls keep their values.
  virtual void clearDriver() = 0;

 protected:
  // Set while the panel shows a driver's values, so that the controls' signals are not edits.
  bool updating_ = false;
};

class SimCircleWidgetImpl : public SimCircleWidget, public SDWidget {
  Q_OBJECT

 public:
  explicit SimCircleWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr);
  void setDriver(const Utils::Ref<SimDriver>& driver) override;
  Utils::Ref<SimDriver> createDriver() override;
  void clearDriver() override;

 public slots:
  // The controls only: the panel itself stays enabled.
  void setEnabled(bool enabled);

 private slots:
  void onAxisChanged(const Maths::Vec3f& axis);
  void onRadiusChanged(float radius);
  void onSpeedChanged(float speed);

 private:
  void showDriver();

  Utils::Ref<CircleSimDriver> driver_;
};

class SimLineWidgetImpl : public SimLineWidget, public SDWidget {
  Q_OBJECT

 public:
  explicit SimLineWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr);
  void setDriver(const Utils::Ref<SimDriver>& driver) override;
  Utils::Ref<SimDriver> createDriver() override;
  void clearDriver() override;

 public slots:
  void setEnabled(bool enabled);

 private slots:
  void onDirChanged(const Maths::Vec3f& direction);
  void onDistanceChanged(float distance);
  void onSpeedChanged(float speed);
  void onBGClicked();

 private:
  void showDriver();

  Utils::Ref<LineSimDriver> driver_;
};

class SimBlankWidgetImpl : public SimBlankWidget, public SDWidget {
  Q_OBJECT

 public:
  explicit SimBlankWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr);
  void setDriver(const Utils::Ref<SimDriver>&) override {}
  Utils::Ref<SimDriver> createDriver() override { return {}; }
  void clearDriver() override {}

 public slots:
  void setEnabled(bool) {}
};

class SDWidgetStack : public QStackedWidget {
  Q_OBJECT

 public:
  explicit SDWidgetStack(QWidget* parent = nullptr, const char* name = nullptr);
  // The panel must be a widget.
  void addSimWidget(SimType type, SDWidget* panel);
  // The panel shown, or null.
  SDWidget* visiblePanel() const;

 public slots:
  // Nothing for a kind without a panel.
  void raiseWidget(SimType type);

 private:
  std::map<SimType, QWidget*> panels_;
};

}  // namespace JEditor

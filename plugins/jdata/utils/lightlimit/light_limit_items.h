// The rows of the light-limit checker's tree: a count row for each number of lights ("3 lights"), below it a
// row for each instance lit by that many, and below each instance a row for each light that lights it. The
// count rows sort by number; each row's text takes the colour of its count against the dialog's limits, a
// light of another zone than the camera's with its blue raised. The instance rows also print as text.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QTreeWidget>

#include "jserver/instance.h"
#include "jserver/zone.h"
#include "jutils/vector.h"

namespace JEditor {

class LightLimitDlgImpl;

class LightCountItem : public QTreeWidgetItem {
 public:
  // The colour of a count: dark red above the hard limit, olive above the advised limit, dark green otherwise.
  static QColor countColour(unsigned int count, unsigned int hardLimit, unsigned int advisedLimit);

  // A top row of the dialog's tree, coloured against the dialog's limits.
  LightCountItem(QTreeWidget* parent, unsigned int count, const LightLimitDlgImpl& dialog);
  ~LightCountItem() override;

  unsigned int count() const { return count_; }
  QColor colour() const;
  // The count, formatted "%6.6u", so that counts sort by number.
  QString key() const;
  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  unsigned int count_;
  const LightLimitDlgImpl& dialog_;
};

// A row that stands for an instance: its name and icon, its geometry's and its zone's name.
class IItem : public QTreeWidgetItem {
 public:
  IItem(QTreeWidgetItem* parent, const J::Instance& instance);
  ~IItem() override;

  const J::Instance& instance() const { return instance_; }
  // "Instance:lamp, Light:bulb, Zone:hall": each part without its label where no builder serves the class.
  QString printText() const;

 private:
  J::Instance instance_;
};

class LitInstanceItem : public IItem {
 public:
  // The instance's row in its count's colour, with a row for each of its lights, in their order.
  LitInstanceItem(LightCountItem* parent, const J::Instance& instance, const Utils::Vector<J::Instance>& lights,
                  const J::Zone& cameraZone);
  ~LitInstanceItem() override;
};

class LightInstanceItem : public IItem {
 public:
  // In the colour given, with blue 128 when the light stands in another zone than the camera's.
  LightInstanceItem(LitInstanceItem* parent, const J::Instance& light, const QColor& colour,
                    const J::Zone& cameraZone);
  ~LightInstanceItem() override;
};

}  // namespace JEditor

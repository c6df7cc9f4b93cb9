// The geometry a new instance places: a combo of the geometry classes offered, by their labels in order, and
// a class combo of the objects of the class chosen. Without classes offered both are disabled and any choice
// is valid.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

#include "jejwidgets/export.h"
#include "jserver/geom.h"
#include "jutils/vector.h"

namespace Ui {
class GeomPRW;
}

namespace JEditor {
class JObjectItemBuilder;
}

class JEJWIDGETS_API GeomPR : public QWidget {
  Q_OBJECT

 public:
  explicit GeomPR(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~GeomPR() override;

  // Offers the builder's class (the builder is not owned).
  void addGeomBuilder(JEditor::JObjectItemBuilder* builder);
  // Chooses the first class offered and lists its objects.
  void selectFirst();
  // With classes offered, a geometry must be chosen; the message box tells otherwise.
  bool validate();
  // The geometry chosen; a null handle without classes offered.
  J::Geom geom() const;

 protected slots:
  virtual void onGeomTypeActivated(const QString& label);

 private:
  std::unique_ptr<Ui::GeomPRW> form_;
  Utils::Vector<JEditor::JObjectItemBuilder*> builders_;
};

// The name a new engine object asks for: a titled line edit whose text is refused when it is empty, takes the
// prefix "__" reserved for internal objects, or is the name of another object of the same class.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

#include "jejwidgets/export.h"

namespace Ui {
class NamePRW;
}

namespace JEditor {
class JObjectItemBuilder;
}

class JEJWIDGETS_API NamePR : public QWidget {
  Q_OBJECT

 public:
  explicit NamePR(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~NamePR() override;

  // The builder of the class being named (not owned): the duplicate test looks among its objects and names
  // the class by its label. Without one the duplicate test is skipped.
  void setBuilder(JEditor::JObjectItemBuilder* builder) { builder_ = builder; }
  QString text() const;
  void setText(const QString& text);
  void setTitle(const QString& title);
  // Shows the first problem of the name in a message box; true when there is none.
  bool validate();

 signals:
  // The edit lost the keyboard focus or Return was pressed in it.
  void lostFocus();

 protected slots:
  virtual void onNameChanged();

 private:
  std::unique_ptr<Ui::NamePRW> form_;
  JEditor::JObjectItemBuilder* builder_ = nullptr;
};

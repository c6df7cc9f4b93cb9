// The chooser of one engine object of a given class: a titled box with a combo of the names of all objects of
// the class in the open databases (after an entry for no object and, optionally, one for an unnamed object), a
// button that opens the chosen object's properties and one that creates a new object of the class and selects
// it. The list is refilled whenever the scene-data tool announces an object made or destroyed.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "jejwidgets/class_combo_filter.h"
#include "jejwidgets/export.h"
#include "jserver/object.h"
#include "jutils/object.h"

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class JEJWIDGETS_API ClassCombo : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)

 public:
  explicit ClassCombo(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ClassCombo() override;

  // Refills the list with the objects of the class (none for 0); the selection stays as it was.
  void setClassType(unsigned int type);
  unsigned int classType() const { return classType_; }
  // A null handle for the null entry.
  J::Object selection() const { return selection_; }
  // The object under which the New button creates.
  void setContext(const J::Object& context) { context_ = context; }
  // These three and the filter change the list at its next refill.
  void setAllowNull(bool allow) { allowNull_ = allow; }
  void setNullText(const QString& text) { nullText_ = text; }
  void setShowUnnamed(bool show) { showUnnamed_ = show; }
  void setFilter(ClassComboFilter* filter) { filter_ = filter; }
  Utils::Ref<ClassComboFilter> filter() const { return filter_; }
  void setPropsButtonEnabled(bool allowed);
  void setNewButtonEnabled(bool allowed);
  QString title() const;
  void setTitle(const QString& title);
  // No frame, no title and no inner margin: the combo and its buttons alone.
  void hideBox();
  QObject* qObject() { return this; }

 signals:
  void selectionChanged(const J::Object& selection);

 public slots:
  virtual void setSelection(const J::Object& object);
  // The combo and the New button follow it; the Properties button stays usable.
  void setEnabled(bool enabled);
  // Refills the list after any object was made or destroyed, keeping the selection when it is still listed.
  virtual void onObjectLifetime(const J::Object& object, bool created);

 protected slots:
  virtual void onComboChanged(int index);
  virtual void onPropsButtonClicked();
  virtual void onNewButtonClicked();

 protected:
  // Lists the objects of the class, leaving out the one given (an object being destroyed).
  void populateCombo(const J::Object& leftOut = J::Object());

 private:
  void init();
  void setButtonStates();
  // The selection went back to the old one after a refused pick.
  void refuse(const QString& text, const J::Object& old);

  QGroupBox* groupBox_;
  QComboBox* combo_;
  QPushButton* propsButton_;
  QPushButton* newButton_;
  QVBoxLayout* layout_;
  QHBoxLayout* row_;
  bool propsAllowed_ = true;
  bool newAllowed_ = true;
  bool enabled_ = true;
  J::Object selection_;
  unsigned int classType_ = 0;
  J::Object context_;
  bool allowNull_ = true;
  bool classCreates_ = false;
  bool classHasProperties_ = false;
  QString nullText_;
  bool showUnnamed_ = true;
  Utils::Ref<ClassComboFilter> filter_;
};

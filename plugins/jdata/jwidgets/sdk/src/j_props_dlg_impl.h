// The state of an object properties dialog: the object, the caption's parts, the frame, and the change record
// open while the dialog is the active window.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jejwidgets/j_object_props_history.h"
#include "jserver/object.h"

class JProps;
class QPixmap;

namespace JEditor {

class JPropsDlg;

class JPropsDlgImpl : public QObject {
  Q_OBJECT

 public:
  JPropsDlgImpl(const J::Object& object, bool readOnly, const QString& typeText, const QPixmap* icon,
                JPropsDlg* dialog);
  ~JPropsDlgImpl() override;

  const J::Object& object() const { return object_; }
  bool readOnly() const { return readOnly_; }

  void refreshCaption();
  // Refreshes the caption and name when the object is its own.
  void onObjectChanged(const J::Object& object);
  // Opens a change record of the object, in place of the one held.
  void activated();
  // Adds the held record to the history when it reports a change, and lets it go.
  void deactivated();
  // The object is gone: the held record is let go without a look at the object.
  void objectDestroyed();
  bool canClose() const { return true; }
  void addTab(QWidget* page, const QString& label);
  void showTab(const QString& label);
  void showEvent();

 public slots:
  void onNameChanged();
  void onMaxScriptClicked();

 signals:
  void nameChanged(const J::Object& object);
  void objectChanged(const J::Object& object);

 private:
  bool maxScriptAvailable() const;
  // The pages' stack and tab bar grow to the page's size hint; true when they grew.
  bool growTo(QWidget* page);

  J::Object object_;
  QString typeText_;
  JPropsDlg* dialog_;
  JProps* form_;
  bool readOnly_;
  Utils::Ref<JObjectPropsHistory> record_;
};

}  // namespace JEditor

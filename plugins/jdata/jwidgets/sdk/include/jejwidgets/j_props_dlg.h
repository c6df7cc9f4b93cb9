// The base of every properties dialog of an engine object: a read-only name line, a tab widget the derived
// dialog fills with its pages, and the Help, MaxScript and Close buttons. It follows the object's changes,
// closes when the object is destroyed, and makes each stretch of editing while it is the active window one
// undo step. Whoever opens it connects the scene-data tool's change signals to its slots, and its signals back.
#pragma once

#include <QtWidgets/QDialog>

#include "jejwidgets/dialog_parent.h"
#include "jejwidgets/export.h"
#include "jserver/object.h"

class QPixmap;

namespace JEditor {

class JPropsDlgImpl;

class JEJWIDGETS_API JPropsDlg : public QDialog {
  Q_OBJECT

 public:
  // The caption is the type text, the object's name and " - properties", with " (read only)" for a read-only
  // dialog. A dialog that is not modal deletes itself when it closes.
  JPropsDlg(const J::Object& object, bool readOnly, const QString& typeText, const QPixmap* icon, QWidget* parent,
            const char* name, bool modal, Qt::WindowFlags flags);
  ~JPropsDlg() override;

  J::Object object() const;
  bool readOnly() const;
  // Adds a page under the label without its "&"; the dialog grows to fit its largest page, never shrinking.
  void addTab(QWidget* page, const QString& label);
  // Brings the page of the label, with or without its "&", to the front; nothing when there is none.
  void showTab(const QString& label);
  QObject* qObject() { return this; }

 signals:
  // Once per close, whichever way it closes.
  void dialogClosed(const J::Object& object);
  void nameChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);
  void objectChanged(const J::Object& object);

 public slots:
  // Refreshes the caption and the name for a change of its own object that it did not emit itself.
  virtual void onObjectChanged(const J::Object& object);
  // The destruction of its own object closes the dialog.
  virtual void onObjectLifetime(const J::Object& object, bool created);

 protected slots:
  // Emits objectChanged with the emitting flag set for the time.
  virtual void emitObjectChanged(const J::Object& object);

 protected:
  // True while the dialog emits objectChanged itself; handlers of objectChanged skip those changes.
  bool emitting() const { return emitting_; }

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 public slots:
  void reject() override;

 private:
  JPropsDlgImpl* impl_;
  bool emitting_ = false;
};

}  // namespace JEditor

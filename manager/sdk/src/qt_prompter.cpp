/*
 * Answers prompt requests with the standard Qt dialogs. Questions, choosers and forms run a modal
 * dialog and return when the user closes it; a cancelled chooser gives an empty list, a cancelled
 * text request false and a cancelled colour choice an invalid colour. The two progress calls
 * return at once with an object whose lifetime is that of the display.
 */
#include "qt_prompter.h"

#include <QtCore/QPointer>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <vector>

namespace JEditor {

namespace {

QMessageBox::Icon iconOf(Prompter::Kind kind) {
  switch (kind) {
    case Prompter::Kind::Warning: return QMessageBox::Warning;
    case Prompter::Kind::Critical: return QMessageBox::Critical;
    case Prompter::Kind::Question: return QMessageBox::Question;
    // Information, and the kinds that are no message, get the plain information icon.
    default: return QMessageBox::Information;
  }
}

class QtProgress : public Prompter::Progress {
 public:
  explicit QtProgress(const Prompter::ProgressRequest& request)
      : dialog_(request.label, request.cancelText, 0, request.total, request.parent) {
    dialog_.setObjectName(request.name);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(request.minimumDuration);
    // QProgressDialog starts measuring the minimum duration at value 0.
    dialog_.setValue(0);
  }
  // On a modal dialog QProgressDialog::setValue also processes pending events, which lets a click
  // on Cancel reach wasCanceled; other event handlers can run during this call.
  void setValue(int value) override { dialog_.setValue(value); }
  bool wasCanceled() override { return dialog_.wasCanceled(); }

 private:
  QProgressDialog dialog_;
};

// The form shows while it lives; it hides again when the caller is done.
class ShownForm : public Prompter::FormProgress {
 public:
  explicit ShownForm(QDialog& form) : form_(&form) { form.show(); }
  ~ShownForm() override {
    // The pointer turns null if the form is destroyed first.
    if (form_) form_->hide();
  }
  void shows(const QString&, const QString&) override {}

 private:
  QPointer<QDialog> form_;
};

// Qt's single-file choosers return an empty name on cancel; as an empty list it matches the
// cancelled several-file chooser.
QStringList oneName(const QString& name) { return name.isEmpty() ? QStringList() : QStringList{name}; }

}  // namespace

const char* kindName(Prompter::Kind kind) {
  switch (kind) {
    case Prompter::Kind::Information: return "information";
    case Prompter::Kind::Warning: return "warning";
    case Prompter::Kind::Critical: return "critical";
    case Prompter::Kind::Question: return "question";
    case Prompter::Kind::OpenFile: return "open file";
    case Prompter::Kind::OpenFiles: return "open files";
    case Prompter::Kind::SaveFile: return "save file";
    case Prompter::Kind::Directory: return "directory";
    case Prompter::Kind::Colour: return "colour";
    case Prompter::Kind::Print: return "print";
    case Prompter::Kind::Progress: return "progress";
    case Prompter::Kind::Form: return "form";
    case Prompter::Kind::Text: return "text";
    case Prompter::Kind::Item: return "item";
  }
  // Reached only with a value outside the cases above.
  return "question";
}

int QtPrompter::message(const Message& message) {
  QMessageBox box(iconOf(message.kind), message.caption, message.text, QMessageBox::NoButton, message.parent);
  std::vector<QPushButton*> buttons;
  // All buttons share one role, so the role cannot tell them apart; the answer is the position in
  // message.buttons, found by comparing pointers after exec.
  for (const QString& text : message.buttons) buttons.push_back(box.addButton(text, QMessageBox::AcceptRole));
  const auto inRange = [&](int index) { return index >= 0 && index < static_cast<int>(buttons.size()); };
  // An index outside the list, such as -1 or 3 with three buttons, leaves the choice to Qt.
  if (inRange(message.defaultButton)) box.setDefaultButton(buttons[message.defaultButton]);
  if (inRange(message.escapeButton)) box.setEscapeButton(buttons[message.escapeButton]);
  box.exec();
  for (size_t index = 0; index < buttons.size(); ++index) {
    if (box.clickedButton() == buttons[index]) return static_cast<int>(index);
  }
  // No listed button was clicked, as when the list is empty and Qt shows its own OK button.
  return message.escapeButton;
}

QStringList QtPrompter::choose(const Chooser& chooser) {
  switch (chooser.kind) {
    case Kind::OpenFiles:
      return QFileDialog::getOpenFileNames(chooser.parent, chooser.caption, chooser.start, chooser.filter);
    case Kind::SaveFile:
      return oneName(QFileDialog::getSaveFileName(chooser.parent, chooser.caption, chooser.start, chooser.filter));
    case Kind::Directory:
      return oneName(QFileDialog::getExistingDirectory(chooser.parent, chooser.caption, chooser.start));
    default:
      return oneName(QFileDialog::getOpenFileName(chooser.parent, chooser.caption, chooser.start, chooser.filter));
  }
}

bool QtPrompter::askText(const TextRequest& request, QString& answer) {
  bool accepted = false;
  // The answer is overwritten even on cancel, and getItem then returns the initial item, so only
  // the returned flag tells whether the user agreed.
  answer = request.kind == Kind::Item
               ? QInputDialog::getItem(request.parent, request.caption, request.label, request.items, request.current,
                                       request.editable, &accepted)
               : QInputDialog::getText(request.parent, request.caption, request.label, QLineEdit::Normal,
                                       request.text, &accepted);
  return accepted;
}

QColor QtPrompter::colour(const ColourChoice& choice) {
  const QColorDialog::ColorDialogOptions options =
      choice.alpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions();
  return QColorDialog::getColor(choice.initial, choice.parent, QString(), options);
}

bool QtPrompter::print(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  // Accepting leaves the chosen settings in the printer; the printing itself is up to the caller.
  return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<Prompter::Progress> QtPrompter::progress(const ProgressRequest& request) {
  return std::make_unique<QtProgress>(request);
}

// The result is whatever code the form closes with, such as QDialog::Accepted or
// QDialog::Rejected.
int QtPrompter::runForm(QDialog& form) { return form.exec(); }

std::unique_ptr<Prompter::FormProgress> QtPrompter::showProgressForm(QDialog& form) {
  return std::make_unique<ShownForm>(form);
}

}  // namespace JEditor

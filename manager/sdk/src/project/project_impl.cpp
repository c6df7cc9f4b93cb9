/*
 * Holds the project's state and marks it changed on each write of the name, description or file
 * name, even when the value is the same. showProperties runs the dialog on copies of that state
 * and writes edits back through the setters.
 */
#include "project_impl.h"

#include <QtCore/QFileInfo>

#include "jemanager/prompter.h"
#include "kit_files.h"
#include "project_dialogs.h"

namespace JEditor {

Project::~Project() = default;

ProjectImpl::ProjectImpl(const QString& fileName, bool isNew)
    : fileName_(fileName),
      readOnly_(!isNew && !QFileInfo(QString::fromUtf8(systemName(fileName))).isWritable()),
      changed_(isNew) {}

void ProjectImpl::setName(const QString& name) {
  name_ = name;
  changed_ = true;
}

void ProjectImpl::setDescription(const QString& description) {
  description_ = description;
  changed_ = true;
}

void ProjectImpl::setFileName(const QString& fileName) {
  fileName_ = fileName;
  changed_ = true;
}

void ProjectImpl::showProperties() {
  ProjectPropsDlgImpl dialog(readOnly_, nullptr, "ProjectPropsDlgImpl", true, Qt::WindowFlags());
  dialog.edtFilename_->setText(fileName_);
  dialog.edtName_->setText(name_);
  dialog.edtDescription_->setPlainText(description_);
  Prompter::current().runForm(dialog);
  // An equal text must not reach the setter, which would mark the project as changed.
  if (dialog.edtName_->text() != name_) setName(dialog.edtName_->text());
  if (dialog.edtDescription_->toPlainText() != description_) setDescription(dialog.edtDescription_->toPlainText());
}

}  // namespace JEditor

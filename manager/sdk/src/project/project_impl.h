// The open project: its file name, name, description and the read-only and changed flags.
#pragma once

#include "jemanager/file_manager.h"

namespace JEditor {

class JEMANAGER_API ProjectImpl : public Utils::Object, public Project {
 public:
  // A new project is changed and writable; an opened one is unchanged and read-only when its file cannot be
  // written (also when it does not exist).
  ProjectImpl(const QString& fileName, bool isNew);

  QString name() override { return name_; }
  QString description() override { return description_; }
  bool readOnly() override { return readOnly_; }
  QString fileName() override { return fileName_; }
  bool changed() override { return changed_; }
  void setName(const QString& name) override;
  void setDescription(const QString& description) override;
  void setFileName(const QString& fileName) override;
  void setChanged(bool changed) override { changed_ = changed; }
  void setReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  void showProperties() override;

  bool isNewProject() const { return fileName_ == QLatin1String(kNewProjectName); }

 private:
  QString fileName_;
  QString name_;
  QString description_;
  bool readOnly_;
  bool changed_;
};

}  // namespace JEditor

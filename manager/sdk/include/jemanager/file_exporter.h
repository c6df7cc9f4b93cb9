// The entries of the File menu's Export and Import submenus: builders of the types "vesk/core/fileexporter"
// and "vesk/core/fileimporter" that ask for their target or source themselves.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/builder.h"
#include "jemanager/export.h"

namespace JEditor {

class JEMANAGER_API FileExporter : public QObject, public Builder {
  Q_OBJECT

 public:
  FileExporter();
  ~FileExporter() override;

  QString type() override;
  QObject* qObject() { return this; }
  // Its entry in the Export submenu.
  virtual QString title() = 0;

 public slots:
  virtual void doExport() = 0;

 signals:
  void exportStarted();
  void exportCompleted();
};

class JEMANAGER_API FileImporter : public QObject, public Builder {
  Q_OBJECT

 public:
  FileImporter();
  ~FileImporter() override;

  QString type() override;
  QObject* qObject() { return this; }
  // Its entry in the Import submenu.
  virtual QString title() = 0;

 public slots:
  virtual void doImport() = 0;

 signals:
  void importStarted();
  void importCompleted();
};

}  // namespace JEditor

// The File Export entry "J Hierarchy (text)": every zone of the open databases, then the objects of each asset
// class, as an indented text tree, one section a class under its plural label. What a line says comes from
// the object-item builders; the exporter walks, indents and writes.
#pragma once

#include <QtCore/QTextStream>

#include "jemanager/file_exporter.h"
#include "jemanager/prompter.h"
#include "jserver/object.h"

namespace JEditor {

class JData;
class JObjectItemBuilder;

class JTextHierExporter : public FileExporter {
  Q_OBJECT

 public:
  JTextHierExporter();

  QString name() override;
  QString title() override;
  void postStart() override;
  void doExport() override;

  // The file name with ".txt" added unless it ends so in any letter case.
  static QString withExtension(const QString& fileName);
  // The sections of the open databases, written to the stream; the progress, when given, counts the builders
  // and is asked after each whether to go on. With the manager's busy count held.
  void writeHierarchy(QTextStream& out, Prompter::Progress* progress);
  // The object's line at the current indent and its children's below it; an internal object, and a child
  // whose class has no builder, are left out with what is below them.
  void writeObject(QTextStream& out, const J::Object& object, JObjectItemBuilder& builder);

 private:
  void writeSection(QTextStream& out, JObjectItemBuilder& builder);

  JData* jdata_ = nullptr;
  unsigned int indent_ = 0;
};

}  // namespace JEditor

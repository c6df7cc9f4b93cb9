// The File Export entry "MaxScript": carries changes made in the editor back to 3ds Max. A wizard chooses all
// objects or those of chosen open files and the output file; the walk then goes through every zone, its
// groups depth first and each group's instances, an instance's geometry before it, and writes the statements
// that the object-item builders make for the objects the 3ds Max exporter created.
#pragma once

#include <QtCore/QTextStream>

#include <vector>

#include "jejwidgets/j_file_item.h"
#include "jemanager/file_exporter.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/zone.h"
#include "jutils/vector.h"

namespace JEditor {

class JData;

class MaxScriptExporter : public FileExporter {
  Q_OBJECT

 public:
  MaxScriptExporter();

  QString name() override;
  QString title() override;
  void postStart() override;
  void doExport() override;

  // The export itself, after the wizard: every object when `allObjects`, else those of the chosen files.
  void exportTo(const QString& fileName, bool allObjects, const Utils::Vector<Utils::Ref<JFileItem>>& files);

 private:
  void writeZone(const J::Zone& zone);
  void writeGroup(const J::Group& group);
  void writeInstance(const J::Instance& instance);
  void writeObject(const J::Object& object);
  bool internal(const J::Object& object) const;
  // Made by the 3ds Max exporter, and within the chosen files.
  bool chosen(const J::Object& object) const;

  JData* jdata_ = nullptr;
  QTextStream* out_ = nullptr;
  bool allObjects_ = true;
  // The chosen files' databases, during an export only.
  std::vector<J::Database> databases_;
};

}  // namespace JEditor

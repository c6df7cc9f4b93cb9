/*
 * Runs the wizard, then walks the zones of the open databases and writes script statements for the
 * objects that pass the filter in writeObject. The output stream, the all-objects flag and the
 * chosen databases are members that exportTo sets just before the walk, so the write methods work
 * only while it runs. A zone or group is written before what it holds, and child groups come ahead
 * of instances. The file is committed after the walk, and the user is told of success or failure.
 */
#include "export/maxscript_exporter.h"

#include <QtCore/QFile>

#include <algorithm>

#include "export/export_file.h"
#include "export/msew_impl.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jewidgets/markup.h"
#include "jserver/geom.h"
#include "jserver/list.h"
#include "jserver/object_iterator.h"

namespace JEditor {

namespace {

// The values are the positions of the buttons in the question below, so the two orders must change
// together.
enum ExistingFileAnswer { Overwrite = 0, Cancel = 1, Append = 2 };

// How an existing file is written, or none when the user cancels.
bool existingFileMode(const QString& fileName, ExportFile::Mode& mode) {
  Prompter::Message question;
  question.caption = QStringLiteral("Overwrite file ?");
  question.text = QStringLiteral(
                      "The file %1 already exists. Do you want to overwrite it erasing  current contents or append to "
                      "the file ?")
                      .arg(fileName);
  question.buttons = {QStringLiteral("&Overwrite"), QStringLiteral("&Cancel"), QStringLiteral("&Append")};
  question.defaultButton = Cancel;
  question.escapeButton = Cancel;
  switch (Prompter::current().message(question)) {
    case Overwrite: mode = ExportFile::Mode::Replace; return true;
    case Append: mode = ExportFile::Mode::Append; return true;
    // Any other answer counts as a cancel and leaves the mode as it was.
    default: return false;
  }
}

}  // namespace

MaxScriptExporter::MaxScriptExporter() { registerWithEditor(this); }

QString MaxScriptExporter::name() { return QStringLiteral("vesk/jdata/maxscriptexporter"); }

QString MaxScriptExporter::title() { return QStringLiteral("MaxScript"); }

void MaxScriptExporter::postStart() { jdata_ = getJData(); }

void MaxScriptExporter::doExport() {
  MSEWImpl wizard(nullptr, "MaxScriptExportWizard", true, {});
  if (Prompter::current().runForm(wizard) != QDialog::Accepted) return;
  // With all objects wanted the file list goes in empty, since chosen() then compares no
  // databases.
  exportTo(wizard.filename(), wizard.allObjects(),
           wizard.allObjects() ? Utils::Vector<Utils::Ref<JFileItem>>() : wizard.chosenFiles());
}

void MaxScriptExporter::exportTo(const QString& fileName, bool allObjects,
                                 const Utils::Vector<Utils::Ref<JFileItem>>& files) {
  ExportFile::Mode mode = ExportFile::Mode::Replace;
  if (QFile::exists(fileName) && !existingFileMode(fileName, mode)) return;
  ExportFile file(fileName);
  if (!file.open(mode)) {
    Prompter::information(nullptr, QStringLiteral("File open failed"),
                          QStringLiteral("Could not open file %1").arg(fileName));
    return;
  }
  allObjects_ = allObjects;
  databases_.clear();
  for (unsigned int index = 0; index < files.count(); ++index) databases_.push_back(files[index]->database());
  // writeObject uses this pointer unchecked; it points into the local file and is reset before the
  // file goes away.
  out_ = &file.stream();
  {
    const BusyMark busy;
    emit exportStarted();
    for (J::ObjectIterator zones = J::ObjectIterator::create(J::Zone::classType(), J::Database()); zones.valid();
         zones.next()) {
      const J::Zone zone = J::Zone::cast(zones.current());
      // Skipping an internal zone also skips all its groups and instances.
      if (!internal(zone)) writeZone(zone);
    }
    emit exportCompleted();
  }
  out_ = nullptr;
  // The handles would keep the files' databases open past their project.
  databases_.clear();
  if (!file.commit()) {
    Prompter::information(nullptr, QStringLiteral("File write failed"),
                          QStringLiteral("Could not write file %1").arg(fileName));
    return;
  }
  Prompter::information(nullptr, QStringLiteral("Complete"),
                        QStringLiteral("MaxScript has been written to %1").arg(fileName));
}

// The root group is not passed to writeObject; the walk goes straight to its child groups and
// instances.
void MaxScriptExporter::writeZone(const J::Zone& zone) {
  writeObject(zone);
  const J::Group root = zone.root();
  const J::List groups = root.children(0);
  for (unsigned int index = 0; index < groups.size(); ++index) writeGroup(J::Group::cast(groups.at(index)));
  const J::List instances = root.instances();
  for (unsigned int index = 0; index < instances.size(); ++index) writeInstance(J::Instance::cast(instances.at(index)));
}

void MaxScriptExporter::writeGroup(const J::Group& group) {
  // Cuts off the whole subtree, whereas a group that only writeObject turns down still has its
  // children visited.
  if (internal(group)) return;
  writeObject(group);
  const J::List groups = group.children(0);
  for (unsigned int index = 0; index < groups.size(); ++index) writeGroup(J::Group::cast(groups.at(index)));
  const J::List instances = group.instances();
  for (unsigned int index = 0; index < instances.size(); ++index) writeInstance(J::Instance::cast(instances.at(index)));
}

void MaxScriptExporter::writeInstance(const J::Instance& instance) {
  const J::Geom geom = instance.geom();
  // An instance may have no valid geometry; the instance itself is still offered to writeObject.
  if (geom.valid()) writeObject(geom);
  writeObject(instance);
}

void MaxScriptExporter::writeObject(const J::Object& object) {
  if (internal(object) || !object.valid() || !heavyObject(object) || !chosen(object)) return;
  // The cast gives null both when no builder was found and when the builder makes no MaxScript, so
  // neither case writes anything.
  auto* script = dynamic_cast<JOIBMaxScript*>(findObjectItemBuilder(object));
  if (!script) return;
  for (const QString& line : script->maxScript(object)) *out_ << line << '\n';
}

bool MaxScriptExporter::internal(const J::Object& object) const { return jdata_ && jdata_->isInternal(object); }

bool MaxScriptExporter::chosen(const J::Object& object) const {
  // The creator is tested first, so even an export of all objects leaves out those the 3ds Max
  // exporter did not make.
  if (Markup::creatorPackage(object) != Markup::MaxExporterCreator) return false;
  if (allObjects_) return true;
  const J::Database database = jdata_ ? jdata_->database(object) : J::Database();
  return std::find(databases_.begin(), databases_.end(), database) != databases_.end();
}

}  // namespace JEditor

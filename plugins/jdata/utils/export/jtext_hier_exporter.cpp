/*
 * Writes objects of the open databases to a text file, as one underlined heading and one indented
 * tree for each class that gets a section. An export settles the file name, opens the file, runs
 * the zone section and then the asset sections, and commits the file at the end. Each object
 * recurses into its children through the builder found for the child's class. The recursion shares
 * one indent counter, so a step that raises it must lower it again on the way out.
 */
#include "export/jtext_hier_exporter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <algorithm>

#include "export/export_file.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/markup.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"

namespace JEditor {

namespace {

constexpr char kObjectItemType[] = "vesk/core/jdata/jobjectitem";

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

void letEventsRun() { QCoreApplication::processEvents(); }

bool overwriteConfirmed(const QString& fileName) {
  Prompter::Message question;
  question.caption = QStringLiteral("Overwrite hierarchy file ?");
  question.text = QStringLiteral("The file %1 already exists. Doyou want to overwrite it ?").arg(fileName);
  question.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  // The default and the escape button are both No (index 1), so dismissing the question keeps the
  // existing file; only index 0, Yes, allows the overwrite.
  question.defaultButton = 1;
  question.escapeButton = 1;
  return Prompter::current().message(question) == 0;
}

QString chosenFile() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::SaveFile;
  chooser.filter = QStringLiteral("J Hierarchy files (*.txt)");
  chooser.name = QStringLiteral("Save J Hierarchy as");
  chooser.caption = chooser.name;
  const QStringList answer = Prompter::current().choose(chooser);
  return answer.isEmpty() ? QString() : answer.front();
}

// The object-item builders in the plug-in manager's order.
std::vector<JObjectItemBuilder*> objectItemBuilders() {
  std::vector<JObjectItemBuilder*> found;
  Manager* manager = Manager::instance();
  if (!manager) return found;
  const Utils::Vector<Builder*> builders = manager->pluginManager()->builders(QString::fromUtf8(kObjectItemType));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    if (auto* builder = dynamic_cast<JObjectItemBuilder*>(builders[index])) found.push_back(builder);
  }
  return found;
}

}  // namespace

JTextHierExporter::JTextHierExporter() { registerWithEditor(this); }

QString JTextHierExporter::name() { return QStringLiteral("vesk/jdata/jtexthierexporter"); }

QString JTextHierExporter::title() { return QStringLiteral("J Hierarchy (text)"); }

void JTextHierExporter::postStart() { jdata_ = getJData(); }

QString JTextHierExporter::withExtension(const QString& fileName) {
  return fileName.toLower().endsWith(QLatin1String(".txt")) ? fileName : fileName + QStringLiteral(".txt");
}

void JTextHierExporter::doExport() {
  const QString chosen = chosenFile();
  if (chosen.isEmpty()) return;
  const QString fileName = withExtension(chosen);
  // The question is about the name with its extension, since that is the file to be replaced:
  // picking "scene" asks about "scene.txt".
  if (QFile::exists(fileName) && !overwriteConfirmed(fileName)) return;
  ExportFile file(fileName);
  // A failed open returns before exportStarted, so listeners that hear a start also hear the
  // exportCompleted below.
  if (!file.open(ExportFile::Mode::Replace)) {
    Prompter::information(nullptr, QStringLiteral("Can't open file for writing"),
                          QStringLiteral("Failed to open file '%1' for writing").arg(fileName));
    return;
  }
  emit exportStarted();
  Prompter::ProgressRequest request;
  request.label = QStringLiteral("Exporting hierarchy...");
  request.cancelText = QStringLiteral("Cancel");
  // One step for the zones and one for each builder, so five builders give 6; the floor of 2
  // covers an empty builder list.
  request.total = std::max<int>(static_cast<int>(objectItemBuilders().size()) + 1, 2);
  request.name = QStringLiteral("progressDlg");
  {
    const std::unique_ptr<Prompter::Progress> progress = Prompter::current().progress(request);
    progress->setValue(0);
    writeHierarchy(file.stream(), progress.get());
    // Fills the bar even when steps were left out, by a cancel or for want of a zone builder. The
    // progress ends with this block, before the commit and its possible message.
    progress->setValue(request.total);
  }
  const bool written = file.commit();
  emit exportCompleted();
  if (!written) {
    Prompter::information(nullptr, QStringLiteral("Can't write file"),
                          QStringLiteral("Failed to write the hierarchy to '%1'").arg(fileName));
  }
}

void JTextHierExporter::writeHierarchy(QTextStream& out, Prompter::Progress* progress) {
  const BusyMark busy;
  indent_ = 0;
  const std::vector<JObjectItemBuilder*> builders = objectItemBuilders();
  int step = 0;
  if (JObjectItemBuilder* zones = findObjectItemBuilder(QStringLiteral("JtCell"))) {
    writeSection(out, *zones);
    if (progress) progress->setValue(++step);
    letEventsRun();
  }
  for (JObjectItemBuilder* builder : builders) {
    // A builder that is no asset writes nothing but still counts as a step, which keeps the count
    // in line with the total set in doExport.
    if (builder->isAsset()) writeSection(out, *builder);
    if (progress) progress->setValue(++step);
    letEventsRun();
    if (progress && progress->wasCanceled()) break;
  }
}

void JTextHierExporter::writeSection(QTextStream& out, JObjectItemBuilder& builder) {
  // Leaves before the heading is written, so a class without a valid concept leaves no trace in
  // the file.
  if (!J::Concept(builder.name().toUtf8().constData()).valid()) return;
  indent_ = 0;
  const QString label = builder.pluralLabel();
  // The underline is as long as the label: "Lights" would get six dashes.
  out << label << '\n' << QString(label.size(), QLatin1Char('-')) << "\n\n";
  indent_ = 2;
  for (J::ObjectIterator objects = J::ObjectIterator::create(builder.classType(), J::Database()); objects.valid();
       objects.next()) {
    writeObject(out, objects.current(), builder);
    letEventsRun();
  }
  out << '\n';
}

void JTextHierExporter::writeObject(QTextStream& out, const J::Object& object, JObjectItemBuilder& builder) {
  // This return comes before the indent is raised, so the counter stays balanced.
  if (jdata_ && jdata_->isInternal(object)) return;
  out << QString(static_cast<int>(indent_), QLatin1Char(' ')) << builder.label() << ": " << nameOf(object);
  const QString detail = builder.detailText(object);
  if (!detail.isEmpty()) out << " (" << detail << ')';
  out << '\n';
  // Children sit two columns deeper: an object at 2 puts its children at 4 and theirs at 6.
  indent_ += 2;
  const Utils::Vector<J::Concept> children = builder.children(object);
  for (unsigned int index = 0; index < children.count(); ++index) {
    const J::Concept& child = children[index];
    // The child comes as an object concept, while builders are looked up by class name, hence the
    // conversion.
    const QString className = objConToClassCon(QString::fromUtf8(static_cast<const char*>(child.name())));
    if (JObjectItemBuilder* childBuilder = findObjectItemBuilder(className)) {
      writeObject(out, child.object(), *childBuilder);
      letEventsRun();
    }
  }
  indent_ -= 2;
}

}  // namespace JEditor

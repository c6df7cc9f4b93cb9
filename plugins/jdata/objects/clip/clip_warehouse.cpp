/*
 * Keeps the clip tree in line with the databases and imports files as new clips. Opening the node
 * runs populate, which groups the clips by MIME type, reuses the type rows that are still needed,
 * deletes the rest and adds the missing ones. The import menu entry runs onImportClip, which takes
 * the chosen files one at a time through openFile and importFile. A Step result tells the loop
 * whether to go on with the next file.
 */
#include "clip/clip_warehouse.h"

#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtWidgets/QTreeWidgetItem>
#include <QtWidgets/QMenu>

#include <map>
#include <vector>

#include "clip/clip_builder.h"
#include "clip/clip_files.h"
#include "clip/mime_warehouse.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/prompter.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jserver/clip.h"
#include "jserver/object_iterator.h"
#include "jserverhelpers/import.h"

namespace JEditor {

namespace {

using ClipsByMime = std::map<QString, std::vector<J::Concept>>;

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// The stored clips of the open databases that the tree shows, by MIME type.
ClipsByMime listedClips() {
  ClipsByMime clips;
  JData* tool = getJData();
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Clip::classType(), J::Database()); at.valid(); at.next()) {
    const J::Clip clip = J::Clip::cast(at.current());
    // Skips what the tree must not show: invalid casts, clips that are not persistent and those
    // the tool calls internal. Without a tool the internal test is left out.
    if (!clip.valid() || !clip.isPersistent() || (tool && tool->isInternal(clip))) continue;
    clips[textOf(clip.mimeType())].push_back(J::Concept(clip));
  }
  return clips;
}

// Without a file handler nothing counts as writable, which disables the import entry.
bool anyWritableFile() {
  JFileHandler* files = getJFileHandler();
  return files && files->writableFileItems().count() > 0;
}

QStringList chooseFiles(const QStringList& codecExtensions) {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::OpenFiles;
  chooser.filter = clipFileFilter(codecExtensions);
  chooser.name = QStringLiteral("Import clip file(s)");
  chooser.caption = QStringLiteral("Select clip file name(s)");
  return Prompter::current().choose(chooser);
}

// The MIME type the user gives a file of an unknown extension; false when the question was cancelled.
bool askMimeType(QString& mimeType) {
  Prompter::TextRequest request;
  request.kind = Prompter::Kind::Text;
  request.caption = QStringLiteral("Unrecognised file type");
  request.label = QStringLiteral("Enter mime-type for file:");
  return Prompter::current().askText(request, mimeType);
}

void tell(const QString& caption, const QString& text) { Prompter::information(nullptr, caption, text); }

// Next goes on with the remaining files, also when the current one was skipped. Stop abandons them
// all.
enum class Step { Next, Stop };

// Opens the file through its importer, else as raw bytes of the MIME type that its extension maps to or
// that the user gives.
Step openFile(const QString& path, const CodecTypes& codecs, StreamHold& stream) {
  const QByteArray file = path.toUtf8();
  int result = Import::read(file.constData(), stream.out());
  // Only a missing importer leads to the raw read; any other error goes straight to the message
  // below.
  if (result == kImportNoImporter) {
    // The lookup uses the part after the last dot in lower case, so "Beep.WAV" is looked up as
    // "wav".
    const auto known = codecs.mimeOfExtension.find(QFileInfo(path).suffix().toLower());
    QString mimeType = known == codecs.mimeOfExtension.end() ? QString() : known->second;
    // The user is asked only when the table gives no type. Cancelling the question stops the whole
    // import, not just this file.
    if (mimeType.isEmpty() && !askMimeType(mimeType)) return Step::Stop;
    result = Import::read(file.constData(), mimeType.toUtf8().constData(), stream.out());
  }
  if (result < 0) {
    tell(QStringLiteral("Can't open file"), QStringLiteral("Couldn't open file '%1'").arg(path));
    return Step::Stop;
  }
  return Step::Next;
}

// One file made a clip in the database the user chooses, which is marked changed for the user to save.
Step importFile(ClipBuilder& builder, const QString& path, const CodecTypes& codecs) {
  StreamHold stream;
  if (openFile(path, codecs, stream) == Step::Stop) return Step::Stop;
  QString name = clipNameOf(path);
  J::Database database;
  // When this returns false, only this file is skipped and the following ones are still offered.
  // Otherwise name and database hold what the clip is created with.
  if (!GetObjectPreRequisites(&builder, J::Object(), name, database)) return Step::Next;
  BusyMark busy;
  J::Clip clip = J::Clip::create(name.toUtf8().constData(), stream.get(), database);
  // A clip without bytes is destroyed again and ends the import. An invalid one has nothing to
  // destroy, and the loop moves on to the next file.
  if (clip.valid() && clip.size() == 0) {
    tell(QStringLiteral("Couldn't create clip."),
         QStringLiteral("The imported clip has no data. Source data may have  been >64MB."));
    clip.destroy();
    return Step::Stop;
  }
  if (!clip.valid()) return Step::Next;
  if (JData* tool = getJData()) {
    // The tool hears of the new clip before it is marked as changed.
    tool->objectCreated(clip, false);
    tool->markChanged(clip);
  }
  return Step::Next;
}

}  // namespace

ClipWarehouse::ClipWarehouse(ClipBuilder& builder) : builder_(&builder) {}
ClipWarehouse::~ClipWarehouse() = default;

QString ClipWarehouse::text() { return builder_->pluralLabel(); }
QString ClipWarehouse::typeText() { return QString(); }
QString ClipWarehouse::columnText(int) { return QString(); }
QString ClipWarehouse::toolTip() { return QStringLiteral("All Clips. Expand to see individual objects by mime type."); }
QPixmap* ClipWarehouse::pixmap() { return const_cast<QPixmap*>(builder_->pixmap()); }
QColor ClipWarehouse::textColour() { return QColor(0, 0, 0); }

void ClipWarehouse::populate() {
  auto* shown = dynamic_cast<TreeNode*>(node_);
  // Until the node has been placed in the tree there are no rows to bring up to date.
  if (!shown) return;
  BusyMark busy;
  ClipsByMime clips = listedClips();
  std::vector<TreeNode*> rows;
  // The rows are collected before any is deleted, because deleting a row while following
  // nextSibling would break the walk.
  for (TreeNode* child = shown->firstChild(); child; child = child->nextSibling()) rows.push_back(child);
  for (TreeNode* row : rows) {
    auto* mime = dynamic_cast<MimeWarehouse*>(row->item().get());
    const auto listed = mime ? clips.find(mime->mimeType()) : clips.end();
    // Reached by a row whose type has no clips left, and by a row that is not a MIME type node at
    // all, since mime is then null.
    if (listed == clips.end()) {
      delete row->listViewItem();
      continue;
    }
    mime->showClips(listed->second);
    // What has a row leaves the map, so the loop below sees only new types. With rows for
    // image/png and text/plain and clips of image/png and audio/wav, the text row is deleted and
    // audio/wav alone remains to be added.
    clips.erase(listed);
  }
  for (const auto& [mimeType, concepts] : clips) {
    const Utils::Ref<MimeWarehouse> mime(new MimeWarehouse(*builder_, mimeType));
    // The row has to join the tree before it is filled, because showClips does nothing while the
    // warehouse has no node.
    shown->addChild(mime);
    mime->showClips(concepts);
  }
}

bool ClipWarehouse::allowOpen(bool) { return true; }
// Has the rows rebuilt on each open, so clips created or deleted meanwhile show up correctly.
bool ClipWarehouse::rebuildOnOpen() { return true; }
bool ClipWarehouse::expandable() { return true; }
void ClipWarehouse::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* ClipWarehouse::node() { return node_; }
void ClipWarehouse::returnPressed() {}

Utils::Ref<RefHolder> ClipWarehouse::contextMenu(QMenu* menu) {
  menu->addAction(QStringLiteral("Import Clip(s)"), this, &ClipWarehouse::onImportClip)->setEnabled(anyWritableFile());
  return RefHolder::create(this);
}

bool ClipWarehouse::readOnly() { return false; }

void ClipWarehouse::onImportClip() {
  // Read once for the whole import: the extensions feed the file filter, and the table of types
  // serves each file.
  const CodecTypes codecs = readCodecTypes();
  for (const QString& path : chooseFiles(codecs.extensions)) {
    if (importFile(*builder_, path, codecs) == Step::Stop) return;
  }
}

}  // namespace JEditor

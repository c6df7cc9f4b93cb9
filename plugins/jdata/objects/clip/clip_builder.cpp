/*
 * Describes clips to the object tree: their names, icon and class type, the rows that show them
 * and the warehouse node that collects them. Both item factories make a ClipItem. Clips count as
 * assets, and the null data and empty child list say that there is nothing to snapshot or to
 * expand.
 */
#include "clip/clip_builder.h"

#include "clip/clip_item.h"
#include "clip/clip_warehouse.h"
#include "common/class_icon.h"
#include "jejwidgets/j_object_data.h"
#include "jemanager/plugin_tool.h"
#include "jserver/clip.h"

namespace JEditor {

namespace {

// A clip: a strip of film with its frames.
const char* const kClipXpm[] = {
    "16 16 4 1",        "  c None",         ". c #303030",      "+ c #E0E0E0",      "@ c #70A0D0",
    "                ", "................", ".+.+.+.+.+.+.+.+", "................", "..@@@@..@@@@@@..",
    "..@@@@..@@@@@@..", "..@@@@..@@@@@@..", "..@@@@..@@@@@@..", "..@@@@..@@@@@@..", "..@@@@..@@@@@@..",
    "..@@@@..@@@@@@..", "................", ".+.+.+.+.+.+.+.+", "................", "                ",
    "                ",
};

// The XPM header promises 16 by 16 pixels in 4 colours, one character each, so four colour strings
// and sixteen rows of sixteen characters must follow it; an edit to the picture has to keep those
// counts.
ClassIcon theClipIcon(kClipXpm);

// The bytes are read as UTF-8; a null pointer gives a null QString.
QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

}  // namespace

ClipBuilder::ClipBuilder() { registerWithEditor(this); }
ClipBuilder::~ClipBuilder() = default;

QString ClipBuilder::name() { return QStringLiteral("JtClip"); }

// The argument's type picks the ClipItem constructor: a concept here, an object in
// createConceptItem.
Utils::Ref<TreeItem> ClipBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new ClipItem(concept));
}

Utils::Ref<TreeItem> ClipBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new ClipItem(object));
}

QString ClipBuilder::pluralLabel() { return QStringLiteral("Clips"); }
QString ClipBuilder::label() { return QStringLiteral("Clip"); }
const QPixmap* ClipBuilder::pixmap() { return theClipIcon.pixmap(); }
bool ClipBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> ClipBuilder::createData() { return Utils::Ref<JObjectData>(); }
Utils::Vector<J::Concept> ClipBuilder::children(const J::Object&) { return Utils::Vector<J::Concept>(); }

QString ClipBuilder::detailText(const J::Object& object) {
  const J::Clip clip = J::Clip::cast(object);
  // The cast of an object that is no clip gives an invalid handle, so this test must come before
  // the MIME type and size are read. A PNG of 2048 bytes reads "image/png 2048 bytes".
  if (!clip.valid()) return QString();
  return QStringLiteral("%1 %2 bytes").arg(textOf(clip.mimeType())).arg(clip.size());
}

unsigned int ClipBuilder::classType() { return J::Clip::classType(); }

Utils::Ref<TreeItem> ClipBuilder::createWarehouse() { return Utils::Ref<TreeItem>(new ClipWarehouse(*this)); }

}  // namespace JEditor

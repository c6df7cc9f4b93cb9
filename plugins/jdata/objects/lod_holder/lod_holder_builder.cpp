/*
 * Connects level-of-detail holders to the editor: it makes their rows and snapshots, lists their
 * level geometries as children and opens their properties dialog. The constructor registers the
 * builder, and LodHolderItem comes back to it for its icon and its children. The class adds no
 * fields of its own, so children reads the levels from the holder afresh at each call.
 */
#include "lod_holder/lod_holder_builder.h"

#include "common/class_icon.h"
#include "geom/instance_classes.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/lodholder.h"
#include "lod_holder/lod_holder_data.h"
#include "lod_holder/lod_holder_item.h"
#include "lod_holder/lod_prop_dlg.h"

namespace JEditor {

namespace {

// A level-of-detail holder: the same box three times, ever smaller and coarser.
const char* const kLodHolderXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #7FBF7F",      "@ c #DFEFDF",
    "                ", " .......        ", " .@@@@@.        ", " .@+++@.        ", " .@+++@.        ",
    " .@+++@.        ", " .@@@@@.        ", " .......        ", "         ....   ", "         .++.   ",
    "         .++.   ", "         ....   ", "              ..", "              ..", "                ",
    "                ",
};

// One icon object serves the whole file: pixmap() hands its pointer to the rows and to the dialog,
// so it has to outlive both.
ClassIcon theLodHolderIcon(kLodHolderXpm);

}  // namespace

LodHolderBuilder::LodHolderBuilder() { registerWithEditor(this); }
LodHolderBuilder::~LodHolderBuilder() = default;

QString LodHolderBuilder::name() { return QStringLiteral("JtLodHolder"); }

Utils::Ref<TreeItem> LodHolderBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new LodHolderItem(concept));
}

Utils::Ref<TreeItem> LodHolderBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new LodHolderItem(object));
}

QString LodHolderBuilder::pluralLabel() { return QStringLiteral("LodHolders"); }
QString LodHolderBuilder::label() { return QStringLiteral("LodHolder"); }
const QPixmap* LodHolderBuilder::pixmap() { return theLodHolderIcon.pixmap(); }
bool LodHolderBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> LodHolderBuilder::createData() { return Utils::Ref<JObjectData>(new LodHolderData); }

Utils::Vector<J::Concept> LodHolderBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  // Lives until the function returns, so it covers the reading of each level.
  BusyMark busy;
  const J::LodHolder holder = J::LodHolder::cast(object);
  const unsigned int count = holder.lodCount();
  for (unsigned int level = 0; level < count; ++level) {
    const J::Geom geom = holder.lod(level);
    // A level without a valid, persistent geometry is passed over and leaves no gap: levels A,
    // empty, C give the two concepts A and C, so a position in the result is not a level number.
    if (geom.valid() && geom.isPersistent()) concepts.add(J::Concept(geom));
  }
  return concepts;
}

QString LodHolderBuilder::detailText(const J::Object&) { return QString(); }
unsigned int LodHolderBuilder::classType() { return J::LodHolder::classType(); }

bool LodHolderBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // The holder's own class goes first and the instance's class second; the rule itself is kept in
  // instanceClassShows.
  return instanceClassShows(classType(), instanceClassType);
}

JPropsDlg* LodHolderBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                    bool readOnly) {
  return new LodPropDlg(J::LodHolder::cast(object), readOnly, label(), pixmap(), parent, "LodPropDlg", modal, {});
}

}  // namespace JEditor

/*
 * Connects skins to the editor: the constructor registers the builder, which then supplies rows,
 * snapshots, child concepts and the properties dialog on request. Rows come back to it for their
 * icon and children, so both are decided here. It keeps no state about single skins; children()
 * walks the triangles afresh on each call.
 */
#include "skin/skin_builder.h"

#include <algorithm>
#include <vector>

#include "common/class_icon.h"
#include "geom/instance_classes.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/mesh.h"
#include "jserver/skin.h"
#include "skin/skin_data.h"
#include "skin/skin_item.h"
#include "skin/skin_prop_dlg.h"

namespace JEditor {

namespace {

// A skin: a jointed limb, two bones about a knee.
const char* const kSkinXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #E7B58F",      "@ c #F7E3D3",
    "                ", "   ...          ", "  .+@+.         ", "  .+@+.         ", "  .+@+.         ",
    "  .+@+.         ", "  .+@+.         ", "  .+@@+......   ", "  .+@@@@@@@@+.  ", "   .+++++++@+.  ",
    "    .......@+.  ", "          .@+.  ", "          .@+.  ", "          .@+.  ", "           ...  ",
    "                ",
};

ClassIcon theSkinIcon(kSkinXpm);

}  // namespace

SkinBuilder::SkinBuilder() { registerWithEditor(this); }
SkinBuilder::~SkinBuilder() = default;

QString SkinBuilder::name() { return QStringLiteral("JtSkin"); }

Utils::Ref<TreeItem> SkinBuilder::createItem(const J::Concept& concept) {
  // Both item factories make the same row class; they differ only in starting from a concept or
  // from an object.
  return Utils::Ref<TreeItem>(new SkinItem(concept));
}

Utils::Ref<TreeItem> SkinBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new SkinItem(object));
}

QString SkinBuilder::pluralLabel() { return QStringLiteral("Skins"); }
QString SkinBuilder::label() { return QStringLiteral("Skin"); }
const QPixmap* SkinBuilder::pixmap() { return theSkinIcon.pixmap(); }
bool SkinBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> SkinBuilder::createData() { return Utils::Ref<JObjectData>(new SkinData); }

Utils::Vector<J::Concept> SkinBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Skin skin = J::Skin::cast(object);
  // An object that is not a skin gives an empty list.
  if (!skin.valid()) return concepts;
  // Triangles commonly share shaders, so those already listed are remembered. Triangles with
  // stored shaders A, B, A and an unstored C give A, B.
  std::vector<J::Shader> seen;
  for (J::TriangleIterator triangles = skin.triangles(); triangles.valid(); triangles.next()) {
    const J::Shader shader = triangles.shader();
    if (!shader.valid() || !shader.isPersistent()) continue;
    // A linear search, whose cost grows with the number of distinct shaders, not with the number
    // of triangles alone.
    if (std::find(seen.begin(), seen.end(), shader) != seen.end()) continue;
    seen.push_back(shader);
    concepts.add(J::Concept(shader));
  }
  return concepts;
}

QString SkinBuilder::detailText(const J::Object&) { return QString(); }
unsigned int SkinBuilder::classType() { return J::Skin::classType(); }

bool SkinBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // The decision lies in the shared instanceClassShows(), so a change to the rule belongs there.
  return instanceClassShows(classType(), instanceClassType);
}

JPropsDlg* SkinBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  // The caption and icon are the builder's own, so the dialog matches the tree.
  return new SkinPropDlg(J::Skin::cast(object), readOnly, label(), pixmap(), parent, "SkinPropDlg", modal, {});
}

}  // namespace JEditor

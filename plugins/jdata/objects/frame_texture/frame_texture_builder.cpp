/*
 * Supplies the editor with what it needs to show frame textures: tree rows, labels, an icon, the
 * engine class type, a snapshot object and a properties dialog. Constructing the builder registers
 * it, and from then on the editor asks it for these pieces. Rows are built from a concept or from
 * an object, and both kinds are FrameTextureItem. The snapshot comes back empty, and its own read
 * fills it later. Engine handles are cast to J::FrameTexture where an object's own data is needed.
 */
#include "frame_texture/frame_texture_builder.h"

#include "common/class_icon.h"
#include "frame_texture/frame_texture_data.h"
#include "frame_texture/frame_texture_item.h"
#include "frame_texture/frame_texture_prop_dlg.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/concept.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

// A strip of film: four frames between sprocket rows.
const char* const kFrameTextureXpm[] = {
    "16 16 4 1",        "  c None",         ". c #202020",      "+ c #F0F0F0",      "@ c #60A0E0",
    "                ", "................", ".+.+.+.+.+.+.+.+", "................", ".@@@@@@..@@@@@@.",
    ".@@@@@@..@@@@@@.", ".@@@@@@..@@@@@@.", "................", ".@@@@@@..@@@@@@.", ".@@@@@@..@@@@@@.",
    ".@@@@@@..@@@@@@.", "................", ".+.+.+.+.+.+.+.+", "................", "                ",
    "                ",
};

// Lives for the whole run, since pixmap() hands out a pointer obtained from it instead of a copy.
ClassIcon theFrameTextureIcon(kFrameTextureXpm);

}  // namespace

FrameTextureBuilder::FrameTextureBuilder() { registerWithEditor(this); }
FrameTextureBuilder::~FrameTextureBuilder() = default;

QString FrameTextureBuilder::name() { return QStringLiteral("JtFrameTexture"); }

Utils::Ref<TreeItem> FrameTextureBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FrameTextureItem(concept));
}

Utils::Ref<TreeItem> FrameTextureBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new FrameTextureItem(object));
}

QString FrameTextureBuilder::pluralLabel() { return QStringLiteral("FrameTextures"); }
QString FrameTextureBuilder::label() { return QStringLiteral("FrameTexture"); }
const QPixmap* FrameTextureBuilder::pixmap() { return theFrameTextureIcon.pixmap(); }
bool FrameTextureBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> FrameTextureBuilder::createData() { return Utils::Ref<JObjectData>(new FrameTextureData); }

// Yields at most one concept. A frame texture without a texture, or with one that is not
// persistent, gets an empty list and so no child row.
Utils::Vector<J::Concept> FrameTextureBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Texture texture = J::FrameTexture::cast(object).texture();
  // Validity is tested first, so persistence is asked only of a real texture.
  if (texture.valid() && texture.isPersistent()) concepts.add(J::Concept(texture));
  return concepts;
}

QString FrameTextureBuilder::detailText(const J::Object&) { return QString(); }
unsigned int FrameTextureBuilder::classType() { return J::FrameTexture::classType(); }

// The same label and icon as the tree row go to the dialog as its caption and picture.
JPropsDlg* FrameTextureBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                       bool readOnly) {
  J::FrameTexture frames;
  {
    // The inner scope ends the busy mark before the dialog is constructed, which is why the handle
    // is declared outside it.
    BusyMark busy;
    frames = J::FrameTexture::cast(object);
  }
  return new FrameTexturePropDlg(frames, readOnly, label(), pixmap(), parent, "FrameTexturePropDlg", modal, {});
}

}  // namespace JEditor

/*
 * Tells the editor how to present animations. The constructor registers the builder, which is then
 * found by its name or class type and asked for labels, an icon, rows, the asset node or a dialog.
 * Each such object is made afresh on request, and the builder keeps no record of it. Snapshot,
 * children and detail text are answered with empty values.
 */
#include "animation/animation_builder.h"

#include "animation/animation_item.h"
#include "animation/animation_prop_dlg.h"
#include "animation/animation_warehouse.h"
#include "common/class_icon.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/animation.h"

namespace JEditor {

namespace {

// An animation: a film strip with a play arrow.
const char* const kAnimationXpm[] = {
    "16 16 4 1",        "  c None",         ". c #303030",      "+ c #F0F0F0",      "@ c #20A040",
    "................", ".+.+.+.+.+.+.+.+", "................", "++++++++++++++++", "++++@@++++++++++",
    "++++@@@@++++++++", "++++@@@@@@++++++", "++++@@@@@@@@++++", "++++@@@@@@@@++++", "++++@@@@@@++++++",
    "++++@@@@++++++++", "++++@@++++++++++", "++++++++++++++++", "................", ".+.+.+.+.+.+.+.+",
    "................",
};

// One icon serves the builder, the animation rows and the properties dialog, so it has to outlive
// them all.
ClassIcon theAnimationIcon(kAnimationXpm);

}  // namespace

AnimationBuilder::AnimationBuilder() { registerWithEditor(this); }
AnimationBuilder::~AnimationBuilder() = default;

// This is the key for lookups by class name, so it must match the class part of an animation's
// concept.
QString AnimationBuilder::name() { return QStringLiteral("JtAnimation"); }

// A row can start from a concept or, in createConceptItem, from an object already at hand;
// AnimationItem has a constructor for each.
Utils::Ref<TreeItem> AnimationBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new AnimationItem(concept));
}

Utils::Ref<TreeItem> AnimationBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new AnimationItem(object));
}

QString AnimationBuilder::pluralLabel() { return QStringLiteral("Animations"); }
QString AnimationBuilder::label() { return QStringLiteral("Animation"); }
const QPixmap* AnimationBuilder::pixmap() { return theAnimationIcon.pixmap(); }
bool AnimationBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> AnimationBuilder::createData() { return Utils::Ref<JObjectData>(); }
Utils::Vector<J::Concept> AnimationBuilder::children(const J::Object&) { return Utils::Vector<J::Concept>(); }
QString AnimationBuilder::detailText(const J::Object&) { return QString(); }
// Lets the builder be found from an engine class type as well as by its key.
unsigned int AnimationBuilder::classType() { return J::Animation::classType(); }

Utils::Ref<TreeItem> AnimationBuilder::createWarehouse() {
  return Utils::Ref<TreeItem>(new AnimationWarehouse(*this));
}

JPropsDlg* AnimationBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                    bool readOnly) {
  // The dialog takes its caption text and icon from this builder, so they agree with the tree.
  return new AnimationPropDlg(J::Animation::cast(object), readOnly, label(), pixmap(), parent, "AnimationPropDlg",
                              modal, {});
}

}  // namespace JEditor

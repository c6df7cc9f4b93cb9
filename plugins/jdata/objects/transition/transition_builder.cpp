/*
 * Tells the editor how to handle transition objects: their names, icon, rows, children, property
 * snapshot and properties dialog. Constructing the builder registers it. A row made here comes
 * back to the same builder when it is opened, asking for the concepts of the geometries at the
 * transition's levels. Rows and the dialog use the one icon held in this file.
 */
#include "transition/transition_builder.h"

#include "common/class_icon.h"
#include "geom/instance_classes.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/transition.h"
#include "transition/transition_data.h"
#include "transition/transition_item.h"
#include "transition/transition_prop_dlg.h"

namespace JEditor {

namespace {

// A transition: two panes, the front one fading into the one behind.
const char* const kTransitionXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #5F9FDF",      "@ c #CFE3F7",
    "                ", " .........      ", " .+++++++.      ", " .+++++++.      ", " .++++.........  ",
    " .++++.@@@@@@@. ", " .++++.@@@@@@@. ", " .++++.@@@@@@@. ", " ......@@@@@@@. ", "      .@@@@@@@. ",
    "      .@@@@@@@. ", "      .@@@@@@@. ", "      ......... ", "                ", "                ",
    "                ",
};

ClassIcon theTransitionIcon(kTransitionXpm);

}  // namespace

TransitionBuilder::TransitionBuilder() { registerWithEditor(this); }
TransitionBuilder::~TransitionBuilder() = default;

QString TransitionBuilder::name() { return QStringLiteral("JtTransition"); }

Utils::Ref<TreeItem> TransitionBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new TransitionItem(concept));
}

Utils::Ref<TreeItem> TransitionBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new TransitionItem(object));
}

QString TransitionBuilder::pluralLabel() { return QStringLiteral("Transitions"); }
QString TransitionBuilder::label() { return QStringLiteral("Transition"); }
const QPixmap* TransitionBuilder::pixmap() { return theTransitionIcon.pixmap(); }
bool TransitionBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> TransitionBuilder::createData() { return Utils::Ref<JObjectData>(new TransitionData); }

// Levels whose geometry gives no valid concept are skipped, so a place in the result can be lower
// than the level: with levels 0, 1 and 2 and no concept at level 1, the result holds level 0 at
// place 0 and level 2 at place 1.
Utils::Vector<J::Concept> TransitionBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Transition transition = J::Transition::cast(object);
  // The count is asked anew at each step.
  for (unsigned int level = 0; level < transition.geomCount(); ++level) {
    const J::Concept concept(transition.geom(level));
    if (concept.valid()) concepts.add(concept);
  }
  return concepts;
}

QString TransitionBuilder::detailText(const J::Object&) { return QString(); }
unsigned int TransitionBuilder::classType() { return J::Transition::classType(); }

// The geometry class goes first and the instance class second. Both are plain unsigned integers,
// so the compiler would not notice if they were swapped.
bool TransitionBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  return instanceClassShows(classType(), instanceClassType);
}

JPropsDlg* TransitionBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                     bool readOnly) {
  // A new dialog is made at each call, with the class label as its caption; the closing empty
  // braces pass no window flags.
  return new TransitionPropDlg(J::Transition::cast(object), readOnly, label(), pixmap(), parent, "TransitionPropDlg",
                               modal, {});
}

}  // namespace JEditor

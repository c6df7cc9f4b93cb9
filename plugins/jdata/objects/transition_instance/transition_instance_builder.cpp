/*
 * Tells the editor how to handle transition instances: their names, icon, rows, snapshot,
 * visualiser and properties dialog. Constructing the builder registers it, and from then on the
 * editor can ask it for new rows and helpers. It does not define here how children are listed;
 * that is left to the instance base class. The visualiser is the general instance one, while the
 * row, the snapshot and the dialog have types of their own.
 */
#include "transition_instance/transition_instance_builder.h"

#include "common/class_icon.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_visualiser.h"
#include "jemanager/plugin_tool.h"
#include "jserver/kinds.h"
#include "transition_instance/transition_inst_prop_dlg.h"
#include "transition_instance/transition_instance_data.h"
#include "transition_instance/transition_instance_item.h"

namespace JEditor {

namespace {

// A transition instance: two boxes joined by an arrow.
const char* const kTransitionInstanceXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #9FDF5F",
    "                ",
    "                ",
    " ....           ",
    " .++.           ",
    " .++.      .    ",
    " ....      ..   ",
    "   .........+.  ",
    "   .++++++++++. ",
    "   .........+.  ",
    "           ..   ",
    "           .    ",
    "          ....  ",
    "          .++.  ",
    "          .++.  ",
    "          ....  ",
    "                ",
};

ClassIcon theTransitionInstanceIcon(kTransitionInstanceXpm);

}  // namespace

// The editor receives the address of this very object, not a copy, so the builder has to stay
// alive while it is registered.
TransitionInstanceBuilder::TransitionInstanceBuilder() { registerWithEditor(this); }
TransitionInstanceBuilder::~TransitionInstanceBuilder() = default;

QString TransitionInstanceBuilder::name() { return QStringLiteral("JtTransitionInstance"); }

Utils::Ref<TreeItem> TransitionInstanceBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new TransitionInstanceItem(concept));
}

Utils::Ref<TreeItem> TransitionInstanceBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new TransitionInstanceItem(object));
}

QString TransitionInstanceBuilder::pluralLabel() { return QStringLiteral("TransitionInstances"); }
QString TransitionInstanceBuilder::label() { return QStringLiteral("TransitionInstance"); }
const QPixmap* TransitionInstanceBuilder::pixmap() { return theTransitionInstanceIcon.pixmap(); }
// The instance is not an asset, whereas the transition it shows is one according to its own
// builder.
bool TransitionInstanceBuilder::isAsset() { return false; }

Utils::Ref<JObjectData> TransitionInstanceBuilder::createData() {
  return Utils::Ref<JObjectData>(new TransitionInstanceData);
}

QString TransitionInstanceBuilder::detailText(const J::Object&) { return QString(); }
unsigned int TransitionInstanceBuilder::classType() { return J::TransitionInstance::classType(); }

// Each call makes a new visualiser, which gets the type and the visualisee pointer just as they
// came in.
Utils::Ref<Visualiser> TransitionInstanceBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new InstanceVisualiser(type, visualisee));
}

JPropsDlg* TransitionInstanceBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                             bool readOnly) {
  // The geometry builders are looked up with the same class type that classType() returns, so the
  // dialog's list fits this kind of instance. The option goes through the dialog to its instance
  // base.
  return new TransitionInstPropDlg(J::TransitionInstance::cast(object),
                                   geomBuildersFor(J::TransitionInstance::classType()),
                                   InstanceHierPPImpl::kGroupChangeable, readOnly, label(), pixmap(), parent,
                                   "TransitionInstancePropDlg", modal, {});
}

}  // namespace JEditor

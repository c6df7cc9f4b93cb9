/*
 * Makes the editor's objects for portal instances: tree rows, property snapshots, scene marks and
 * the properties dialog. Constructing the builder registers it with the editor. The create methods
 * each return a new object and the builder keeps no reference to it, so the class has no fields of
 * its own and calls do not affect each other.
 */
#include "portal_instance/portal_instance_builder.h"

#include "common/class_icon.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_visualiser.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/portal.h"
#include "portal_instance/portal_inst_prop_dlg.h"
#include "portal_instance/portal_instance_data.h"
#include "portal_instance/portal_instance_item.h"

namespace JEditor {

namespace {

// A portal instance: a door frame.
const char* const kPortalInstanceXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #DFBF5F",
    "                ",
    "   ..........   ",
    "   .++++++++.   ",
    "   .+......+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   .+.    .+.   ",
    "   ...    ...   ",
    "                ",
    "                ",
};

// One icon for both the tree row, which fetches it through pixmap(), and the title of the dialog.
ClassIcon thePortalInstanceIcon(kPortalInstanceXpm);

}  // namespace

PortalInstanceBuilder::PortalInstanceBuilder() { registerWithEditor(this); }
PortalInstanceBuilder::~PortalInstanceBuilder() = default;

// The class name with its prefix; label() below is the text without it, used as the dialog's
// caption.
QString PortalInstanceBuilder::name() { return QStringLiteral("JtPortalInstance"); }

// Rows made from a concept and rows made from an object are the same item type; only the
// constructor differs.
Utils::Ref<TreeItem> PortalInstanceBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new PortalInstanceItem(concept));
}

Utils::Ref<TreeItem> PortalInstanceBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new PortalInstanceItem(object));
}

QString PortalInstanceBuilder::pluralLabel() { return QStringLiteral("PortalInstances"); }
QString PortalInstanceBuilder::label() { return QStringLiteral("PortalInstance"); }
const QPixmap* PortalInstanceBuilder::pixmap() { return thePortalInstanceIcon.pixmap(); }
bool PortalInstanceBuilder::isAsset() { return false; }

Utils::Ref<JObjectData> PortalInstanceBuilder::createData() {
  return Utils::Ref<JObjectData>(new PortalInstanceData);
}

// The object is ignored: portal instances have no detail text.
QString PortalInstanceBuilder::detailText(const J::Object&) { return QString(); }
unsigned int PortalInstanceBuilder::classType() { return J::PortalInstance::classType(); }

// Portal instances get the common instance mark; the polygon and normal of the portal geometry are
// drawn by PortalVisualiser.
Utils::Ref<Visualiser> PortalInstanceBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new InstanceVisualiser(type, visualisee));
}

JPropsDlg* PortalInstanceBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                             bool readOnly) {
  J::PortalInstance portal;
  {
    // The mark covers the cast only and ends before the dialog is built, whose portal page sets
    // its own mark while loading.
    BusyMark busy;
    portal = J::PortalInstance::cast(object);
  }
  // The caption and icon come from label() and pixmap(), so the dialog matches the tree row it was
  // opened for.
  return new PortalInstPropDlg(portal, geomBuildersFor(J::PortalInstance::classType()),
                               InstanceHierPPImpl::kGroupChangeable, readOnly, label(), pixmap(), parent,
                               "PortalInstancePropDlg", modal, {});
}

}  // namespace JEditor

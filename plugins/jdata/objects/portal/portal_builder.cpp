/*
 * Joins portals to the editor: it names the class and makes the rows, snapshots, visualisers and
 * property dialogs for it. Constructing the builder registers it, and the factory methods then
 * answer with a new object on each call. The class type it reports is also what decides which
 * instances may show a portal.
 */
#include "portal/portal_builder.h"

#include "common/class_icon.h"
#include "geom/instance_classes.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/portal.h"
#include "portal/portal_data.h"
#include "portal/portal_item.h"
#include "portal/portal_prop_dlg.h"
#include "portal/portal_visualiser.h"

namespace JEditor {

namespace {

// A portal: a blue pane in a doorframe, its normal pointing out to the right.
const char* const kPortalXpm[] = {
    "16 16 5 1",        "  c None",         ". c #404040",      "+ c #3F5FBF",      "@ c #9FAFEF",
    "# c #DFBF3F",      "                ", "  ..........    ", "  .@@@@@@@@.    ", "  .@++++++@.    ",
    "  .@++++++@.    ", "  .@++++++@.    ", "  .@+++++###### ", "  .@+++++#####  ", "  .@++++++@.    ",
    "  .@++++++@.    ", "  .@++++++@.    ", "  .@++++++@.    ", "  .@@@@@@@@.    ", "  ..........    ",
    "                ", "                ",
};

// One icon serves the whole class: the builder hands it to the dialogs, and the rows fetch it
// through the builder.
ClassIcon thePortalIcon(kPortalXpm);

}  // namespace

PortalBuilder::PortalBuilder() { registerWithEditor(this); }
PortalBuilder::~PortalBuilder() = default;

QString PortalBuilder::name() { return QStringLiteral("JtPortal"); }

// Differs from createConceptItem only in the PortalItem constructor it picks: a concept here, an
// object there.
Utils::Ref<TreeItem> PortalBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new PortalItem(concept));
}

Utils::Ref<TreeItem> PortalBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new PortalItem(object));
}

QString PortalBuilder::pluralLabel() { return QStringLiteral("Portals"); }
QString PortalBuilder::label() { return QStringLiteral("Portal"); }
const QPixmap* PortalBuilder::pixmap() { return thePortalIcon.pixmap(); }
bool PortalBuilder::isAsset() { return true; }
// The snapshot starts without a portal, as none is passed to it here.
Utils::Ref<JObjectData> PortalBuilder::createData() { return Utils::Ref<JObjectData>(new PortalData); }
// The object is ignored: a portal's row has no detail text.
QString PortalBuilder::detailText(const J::Object&) { return QString(); }
unsigned int PortalBuilder::classType() { return J::Portal::classType(); }

// The type is passed through unchanged, so the visualiser itself must tell one kind of mark from
// another.
Utils::Ref<Visualiser> PortalBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  return Utils::Ref<Visualiser>(new PortalVisualiser(type, &visualisee));
}

bool PortalBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // The rule is kept in the shared instanceClassShows, which gets the portal class first and the
  // instance class second; swapping the two would ask the opposite question.
  return instanceClassShows(classType(), instanceClassType);
}

JPropsDlg* PortalBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  // The caption and icon are the builder's own, so the dialog matches the rest of the portal
  // display. The object is cast to a portal here, and the caller therefore has to pass one.
  return new PortalPropDlg(J::Portal::cast(object), readOnly, label(), pixmap(), parent, "PortalPropDlg", modal, {});
}

}  // namespace JEditor

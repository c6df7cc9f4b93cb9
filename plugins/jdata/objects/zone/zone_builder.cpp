/*
 * Tells the editor how to handle zones, from their rows and dialog to creating, copying and
 * destroying them. What a zone contains is reached through its root group, which is handed to the
 * group builder both to list the children and to collect what a destruction affects. The
 * environment is found in one helper, so the child list and the fog script agree on it. A new zone
 * is made only after the user has confirmed name and database, and a copy is filled from its
 * source after that.
 */
#include "zone/zone_builder.h"

#include "common/class_icon.h"
#include "common/max_node.h"
#include "common/references.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/markup.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "zone/zone_data.h"
#include "zone/zone_item.h"
#include "zone/zone_prop_dlg.h"

namespace JEditor {

namespace {

// A zone: a walled floor seen from above, its doorway open to the south.
const char* const kZoneXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #8FBF5F",      "@ c #DFEFCF",
    "                ", " .............. ", " .@@@@@@@@@@@@. ", " .@++++++++++@. ", " .@+@@@@@@@@+@. ",
    " .@+@++++++@+@. ", " .@+@+@@@@+@+@. ", " .@+@+@++@+@+@. ", " .@+@+@++@+@+@. ", " .@+@+@@@@+@+@. ",
    " .@+@++++++@+@. ", " .@+@@@@@@@@+@. ", " .@++++++++++@. ", " .@@@@@  @@@@@. ", " ......  ...... ",
    "                ",
};

ClassIcon theZoneIcon(kZoneXpm);

// The tool's answer comes first, and the zone's own one serves only when there is no tool. The
// result may be invalid, so callers test it before use.
J::Environment ownEnvironment(const J::Zone& zone) {
  JData* tool = getJData();
  return tool ? tool->environment(zone) : zone.environment();
}

// As QString::arg writes a double by default: format 'g', precision 6.
QString number(float value) { return QStringLiteral("%1").arg(static_cast<double>(value)); }

}  // namespace

ZoneBuilder::ZoneBuilder() { registerWithEditor(this); }
ZoneBuilder::~ZoneBuilder() = default;

QString ZoneBuilder::name() { return QStringLiteral("JtCell"); }

Utils::Ref<TreeItem> ZoneBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new ZoneItem(concept));
}

Utils::Ref<TreeItem> ZoneBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new ZoneItem(object));
}

QString ZoneBuilder::pluralLabel() { return QStringLiteral("Zones"); }
QString ZoneBuilder::label() { return QStringLiteral("Zone"); }
const QPixmap* ZoneBuilder::pixmap() { return theZoneIcon.pixmap(); }
bool ZoneBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> ZoneBuilder::createData() { return Utils::Ref<JObjectData>(new ZoneData); }

Utils::Vector<J::Concept> ZoneBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  const J::Zone zone = J::Zone::cast(object);
  if (!zone.valid()) return concepts;
  if (JObjectItemBuilder* groups = findObjectItemBuilder(J::Group::classType())) {
    // This replaces the whole list, so it has to come before the environment is added. Without a
    // group builder the list starts empty and can hold the environment alone.
    concepts = groups->children(zone.root());
  }
  BusyMark busy;
  const J::Environment environment = ownEnvironment(zone);
  // An environment that is valid but not persistent gets no row; maxScript asks only for validity.
  if (environment.valid() && environment.isPersistent()) concepts.add(J::Concept(environment));
  return concepts;
}

QString ZoneBuilder::detailText(const J::Object&) { return QString(); }
unsigned int ZoneBuilder::classType() { return J::Zone::classType(); }

JPropsDlg* ZoneBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  return new ZonePropDlg(J::Zone::cast(object), readOnly, label(), pixmap(), parent, "ZonePropDlg", modal, {});
}

QStringList ZoneBuilder::maxScript(const J::Object& object) {
  const J::Zone zone = J::Zone::cast(object);
  QString node;
  QString colour;
  QString start;
  QString farClip;
  {
    // The inner block ends the busy mark before the line is put together; the strings are declared
    // outside because they are needed after it.
    BusyMark busy;
    const J::Environment environment = ownEnvironment(zone);
    if (!environment.valid()) return {};
    node = maxNode(QString::fromUtf8(static_cast<const char*>(zone.name())));
    const Maths::Color4b c = environment.fogColor();
    colour = QStringLiteral("fogColor=%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
    start = QStringLiteral("fogStart=%1").arg(number(environment.fogStart()));
    farClip = QStringLiteral("farClip=%1").arg(number(environment.fogEnd()));
  }
  // All four texts are filled in by one call, so a percent sign inside the node name is not taken
  // for a place marker. The line breaks are written as backslash escapes: colour 128,160,255,
  // start 10 and end 250.5 give fogColor=128,160,255\r\nfogStart=10\r\nfarClip=250.5\r\n between
  // the quotes.
  return {QStringLiteral("setUserPropBuffer %1 \"%2\\r\\n%3\\r\\n%4\\r\\n\"").arg(node, colour, start, farClip)};
}

// The proposed name is the source's for a copy, otherwise the tool's suggestion, and stays empty
// without a tool. A refused prompt or a failed creation returns an invalid object.
J::Object ZoneBuilder::createObject(const J::Object& source, const J::Object& parent) {
  QString name;
  if (source.valid()) {
    name = QString::fromUtf8(static_cast<const char*>(source.name()));
  } else if (JData* tool = getJData()) {
    name = tool->suggestName(classType());
  }
  J::Database database;
  // A copy goes by default into the database of its source.
  if (!GetObjectPreRequisites(this, source.valid() ? source : parent, name, database)) return J::Object();
  // The busy mark starts only after the prompt, so it does not cover the time the user takes to
  // answer.
  BusyMark busy;
  const J::Zone made = J::Zone::create(name.toUtf8().constData(), database);
  if (!made.valid()) return J::Object();
  // The creation markup goes on the root group, not on the zone itself.
  Markup::addCreateMarkup(made.root());
  if (source.valid()) ZoneData().copy(source, made);
  return made;
}

bool ZoneBuilder::canCreateUnder(unsigned int) { return false; }
bool ZoneBuilder::showPropertiesOnCreate() { return false; }

// No case is refused, so the reason is never written. The affected list gains one object for each
// child the group builder finds, three children adding three; without that builder or with an
// invalid zone it stays as it was.
bool ZoneBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString&) {
  const J::Zone zone = J::Zone::cast(object);
  JObjectItemBuilder* groups = findObjectItemBuilder(J::Group::classType());
  if (!groups || !zone.valid()) return true;
  const Utils::Vector<J::Concept> concepts = groups->children(zone.root());
  for (unsigned int index = 0; index < concepts.count(); ++index) affected.add(concepts[index].object());
  return true;
}

// This has to run while the zone still exists, since an invalid handle is skipped and its marks
// would then stay.
void ZoneBuilder::prepareDestroy(const J::Object& object) {
  const J::Zone zone = J::Zone::cast(object);
  if (VisManager* marks = getVisManager(); marks && zone.valid()) marks->visualise(false, 0, zone, true, true);
}

}  // namespace JEditor

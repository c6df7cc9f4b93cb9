/*
 * Gives the editor what it needs to list, create, copy, check and destroy groups, and to write
 * their placement as MaxScript. Both ways of making a group ask a prerequisites function for the
 * name and database before anything is created, and return an invalid object when it fails. They
 * create the group under a busy mark and notify the JData tool after that mark has ended. A copy
 * takes its placement from its source through a temporary GroupData. For a destroy, canDestroy
 * collects what is affected and may refuse, while prepareDestroy clears editor state that refers
 * to the group.
 */
#include "group/group_builder.h"

#include <QtCore/QFileInfo>

#include "common/class_icon.h"
#include "common/max_node.h"
#include "group/group_data.h"
#include "group/group_item.h"
#include "group/group_prop_dlg.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/group_pre_requisites.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jmaths/affine4f.h"
#include "jmaths/matrix4f.h"
#include "jserver/list.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// A group: three nodes joined under a fourth.
const char* const kGroupXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #4F9FEF",
    "      ....      ",
    "      .++.      ",
    "      .++.      ",
    "      ....      ",
    "       ..       ",
    "       ..       ",
    "  ............  ",
    "  ..    ..    ..",
    "  ..    ..    ..",
    "....  ....  ....",
    ".++.  .++.  .++.",
    ".++.  .++.  .++.",
    "....  ....  ....",
    "                ",
    "                ",
    "                ",
};

ClassIcon theGroupIcon(kGroupXpm);

// Keeps the order of the list but skips invalid and non-persistent objects, so the result may be
// shorter than the list.
void appendPersistent(Utils::Vector<J::Concept>& concepts, const J::List& objects) {
  for (unsigned int index = 0; index < objects.size(); ++index) {
    const J::Object object = objects.at(index);
    if (object.valid() && object.isPersistent()) concepts.add(J::Concept(object));
  }
}

// The result is null when there is no file handler, so callers test it before use.
Utils::Ref<JFileItem> fileItemOf(const J::Database& database) {
  JFileHandler* files = getJFileHandler();
  return files ? files->itemForDatabase(database) : Utils::Ref<JFileItem>();
}

// Goes by the ending of the file name in either case: scene.j and SCENE.J pass, scene.jml does
// not. The item must not be null.
bool isJFile(const Utils::Ref<JFileItem>& item) {
  return QFileInfo(item->fileName()).suffix().toLower() == QLatin1String("j");
}

// A new group in a JML file may not hang below a group of a writable database file, which a save of the JML
// file could not describe.
bool jmlParentRefused(const J::Database& database, const J::Group& parent) {
  // Only a new group bound for a JML file can be refused; a target whose file is not known, or a
  // missing parent, refuses nothing.
  const Utils::Ref<JFileItem> target = fileItemOf(database);
  if (!target || !parent.valid() || target->kind() != JFileItem::JmlFile) return false;
  const Utils::Ref<JFileItem> above = fileItemOf(J::Database::find(parent));
  // A parent in another JML file or in a read-only database file is let through.
  return above && above->kind() != JFileItem::JmlFile && !above->readOnly();
}

// The zone is tested first, so a group outside every zone is never taken for a root.
bool isZoneRoot(const J::Group& group) { return group.zone().valid() && group.zone().root() == group; }

// MAX's axes: the engine's y up is MAX's z up.
Maths::Affine4f maxAxes() {
  // The x axis keeps its identity value; y is sent to (0, 0, 1) and z to (0, -1, 0), so the point
  // (1, 2, 3) becomes (1, -3, 2). The axes are assigned directly, which is why the rotation flag
  // is added by hand.
  Maths::Affine4f axes;
  axes.setIdentity();
  axes[1] = Maths::Vec3<float>(0.0f, 0.0f, 1.0f);
  axes[2] = Maths::Vec3<float>(0.0f, -1.0f, 0.0f);
  axes.addflags(Maths::kRotated);
  return axes;
}

// As QString::arg writes a double by default.
QString number(float value) { return QStringLiteral("%1").arg(static_cast<double>(value)); }

}  // namespace

GroupBuilder::GroupBuilder() { registerWithEditor(this); }
GroupBuilder::~GroupBuilder() = default;

QString GroupBuilder::name() { return QStringLiteral("JtMover"); }

Utils::Ref<TreeItem> GroupBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new GroupItem(concept));
}

Utils::Ref<TreeItem> GroupBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new GroupItem(object));
}

QString GroupBuilder::pluralLabel() { return QStringLiteral("Groups"); }
QString GroupBuilder::label() { return QStringLiteral("Group"); }
const QPixmap* GroupBuilder::pixmap() { return theGroupIcon.pixmap(); }
bool GroupBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> GroupBuilder::createData() { return Utils::Ref<JObjectData>(new GroupData); }

// Reads direct children only. The tree rows and the list of affected objects in canDestroy both
// depend on this result; an object that is no group gives an empty list.
Utils::Vector<J::Concept> GroupBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Group group = J::Group::cast(object);
  if (!group.valid()) return concepts;
  appendPersistent(concepts, group.children(0));
  appendPersistent(concepts, group.instances());
  return concepts;
}

QString GroupBuilder::detailText(const J::Object&) { return QString(); }
unsigned int GroupBuilder::classType() { return J::Group::classType(); }

JPropsDlg* GroupBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                bool readOnly) {
  return new GroupPropDlg(J::Group::cast(object), readOnly, label(), pixmap(), parent, "GroupPropDlg", modal, {});
}

// A valid source takes precedence: its name becomes the proposal and its own parent the place of
// the copy. The parent argument then serves only the prerequisites call.
J::Object GroupBuilder::createObject(const J::Object& source, const J::Object& parent) {
  QString name;
  J::Group under;
  if (source.valid()) {
    name = QString::fromUtf8(static_cast<const char*>(source.name()));
    under = J::Group::cast(source).parent();
  } else {
    if (JData* tool = getJData()) name = tool->suggestName(classType());
    under = J::Group::cast(parent);
  }
  J::Database database;
  // Runs before anything is created, so a failure here leaves the scene untouched.
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  J::Group made;
  {
    BusyMark busy;
    if (jmlParentRefused(database, under)) {
      Prompter::information(nullptr, QStringLiteral("Can't create Group"),
                            QStringLiteral("You cannot create a Group in a JML file if its parent Group is in a "
                                           "writable J file"));
      return J::Object();
    }
    made = J::Group::create(name.toUtf8().constData(), under, database);
    // The copy carries over the placement but not the parent, because the new group was already
    // created in its final place.
    if (made.valid() && source.valid()) GroupData().copy(source, made);
  }
  if (JData* tool = getJData()) tool->onObjectChanged(under);
  return made;
}

bool GroupBuilder::canCreateUnder(unsigned int parentClassType) { return parentClassType == J::Group::classType(); }

bool GroupBuilder::showPropertiesOnCreate() { return false; }

// Fills the affected list with direct children and instances before the file checks, so the list
// is filled even when those checks refuse. Only the zone root is refused earlier, with nothing
// added.
bool GroupBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  const J::Group group = J::Group::cast(object);
  if (isZoneRoot(group)) {
    reason = QStringLiteral("You cannot destroy the Zone root group separately. Destroy the Zone instead.");
    return false;
  }
  const Utils::Vector<J::Concept> concepts = children(object);
  for (unsigned int index = 0; index < concepts.count(); ++index) affected.add(concepts[index].object());
  JData* tool = getJData();
  if (!tool) return true;
  const J::Database own = tool->database(group);
  const J::Database above = tool->database(group.parent());
  // The file rule matters only where the link to the parent crosses from one database to another.
  if (own == above) return true;
  const Utils::Ref<JFileItem> ownFile = fileItemOf(own);
  const Utils::Ref<JFileItem> parentFile = fileItemOf(above);
  // Without a known file on both sides there is nothing to judge, and the destroy is allowed.
  if (!ownFile || !parentFile) return true;
  // For example, a group in a.j below a parent in a read-only b.j is refused; with b.j writable,
  // or with either file a JML file, it is allowed.
  if (isJFile(ownFile) && isJFile(parentFile) && parentFile->readOnly()) {
    reason = QStringLiteral("Group's parent is in a read-only J file");
    return false;
  }
  return true;
}

void GroupBuilder::prepareDestroy(const J::Object& object) {
  const J::Group group = J::Group::cast(object);
  if (!group.valid()) return;
  Controller* controller = getController();
  // The active group is reset only when it is this very group, so work in another group is not
  // disturbed.
  if (controller && controller->activeGroup() == group) controller->setActiveGroup(J::Group());
  if (VisManager* marks = getVisManager()) marks->visualise(false, 0, group, true, true, true);
}

// Reads the placement relative to the zone's root, mirrors it along z, turns it into MAX's axes
// and prints the resulting quaternion and translation. The rotation line comes first, then the
// position line.
QStringList GroupBuilder::maxScript(const J::Object& object) {
  const J::Group group = J::Group::cast(object);
  Maths::Vec3<float> position;
  Maths::Quat4f rotation;
  {
    BusyMark busy;
    const J::Group root = group.zone().root();
    position = group.position(root);
    rotation = group.orientation(root);
  }
  // Mirroring along z changes the handedness: a position (1, 2, 3) becomes (1, 2, -3), and the
  // matching rotation has its quaternion x and y negated while z and w stay. The three sign
  // changes belong together; dropping one would make rotation and position disagree.
  rotation.x = -rotation.x;
  rotation.y = -rotation.y;
  position.z = -position.z;
  Maths::Affine4f placed;
  placed.setIdentity();
  placed.setRotation(rotation);
  placed.addTranslation(position);
  Maths::Affine4f inMax;
  inMax.mult(placed, maxAxes());
  Maths::Vec3<float> maxPosition;
  inMax.getTranslation(maxPosition);
  const Maths::Quat4f maxRotation(inMax, false);
  const QString node = maxNode(QString::fromUtf8(static_cast<const char*>(group.name())));
  // All values go into one arg call, so a percent sign followed by a digit in the node name is not
  // taken for a further placeholder.
  return {QStringLiteral("%1.rotation = (quat %2 %3 %4 %5)")
              .arg(node, number(maxRotation.x), number(maxRotation.y), number(maxRotation.z), number(maxRotation.w)),
          QStringLiteral("%1.position = [%2, %3, %4]")
              .arg(node, number(maxPosition.x), number(maxPosition.y), number(maxPosition.z))};
}

J::Object GroupBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  Maths::Vec3<float> position;
  QString name;
  J::Database database;
  J::Zone zone;
  // Fills the position, name, database and zone that the rest of the method relies on.
  if (!GetGroupPreRequisites(pick, group, position, name, database, zone)) return J::Object();
  JData* tool = getJData();
  const J::Group root = tool ? tool->creationRoot(zone) : J::Group();
  // This also covers a missing tool, which leaves the root invalid, so the tool can be used below
  // without another test.
  if (!root.valid()) return J::Object();
  J::Group made;
  {
    BusyMark busy;
    made = J::Group::create(name.toUtf8().constData(), root, database);
    // The position is given relative to the zone's root, whereas the parent is the creation root,
    // which may be a different group; hence the explicit frame.
    if (made.valid()) made.setPosition(position, zone.root());
  }
  if (made.valid()) tool->objectCreated(made, true);
  return made;
}

}  // namespace JEditor

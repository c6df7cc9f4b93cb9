/*
 * Answers the editor's questions about cameras and makes the objects that belong to them: rows,
 * snapshots, visualisers, dialogs and MaxScript lines. Creation and destruction are passed to
 * shared instance functions; for creation, kCameraKind supplies the camera-specific steps.
 * Registration happens in the constructor.
 */
#include "camera/camera_builder.h"

#include <QtCore/QStringList>

#include "camera/camera_data.h"
#include "camera/camera_item.h"
#include "camera/camera_prop_dlg.h"
#include "camera/camera_visualiser.h"
#include "common/class_icon.h"
#include "common/max_node.h"
#include "instance/instance_creation.h"
#include "instance/instance_hier_pp_impl.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/j_camera_helpers.h"
#include "jserver/camera.h"

namespace JEditor {

namespace {

// A film camera: two reels above the body, the lens to the right, the stand below.
const char* const kCameraXpm[] = {
    "16 16 45 1",
    "  c None",
    "! c #7D9AC4",
    "# c #7B96BF",
    "$ c #7892BA",
    "% c #6C84A8",
    "& c #6980A3",
    "' c #667C9E",
    "( c #758FB6",
    ") c #728BB1",
    "* c #63799A",
    "+ c #607595",
    ", c #272727",
    "- c #6F87AC",
    ". c #212121",
    "/ c #5C7190",
    "0 c #5A6E8C",
    "1 c #58657E",
    "2 c #56627B",
    "3 c #546078",
    "4 c #515D74",
    "5 c #4F5A71",
    "6 c #4D586E",
    "7 c #4A556A",
    "8 c #485267",
    "9 c #465064",
    ": c #434D60",
    "; c #22344E",
    "< c #21324B",
    "= c #414A5D",
    "> c #243651",
    "? c #203048",
    "@ c #3F485A",
    "A c #1E2E45",
    "B c #3C4556",
    "C c #1D2C42",
    "D c #3A4253",
    "E c #1C2A3E",
    "F c #384050",
    "G c #1A283C",
    "H c #606060",
    "I c #4C4C4C",
    "J c #5A5A5A",
    "K c #464646",
    "L c #535353",
    "M c #3F3F3F",
    "                ",
    "  !#$   %&'     ",
    " !#$() %&'*+    ",
    " #$,)- &'.+/    ",
    " $()-% '*+/0    ",
    "  )-%   +/0     ",
    " 123456789:  ;< ",
    " 23456789:=>;<? ",
    " 3456789:=@;<?A ",
    " 456789:=@B<?AC ",
    " 56789:=@BD?ACE ",
    " 6789:=@BDF  EG ",
    "    H     I     ",
    "   H J   I K    ",
    "  H   L I   M   ",
    "                ",
};

ClassIcon theCameraIcon(kCameraXpm);

// How the engine makes, finds and copies cameras.
const GeomlessKind kCameraKind = {
    [](const char* name, const J::Group& group, const J::Database& database) -> J::Instance {
      // The first of three functions that let the shared creation code work without knowing the
      // camera type: make one by name, group and database, turn a general object into a camera,
      // and copy the properties. The copy goes through a temporary CameraData, so a property
      // missing from that snapshot would be missing from copied cameras too.
      return J::Camera::create(name, group, database);
    },
    [](const J::Object& object) -> J::Instance { return J::Camera::cast(object); },
    [](const J::Object& source, const J::Object& made) { CameraData().copy(source, made); }};

// As QString::arg(double) writes it: six significant digits, as printf's "%g".
QString number(float value) { return QString::number(double(value), 'g', 6); }

// The engine's name is read as UTF-8, so names beyond ASCII survive the way into the script.
QString nameText(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

}  // namespace

CameraBuilder::CameraBuilder() { registerWithEditor(this); }
CameraBuilder::~CameraBuilder() = default;

QString CameraBuilder::name() { return QStringLiteral("JtCameraInstance"); }

Utils::Ref<TreeItem> CameraBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new CameraItem(concept));
}

// Hands the object straight to the row's constructor, without making a concept first as the
// show-only builders do.
Utils::Ref<TreeItem> CameraBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new CameraItem(object));
}

QString CameraBuilder::pluralLabel() { return QStringLiteral("Cameras"); }
QString CameraBuilder::label() { return QStringLiteral("Camera"); }
const QPixmap* CameraBuilder::pixmap() { return theCameraIcon.pixmap(); }
// False, unlike the show-only builders: a camera is an instance that sits in a group.
bool CameraBuilder::isAsset() { return false; }
// Each call gives a new, unfilled snapshot; its fields hold their defaults until read is called.
Utils::Ref<JObjectData> CameraBuilder::createData() { return Utils::Ref<JObjectData>(new CameraData); }
QString CameraBuilder::detailText(const J::Object&) { return QString(); }
unsigned int CameraBuilder::classType() { return J::Camera::classType(); }

Utils::Ref<Visualiser> CameraBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new CameraVisualiser(type, visualisee));
}

JPropsDlg* CameraBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                 bool readOnly) {
  // Declared outside the block because the dialog needs both values, while the busy mark must end
  // before the dialog is built.
  J::Camera camera;
  bool stored = false;
  {
    BusyMark busy;
    camera = J::Camera::cast(object);
    // Validity is tested first. An invalid camera counts as not stored, so its dialog is made
    // without the flag for changing the group.
    stored = camera.valid() && camera.isPersistent();
  }
  // A camera has no geometry; only a stored one may move to another group.
  const unsigned int options =
      InstanceHierPPImpl::kNoGeom | (stored ? unsigned(InstanceHierPPImpl::kGroupChangeable) : 0u);
  return new CameraPropDlg(camera, Utils::Vector<JObjectItemBuilder*>(), options, readOnly, label(), pixmap(),
                           parent, "CameraPropDlg", modal, {});
}

// The same kind table serves here and in createAtPickPoint, so a camera made either way goes
// through the same three functions.
J::Object CameraBuilder::createObject(const J::Object& source, const J::Object& parent) {
  return createGeomlessInstance(this, kCameraKind, source, parent);
}

// The decision rests on the class number alone; no particular group is examined.
bool CameraBuilder::canCreateUnder(unsigned int parentClassType) { return isGroupClass(parentClassType); }
bool CameraBuilder::showPropertiesOnCreate() { return true; }

// Both this check and prepareDestroy use the rules shared by instances; nothing is added for
// cameras.
bool CameraBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyInstance(object, affected, reason);
}

void CameraBuilder::prepareDestroy(const J::Object& object) { prepareDestroyInstance(object); }

J::Object CameraBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  return createGeomlessInstanceAtPick(this, kCameraKind, pick, group, "Create Camera");
}

// Each line sets one property of the same node. Manual clipping is switched on because 3ds Max
// heeds nearClip and farClip only then. Numbers carry six significant digits, so a far clip of
// 1234567 is written as 1.23457e+06.
QStringList CameraBuilder::maxScript(const J::Object& object) {
  BusyMark busy;
  const J::Camera camera = J::Camera::cast(object);
  const QString node = maxNode(nameText(camera));
  // Kept in a variable because it is needed twice: as the near clip and as the distance of the
  // view window.
  const float frontClip = camera.frontClip();
  // The window lies on the front plane, so its size means an angle only together with that
  // distance. A window from -1 to 1 spans 90 degrees at distance 1, but about 53 degrees at
  // distance 2.
  const float fov = JCameraHelpers::frustumToFov(camera.frustumScreen(), frontClip);
  // One pass over each template, so that a "%" in the name is never taken for a place of the number.
  return {QStringLiteral("%1.clipManually = true").arg(node),
          QStringLiteral("%1.nearClip = %2").arg(node, number(frontClip)),
          QStringLiteral("%1.farClip = %2").arg(node, number(camera.farClip())),
          QStringLiteral("%1.fov = %2").arg(node, number(fov))};
}

}  // namespace JEditor

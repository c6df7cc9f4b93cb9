/*
 * Serves lights to the editor: their tree items, visualisers, property dialogs, creation, cloning,
 * deletion and script export. Creation has two paths: under a group it makes an instance of a
 * light through InstanceBuilder, otherwise the light itself as an asset through kLightKind.
 * Copying goes through LightData in both kLightKind and clone, so the two carry over the same
 * settings. On deletion, canDestroy answers first and prepareDestroy then clears the marks that
 * would still refer to the light.
 */
#include "light/light_builder.h"

#include <cmath>

#include "common/class_icon.h"
#include "common/max_node.h"
#include "common/object_creation.h"
#include "geom/can_destroy_geom.h"
#include "instance/instance_builder.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_tool.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "light/light_data.h"
#include "light/light_item.h"
#include "light/light_prop_dlg.h"
#include "light/light_visualiser.h"
#include "log_category.h"

namespace JEditor {

namespace {

// A light: a glowing bulb on its screw cap, three rays about it.
const char* const kLightXpm[] = {
    "16 16 28 1",       "  c None",         ". c #303030",      "+ c #505050",      "@ c #606060",
    "# c #909090",      "$ c #C0C0C0",      "% c #FF9332",      "& c #FF993C",      "* c #FF9F46",
    "= c #FFA550",      "- c #FFAB5A",      "; c #FFB164",      "> c #FFB76E",      ", c #FFBD78",
    "' c #FFC382",      ") c #FFC98C",      "! c #FFCF96",      "~ c #FFD5A0",      "{ c #FFDBAA",
    "] c #FFE1B4",      "^ c #FFE7BE",      "/ c #FFEDC8",      "( c #FFF3D2",      "_ c #FFF9DC",
    ": c #FFFFE6",      "< c #FFFF00",      "[ c #FFEF00",      "} c #FFDF00",      " <              ",
    "     ''''>;   [ ", "    )!~~!'>-    ", "   )~]^]{!';=   ", "   !{^((^~)>=   ", "  ,!{/:_^~)>-&  ",
    "} ,){^//]~'>=&  ", "  >'!{]{~),;*%  ", "   >')!!)'>-&   ", "   ->,,,,;-*%   ", "    --;;-=*%    ",
    "     +$$$$+     ", "     +####+     ", "     +$$$$+     ", "     +@@@@+     ", "      ....      ",
};

ClassIcon theLightIcon(kLightXpm);

// Twice the factor from radians to degrees, as single precision has it one step below 360/pi.
constexpr float kAngleToMax = 114.591552734375f;
// Serves intensities and angles in radians alike; 0.001 radians is about 0.06 degrees.
constexpr float kTolerance = 0.001f;

// As QString::arg writes a double by default: format 'g', precision 6.
QString number(float value) { return QStringLiteral("%1").arg(static_cast<double>(value)); }

// Drops the marks of both kinds that show the light on one instance.

const AssetKind kLightKind = {
    [](const char* name, const J::Database& database) -> J::Object { return J::Light::create(name, database); },
    [](const J::Object& source, const J::Object& made) { LightData().copy(source, made); }};

}  // namespace

// Making the builder is enough to make it known to the editor; no separate call is needed.
LightBuilder::LightBuilder() { registerWithEditor(this); }
LightBuilder::~LightBuilder() = default;

QString LightBuilder::name() { return QStringLiteral("JtLight"); }

Utils::Ref<TreeItem> LightBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new LightItem(concept));
}

Utils::Ref<TreeItem> LightBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new LightItem(object));
}

QString LightBuilder::pluralLabel() { return QStringLiteral("Lights"); }
QString LightBuilder::label() { return QStringLiteral("Light"); }
const QPixmap* LightBuilder::pixmap() { return theLightIcon.pixmap(); }
bool LightBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> LightBuilder::createData() { return Utils::Ref<JObjectData>(new LightData); }
// A light is a leaf in the tree.
Utils::Vector<J::Concept> LightBuilder::children(const J::Object&) { return {}; }
QString LightBuilder::detailText(const J::Object&) { return QString(); }
unsigned int LightBuilder::classType() { return J::Light::classType(); }

Utils::Ref<Visualiser> LightBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  return Utils::Ref<Visualiser>(new LightVisualiser(type, &visualisee));
}

J::Object LightBuilder::createObject(const J::Object& source, const J::Object& parent) {
  // Only a call with no source and a group as parent makes an instance. With a source, even under
  // a group, the light is created as an asset and receives the source's data.
  if (const J::Group group = J::Group::cast(parent); !source.valid() && group.valid()) {
    return InstanceBuilder::instance().createInstanceInGroup(group, classType());
  }
  return createAsset(this, kLightKind, source, parent);
}

bool LightBuilder::canCreateUnder(unsigned int parentClassType) { return parentClassType == J::Group::classType(); }
// Says "instance of" because creating under a group places an instance there, not a bare light.
QString LightBuilder::createPrefix(unsigned int) { return QStringLiteral("instance of "); }
bool LightBuilder::showPropertiesOnCreate() { return true; }

bool LightBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyGeom(object, affected, reason);
}

// The marks have to go while the light still exists, since they are found through it.
void LightBuilder::prepareDestroy(const J::Object& object) { dropGeomMarks(J::Light::cast(object)); }

JPropsDlg* LightBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  // Declared outside the block so that the busy mark covers the cast alone and is gone before the
  // dialog is built.
  J::Light light;
  {
    BusyMark busy;
    light = J::Light::cast(object);
  }
  return new LightPropDlg(light, readOnly, label(), pixmap(), parent, "LightPropDlg", modal, {});
}

// The distance at which the light has fallen to intensity 1, taking intensity as origin / (1 + k *
// d * d) with k set so that it equals atRadius at the radius. For origin 3, atRadius 0.5 and
// radius 10, t is 2 * 100 * 0.5 / 2.5 = 40 and the distance about 6.32. Gives 0 where there is no
// such distance.
float LightBuilder::unitIntensityDistance(float origin, float atRadius, float radius) {
  // An origin up to about 1.009 counts as not above 1: 1.005 gives 0, while 1.02 goes on.
  if (1.01f - origin - kTolerance >= 0.0f) return 0.0f;
  // Equal intensities mean no falloff, and the division below would be by zero.
  if (std::fabs(origin - atRadius) <= kTolerance) return 0.0f;
  const float t = (origin - 1.0f) * radius * radius * atRadius / (origin - atRadius);
  // Happens for a zero radius, for an intensity at the radius of zero or less, and for one greater
  // than at the origin; the square root needs a positive value.
  if (t <= 0.0f) return 0.0f;
  return std::sqrt(t);
}

// Returns one assignment per line for the light's node in the script. The light itself is only
// read.
QStringList LightBuilder::maxScript(const J::Object& object) {
  BusyMark busy;
  const J::Light light = J::Light::cast(object);
  const QString node = maxNode(QString::fromUtf8(static_cast<const char*>(light.name())));
  const Maths::Color4b colour(light.color());
  // Used both as the end of the near range and the start of the far one, so the two meet without a
  // gap. When it is 0 the far range begins at the light.
  const float d1 = unitIntensityDistance(light.intensityO(), light.intensityR(), light.radius());
  QStringList lines = {
      QStringLiteral("%1.rgb = color %2 %3 %4")
          .arg(node, QString::number(colour.red()), QString::number(colour.green()), QString::number(colour.blue())),
      QStringLiteral("%1.multiplier = %2").arg(node, number(light.intensityO())),
      QStringLiteral("%1.nearAttenStart = 0").arg(node),
      QStringLiteral("%1.nearAttenEnd = %2").arg(node, number(d1)),
      QStringLiteral("%1.farAttenStart = %2").arg(node, number(d1)),
      QStringLiteral("%1.farAttenEnd = %2").arg(node, number(light.radius())),
  };
  const float inner = light.minAngle();
  const float outer = light.maxAngle();
  // Two angles near zero mean a light without a cone, and its lines are left out. If either is
  // set, both are written: an inner angle of 0.5 radians gives a hotspot of 57.2958.
  if (std::fabs(inner) > kTolerance || std::fabs(outer) > kTolerance) {
    lines.append(QStringLiteral("%1.hotspot = %2").arg(node, number(inner * kAngleToMax)));
    lines.append(QStringLiteral("%1.falloff = %2").arg(node, number(outer * kAngleToMax)));
  }
  return lines;
}

bool LightBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // Compares for the exact class, so instance kinds with a class type of their own are refused.
  return instanceClassType == J::Instance::classType();
}

J::Object LightBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  // Picking a point makes a group and an instance in it, as a light has no place in the scene by
  // itself.
  return InstanceBuilder::instance().createGroupAndInstance(pick, group, classType());
}

QString LightBuilder::pickPointPrefix() { return QStringLiteral("instance of "); }

// Copies a light under a new name into the given database. Each failure gives an empty object; all
// but an empty source are logged too.
J::Object LightBuilder::clone(const J::Object& source, const QString& name, const J::Database& database) {
  if (!source.valid()) return J::Object();
  const J::Light original = J::Light::cast(source);
  if (!original.valid()) {
    JEJDATA_ERROR("Can't clone object '%s' - it is not a light.", static_cast<const char*>(source.name()));
    return J::Object();
  }
  // Kept in a local because the pointers from constData are used in the calls below and must not
  // outlive the bytes.
  const QByteArray wanted = name.toUtf8();
  // The search is given no database, so a light found by this name stops the clone whichever
  // database it was meant for.
  if (J::Light::find(wanted.constData()).valid()) {
    JEJDATA_ERROR("Can't clone light - a light called '%s' already exists", wanted.constData());
    return J::Object();
  }
  BusyMark busy;
  const J::Light made = J::Light::create(wanted.constData(), database);
  if (!made.valid()) {
    JEJDATA_ERROR("Failed to create clone light '%s'", wanted.constData());
    return J::Object();
  }
  // Creation sets only the name and the database; the settings follow here, once the new light is
  // known to be valid.
  LightData().copy(original, made);
  return made;
}

}  // namespace JEditor

/*
 * Walks the engine's portal instances on a click and reports what it finds through Prompter boxes.
 * The walk hands each valid instance to checkPortal, which compares the portal with its neighbour
 * and that neighbour's zone, the zone being found through the instance's group. No result is kept
 * between portals or clicks: the boxes are the only output, and a closing one gives the count.
 */
#include "portalcheck/portal_check_builder.h"

#include "common/class_icon.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jserver/group.h"
#include "jserver/object_iterator.h"
#include "jserver/portal.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// Two doorways and the arrow between them.
const char* const kPortalCheckXpm[] = {
    "16 16 4 1",        "  c None",         ". c #303030",      "+ c #7F9FDF",      "@ c #DF3F3F",
    "                ", " ....      .... ", " .++.      .++. ", " .++.      .++. ", " .++.  @   .++. ",
    " .++.  @@  .++. ", " .++.@@@@@ .++. ", " .++.@@@@@@.++. ", " .++.@@@@@ .++. ", " .++.  @@  .++. ",
    " .++.  @   .++. ", " .++.      .++. ", " .++.      .++. ", " ....      .... ", "                ",
    "                ",
};

ClassIcon theIcon(kPortalCheckXpm);

// An object without a name is shown as "<unnamed>", so that the quotes in the messages are never
// empty.
QString nameOr(const J::Object& object) {
  const QString name = QString::fromUtf8(static_cast<const char*>(object.name()));
  return name.isEmpty() ? QStringLiteral("<unnamed>") : name;
}

void tell(const QString& caption, const QString& text) { Prompter::information(nullptr, caption, text); }

// The zone of the instance's group; invalid when it is in none.
J::Zone zoneOf(const J::Instance& instance) {
  const J::Group group = instance.group();
  return group.valid() ? group.zone() : J::Zone();
}

// Shows one box at most, for the first test that applies. The order matters: the later tests need
// a valid neighbour, and a portal that is its own neighbour would also pass as two portals in one
// zone, so that case is settled before the zones are compared.
void checkPortal(const J::PortalInstance& portal) {
  const QString name = nameOr(portal);
  const J::PortalInstance neighbour = portal.neighbour();
  if (!neighbour.valid()) {
    // The stored name tells the two cases apart. Portal 'A' with no neighbour object but the
    // stored name 'B' gets the milder text naming both; with an empty stored name it is called
    // abnormal.
    const QString stored = QString::fromUtf8(static_cast<const char*>(portal.neighbourName()));
    if (stored.isEmpty()) {
      tell(QStringLiteral("No neighbour"),
           QStringLiteral("Portal '%1' has no neighbour object and doesn't refer to a portal by name. This is abnormal.")
               .arg(name));
    } else {
      tell(QStringLiteral("No neighbour"),
           QStringLiteral("Portal '%1' has no neighbour object, but refers to portal '%2' - this is normalif the "
                          "neighbour is in a different J file")
               .arg(name, stored));
    }
    return;
  }
  if (neighbour == portal) {
    tell(QStringLiteral("Bad portal"), QStringLiteral("Portal '%1' refers to itself. This is an ERROR.").arg(name));
    return;
  }
  // Two portals in no zone are not in the same zone.
  const J::Zone zone = zoneOf(portal);
  // Two portals that name each other are both met by the walk, so such a pair in one zone is
  // reported twice, once from either side.
  if (zone.valid() && zone == zoneOf(neighbour)) {
    tell(QStringLiteral("Bad portal"),
         QStringLiteral("Portal '%1' and neighbour '%2' are both in the same zone '%3'. This is an ERROR.")
             .arg(name, nameOr(neighbour), QString::fromUtf8(static_cast<const char*>(zone.name()))));
  }
}

}  // namespace

PortalCheckBuilder::PortalCheckBuilder() { registerWithEditor(this); }

QString PortalCheckBuilder::name() { return QStringLiteral("vesk/j_data/portalcheck"); }
QString PortalCheckBuilder::text() { return QStringLiteral("Portal checker"); }
QString PortalCheckBuilder::menuText() { return QStringLiteral("Portal checker"); }
QString PortalCheckBuilder::toolTip() { return QStringLiteral("Check portal pairs for validity"); }
// The manager only reads the icon.
QPixmap* PortalCheckBuilder::pixmap() { return const_cast<QPixmap*>(theIcon.pixmap()); }
bool PortalCheckBuilder::initiallyEnabled() { return true; }

// Runs through the whole class in one go; with no portals only the closing box appears, with a
// count of 0.
void PortalCheckBuilder::clicked() {
  unsigned int count = 0;
  for (J::ObjectIterator at = J::ObjectIterator::create(J::PortalInstance::classType()); at.valid(); at.next()) {
    // Counted before the cast is tested, so the closing figure includes invalid objects: five
    // found, one of them invalid, still gives 5.
    ++count;
    const J::PortalInstance portal = J::PortalInstance::cast(at.current());
    if (portal.valid())
      checkPortal(portal);
    else
      tell(QStringLiteral("Invalid portal"), QStringLiteral("Invalid portal object found in search"));
  }
  tell(QStringLiteral("Complete"), QStringLiteral("Completed Portal check of %1 portals").arg(count));
}

}  // namespace JEditor

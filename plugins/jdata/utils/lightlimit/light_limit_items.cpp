/*
 * Forms the three levels of the checker's tree and their printed text. A count row takes its
 * colour from the dialog's limits when it is made; its instance rows copy that colour, and their
 * light rows copy it with a change for lights outside the camera's zone. Colours are not updated
 * later, so a changed limit requires new rows, which the dialog's rebuild supplies.
 */
#include "lightlimit/light_limit_items.h"

#include <QtGui/QBrush>
#include <QtGui/QIcon>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jserver/group.h"
#include "lightlimit/light_limit_dlg_impl.h"

namespace JEditor {

namespace {

// Instance, Geom, Zone.
constexpr int kColumns = 3;

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

J::Zone zoneOf(const J::Instance& instance) { return instance.group().zone(); }

// The object's name with its builder's icon in the column.
void showObject(QTreeWidgetItem& row, int column, const J::Object& object) {
  row.setText(column, nameOf(object));
  // A class without a builder, or a builder without an icon, still gets its name.
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  const QPixmap* icon = builder ? builder->pixmap() : nullptr;
  if (icon) row.setIcon(column, QIcon(*icon));
}

// "Label:name, ", without the label where no builder serves the class.
QString printPart(const J::Object& object) {
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  const QString label = builder ? builder->label() + QLatin1Char(':') : QString();
  return label + nameOf(object) + QStringLiteral(", ");
}

void paintText(QTreeWidgetItem& row, const QColor& colour) {
  for (int column = 0; column < kColumns; ++column) row.setForeground(column, QBrush(colour));
}

}  // namespace

// A count on a limit belongs to the milder band. With hard 8 and advised 4, 9 is dark red, 5 to 8
// are olive and 4 is green.
QColor LightCountItem::countColour(unsigned int count, unsigned int hardLimit, unsigned int advisedLimit) {
  if (count > hardLimit) return QColor(128, 0, 0);
  if (count > advisedLimit) return QColor(128, 128, 0);
  return QColor(0, 128, 0);
}

LightCountItem::LightCountItem(QTreeWidget* parent, unsigned int count, const LightLimitDlgImpl& dialog)
    : QTreeWidgetItem(parent), count_(count), dialog_(dialog) {
  setText(0, QStringLiteral("%1 lights").arg(count));
  paintText(*this, colour());
}

LightCountItem::~LightCountItem() = default;

QColor LightCountItem::colour() const {
  return countColour(count_, dialog_.hardLimit(), dialog_.advisedLimit());
}

// Zero-padding to six digits makes text order match number order: 9 becomes "000009" and sorts
// before "000012", whereas plain "9" would sort after "12".
QString LightCountItem::key() const { return QString::asprintf("%6.6u", count_); }

bool LightCountItem::operator<(const QTreeWidgetItem& other) const {
  if (const auto* counted = dynamic_cast<const LightCountItem*>(&other)) return key() < counted->key();
  return QTreeWidgetItem::operator<(other);
}

IItem::IItem(QTreeWidgetItem* parent, const J::Instance& instance) : QTreeWidgetItem(parent), instance_(instance) {
  showObject(*this, 0, instance);
  if (const J::Geom geom = instance.geom(); geom.valid()) showObject(*this, 1, geom);
  if (const J::Zone zone = zoneOf(instance); zone.valid()) setText(2, nameOf(zone));
}

IItem::~IItem() = default;

QString IItem::printText() const {
  QString text = printPart(instance_);
  if (const J::Geom geom = instance_.geom(); geom.valid()) text += printPart(geom);
  // The zone closes the line, so it takes no separator after it.
  if (const J::Zone zone = zoneOf(instance_); zone.valid()) text += QStringLiteral("Zone:") + nameOf(zone);
  return text;
}

LitInstanceItem::LitInstanceItem(LightCountItem* parent, const J::Instance& instance,
                                 const Utils::Vector<J::Instance>& lights, const J::Zone& cameraZone)
    : IItem(parent, instance) {
  const QColor colour = parent->colour();
  paintText(*this, colour);
  // Each new row is owned by this one through its parent argument, so the pointer need not be
  // kept.
  for (uint32_t i = 0; i < lights.count(); ++i) new LightInstanceItem(this, lights[i], colour, cameraZone);
}

LitInstanceItem::~LitInstanceItem() = default;

LightInstanceItem::LightInstanceItem(LitInstanceItem* parent, const J::Instance& light, const QColor& colour,
                                     const J::Zone& cameraZone)
    : IItem(parent, light) {
  QColor shown = colour;
  // Only blue changes, so the band stays recognisable: dark red (128, 0, 0) turns purple (128, 0,
  // 128) and green (0, 128, 0) turns teal (0, 128, 128).
  if (zoneOf(light) != cameraZone) shown.setBlue(128);
  paintText(*this, shown);
}

LightInstanceItem::~LightInstanceItem() = default;

}  // namespace JEditor

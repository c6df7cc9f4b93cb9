/*
 * Flattens a property bag into separate text and number entries of the configuration store and
 * rebuilds a bag from them. Writer and reader walk the same numbered entries and recurse into
 * nested bags with the prefix extended by the entry's key. Both build their keys through the same
 * helpers, so the two directions have to change together.
 */
#include "prefs_store.h"

#include "jsys/config.h"

namespace JEditor {

namespace {

constexpr const char kBagMarker[] = "__BAG__";
constexpr int32_t kTextSize = 2048;

QByteArray key(const QString& prefix, const QString& suffix) { return QStringLiteral("%1.%2").arg(prefix, suffix).toUtf8(); }
QByteArray attrKey(const QString& prefix, int i) { return QStringLiteral("%1.Attr%2").arg(prefix).arg(i).toUtf8(); }
QByteArray valueKey(const QString& prefix, int i) { return QStringLiteral("%1.Value%2").arg(prefix).arg(i).toUtf8(); }

bool readText(const QByteArray& name, QString& text) {
  char buffer[kTextSize];
  if (JIF_GetConfigString(name.constData(), buffer, sizeof buffer) != 0) return false;
  text = QString::fromUtf8(buffer);
  return true;
}

}  // namespace

QString appPrefsPrefix(const QString& path) { return QStringLiteral("%1.%2").arg(QStringLiteral("JEditor.Preferences"), path); }

void writeBagToStore(const QString& prefix, const Utils::Ref<PropertyBag>& bag) {
  int32_t i = 0;
  for (Utils::Ref<PropertyBagIterator> at = bag->iterator(); at->valid(); at->next(), ++i) {
    const QString entry = at->key();
    const bool nested = at->item()->isBag();
    if (nested) writeBagToStore(QStringLiteral("%1.%2").arg(prefix, entry), at->bag());
    JIF_PutConfigString(attrKey(prefix, i).constData(), entry.toUtf8().constData());
    JIF_PutConfigString(valueKey(prefix, i).constData(), nested ? kBagMarker : at->stringValue().toUtf8().constData());
  }
  // Here i equals the number of entries written: keys a and b use the numbers 0 and 1 and give
  // Size 2. An empty bag still writes Size 0, so it reads back as an empty bag and not as a
  // missing one.
  JIF_PutConfigNumber(key(prefix, QStringLiteral("Size")).constData(), i);
}

Utils::Ref<PropertyBag> readBagFromStore(const QString& prefix) {
  int32_t size = 0;
  if (JIF_GetConfigNumber(key(prefix, QStringLiteral("Size")).constData(), &size) != 0) return {};
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  for (int32_t i = 0; i < size; ++i) {
    QString entry;
    QString value;
    // The index still advances past an unreadable entry, so the entries after it are read under
    // their own numbers.
    if (!readText(attrKey(prefix, i), entry) || !readText(valueKey(prefix, i), value)) continue;
    const QByteArray name = entry.toUtf8();
    if (value == QLatin1String(kBagMarker)) {
      const Utils::Ref<PropertyBag> nested = readBagFromStore(QStringLiteral("%1.%2").arg(prefix, entry));
      if (nested) bag->setBag(name.constData(), nested);
    } else {
      bag->setString(name.constData(), value.toUtf8().constData());
    }
  }
  return bag;
}

}  // namespace JEditor

/*
 * Small helpers for file name extensions and for text in the configuration store.
 */
#include "jemanager/mgr_utils.h"

#include "jsys/config.h"
#include "log_category.h"

namespace JEditor {

namespace {

constexpr int32_t kConfigTextSize = 2048;

}  // namespace

// The test ignores case and the added suffix is lower case: with extension "TXT", "a" becomes
// "a.txt" and "b.Txt" stays as it is.
void MgrUtils::makeNameValid(QString& name, const QString& extension) {
  const QString suffix = (QStringLiteral(".") + extension).toLower();
  if (!name.toLower().endsWith(suffix)) name += suffix;
}

QString MgrUtils::readConfigString(const char* key) {
  char text[kConfigTextSize];
  // Any non-zero result reads as a null string.
  if (JIF_GetConfigString(key, text, sizeof text) != 0) return QString();
  return QString::fromUtf8(text);
}

void MgrUtils::writeConfigString(const char* key, const char* value) {
  if (JIF_PutConfigString(key, value) != 0) JEMANAGER_WARNING("Couldn't write configuration '%s:%s'", key, value);
}

}  // namespace JEditor

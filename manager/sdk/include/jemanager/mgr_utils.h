// Helpers of the editor for file names and the configuration store. Texts cross between the store's 8-bit
// texts and QString as UTF-8.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"

namespace JEditor {

class JEMANAGER_API MgrUtils {
 public:
  // Gives the name the extension unless it already ends in it, compared without regard to case: level with
  // "JEP" becomes level.jep, LEVEL.JEP stays.
  static void makeNameValid(QString& name, const QString& extension);
  // The store's text under the dotted key; empty when it is missing or longer than 2047 bytes.
  static QString readConfigString(const char* key);
  // Stores the text under the key; a failure is logged as a warning.
  static void writeConfigString(const char* key, const char* value);
};

}  // namespace JEditor

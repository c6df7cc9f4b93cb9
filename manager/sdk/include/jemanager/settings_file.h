// A settings file (".jes"): named blocks of settings, each a property bag, kept outside the configuration
// store so that they can move between machines. Writers add blocks and release the file, which is saved when
// the last reference goes; readers register one callback per block key and let the file hand them the blocks.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jemanager/property_bag.h"
#include "jutils/object.h"

namespace JEditor {

// The callback of one block key; the file keeps only a pointer to it.
class JEMANAGER_API SettingsReader {
 public:
  virtual ~SettingsReader();
  virtual void readSettings(const char* key, const Utils::Ref<PropertyBag>& bag) = 0;
};

class JEMANAGER_API SettingsFile : public Utils::Object {
 public:
  ~SettingsFile() override;
  // Replaces an earlier reader of the key; a null reader is ignored.
  virtual void registerReader(const char* key, SettingsReader* reader) = 0;
  // Hands every block, in document order, to the reader of its key; nothing unless open.
  virtual void readAll() = 0;
  // Appends a block; nothing unless open and both key and bag are given.
  virtual void write(const char* key, const Utils::Ref<PropertyBag>& bag) = 0;
  virtual bool isOpen() = 0;
  virtual QString fileName() = 0;
  // Writes a file of write mode now rather than at its release, which then writes only blocks added later;
  // false (and logged) when it cannot be written, the file on disk then left as it was.
  virtual bool save() = 0;
};

}  // namespace JEditor

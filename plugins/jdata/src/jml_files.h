// Scene data in JML files: the objects of a database written into a JML document, an empty document, and a
// document read into a database. Export writes every named object of the database that is not internal;
// import makes the objects the document describes and overwrites existing ones only when allowed to.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/j_file_item.h"
#include "jserver/database.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jutils/vector.h"

namespace JEditor {

// Writes the database's objects into the file, replacing it only once the document is complete; false when it
// could not be written.
bool exportJmlFile(const QString& fileName, const J::Database& database);
// A JML file with the root element only.
bool writeEmptyJmlFile(const QString& fileName);
// Reads the file into the target database; true when no error or warning was logged meanwhile, which the user
// is then told. `readable` says whether the file was a JML document at all.
bool unpackJmlFile(const QString& fileName, bool overwrite, const J::Database& target, bool* readable = nullptr);
// The same, overwriting objects of other databases as the JML-import preferences allow.
bool importJmlFile(const QString& fileName, const J::Database& target, bool* readable = nullptr);

// Keeps out of an export the internal objects, the clip "DEFAULT" and the objects of other databases.
class XmlFileFilter : public JServerHelpers::JXmlPackerFilter {
 public:
  explicit XmlFileFilter(const J::Database& database);
  bool accept(const J::Object& object) override;

 private:
  J::Database database_;
};

// The export wizard's choice: no internal object, no clip "DEFAULT", and, once they are set, only the objects
// of the files' databases and of one creator package.
class XmlExportFilter : public JServerHelpers::JXmlPackerFilter {
 public:
  XmlExportFilter() = default;
  // An empty list lets no object through.
  void setDatabases(const Utils::Vector<Utils::Ref<JFileItem>>& files);
  // An object without creator markup has the empty package.
  void setCreator(const QString& creator);
  bool accept(const J::Object& object) override;

 private:
  bool inFiles(const J::Object& object) const;

  bool byDatabase_ = false;
  bool byCreator_ = false;
  QString creator_;
  Utils::Vector<Utils::Ref<JFileItem>> files_;
};

// New objects go into the target; an existing object is overwritten only with `overwrite`, where it lives and
// when that database may be written.
class XmlUnpackerFilter : public JServerHelpers::JXmlUnpackerFilter {
 public:
  XmlUnpackerFilter(bool overwrite, const J::Database& target);
  bool accept(const Utils::String& typeName, const Utils::String& name, const J::Object& existing,
              const Utils::String& creatorPackage, unsigned int majorVersion, unsigned int minorVersion) override;
  J::Database database(const Utils::String& typeName, const Utils::String& name) override;
  J::Database targetDatabase(const Utils::String& typeName, const Utils::String& name) {
    return database(typeName, name);
  }

 private:
  bool overwrite_;
  J::Database target_;
};

}  // namespace JEditor

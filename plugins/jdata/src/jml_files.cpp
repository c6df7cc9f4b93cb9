/*
 * Moves scene objects between engine databases and JML files, with filters deciding object by
 * object what passes. Export gathers the names of a database's objects, sorts them and hands each
 * object to a packer, whose filter drops internal objects and those living elsewhere. Import runs
 * an unpacker whose filter names the target database and decides whether an existing object may be
 * replaced. Success of an import is judged by comparing the log's error and warning counts before
 * and after, so whatever is logged meanwhile affects the result.
 */
#include "jml_files.h"

#include <QtCore/QStringList>

#include <memory>

#include "file_names.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jewidgets/markup.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_registrar.h"
#include "jxml_import_pref.h"
#include "log_category.h"

namespace JEditor {

namespace {

// The scene-data tool decides when it exists; without it, a valid object counts as internal when
// its name starts with two underscores, so "__grid" is internal and "_grid" is not.
bool isInternalObject(const J::Object& object) {
  if (JData* data = getJData()) return data->isInternal(object);
  const J::Text name = object.name();
  const char* text = name;
  return object.valid() && text && text[0] == '_' && text[1] == '_';
}

// Internal objects and the clip "DEFAULT" are never exported.
bool neverExported(const J::Object& object) {
  if (isInternalObject(object)) return true;
  // The conversion to QByteArray makes the comparison one of contents, not of pointers, and turns
  // a null name into an empty one that does not match.
  return J::Clip::cast(object).valid() && QByteArray(static_cast<const char*>(object.name())) == "DEFAULT";
}

J::Database databaseOf(const J::Object& object) {
  JData* data = getJData();
  return data ? data->database(object) : J::Database::find(object);
}

// The option is set on the handler kept by the shared registrar, not on one packer; a type without
// a handler is passed over silently.
void setHandlerOption(const char* typeName, const char* key) {
  if (JServerHelpers::JXmlObjectHandler* handler =
          JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(typeName)) {
    handler->setOption(key, "yes");
  }
}

struct LogCounts {
  unsigned int errors = 0;
  unsigned int warnings = 0;
  bool operator==(const LogCounts& other) const { return errors == other.errors && warnings == other.warnings; }
};

// Only errors and warnings are kept, so info and debug lines, such as this code's own debug
// messages, do not make an import count as unclean.
LogCounts logCounts() {
  LogCounts counts;
  unsigned int infos = 0;
  unsigned int debugs = 0;
  Utils::Log::theLog()->logStats(counts.errors, counts.warnings, infos, debugs);
  return counts;
}

}  // namespace

bool exportJmlFile(const QString& fileName, const J::Database& database) {
  JEJDATA_DEBUG("Exporting JML to file '%s'", fileName.toUtf8().constData());
  // Declared before the packer, so that the filter is destroyed after the packer that was given
  // its address.
  XmlFileFilter filter(database);
  const std::unique_ptr<JServerHelpers::JXmlPacker> packer(JServerHelpers::JXmlPacker::create());
  packer->setFilter(&filter);
  packer->setPackReferenced(true);
  setHandlerOption("Instance", "PackParents");
  setHandlerOption("Group", "PackParents");
  setHandlerOption("Environment", "PackZoneParents");
  {
    const BusyMark busy;
    // All names are collected before packing starts, and sorting them makes the order of packing
    // independent of the order in which the database iterates.
    QStringList names;
    for (J::ObjectIterator objects = J::ObjectIterator::create(J::Concept(), database); objects.valid();
         objects.next()) {
      names.append(QString::fromUtf8(static_cast<const char*>(J::Concept(objects.current()).name())));
    }
    names.sort();
    for (const QString& name : std::as_const(names)) packer->pack(J::Concept(name.toUtf8().constData()).object());
  }
  const bool saved = packer->writeFile(localName(fileName).constData());
  JEJDATA_DEBUG("Exported JML to file '%s'", fileName.toUtf8().constData());
  return saved;
}

bool writeEmptyJmlFile(const QString& fileName) {
  const std::unique_ptr<JServerHelpers::JXmlPacker> packer(JServerHelpers::JXmlPacker::create());
  packer->setPackReferenced(false);
  return packer->writeFile(localName(fileName).constData());
}

// A result of true speaks only for the log. A caller that must know whether the file could be
// opened has to pass `readable`, which is set from the unpacker's creation alone.
bool unpackJmlFile(const QString& fileName, bool overwrite, const J::Database& target, bool* readable) {
  const LogCounts before = logCounts();
  bool opened = false;
  {
    // This scope ends the busy mark and destroys the unpacker before the message to the user is
    // shown and the tool is notified.
    const BusyMark busy;
    XmlUnpackerFilter filter(overwrite, target);
    const std::unique_ptr<JServerHelpers::JXmlUnpacker> unpacker(
        JServerHelpers::JXmlUnpacker::create(localName(fileName).constData()));
    if (unpacker) {
      opened = true;
      unpacker->setFilter(&filter);
      unpacker->unpack();
    }
  }
  if (readable) *readable = opened;
  const bool clean = logCounts() == before;
  if (!clean) {
    Prompter::information(
        nullptr, QStringLiteral("Warnings/Errors during import"),
        QStringLiteral("Errors and/or Warnings were reported during XML import. Check the message log."));
  }
  // The invalid handle stands for no particular object. The call is made after an unclean import
  // too, since some objects may have been created before the trouble was logged.
  if (JData* data = getJData()) data->onObjectLifetime(J::Object(), true);
  return clean;
}

bool importJmlFile(const QString& fileName, const J::Database& target, bool* readable) {
  JEJDATA_DEBUG("Importing JML from file '%s'", fileName.toUtf8().constData());
  const bool clean = unpackJmlFile(fileName, JXmlImportPref::instance()->allowOverwrite(), target, readable);
  JEJDATA_DEBUG("Imported JML from file '%s'", fileName.toUtf8().constData());
  return clean;
}

XmlFileFilter::XmlFileFilter(const J::Database& database) : database_(database) {}

bool XmlFileFilter::accept(const J::Object& object) {
  return !neverExported(object) && databaseOf(object) == database_;
}

// The flag is kept apart from the list, so that an empty list means "no file" instead of "no
// restriction".
void XmlExportFilter::setDatabases(const Utils::Vector<Utils::Ref<JFileItem>>& files) {
  byDatabase_ = true;
  files_ = files;
}

void XmlExportFilter::setCreator(const QString& creator) {
  byCreator_ = true;
  creator_ = creator;
}

// The restrictions add up: with both set, an object needs a home in one of the files and the
// matching creator package.
bool XmlExportFilter::accept(const J::Object& object) {
  if (neverExported(object)) return false;
  if (byDatabase_ && !inFiles(object)) return false;
  return !byCreator_ || Markup::creatorPackage(object) == creator_;
}

bool XmlExportFilter::inFiles(const J::Object& object) const {
  const J::Database database = databaseOf(object);
  for (uint32_t i = 0; i < files_.count(); ++i) {
    if (files_[i] && files_[i]->database() == database) return true;
  }
  return false;
}

XmlUnpackerFilter::XmlUnpackerFilter(bool overwrite, const J::Database& target)
    : overwrite_(overwrite), target_(target) {}

// An object that does not exist yet is always let in; the rest settles whether an existing one may
// be overwritten. For example, with target A and an object living in B, `overwrite` off logs a
// warning and skips it, while `overwrite` on changes it in B if B is writable.
bool XmlUnpackerFilter::accept(const Utils::String& typeName, const Utils::String& name, const J::Object& existing,
                               const Utils::String&, unsigned int, unsigned int) {
  if (!existing.valid()) return true;
  const J::Database home = databaseOf(existing);
  if (!home.valid()) return false;
  // Without a valid target no object counts as being elsewhere, so neither the warning nor the
  // marking below applies.
  const bool elsewhere = target_.valid() && home != target_;
  if (!overwrite_) {
    // Only a clash with another database is worth a warning, which also makes unpackJmlFile report
    // an unclean import; an object already in the target is skipped quietly.
    if (elsewhere) {
      JEJDATA_WARNING("Object %s:%s already exists in a different database - not importing",
                      static_cast<const char*>(typeName), static_cast<const char*>(name));
    }
    return false;
  }
  // A database with any other access mode refuses the overwrite, and this happens without a log
  // entry.
  const unsigned int access = home.access();
  if (access != J::Database::kReadModify && access != J::Database::kReadModifyCreate) return false;
  if (elsewhere) {
    JFileHandler* files = getJFileHandler();
    const Utils::Ref<JFileItem> item = files ? files->itemForDatabase(home) : Utils::Ref<JFileItem>();
    const QByteArray file = item ? item->displayName().toUtf8() : QByteArray(static_cast<const char*>(home.name()));
    JEJDATA_DEBUG("Object %s:%s in database %s has been modified by JML import.", static_cast<const char*>(typeName),
                  static_cast<const char*>(name), file.constData());
    // The object is changed in its home, not in the target the import was asked for, so the home
    // has to be marked as changed as well.
    if (files) {
      files->markDatabaseChanged(target_);
      files->markDatabaseChanged(home);
    }
  }
  return true;
}

J::Database XmlUnpackerFilter::database(const Utils::String&, const Utils::String&) { return target_; }

}  // namespace JEditor

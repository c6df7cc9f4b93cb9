/*
 * Decides, object by object, whether an XML import may write: a new object passes, while an
 * existing one passes only in overwrite mode and when its database grants one of the two modify
 * accesses.
 */
#include "jds/xml_unpacker_filter.h"

#include "jutils/log.h"

namespace {

constexpr unsigned int kReadModify = 2;
constexpr unsigned int kReadModifyCreate = 3;

}  // namespace

bool XmlUnpackerFilter::accept(const Utils::String& typeName, const Utils::String& name, const J::Object& existing,
                               const Utils::String&, unsigned int, unsigned int) {
  if (!existing.valid()) return true;
  if (overwrite_) {
    // A refusal for lack of access returns false without the warning below.
    const unsigned int access = J::Database::find(existing).access();
    return access == kReadModify || access == kReadModifyCreate;
  }
  Utils::LineLogLevel(Utils::Log::theLog(), __LINE__, __FILE__, Utils::MessageClass::Warning, -2)
      .print("jds", "Not importing '%s' or type '%s': its already in the database and 'nooverwrite' is selected",
             static_cast<const char*>(name), static_cast<const char*>(typeName));
  return false;
}

J::Database XmlUnpackerFilter::database(const Utils::String&, const Utils::String&) { return J::Database(); }

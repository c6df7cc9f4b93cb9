// The handler of one engine object type in JML documents: its type name (the element name), the version it
// writes, how it reads an object element into an engine object (unpack) and writes one (pack), and options
// that callers set before packing. Every handler class derives from JXmlObjectHandlerImpl, which keeps the
// options, and its single instance registers itself with the JXmlRegistrar when the library loads.
#pragma once

#include "jserverhelpers/export.h"
#include "jutils/string.h"

namespace J {
class Database;
class Object;
}  // namespace J

namespace XmlWrap {
class XmlNode;
}  // namespace XmlWrap

namespace JServerHelpers {

class JXmlPacker;
class JXmlUnpacker;

// The result codes of JML handlers.
constexpr unsigned int kJmlObjectNotMade = 0x80040503u;
constexpr unsigned int kJmlPartVersionUnreadable = 0x80040504u;
constexpr unsigned int kJmlPartsOnly = 0x80000000u;

class JSERVERHELPERS_API JXmlObjectHandler {
 public:
  virtual ~JXmlObjectHandler() = default;
  virtual Utils::String typeName() const = 0;
  virtual unsigned int majorVersion() const = 0;
  virtual unsigned int minorVersion() const = 0;
  // Reads the element into the object: in, the existing object or an invalid handle; out, the object that
  // the element now describes, new ones made in the database. 0, or a failure code.
  virtual int unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                     XmlWrap::XmlNode& element, const char* name, unsigned int majorVersion,
                     unsigned int minorVersion) = 0;
  // Writes the object's element, and what it refers to first. 0, or a failure code.
  virtual int pack(JXmlPacker& packer, const J::Object& object) = 0;
  // Sets or replaces the option.
  virtual void setOption(const Utils::String& key, const Utils::String& value) = 0;
  // False, leaving the value alone, for an option never set.
  virtual bool option(const Utils::String& key, Utils::String& value) const = 0;
};

class JSERVERHELPERS_API JXmlObjectHandlerImpl : public JXmlObjectHandler {
 public:
  JXmlObjectHandlerImpl();
  ~JXmlObjectHandlerImpl() override;
  JXmlObjectHandlerImpl(const JXmlObjectHandlerImpl&) = delete;
  JXmlObjectHandlerImpl& operator=(const JXmlObjectHandlerImpl&) = delete;

  void setOption(const Utils::String& key, const Utils::String& value) override;
  bool option(const Utils::String& key, Utils::String& value) const override;

 private:
  struct Options;

  Options* options_;
};

// Whether the option of the handler registered under the type name is set to exactly "yes"; any other
// value, no value or no such handler means off.
JSERVERHELPERS_API bool handlerOptionIsYes(const char* typeName, const char* key);

}  // namespace JServerHelpers

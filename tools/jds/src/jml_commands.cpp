// The JML commands judge their outcome by the errors and warnings that the log received while they ran: the
// unpacker, the packer and their handlers report every problem there and carry on.
#include "jds/jml_commands.h"

#include <cstdio>
#include <memory>

#include "jds/xml_unpacker_filter.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/object_iterator.h"
#include "jserver/portal.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jutils/log.h"

namespace {

struct LogCounts {
  unsigned int errors = 0;
  unsigned int warnings = 0;

  bool clean() const { return errors == 0 && warnings == 0; }
};

LogCounts countsSinceReset() {
  LogCounts counts;
  unsigned int infos = 0;
  unsigned int debugs = 0;
  Utils::Log::theLog()->logStats(counts.errors, counts.warnings, infos, debugs);
  return counts;
}

void printCounts(const char* done, const LogCounts& counts) {
  std::printf("%s XML with %u error(s) and %u warning(s)\n", done, counts.errors, counts.warnings);
}

void importXml(const char* fileName, bool overwrite) {
  XmlUnpackerFilter filter(overwrite);
  const std::unique_ptr<JServerHelpers::JXmlUnpacker> unpacker(JServerHelpers::JXmlUnpacker::create(fileName));
  if (!unpacker) {
    std::printf("Failed to open XML file %s\n", fileName);
    return;
  }
  unpacker->setFilter(&filter);
  unpacker->unpack();
  const LogCounts counts = countsSinceReset();
  if (counts.clean()) {
    std::printf("Succeeded in importing XML from %s\n", fileName);
  } else {
    printCounts("Imported", counts);
  }
}

// While it lives, the handler of the type writes an object's parents before the object, and then it is set
// back as it was.
class ParentsFirst {
 public:
  explicit ParentsFirst(const char* type)
      : handler_(JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(type)) {
    if (!handler_) return;
    wasSet_ = handler_->option(kOption, previous_);
    handler_->setOption(kOption, "yes");
  }
  ~ParentsFirst() {
    if (handler_) handler_->setOption(kOption, wasSet_ ? previous_ : Utils::String("no"));
  }
  ParentsFirst(const ParentsFirst&) = delete;
  ParentsFirst& operator=(const ParentsFirst&) = delete;

 private:
  static constexpr const char* kOption = "PackParents";
  JServerHelpers::JXmlObjectHandler* handler_;
  bool wasSet_ = false;
  Utils::String previous_;
};

// Every object that a concept names, in every attached volume; objects without a concept stay out.
// Instances and groups write their parents first, so that the document reads back in one pass: objects come
// in the order of their labels, and an instance's label may sort before that of its zone, whose groups would
// then be missing when the instance is read.
void packNamedObjects(JServerHelpers::JXmlPacker& packer) {
  const ParentsFirst instancesParentsFirst("Instance");
  const ParentsFirst groupsParentsFirst("Group");
  for (J::ObjectIterator objects = J::ObjectIterator::create(J::Concept(), J::Database()); objects.valid();
       objects.next()) {
    const J::Object object = objects.current();
    if (J::Concept(object).valid()) packer.pack(object);
  }
}

void exportXml(const char* fileName) {
  const std::unique_ptr<JServerHelpers::JXmlPacker> packer(JServerHelpers::JXmlPacker::create());
  if (!packer) {
    std::printf("Failed to create XML packer \n");
    return;
  }
  packNamedObjects(*packer);
  if (!packer->writeFile(fileName)) {
    std::printf("Failed to export XML to %s\n", fileName);
    return;
  }
  const LogCounts counts = countsSinceReset();
  if (counts.clean()) {
    std::printf("Succeeded in exporting XML to %s\n", fileName);
  } else {
    printCounts("Exported", counts);
  }
}

void printPortalLink(const J::PortalInstance& portal) {
  std::printf("%s", static_cast<const char*>(portal.name()));
  const J::PortalInstance neighbour = portal.neighbour();
  if (neighbour.valid()) {
    std::printf(" connected to %s\n", static_cast<const char*>(neighbour.name()));
    return;
  }
  const J::Text recorded = portal.neighbourName();
  if (recorded.size() != 0) {
    std::printf(" looking to connect to %s\n", static_cast<const char*>(recorded));
  } else {
    std::printf(" not connected\n");
  }
}

}  // namespace

void importXmlCommand(const JDSCommand& command) {
  if (!command.name) {
    std::printf("Invalid filename\n");
    return;
  }
  Utils::Log::theLog()->resetLogStats();
  try {
    importXml(command.name, command.variant == JDSCommand::ImportXmlOverwrite);
  } catch (...) {
    std::printf("Failed to import XML from %s\n", command.name);
  }
}

void exportXmlCommand(const JDSCommand& command) {
  if (!command.name) {
    std::printf("Invalid filename\n");
    return;
  }
  Utils::Log::theLog()->resetLogStats();
  try {
    exportXml(command.name);
  } catch (...) {
    std::printf("Failed to export XML to %s\n", command.name);
  }
}

void showPortals() {
  for (J::ObjectIterator portals = J::ObjectIterator::create(J::PortalInstance::classType(), J::Database());
       portals.valid(); portals.next()) {
    printPortalLink(J::PortalInstance::cast(portals.current()));
  }
}

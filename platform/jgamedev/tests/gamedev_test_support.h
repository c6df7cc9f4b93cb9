// Helpers of the jgamedev tests: components made through jcom from the libraries by name, read streams of
// files through jnet, stored engine objects of the kernel's classes, and listeners that record what the
// readers report.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "jcom/com_object.h"
#include "jcom/factory_manager.h"
#include "jgamedev/library.h"
#include "jgamedev/tool_interfaces.h"
#include "jkstore/store_state.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "jserver_test_support.h"

namespace GameDevTest {

// Asks the factory for one interface of the class, under this library's name. The reference
// returned is the caller's to release. A failed creation is recorded without ending the test, and
// the result is then whatever the call left in the pointer, which starts as null, so a caller that
// goes on to use it should check it first.
template <class Interface>
Interface* create(const Com::UUID& classId) {
  Interface* made = nullptr;
  EXPECT_EQ(Com::FactoryManager::createInstance(classId, nullptr, Interface::iid, reinterpret_cast<void**>(&made),
                                                GameDev::kLibraryName),
            Com::kOk);
  return made;
}

// A read stream of the file, or null.
inline Net::ReadStream* readStreamOf(const std::string& path) {
  Net::FileComponent* file = nullptr;
  Com::FactoryManager::createInstance(Net::kFileComponentClassId, nullptr, Net::FileComponent::iid,
                                      reinterpret_cast<void**>(&file), Net::kLibraryName);
  if (!file) return nullptr;
  Net::ReadStream* stream = nullptr;
  // The stream is asked of the file component itself, as another of its interfaces, and comes with
  // its own reference. That is why the file can be released below while the stream stays usable.
  // When open returns anything but 0, the stream stays null.
  if (file->open(path.c_str(), Net::FileComponent::Read) == 0) {
    file->queryInterface(Net::ReadStream::iid, reinterpret_cast<void**>(&stream));
  }
  file->release();
  return stream;
}

// A new stored object of the kernel class, named, in the first mounted volume.
template <class KernelClass>
void storeNamed(const char* name) {
  JtProtector<KernelClass> made(new KernelClass);
  // A failed assertion returns from this helper only, so the calling test goes on and fails later
  // where it looks the object up. The object is interned in the volume before it is named.
  ASSERT_TRUE(JtStoreState::theStoreState().intern(made->JtStorableBase::self(),
                                                   JtStoreState::theStoreState().findVolume(1)));
  ASSERT_TRUE(made->name(name));
}

struct Report {
  int kind;
  unsigned int line;
  bool operator==(const Report& other) const { return kind == other.kind && line == other.line; }
};

// GoogleTest finds this operator through the namespace of Report and uses it to print the expected
// and the actual reports when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const Report& report) {
  return out << "(kind " << report.kind << ", line " << report.line << ")";
}

// The second listener interface extends the first, so one base answers both ids.
class SchemaListener : public Com::ComObject<J::SchemaReaderListenerEd2> {
 public:
  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override {
    // Only the id of the first interface is answered here, with a reference added for the caller;
    // the base class handles the other ids.
    if (interfaceId != J::SchemaReaderListenerEd::iid) return ComObject::queryInterface(interfaceId, out);
    *out = static_cast<J::SchemaReaderListenerEd*>(this);
    addRef();
    return Com::kOk;
  }
  void error(int kind, const char* message, unsigned int line) override {
    // Each call adds one entry to both vectors, so a message has the same index as its report.
    reports.push_back({kind, line});
    messages.emplace_back(message);
  }
  void entityTypeRead(const char* name) override { read.emplace_back(name); }
  bool replaceEntityType(const char* name) override {
    asked.emplace_back(name);
    return replace;
  }
  void finished(unsigned int typeCount) override { finishedWith = static_cast<int>(typeCount); }

  bool replace = false;
  std::vector<Report> reports;
  std::vector<std::string> messages;
  std::vector<std::string> read;
  std::vector<std::string> asked;
  // Stays -1 until finished is called, which tells a reading that never finished from one that
  // finished with 0 types.
  int finishedWith = -1;
};

class PlacementListener : public Com::ComObject<J::PlacementReaderListenerEd> {
 public:
  void error(int kind, const char* message, unsigned int line) override {
    reports.push_back({kind, line});
    messages.emplace_back(message);
  }
  // Turns down the one name held in refused. While refused is empty, an instance with a non-empty
  // name is accepted.
  bool acceptInstance(const char* name, const char*) override { return name != refused; }
  void finished(unsigned int placed) override { placedCount = static_cast<int>(placed); }

  std::string refused;
  std::vector<Report> reports;
  std::vector<std::string> messages;
  int placedCount = -1;
};

class GameDevFixture : public JServerTest::DatabaseFixture {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = file(name);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a reader opens it. Binary mode keeps line ends and leading bytes exactly as the test
    // gives them, and writing the same name again replaces the earlier text.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

}  // namespace GameDevTest

// Fuzz target of JML reading: the input is a JML file that an unpacker reads into a new scratch database with
// every handler of the library, creating, updating and linking whatever objects it describes. The database
// starts with a cluster "c" of one transform, which no handler makes, for cluster instances to show.
// scripts/fuzz builds and runs it with clang.
#include <libxml/parser.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "jserver/cluster.h"
#include "jserver/database.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jutils/log.h"

namespace {

std::string scratchFolder;

void ignore(void*, const char*, ...) {}

void writeInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
}

void addCluster(const J::Database& database) {
  J::TransformIterator transforms = J::Cluster::create("c", database).transforms();
  const Maths::Vec3<float> unit(1.0f, 1.0f, 1.0f);
  if (transforms.add(unit, unit, Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f)) != 0) abort();
}

}  // namespace

// The parser's and the log's complaints about malformed input would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlSetGenericErrorFunc(nullptr, ignore);
  Utils::Log::theLog()->setLogger(Utils::Ref<Utils::Logger>());
  const char* base = getenv("TMPDIR");
  scratchFolder = std::string(base && *base ? base : "/tmp") + "/unpack-fuzz-XXXXXX";
  if (!mkdtemp(scratchFolder.data())) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document = scratchFolder + "/input.jml";
  const std::string volume = scratchFolder + "/scratch.j";
  writeInput(document, data, size);
  {
    const J::Database scratch = J::Database::open(volume.c_str(), J::Database::kReadModifyCreate);
    if (!scratch.valid()) abort();
    addCluster(scratch);
    if (JServerHelpers::JXmlUnpacker* unpacker = JServerHelpers::JXmlUnpacker::create(document.c_str())) {
      unpacker->unpack();
      unpacker->unpack();
      delete unpacker;
    }
  }
  unlink(volume.c_str());
  return 0;
}

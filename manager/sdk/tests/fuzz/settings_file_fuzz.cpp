// Fuzz target of the settings-file reader: reads the input as a settings file, collecting the blocks of a few
// keys; whatever it delivers must write to a new settings file and read back as the same
// blocks in the same order. scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "jkit_testing/quiet_fuzzing.h"
#include "settings_file_impl.h"

namespace {

using JEditor::PropertyBag;
using JEditor::PropertyBagIterator;
using JEditor::SettingsFileImpl;

bool sameBags(const Utils::Ref<PropertyBag>& a, const Utils::Ref<PropertyBag>& b) {
  Utils::Ref<PropertyBagIterator> left = a->iterator();
  Utils::Ref<PropertyBagIterator> right = b->iterator();
  for (; left->valid() && right->valid(); left->next(), right->next()) {
    if (left->key() != right->key() || left->item()->isBag() != right->item()->isBag()) return false;
    if (left->item()->isBag() ? !sameBags(left->bag(), right->bag()) : left->stringValue() != right->stringValue())
      return false;
  }
  return !left->valid() && !right->valid();
}

using Blocks = std::vector<std::pair<std::string, Utils::Ref<PropertyBag>>>;

class Collector : public JEditor::SettingsReader {
 public:
  void readSettings(const char* key, const Utils::Ref<PropertyBag>& bag) override {
    if (!key || !bag) abort();
    blocks.emplace_back(key, bag);
  }
  Blocks blocks;
};

// The blocks of the file, with a reader registered for each of the keys.
Blocks readBlocks(const std::string& path, const std::vector<std::string>& keys) {
  Utils::Ref<SettingsFileImpl> file(new SettingsFileImpl(false, QString::fromStdString(path)));
  Collector collector;
  for (const std::string& key : keys) file->registerReader(key.c_str(), &collector);
  file->readAll();
  return collector.blocks;
}

std::string scratchFile(const char* suffix) {
  const char* folder = getenv("TMPDIR");
  return std::string(folder ? folder : "/tmp") + "/settings_file_fuzz-" + std::to_string(getpid()) + suffix;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  JkitTesting::silenceXmlAndLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = scratchFile(".jes");
  static const std::string output = scratchFile("-out.jes");
  FILE* file = fopen(input.c_str(), "wb");
  if (!file) abort();
  if (size && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
  if (!Utils::Ref<SettingsFileImpl>(new SettingsFileImpl(false, QString::fromStdString(input)))->isOpen()) return 0;
  const std::vector<std::string> common = {"vesk/manager/appprefs", "a", "b", ""};
  const Blocks blocks = readBlocks(input, common);
  {
    Utils::Ref<SettingsFileImpl> out(new SettingsFileImpl(true, QString::fromStdString(output)));
    if (!out->isOpen()) abort();
    for (const auto& block : blocks) out->write(block.first.c_str(), block.second);
    if (!out->save()) abort();
  }
  const Blocks again = readBlocks(output, common);
  if (again.size() != blocks.size()) abort();
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (again[i].first != blocks[i].first || !sameBags(again[i].second, blocks[i].second)) abort();
  }
  return 0;
}

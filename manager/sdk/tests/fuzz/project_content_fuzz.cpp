// Fuzz target of the project file reader: reads the input as a project file, and whatever it accepts must
// write and read back to the same content (names, texts and bags; the order numbers follow the new layout).
// scripts/fuzz builds and runs it with clang, from the golden project files as seeds.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "jemanager/project_content.h"
#include "jkit_testing/quiet_fuzzing.h"

namespace {

using JEditor::ProjectContent;
using JEditor::ProjectFileEntry;
using JEditor::PropertyBag;
using JEditor::PropertyBagIterator;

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

bool sameEntries(const std::vector<ProjectFileEntry>& a, const std::vector<ProjectFileEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || !sameBags(a[i].data, b[i].data)) return false;
  }
  return true;
}

bool same(const ProjectContent& a, const ProjectContent& b) {
  return a.name == b.name && a.description == b.description && sameEntries(a.files, b.files) &&
         sameEntries(a.data, b.data) && sameEntries(a.prefs, b.prefs);
}

// A file of the process's own in the temporary folder.
std::string scratchFile(const char* suffix) {
  const char* folder = getenv("TMPDIR");
  return std::string(folder ? folder : "/tmp") + "/project_content_fuzz-" + std::to_string(getpid()) + suffix;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  JkitTesting::silenceXmlAndLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = scratchFile(".jep");
  static const std::string output = scratchFile("-out.jep");
  FILE* file = fopen(input.c_str(), "wb");
  if (!file) abort();
  if (size && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
  ProjectContent content;
  QString error;
  if (!JEditor::readProjectContent(QString::fromStdString(input), content, error)) {
    if (error.isEmpty()) abort();
    return 0;
  }
  if (JEditor::writeProjectContent(QString::fromStdString(output), content) <= 0) abort();
  ProjectContent again;
  if (!JEditor::readProjectContent(QString::fromStdString(output), again, error) || !same(content, again) ||
      again.duplicatesDropped) {
    abort();
  }
  return 0;
}

// Fuzz target of the schema and placement readers: the first byte chooses the reader, the rest is the text.
// Every problem must carry a kind of its reader and a line of the text, in line order; every type must read
// back alone and unchanged from the statements written for it. scripts/fuzz builds and runs it with clang, the
// readers' sources compiled in.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "placement_text.h"
#include "schema_text.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkProblems(const std::vector<GameDev::TextProblem>& problems, std::string_view text, bool schema) {
  const unsigned int lines = static_cast<unsigned int>(std::count(text.begin(), text.end(), '\n')) + 1;
  unsigned int previous = 0;
  for (const GameDev::TextProblem& problem : problems) {
    const bool schemaKind = (problem.kind >= 0 && problem.kind <= 2) || problem.kind == 5 ||
                            (problem.kind >= 7 && problem.kind <= 10);
    check(schema ? schemaKind : problem.kind == 0 || problem.kind == 1);
    check(problem.line >= 1 && problem.line <= lines && problem.line >= previous && !problem.message.empty());
    previous = problem.line;
  }
}

bool same(const GameDev::EntityType& a, const GameDev::EntityType& b) {
  return a.name == b.name && a.object == b.object && a.hasTransform == b.hasTransform && a.position == b.position &&
         a.orientation == b.orientation && a.scale == b.scale && a.geometry == b.geometry &&
         a.animated == b.animated && a.animation == b.animation && a.clip == b.clip && a.segment == b.segment;
}

void checkSchema(std::string_view text) {
  const GameDev::SchemaText read = GameDev::readSchemaText(text, GameDev::KnownType());
  checkProblems(read.problems, text, true);
  for (const GameDev::EntityType& type : read.types) {
    check(!type.name.empty() && !type.object.empty());
    const GameDev::SchemaText again = GameDev::readSchemaText(GameDev::schemaTextOf(type), GameDev::KnownType());
    check(again.problems.empty() && again.types.size() == 1 && same(again.types[0], type));
  }
}

void checkPlacement(std::string_view text) {
  const GameDev::PlacementText read = GameDev::readPlacementText(text);
  checkProblems(read.problems, text, false);
  for (const GameDev::PlacedInstance& instance : read.instances) {
    check(!instance.name.empty() && !instance.type.empty() && !instance.group.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    checkSchema(text);
  } else {
    checkPlacement(text);
  }
  return 0;
}

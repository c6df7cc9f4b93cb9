/*
 * Turns schema text into entity types and problems, and writes a type back as text. The whole text
 * is first split into lines of words, which then go one by one to a reader that keeps the type
 * being described in `current_`: an entity statement adds a type and the statements below it fill
 * it in. A bad statement leaves a problem and changes no type. Written text names no parent, since
 * a child holds copies of its parent's values.
 */
#include "schema_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "jgamedev/tool_interfaces.h"

namespace GameDev {

namespace {

using Listener = J::SchemaReaderListenerEd;

// The whole word has to be the number, so "1.5x" is refused, and so are "inf" and "nan", which
// from_chars itself would accept.
bool number(const std::string& word, float& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// from_chars takes no minus sign for an unsigned type, so "-1" fails, as does a value too large
// for unsigned int.
bool unsignedNumber(const std::string& word, unsigned int& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// "-" stands for a name left out.
std::string optionalName(const std::vector<std::string>& words, size_t at) {
  return at < words.size() && words[at] != "-" ? words[at] : std::string();
}

class SchemaReading {
 public:
  explicit SchemaReading(const KnownType& known) : known_(known) {}

  SchemaText read(std::string_view text) {
    for (const StatementLine& line : statementLines(text, Listener::kUnmatchedComments, result_.problems)) {
      statement(line);
    }
    std::stable_sort(result_.problems.begin(), result_.problems.end(),
                     [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
    return std::move(result_);
  }

 private:
  void statement(const StatementLine& line) {
    const std::string& keyword = line.words[0];
    if (keyword == "entity") return entity(line);
    if (keyword != "object" && keyword != "transform" && keyword != "geometry" && keyword != "animation") {
      return problem(Listener::kWrongStatement, "unknown statement '" + keyword + "'", line);
    }
    // Unknown keywords are reported before this point, but known ones under a refused entity
    // statement pass silently, so they add no problems of their own.
    if (skipping_) return;
    if (!current_) return problem(Listener::kWrongStatement, "'" + keyword + "' outside an entity", line);
    if (keyword == "object") return object(line);
    if (keyword == "transform") return transform(line);
    if (keyword == "geometry") return geometry(line);
    animation(line);
  }

  // entity NAME [: PARENT]
  void entity(const StatementLine& line) {
    // Reset first, so that an early return below leaves the reader skipping until the next entity
    // statement.
    current_ = nullptr;
    skipping_ = true;
    const std::vector<std::string>& words = line.words;
    const bool shaped = !line.brokenQuote && (words.size() == 2 || (words.size() == 4 && words[2] == ":"));
    if (!shaped || words[1].empty()) {
      return problem(Listener::kWrongEntityStatement, "expected: entity NAME [: PARENT]", line);
    }
    // This looks at the types of this text alone; one known from before may be defined again.
    if (ownType(words[1])) {
      return problem(Listener::kDuplicateEntityTypeName, "entity type '" + words[1] + "' is defined twice", line);
    }
    EntityType type;
    if (words.size() == 4) {
      const EntityType* parent = ownType(words[3]);
      // Calling an empty function would throw, hence the test. In "entity A : A" the text's own A
      // is not found, since it is added further down.
      if (!parent && known_) parent = known_(words[3]);
      if (!parent) return problem(Listener::kParentEntityNotFound, "parent entity '" + words[3] + "' not found", line);
      type = *parent;
    }
    // The parent's transform, geometry and animation stay, but these three are the child's own.
    // Without an object statement "entity Gate" names the object "Gate".
    type.name = words[1];
    type.object = words[1];
    type.line = line.number;
    positions_.emplace(type.name, result_.types.size());
    result_.types.push_back(std::move(type));
    // Taken after push_back, which may move the types in memory; positions_ holds indexes for the
    // same reason.
    current_ = &result_.types.back();
    skipping_ = false;
  }

  void object(const StatementLine& line) {
    if (line.brokenQuote || line.words.size() != 2 || line.words[1].empty()) {
      return problem(Listener::kWrongAssetStatement, "expected: object NAME", line);
    }
    current_->object = line.words[1];
  }

  void transform(const StatementLine& line) {
    const std::vector<std::string>& words = line.words;
    float values[10];
    bool good = !line.brokenQuote && words.size() == 11;
    // Numbers gather in a local array, so a bad tenth word leaves the type's transform as it was.
    for (size_t i = 0; good && i < 10; ++i) good = number(words[i + 1], values[i]);
    if (!good) {
      return problem(Listener::kWrongTransformStatement,
                     "expected: transform X Y Z QX QY QZ QW SX SY SZ (position, orientation, scale)", line);
    }
    current_->hasTransform = true;
    std::copy(values, values + 3, current_->position.begin());
    std::copy(values + 3, values + 7, current_->orientation.begin());
    std::copy(values + 7, values + 10, current_->scale.begin());
  }

  void geometry(const StatementLine& line) {
    if (line.brokenQuote || line.words.size() != 2 || line.words[1].empty()) {
      return problem(Listener::kWrongGeometryStatement, "expected: geometry NAME", line);
    }
    current_->geometry = line.words[1];
  }

  // animation ANIMATED [ANIMATION [CLIP [SEGMENT]]]
  void animation(const StatementLine& line) {
    const std::vector<std::string>& words = line.words;
    unsigned int segment = 0;
    const bool good = !line.brokenQuote && words.size() >= 2 && words.size() <= 5 && !optionalName(words, 1).empty() &&
                      (words.size() < 5 || unsignedNumber(words[4], segment));
    if (!good) {
      return problem(Listener::kWrongAssetStatement, "expected: animation NAME [ANIMATION [CLIP [SEGMENT]]]", line);
    }
    // All four fields are replaced: "animation door" also clears an inherited animation and clip
    // and sets the segment to 0, while "animation door - swing 2" gives an empty animation, clip
    // "swing" and segment 2.
    current_->animated = words[1];
    current_->animation = optionalName(words, 2);
    current_->clip = optionalName(words, 3);
    current_->segment = segment;
  }

  EntityType* ownType(const std::string& name) {
    const auto found = positions_.find(name);
    return found == positions_.end() ? nullptr : &result_.types[found->second];
  }

  void problem(int kind, std::string message, const StatementLine& line) {
    result_.problems.push_back({kind, std::move(message), line.number});
  }

  const KnownType& known_;
  SchemaText result_;
  // Where each type of the text stands in it.
  std::unordered_map<std::string, size_t> positions_;
  // The type that the statements describe; null before the first entity.
  EntityType* current_ = nullptr;
  // The statements after an entity statement that could not be taken belong to nothing.
  bool skipping_ = false;
};

std::string numbers(const float* values, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    char buffer[32];
    // Without a precision to_chars writes the shortest text that reads back as the same float,
    // which fits well within 32 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
    text += ' ';
    text.append(buffer, result.ptr);
  }
  return text;
}

std::string nameOrDash(const std::string& name) { return name.empty() ? "-" : quotedWord(name); }

}  // namespace

SchemaText readSchemaText(std::string_view text, const KnownType& known) { return SchemaReading(known).read(text); }

std::string schemaTextOf(const EntityType& type) {
  std::string text = "entity " + quotedWord(type.name) + "\nobject " + quotedWord(type.object) + "\n";
  if (type.hasTransform) {
    text += "transform" + numbers(type.position.data(), 3) + numbers(type.orientation.data(), 4) +
            numbers(type.scale.data(), 3) + "\n";
  }
  if (!type.geometry.empty()) text += "geometry " + quotedWord(type.geometry) + "\n";
  if (!type.animated.empty()) {
    text += "animation " + quotedWord(type.animated) + " " + nameOrDash(type.animation) + " " +
            nameOrDash(type.clip) + " " + std::to_string(type.segment) + "\n";
  }
  return text;
}

}  // namespace GameDev

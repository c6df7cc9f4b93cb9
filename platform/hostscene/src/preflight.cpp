/*
 * Decides from a file's raw bytes whether to refuse it, above all for nesting beyond
 * kDeepestNesting. Each preflight function gives an empty string to let the file pass, or a phrase
 * that says why not. For glTF and FBX, nesting is measured both in the text or records and among
 * the objects, whose parent and child links go through nestsTooDeep; COLLADA gets the first
 * measure alone. ASCII FBX is also split into tokens and checked for structure before its links
 * are searched. The walks keep their own stacks or counters instead of recursing, so deep input
 * does not use up the call stack.
 */
#include "preflight.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace HostScene {

namespace {

const std::string kTooDeep = "nests deeper than " + std::to_string(kDeepestNesting) + " levels";
// assimp's parser wants something after a last value.
const std::string kEndsInValues = "ends with a value";
const std::string kObjectsTooDeep =
    "has objects that nest deeper than " + std::to_string(kDeepestNesting) + " levels or within themselves";

// The deepest nesting of JSON arrays and objects, outside strings.
int jsonNesting(const std::string& json) {
  // Counts brackets without parsing, so it also gives an answer for text that is not valid JSON;
  // "[[{}]]" gives 3.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Whether nodes nest deeper than the bound or within themselves: each node's height, depth first without
// recursion, a node met again on its own path being a loop.
bool nestsTooDeep(const std::vector<std::vector<size_t>>& children) {
  // kOnPath marks nodes still open on the current path, kDone those whose height is final. A done
  // child's height is reused without walking it again, so a child shared by many parents is walked
  // once.
  enum Mark : char { kUnseen, kOnPath, kDone };
  std::vector<Mark> marks(children.size(), kUnseen);
  std::vector<int> heights(children.size(), 1);
  for (size_t start = 0; start < children.size(); ++start) {
    if (marks[start] != kUnseen) continue;
    std::vector<std::pair<size_t, size_t>> path{{start, 0}};  // node, next child
    marks[start] = kOnPath;
    while (!path.empty()) {
      // These refer into path, so they must not be used after the emplace_back below, which may
      // move its elements. next is advanced before that, and the continue fetches fresh
      // references.
      auto& [node, next] = path.back();
      if (next < children[node].size()) {
        size_t child = children[node][next++];
        if (marks[child] == kOnPath) return true;
        if (marks[child] == kUnseen) {
          marks[child] = kOnPath;
          path.emplace_back(child, 0);
        } else {
          heights[node] = std::max(heights[node], heights[child] + 1);
        }
        continue;
      }
      marks[node] = kDone;
      int height = heights[node];
      if (height > kDeepestNesting) return true;
      path.pop_back();
      // Heights are passed up as nodes are left: in a chain of three, the last node has 1, the
      // middle one 2 and the first 3.
      if (!path.empty()) heights[path.back().first] = std::max(heights[path.back().first], height + 1);
    }
  }
  return false;
}

std::vector<std::vector<size_t>> gltfChildren(const nlohmann::json& nodes) {
  // One list per node, left empty for a malformed one, to keep the file's numbering. Indices out
  // of range are dropped below because nestsTooDeep uses them as subscripts unchecked.
  std::vector<std::vector<size_t>> children(nodes.size());
  for (size_t node = 0; node < nodes.size(); ++node) {
    if (!nodes[node].is_object()) continue;
    auto list = nodes[node].find("children");
    if (list == nodes[node].end() || !list->is_array()) continue;
    for (const nlohmann::json& child : *list) {
      if (child.is_number_unsigned() && child.get<uint64_t>() < nodes.size()) {
        children[node].push_back(child.get<size_t>());
      }
    }
  }
  return children;
}

// FBX objects as nodes, object-to-object connections as their children.
class FbxConnections {
 public:
  void connect(int64_t child, int64_t parent) {
    // Both indices are looked up before children_ is subscripted, since indexOf may grow the
    // vector and move its elements.
    size_t from = indexOf(parent), to = indexOf(child);
    children_[from].push_back(to);
  }
  bool tooDeep() const { return nestsTooDeep(children_); }

 private:
  size_t indexOf(int64_t id) {
    // Offers the next free index: a known id keeps the one it has, and a new one gets its empty
    // child list at exactly that place.
    auto [found, added] = index_.emplace(id, children_.size());
    if (added) children_.emplace_back();
    return found->second;
  }

  std::map<int64_t, size_t> index_;
  std::vector<std::vector<size_t>> children_;
};

// XML element nesting, skipping declarations, comments and character data.
int xmlNesting(const std::string& bytes) {
  // Tags are counted, not matched by name. A self-closing element adds no level, so "<a><b/></a>"
  // gives 1.
  int depth = 0, deepest = 0;
  size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string::npos) {
    if (bytes.compare(at, 4, "<!--") == 0) {
      at = bytes.find("-->", at);
    } else if (bytes.compare(at, 9, "<![CDATA[") == 0) {
      at = bytes.find("]]>", at);
    } else if (at + 1 < bytes.size() && (bytes[at + 1] == '?' || bytes[at + 1] == '!')) {
      at = bytes.find('>', at);
    } else if (at + 1 < bytes.size() && bytes[at + 1] == '/') {
      --depth;
      at = bytes.find('>', at);
    } else {
      char quote = 0;
      size_t end = at + 1;
      // A '>' inside a quoted attribute value does not end the tag. The quote that opened the
      // value is remembered, so the other kind may appear within it.
      for (; end < bytes.size() && (quote || bytes[end] != '>'); ++end) {
        if (quote && bytes[end] == quote) {
          quote = 0;
        } else if (!quote && (bytes[end] == '"' || bytes[end] == '\'')) {
          quote = bytes[end];
        }
      }
      if (end >= bytes.size()) break;
      if (bytes[end - 1] != '/') deepest = std::max(deepest, ++depth);
      at = end;
    }
    if (at == std::string::npos) break;
    ++at;
  }
  return deepest;
}

// The tokens of ASCII FBX as assimp's tokenizer makes them.
enum class Token { Key, Data, Open, Close, Comma };

struct FbxToken {
  Token kind;
  int line;
  size_t begin, end;  // the text, quotes included
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The reason the text cannot be split into tokens, or empty.
std::string fbxTokens(const std::string& bytes, std::vector<FbxToken>& tokens) {
  bool pending = false, comment = false, quoted = false;
  int line = 1;
  size_t begin = 0;
  // Ends the bare word in progress, if there is one, as the given kind; end is one past its last
  // character. With nothing pending it adds no token, so runs of blanks leave no trace.
  auto flush = [&](Token kind, size_t end) {
    if (pending) tokens.push_back({kind, line, begin, end});
    pending = false;
  };
  size_t i = 0;
  // A zero byte ends the text, as it would a C string.
  for (; i < bytes.size() && bytes[i]; ++i) {
    char c = bytes[i];
    if (c == '\n' || c == '\r') comment = false;
    // Counted before the comment and string checks, so that line breaks inside either still count.
    if (c == '\n') ++line;
    if (comment) continue;
    if (quoted) {
      if (c == '"') quoted = false, tokens.push_back({Token::Data, line, begin, i + 1});
      continue;
    }
    switch (c) {
      case '"':
        if (pending) return "has a quote inside a value (line " + std::to_string(line) + ")";
        quoted = true, begin = i;
        continue;
      case ';':
        flush(Token::Data, i), comment = true;
        continue;
      case '{':
        flush(Token::Data, i), tokens.push_back({Token::Open, line, i, i + 1});
        continue;
      case '}':
        flush(Token::Data, i), tokens.push_back({Token::Close, line, i, i + 1});
        continue;
      case ',':
        flush(Token::Data, i), tokens.push_back({Token::Comma, line, i, i + 1});
        continue;
      case ':':
        // The key must touch its colon: in "Count :" the blank has already turned the word into a
        // value, and nothing is pending here.
        if (!pending) return "has a colon after no key (line " + std::to_string(line) + ")";
        flush(Token::Key, i);
        continue;
      default:
        break;
    }
    if (isBlank(c)) {
      flush(Token::Data, i);
    } else if (!pending) {
      pending = true, begin = i;
    }
  }
  flush(Token::Data, i);
  return quoted ? "ends inside a string" : "";
}

// The scopes and elements of the token list: an element is a key, its values with commas between them (a
// value on the next line may lack its comma) and at most one scope; a scope holds elements only and is closed.
std::string fbxStructure(const std::vector<FbxToken>& tokens) {
  size_t at = 0;
  int depth = 0;
  while (at < tokens.size()) {
    const FbxToken& token = tokens[at++];
    if (token.kind == Token::Close) {
      if (depth == 0) return "has a '}' that closes nothing";
      --depth;
      continue;
    }
    if (token.kind != Token::Key) return "has a value where a key belongs (line " + std::to_string(token.line) + ")";
    const FbxToken* previous = &token;
    // Takes the element's values up to its scope, the next key or a '}'. The last two are left to
    // the outer loop, which also reads the contents of a scope, with depth alone keeping track of
    // the nesting.
    while (at < tokens.size() && tokens[at].kind != Token::Key && tokens[at].kind != Token::Close) {
      const FbxToken& next = tokens[at++];
      if (next.kind == Token::Open) {
        if (++depth > kDeepestNesting) return kTooDeep;
        break;
      }
      // previous starts as the key, so the first value needs no comma. Two values such as "1 2" on
      // one line are refused.
      if (next.kind == Token::Data && previous->kind == Token::Data && next.line != previous->line + 1) {
        return "has two values without a comma (line " + std::to_string(next.line) + ")";
      }
      previous = &next;
    }
  }
  if (depth != 0) return "ends inside a scope";
  return !tokens.empty() && tokens.back().kind == Token::Data ? kEndsInValues : "";
}

// The object-to-object connections of the top-level "Connections" scope: elements C: "OO", child, parent.
FbxConnections fbxTextConnections(const std::string& bytes, const std::vector<FbxToken>& tokens) {
  FbxConnections connections;
  auto text = [&](size_t at) { return bytes.substr(tokens[at].begin, tokens[at].end - tokens[at].begin); };
  int depth = 0;
  bool inConnections = false;
  for (size_t at = 0; at < tokens.size(); ++at) {
    Token kind = tokens[at].kind;
    if (kind == Token::Open) {
      inConnections = depth == 0 && at > 0 && tokens[at - 1].kind == Token::Key && text(at - 1) == "Connections";
      ++depth;
    } else if (kind == Token::Close) {
      --depth;
      inConnections = inConnections && depth == 1;
    } else if (inConnections && depth == 1 && kind == Token::Key && text(at) == "C" && at + 5 < tokens.size() &&
               tokens[at + 1].kind == Token::Data && text(at + 1) == "\"OO\"" && tokens[at + 3].kind == Token::Data &&
               tokens[at + 5].kind == Token::Data) {
      // C: "OO",12,34 makes six tokens counting the commas, so from the key the child 12 is at + 3
      // and the parent 34 at + 5.
      connections.connect(std::strtoll(text(at + 3).c_str(), nullptr, 10),
                          std::strtoll(text(at + 5).c_str(), nullptr, 10));
    }
  }
  return connections;
}

// Reads size bytes, at most 8, from the highest down; the caller checks that they are there.
uint64_t littleEndian(const std::string& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A connection record's properties: "OO" and the child's and the parent's ids; false for any other record.
bool binaryConnection(const std::string& bytes, size_t at, size_t end, int64_t& child, int64_t& parent) {
  // The 7 bytes are the type 'S', a 4-byte length and the two letters. The 18 after them are two
  // ids, an 'L' and 8 bytes each, which puts the second 'L' at + 9.
  if (at + 7 > end || bytes[at] != 'S' || littleEndian(bytes, at + 1, 4) != 2 || bytes.compare(at + 5, 2, "OO") != 0) {
    return false;
  }
  at += 7;
  if (at + 18 > end || bytes[at] != 'L' || bytes[at + 9] != 'L') return false;
  child = static_cast<int64_t>(littleEndian(bytes, at + 1, 8));
  parent = static_cast<int64_t>(littleEndian(bytes, at + 10, 8));
  return true;
}

// The nesting of a binary file's records and of the objects its connections name; what is malformed otherwise
// is left to assimp's own checks.
std::string fbxBinaryCheck(const std::string& bytes) {
  const size_t header = 27;
  if (bytes.size() < header) return {};
  bool wide = littleEndian(bytes, 23, 4) >= 7500;
  // Three fields and one byte for the name's length: 3 * 8 + 1 = 25, or 3 * 4 + 1 = 13.
  const size_t fields = wide ? 25 : 13;
  const int field = wide ? 8 : 4;
  // Where the open records end, outermost first. Its size is the current depth, and
  // connectionLists is pushed and popped with it.
  std::vector<uint64_t> ends;
  std::vector<bool> connectionLists;  // per open level: whether it is the top-level "Connections"
  FbxConnections connections;
  bool endsInValues = false;  // the last top-level record holds values and no records
  size_t at = header;
  while (at + fields <= bytes.size()) {
    uint64_t end = littleEndian(bytes, at, field);
    if (end == 0) {  // the end of a list of nested records
      if (ends.empty()) break;
      at = ends.back();
      ends.pop_back();
      connectionLists.pop_back();
      continue;
    }
    uint64_t propertyCount = littleEndian(bytes, at + field, field);
    uint64_t propertyLength = littleEndian(bytes, at + 2 * field, field);
    uint64_t nameLength = static_cast<unsigned char>(bytes[at + 3 * field]);
    // With 4-byte fields, a record at 27 with a 4-letter name and 5 bytes of properties has these
    // at 44 and its content at 49. An end of 49 then means no nested records; an end of 80 means
    // nested ones from 49 on.
    uint64_t properties = at + fields + nameLength;
    uint64_t content = properties + propertyLength;
    // Leaves the loop rather than the function, so the checks after it still judge what was read
    // so far.
    if (end <= at || end > bytes.size() || content > end) break;
    if (nameLength == 0) return "has a record without a name";
    if (ends.empty()) endsInValues = propertyCount > 0 && content == end;
    std::string name = bytes.substr(at + fields, nameLength);
    int64_t child = 0, parent = 0;
    if (!connectionLists.empty() && connectionLists.back() && name == "C" &&
        binaryConnection(bytes, properties, content, child, parent)) {
      connections.connect(child, parent);
    }
    if (content < end) {
      ends.push_back(end);
      connectionLists.push_back(ends.size() == 1 && name == "Connections");
      if (ends.size() > static_cast<size_t>(kDeepestNesting)) return kTooDeep;
      at = content;
    } else {
      at = end;
    }
  }
  if (endsInValues) return kEndsInValues;
  return connections.tooDeep() ? kObjectsTooDeep : "";
}

}  // namespace

std::string preflightGltf(const std::string& json) {
  // Measured on the text before the parser sees it. Text that then does not parse raises no
  // objection here and gives an empty string.
  if (jsonNesting(json) > kDeepestNesting) return kTooDeep;
  nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return {};
  auto nodes = document.find("nodes");
  if (nodes != document.end() && nodes->is_array() && nestsTooDeep(gltfChildren(*nodes))) {
    return kObjectsTooDeep;
  }
  return {};
}

std::string preflightCollada(const std::string& bytes) { return xmlNesting(bytes) > kDeepestNesting ? kTooDeep : ""; }

std::string preflightFbx(const std::string& bytes) {
  static const char kBinary[] = "Kaydara FBX Binary";
  // compare takes no more characters than there are, so a file shorter than the mark simply goes
  // on to the text branch.
  if (bytes.compare(0, sizeof(kBinary) - 1, kBinary) == 0) {
    return fbxBinaryCheck(bytes);
  }
  std::vector<FbxToken> tokens;
  // Each step needs the one before: a refusal leaves the token list cut short, and the connection
  // search counts on scopes that balance. A file without tokens passes.
  std::string refusal = fbxTokens(bytes, tokens);
  if (refusal.empty()) refusal = fbxStructure(tokens);
  if (refusal.empty() && fbxTextConnections(bytes, tokens).tooDeep()) refusal = kObjectsTooDeep;
  return refusal;
}

}  // namespace HostScene

// The configuration store's file: its tree, its text form and its locked, atomic replacement.
#include "posix/config_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jsys/print.h"

namespace jsys {

// ---- The tree ----

namespace {

// Folds ASCII letters only, so that names compare alike whatever the locale; other bytes pass
// unchanged.
char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(const char* a, size_t aLength, const char* b, size_t bLength) {
  return configNameCompare(a, aLength, b, bLength) == 0;
}

// A block holding the node and, right after it, its name.
template <typename Node>
Node* newNode(const char* name, size_t length) {
  // The name shares the node's block, so one free releases both. calloc zeroes the links and the
  // byte after the name, which ends it as a string.
  Node* node = static_cast<Node*>(calloc(1, sizeof(Node) + length + 1));
  if (!node) return nullptr;
  node->name = reinterpret_cast<char*>(node + 1);
  memcpy(node->name, name, length);
  node->nameLength = length;
  return node;
}

// A number's text is null, which free accepts. The key's list pointers are left dangling, so the
// caller must free or clear the key at once.
void freeValues(ConfigKey* key) {
  ConfigValue* value = key->firstValue;
  while (value) {
    ConfigValue* next = value->next;
    free(value->text);
    free(value);
    value = next;
  }
}

// The value of that name, made (empty, at the end) when missing.
ConfigValue* valueToSet(ConfigTree* tree, ConfigKey* key, const char* name, size_t length) {
  // The lookup ignores case: setting "SIZE" where "Size" exists changes that value, which keeps
  // the spelling it was made with.
  ConfigValue* value = configFindValue(key, name, length);
  if (value) return value;
  // The new node has no kind or text yet; the two setters fill them in right after.
  value = newNode<ConfigValue>(name, length);
  if (!value) return nullptr;
  if (key->lastValue) {
    key->lastValue->next = value;
  } else {
    key->firstValue = value;
  }
  key->lastValue = value;
  tree->changed = true;
  return value;
}

}  // namespace

void configTreeInit(ConfigTree* tree) { memset(tree, 0, sizeof *tree); }

void configTreeFree(ConfigTree* tree) {
  // The root is a member of the tree and not a block of its own, so only its values are freed
  // here.
  freeValues(&tree->root);
  // Walks without recursion: the children of each key freed are put in front of the keys still to free.
  ConfigKey* pending = tree->root.firstChild;
  while (pending) {
    ConfigKey* key = pending;
    pending = key->nextSibling;
    if (key->firstChild) {
      ConfigKey* last = key->firstChild;
      while (last->nextSibling) last = last->nextSibling;
      // With A and D pending and B and C the children of A, linking C to D makes the list B, C, D
      // before A is freed. Each list of siblings is walked once for its end.
      last->nextSibling = pending;
      pending = key->firstChild;
    }
    freeValues(key);
    free(key);
  }
  // An empty tree is left behind, so it can be filled or freed again.
  configTreeInit(tree);
}

// Orders names by their upper-cased bytes, taken as unsigned so that the sign of char does not
// matter. A name that begins another comes first: "Ab" is before "ABC", while "ab" and "AB" are
// equal.
int configNameCompare(const char* a, size_t aLength, const char* b, size_t bLength) {
  const size_t common = aLength < bLength ? aLength : bLength;
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(upperCase(a[i]));
    const unsigned char y = static_cast<unsigned char>(upperCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

ConfigKey* configFindChild(const ConfigKey* key, const char* name, size_t length) {
  for (ConfigKey* child = key->firstChild; child; child = child->nextSibling) {
    const int order = configNameCompare(child->name, child->nameLength, name, length);
    if (order == 0) return child;
    // Children are kept in ascending order, so the first greater name proves that the one sought
    // is missing.
    if (order > 0) break;
  }
  return nullptr;
}

ConfigKey* configAddChild(ConfigTree* tree, ConfigKey* key, const char* name, size_t length) {
  // Walks the links themselves, so that inserting before the first child needs no special case.
  // With children "A" and "C", the name "b" stops at the link to "C" and goes between them. A name
  // already there returns its key and leaves the tree unchanged.
  ConfigKey** link = &key->firstChild;
  while (*link) {
    const int order = configNameCompare((*link)->name, (*link)->nameLength, name, length);
    if (order == 0) return *link;
    if (order > 0) break;
    link = &(*link)->nextSibling;
  }
  ConfigKey* child = newNode<ConfigKey>(name, length);
  if (!child) return nullptr;
  child->nextSibling = *link;
  *link = child;
  tree->changed = true;
  return child;
}

ConfigValue* configFindValue(const ConfigKey* key, const char* name, size_t length) {
  for (ConfigValue* value = key->firstValue; value; value = value->next) {
    if (sameName(value->name, value->nameLength, name, length)) return value;
  }
  return nullptr;
}

bool configSetString(ConfigTree* tree, ConfigKey* key, const char* name, size_t length, const char* text) {
  const size_t textLength = strlen(text);
  // The copy is made before the value is looked up or created, so running out of memory here
  // leaves neither an empty value nor a lost old text. It also lets the caller pass the value's
  // own text.
  char* copy = static_cast<char*>(malloc(textLength + 1));
  if (!copy) return false;
  memcpy(copy, text, textLength + 1);
  ConfigValue* value = valueToSet(tree, key, name, length);
  if (!value) {
    free(copy);
    return false;
  }
  free(value->text);
  value->kind = ConfigKind::string;
  value->text = copy;
  value->number = 0;
  tree->changed = true;
  return true;
}

bool configSetNumber(ConfigTree* tree, ConfigKey* key, const char* name, size_t length, int32_t number) {
  ConfigValue* value = valueToSet(tree, key, name, length);
  if (!value) return false;
  // A value that was a string gives up its text here; the null pointer set below keeps it from
  // being freed twice.
  free(value->text);
  value->kind = ConfigKind::number;
  value->text = nullptr;
  value->number = number;
  tree->changed = true;
  return true;
}

bool configDeleteValue(ConfigTree* tree, ConfigKey* key, const char* name, size_t length) {
  ConfigValue* previous = nullptr;
  for (ConfigValue* value = key->firstValue; value; previous = value, value = value->next) {
    if (!sameName(value->name, value->nameLength, name, length)) continue;
    if (previous) {
      previous->next = value->next;
    } else {
      key->firstValue = value->next;
    }
    // When the last value goes, the one before it becomes the last, or null for an emptied list;
    // valueToSet appends through this pointer.
    if (key->lastValue == value) key->lastValue = previous;
    free(value->text);
    free(value);
    tree->changed = true;
    return true;
  }
  return false;
}

// ---- The text form ----

namespace {

// configFormat writes this as the first line and the parser demands exactly it, so changing it
// makes existing stores unreadable.
const char kHeader[] = "VeskSoft configuration 1";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one line's records into the tree. Each reader moves `at` on and returns false with `reason` set (or
// `outOfMemory`) at the first fault.
struct LineParser {
  ConfigTree* tree;
  const char* at;
  const char* end;  // the line's end, without its "\n"
  const char* reason;
  bool outOfMemory;

  // Returns false so that a reader can end with it directly or after "||". The reason is kept by
  // pointer, hence the string literals.
  bool fail(const char* why) {
    reason = why;
    return false;
  }

  // Kept apart from fail, because running out of memory says nothing about the file and must not
  // mark it as damaged.
  bool memoryFault() {
    outOfMemory = true;
    return false;
  }

  // On a mismatch nothing moves and no reason is set, so the caller can try another word or name
  // the fault itself.
  bool skip(const char* word) {
    const size_t length = strlen(word);
    if (static_cast<size_t>(end - at) < length || memcmp(at, word, length) != 0) return false;
    at += length;
    return true;
  }

  // "\xHH" with HH not 00; the backslash is at `at`.
  bool escapedByte(char* byte) {
    // Four bytes must remain before any is read, since the line is not terminated by a null.
    if (end - at < 4 || at[1] != 'x') return fail("bad escape");
    const int high = hexDigit(at[2]);
    const int low = hexDigit(at[3]);
    // Both digits zero would make a null byte, which would cut short a text kept as a C string. An
    // accepted pair such as "2E" gives 2 * 16 + 14 = 46, the dot.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return fail("bad escape");
    *byte = static_cast<char>(high * 16 + low);
    at += 4;
    return true;
  }

  // One name of a path, up to a ".", a space or the line's end; at most `limit` bytes.
  bool name(char* out, size_t limit, size_t* length) {
    size_t count = 0;
    while (at < end && *at != '.' && *at != ' ') {
      char byte = *at;
      if (byte == '\\') {
        if (!escapedByte(&byte)) return false;
        // An escape must not bring in the characters that separate names: the dot divides the
        // written path and the backslash the key path of the callers.
        if (byte == '.' || byte == '\\') return fail("name holding a dot or a backslash");
      } else if (byte < '!' || byte > '~') {
        return fail("unescaped byte in a name");
      } else {
        ++at;
      }
      // Checked before the byte is stored, so a name of exactly `limit` bytes passes. The name
      // gets no terminator; its length goes back separately.
      if (count == limit) return fail("name too long");
      out[count++] = byte;
    }
    if (count == 0) return fail("empty name");
    *length = count;
    return true;
  }

  // A path; all names but the last are keys, made as they are read. Leaves the last name in `last`.
  bool path(ConfigKey** key, char* last, size_t* lastLength, size_t* keyPathLength) {
    ConfigKey* current = &tree->root;
    // The length is counted as for the full key path with its root, one separator before each
    // name. For "A.B.C" the keys A and B add 2 each, and C stays in `last` for the caller to
    // judge.
    size_t pathLength = kConfigRootLength;
    for (;;) {
      if (!name(last, kConfigMaxKeyPath, lastLength)) return false;
      if (at == end || *at != '.') break;
      ++at;
      pathLength += 1 + *lastLength;
      if (pathLength > kConfigMaxKeyPath) return fail("key path too long");
      // Keys made before a later fault stay in the tree; configStoreOpen frees the whole tree when
      // the parse fails.
      current = configAddChild(tree, current, last, *lastLength);
      if (!current) return memoryFault();
    }
    *key = current;
    *keyPathLength = pathLength;
    return true;
  }

  // Each record must use up its line, so a trailing space or carriage return is a fault.
  bool lineEnd() { return at == end || fail("unexpected text at the end of the line"); }

  bool keyRecord() {
    ConfigKey* parent;
    char last[kConfigMaxKeyPath];
    size_t lastLength;
    size_t pathLength;
    if (!path(&parent, last, &lastLength, &pathLength) || !lineEnd()) return false;
    // Here the last name is a key too, so it has to fit in the key path along with its separator,
    // which path has not checked.
    if (pathLength + 1 + lastLength > kConfigMaxKeyPath) return fail("key path too long");
    // A key that exists already is accepted: records of deeper paths make their parents on the
    // way.
    return configAddChild(tree, parent, last, lastLength) || memoryFault();
  }

  // The key and name of a value's record, up to the space before its data.
  bool valuePath(ConfigKey** key, char* name, size_t* length) {
    size_t pathLength;
    if (!path(key, name, length, &pathLength)) return false;
    // path allows a last name as long as a key path, so the callers' buffers have that size and
    // the shorter limit for values is applied here.
    if (*length > kConfigMaxValueName) return fail("value name too long");
    // The comparison ignores case, so two names differing only in case count as the same value and
    // are refused.
    if (configFindValue(*key, name, *length)) return fail("value given twice");
    return skip(" ") || fail("missing value");
  }

  bool stringRecord() {
    ConfigKey* key;
    char valueName[kConfigMaxKeyPath];
    size_t length;
    if (!valuePath(&key, valueName, &length)) return false;
    if (!skip("\"")) return fail("text without its opening quote");
    // Each byte of the text takes at least one byte of the line, so the rest of the line plus a
    // terminator is room enough.
    char* text = static_cast<char*>(malloc(static_cast<size_t>(end - at) + 1));
    if (!text) return memoryFault();
    const bool parsed = quotedText(text) && lineEnd();
    // configSetString can fail only for want of memory, and it makes its own copy, so the buffer
    // is freed either way.
    const bool stored = parsed && (configSetString(tree, key, valueName, length, text) || memoryFault());
    free(text);
    return stored;
  }

  // The text after the opening quote, up to and past the closing one.
  bool quotedText(char* text) {
    size_t count = 0;
    for (;;) {
      if (at == end) return fail("text without its closing quote");
      char byte = *at;
      if (byte == '"') break;
      // The two short escapes are tried first; any other backslash must begin a hexadecimal one.
      // An escaped quote is consumed here and so does not end the text.
      if (byte == '\\' && end - at >= 2 && (at[1] == '\\' || at[1] == '"')) {
        byte = at[1];
        at += 2;
      } else if (byte == '\\') {
        if (!escapedByte(&byte)) return false;
      } else if (byte < ' ' || byte > '~') {
        return fail("unescaped byte in a text");
      } else {
        ++at;
      }
      text[count++] = byte;
    }
    ++at;
    text[count] = '\0';
    return true;
  }

  bool numberRecord() {
    ConfigKey* key;
    char valueName[kConfigMaxKeyPath];
    size_t length;
    if (!valuePath(&key, valueName, &length)) return false;
    const bool negative = skip("-");
    int64_t magnitude = 0;
    const char* digits = at;
    while (at < end && *at >= '0' && *at <= '9') {
      magnitude = magnitude * 10 + (*at - '0');
      // Testing after each digit keeps the next multiplication far from overflowing 64 bits. One
      // more than INT32_MAX is let through because -2147483648 is a valid number.
      if (magnitude > int64_t{INT32_MAX} + 1) return fail("number out of range");
      ++at;
    }
    if (at == digits) return fail("bad number");
    if (!lineEnd()) return false;
    const int64_t number = negative ? -magnitude : magnitude;
    // Catches 2147483648 without a minus sign, which the test in the loop lets through.
    if (number > INT32_MAX) return fail("number out of range");
    return configSetNumber(tree, key, valueName, length, static_cast<int32_t>(number)) || memoryFault();
  }

  bool header() { return (skip(kHeader) && at == end) || fail("not a configuration store"); }

  bool record() {
    // The space belongs to the word, so "keys" is not taken for "key". At most one of the words
    // can match.
    if (skip("key ")) return keyRecord();
    if (skip("string ")) return stringRecord();
    if (skip("number ")) return numberRecord();
    return fail("unknown record");
  }
};

// A growing malloc'd text.
struct TextBuffer {
  char* data;
  size_t size;
  size_t capacity;
  bool failed;

  void append(const char* bytes, size_t length) {
    // Once an allocation has failed, later appends do nothing, so the writers need not check each
    // step and configFormat looks at the flag once at the end. The test for length also keeps a
    // null `bytes` from reaching memcpy.
    if (failed || length == 0) return;
    if (size + length > capacity) {
      // The capacity starts at 256 and doubles until the text fits: 250 bytes and 20 more need
      // 270, so it becomes 512.
      size_t grown = capacity ? capacity : 256;
      while (grown < size + length) grown *= 2;
      char* moved = static_cast<char*>(realloc(data, grown));
      if (!moved) {
        // realloc leaves the old block alone when it fails, so `data` can still be freed.
        failed = true;
        return;
      }
      data = moved;
      capacity = grown;
    }
    memcpy(data + size, bytes, length);
    size += length;
  }
  void append(const char* text) { append(text, strlen(text)); }
  void appendHex(unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    // The byte 0xE9 gives the digits 14 and 9, written as E and 9. The array has no terminator, so
    // it is appended with its length.
    const char escape[4] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
    append(escape, sizeof escape);
  }
};

void appendName(TextBuffer* out, const char* name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char byte = name[i];
    // A space would end the name when read back, so it is escaped along with the bytes outside
    // printable ASCII. A dot is written as it is: names must not hold one, which the parser and
    // the splitting of dotted keys ensure.
    if (byte < '!' || byte > '~' || byte == '\\') {
      out->appendHex(static_cast<unsigned char>(byte));
    } else {
      out->append(&byte, 1);
    }
  }
}

void appendText(TextBuffer* out, const char* text) {
  out->append("\"");
  for (const char* at = text; *at; ++at) {
    // Quotes and backslashes take the short escapes; line breaks go out in hexadecimal, so a text
    // never spreads over two lines and the reader can split at newlines first.
    if (*at == '\\' || *at == '"') {
      const char escape[2] = {'\\', *at};
      out->append(escape, 2);
    } else if (*at < ' ' || *at > '~') {
      out->appendHex(static_cast<unsigned char>(*at));
    } else {
      out->append(at, 1);
    }
  }
  out->append("\"");
}

// Appends the records of a key's values, then those of its children and their trees. `path` is the key's
// written path (empty for the top of the tree).
void formatKey(TextBuffer* out, const ConfigKey* key, TextBuffer* path) {
  char digits[16];
  for (const ConfigValue* value = key->firstValue; value; value = value->next) {
    out->append(value->kind == ConfigKind::string ? "string " : "number ");
    out->append(path->data, path->size);
    // Values of the root have no path, so no dot may precede their names.
    if (path->size) out->append(".");
    appendName(out, value->name, value->nameLength);
    out->append(" ");
    if (value->kind == ConfigKind::string) {
      appendText(out, value->text);
    } else {
      JIF_snprintf(digits, sizeof digits, "%d", static_cast<int>(value->number));
      out->append(digits);
    }
    out->append("\n");
  }
  // One path buffer serves the whole recursion and is cut back to this size for each child: "A"
  // grows to "A.B", shrinks to "A", then grows to "A.C".
  const size_t pathSize = path->size;
  for (const ConfigKey* child = key->firstChild; child; child = child->nextSibling) {
    path->size = pathSize;
    if (pathSize) path->append(".");
    appendName(path, child->name, child->nameLength);
    // Each key has its own record, so a key without values or children survives a rewrite.
    out->append("key ");
    out->append(path->data, path->size);
    out->append("\n");
    formatKey(out, child, path);
  }
  path->size = pathSize;
}

}  // namespace

// Expects a tree fresh from configTreeInit. Empty data is a valid, empty store. `error` is set
// only for a corrupt result, and on any failure the tree holds the records read so far, for the
// caller to free.
ConfigParseResult configParse(const char* data, size_t size, ConfigTree* tree, ConfigParseError* error) {
  const char* const dataEnd = data + size;
  const char* at = data;
  for (size_t line = 1; at < dataEnd; ++line) {
    const char* newline = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(dataEnd - at)));
    // The last line may lack its newline. An empty line is not skipped: it is refused as an
    // unknown record.
    const char* end = newline ? newline : dataEnd;
    LineParser parser{tree, at, end, nullptr, false};
    const bool parsed = line == 1 ? parser.header() : parser.record();
    if (parser.outOfMemory) return ConfigParseResult::outOfMemory;
    if (!parsed) {
      error->line = line;
      error->reason = parser.reason;
      return ConfigParseResult::corrupt;
    }
    at = newline ? newline + 1 : dataEnd;
  }
  // Building the tree has set the flag; clearing it makes it stand for changes made after reading,
  // which configStoreCommit looks for.
  tree->changed = false;
  return ConfigParseResult::ok;
}

// The caller frees the returned block, which is not null-terminated; its length goes to `size`.
// Null means that memory ran out.
char* configFormat(const ConfigTree* tree, size_t* size) {
  TextBuffer out{};
  TextBuffer path{};
  out.append(kHeader);
  out.append("\n");
  formatKey(&out, &tree->root, &path);
  const bool failed = out.failed || path.failed;
  free(path.data);
  if (failed) {
    free(out.data);
    return nullptr;
  }
  *size = out.size;
  return out.data;
}

// ---- The file ----

namespace {

// Guards the last message and the damage text, which all threads of the process share.
pthread_mutex_t reportLock = PTHREAD_MUTEX_INITIALIZER;
char lastReport[PATH_MAX + 256];
// The report of the last read that refused the store as damaged; empty once a read finds it whole.
char damage[PATH_MAX + 256];

// Prints a trouble with the store unless it is the one printed last, so that a trouble that lasts is told
// once.
__attribute__((format(printf, 1, 2))) void report(const char* format, ...) {
  char message[sizeof lastReport];
  va_list args;
  va_start(args, format);
  JIF_vsnprintf(message, sizeof message, format, args);
  va_end(args);
  pthread_mutex_lock(&reportLock);
  if (strcmp(message, lastReport) != 0) {
    memcpy(lastReport, message, sizeof message);
    fputs(message, stderr);
  }
  pthread_mutex_unlock(&reportLock);
}

// Forgets the last message, so that a trouble which returns after a successful open is printed
// again.
void troubleOver() {
  pthread_mutex_lock(&reportLock);
  lastReport[0] = '\0';
  pthread_mutex_unlock(&reportLock);
}

// Uses the GNU form of strerror_r, which returns the text and may leave the buffer unused, so only
// the returned pointer counts.
const char* errorText(int error, char* buffer, size_t size) { return strerror_r(error, buffer, size); }

void reportSystemError(const char* what, const char* path) {
  // errno is read first, before the calls below can change it.
  const int error = errno;
  char text[128];
  report("jsys: cannot %s configuration store \"%s\": %s\n", what, path, errorText(error, text, sizeof text));
}

bool composePath(char* out, size_t size, const char* first, const char* second) {
  const int length = JIF_snprintf(out, size, "%s%s", first, second);
  // JIF_snprintf's result is compared with the size, so a path cut short is reported as not
  // fitting.
  return length >= 0 && static_cast<size_t>(length) < size;
}

// Room kept after the store's path for the suffixes of the lock and temporary files.
constexpr size_t kSuffixRoom = 8;

bool resolveStorePath(char* out, size_t size) {
  // The longest suffix, ".XXXXXX", takes 7 bytes, so lockStore and replaceFile can add theirs
  // without checking the result.
  const size_t room = size - kSuffixRoom;
  bool fits;
  const char* file = getenv("JIF_CONFIG_FILE");
  const char* configHome = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  // An empty variable counts as unset, and XDG_CONFIG_HOME is used only when it is absolute. A
  // path from JIF_CONFIG_FILE is taken as given and may be relative.
  if (file && *file) {
    fits = composePath(out, room, file, "");
  } else if (configHome && configHome[0] == '/') {
    fits = composePath(out, room, configHome, "/VeskSoft/config");
  } else if (home && *home) {
    fits = composePath(out, room, home, "/.config/VeskSoft/config");
  } else {
    report("jsys: no configuration store: neither JIF_CONFIG_FILE, XDG_CONFIG_HOME nor HOME is set\n");
    return false;
  }
  if (!fits) report("jsys: the path of the configuration store is too long\n");
  return fits;
}

// Makes every missing folder above the file.
bool makeFolders(const char* path) {
  char folder[PATH_MAX];
  memcpy(folder, path, strlen(path) + 1);
  // Starts after the first character so that the root folder is not attempted. For "/a/b/config"
  // it makes "/a" and then "/a/b"; the file's own name has no slash after it and is left out.
  for (char* slash = strchr(folder + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
    *slash = '\0';
    struct stat status;
    // mkdir can fail on an existing folder with another error, such as that of a read-only file
    // system, so stat has the last word.
    if (mkdir(folder, 0700) != 0 && errno != EEXIST && (stat(folder, &status) != 0 || !S_ISDIR(status.st_mode))) {
      reportSystemError("make the folder of the", path);
      return false;
    }
    *slash = '/';
  }
  return true;
}

// The lock is on a file of its own because replaceFile puts a new file in the store's place: a
// lock on the store would stay with the old one. Readers share it and a writer has it alone. The
// descriptor returned holds it until closed.
int lockStore(const char* path, ConfigAccess access) {
  char lockPath[PATH_MAX];
  composePath(lockPath, sizeof lockPath, path, ".lock");
  const int flags = (access == ConfigAccess::write ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC;
  const int fd = open(lockPath, flags, 0600);
  if (fd < 0) return -1;
  while (flock(fd, access == ConfigAccess::write ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) {
      // close may change errno, which the caller reports.
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
  }
  return fd;
}

// Reads the whole file into a malloc'd block; a missing file gives a null block of size 0.
bool readFile(const char* path, char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  // A missing store is not an error: it reads as empty, and the first commit creates it.
  if (fd < 0) return errno == ENOENT;
  struct stat status;
  int error = 0;
  if (fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return false;
  }
  // The extra byte lets the end be found without growing: a file of 100 bytes fills 100 of 101,
  // and the next read returns 0. The loop still grows the block if the file turns out longer.
  size_t capacity = static_cast<size_t>(status.st_size) + 1;
  char* block = static_cast<char*>(malloc(capacity));
  size_t filled = 0;
  while (block) {
    if (filled == capacity) {
      char* grown = static_cast<char*>(realloc(block, capacity * 2));
      // The old block is still valid here and is freed below.
      if (!grown) break;
      block = grown;
      capacity *= 2;
    }
    const ssize_t got = read(fd, block + filled, capacity - filled);
    if (got == 0) {
      close(fd);
      *data = block;
      *size = filled;
      return true;
    }
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (errno != EINTR) {
      break;
    }
  }
  error = block ? errno : ENOMEM;
  free(block);
  close(fd);
  errno = error;
  return false;
}

void keepDamage(const char* path, const ConfigParseError& error) {
  pthread_mutex_lock(&reportLock);
  JIF_snprintf(damage, sizeof damage, "The configuration store \"%s\" is damaged at line %zu (%s); it is left "
               "as it is, and settings are neither read from it nor written to it.", path, error.line, error.reason);
  pthread_mutex_unlock(&reportLock);
}

// Called only after a complete parse. A store that could not be opened or read keeps the earlier
// damage text.
void forgetDamage() {
  pthread_mutex_lock(&reportLock);
  damage[0] = '\0';
  pthread_mutex_unlock(&reportLock);
}

int readStore(ConfigStore* store) {
  char* data;
  size_t size;
  if (!readFile(store->path, &data, &size)) {
    reportSystemError("read the", store->path);
    return -1;
  }
  ConfigParseError error{};
  // Parses the null block of a missing file as well, its size being 0.
  const ConfigParseResult result = configParse(data, size, &store->tree, &error);
  free(data);
  if (result == ConfigParseResult::corrupt) {
    report("jsys: configuration store \"%s\" is damaged at line %zu (%s); it is left as it is\n", store->path,
           error.line, error.reason);
    keepDamage(store->path, error);
  } else if (result == ConfigParseResult::outOfMemory) {
    report("jsys: out of memory reading configuration store \"%s\"\n", store->path);
  }
  if (result == ConfigParseResult::ok) forgetDamage();
  return result == ConfigParseResult::ok ? 0 : -1;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // write may take only a part, so the loop goes on from where it stopped.
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool syncFolderOf(const char* path) {
  char folder[PATH_MAX];
  memcpy(folder, path, strlen(path) + 1);
  char* slash = strrchr(folder, '/');
  if (!slash) {
    folder[0] = '.';
    folder[1] = '\0';
  } else {
    // "/a/config" is cut to "/a"; for "/config" the slash itself is kept, as an empty path would
    // not open.
    slash[slash == folder ? 1 : 0] = '\0';
  }
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Writes the text to a new file beside the store and renames it over the store.
bool replaceFile(const char* path, const char* data, size_t size) {
  char temporary[PATH_MAX];
  composePath(temporary, sizeof temporary, path, ".XXXXXX");
  // The temporary file lies in the store's own folder, since rename cannot cross file systems.
  // mkostemp fills in a unique name.
  const int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) return false;
  // The data is synced before the rename, so that a crash cannot leave the store's name on a file
  // whose contents never reached the disk.
  bool done = writeAll(fd, data, size) && fsync(fd) == 0;
  int error = errno;
  // An error from close counts only if nothing failed before, so the first cause is the one
  // reported.
  if (close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && rename(temporary, path) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    unlink(temporary);
    errno = error;
    return false;
  }
  // Syncing the folder makes the rename itself durable; the new contents are already in place
  // under the store's name.
  return syncFolderOf(path);
}

}  // namespace

// Returns 0 with the tree filled and the lock held until configStoreClose, so that a writer's
// read, change and commit form one step for other writers. After -1 nothing is held and no close
// is needed.
int configStoreOpen(ConfigStore* store, ConfigAccess access) {
  configTreeInit(&store->tree);
  store->lockFd = -1;
  if (!resolveStorePath(store->path, sizeof store->path)) return -1;
  if (access == ConfigAccess::write && !makeFolders(store->path)) return -1;
  store->lockFd = lockStore(store->path, access);
  // A reader goes on without the lock, for instance when the folder is missing or not writable. It
  // still sees a whole store, old or new, because rename swaps the file at once.
  if (access == ConfigAccess::write && store->lockFd < 0) {
    reportSystemError("lock the", store->path);
    return -1;
  }
  if (readStore(store) != 0) {
    configStoreClose(store);
    return -1;
  }
  troubleOver();
  return 0;
}

// Needs a store opened for writing, whose exclusive lock keeps other writers' changes from being
// overwritten. An unchanged tree returns 0 without touching the file.
int configStoreCommit(ConfigStore* store) {
  if (!store->tree.changed) return 0;
  size_t size;
  char* text = configFormat(&store->tree, &size);
  if (!text) {
    report("jsys: out of memory writing configuration store \"%s\"\n", store->path);
    return -1;
  }
  const bool replaced = replaceFile(store->path, text, size);
  free(text);
  if (!replaced) {
    reportSystemError("write the", store->path);
    return -1;
  }
  store->tree.changed = false;
  return 0;
}

void configStoreClose(ConfigStore* store) {
  configTreeFree(&store->tree);
  // Closing the descriptor releases the lock; setting it to -1 afterwards makes a second close
  // harmless.
  if (store->lockFd >= 0) close(store->lockFd);
  store->lockFd = -1;
}

bool configStoreDamage(char* buffer, size_t size) {
  pthread_mutex_lock(&reportLock);
  const bool damaged = damage[0] != '\0';
  // Copied under the lock, as another thread's read may rewrite the text. When there is no damage
  // the buffer gets an empty string.
  JIF_snprintf(buffer, size, "%s", damage);
  pthread_mutex_unlock(&reportLock);
  return damaged;
}

}  // namespace jsys

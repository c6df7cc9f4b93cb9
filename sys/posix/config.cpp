// The configuration store's functions: dotted keys mapped onto the store's tree of keys.
#include "jsys/config.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "jsys/print.h"
#include "posix/config_file.h"

using namespace jsys;

namespace {

const char kRoot[] = "Software\\VeskSoft";
constexpr size_t kMaxListedChildren = 255;
constexpr size_t kMaxListedChildName = 256;
constexpr size_t kMaxListedValueName = 255;

// A dotted key as a key path and a value name: "A.B.C" is the value C of "Software\VeskSoft\A\B". The
// listings append the name to the path.
struct MappedKey {
  char path[kConfigMaxKeyPath + 1 + kConfigMaxValueName + 1];
  size_t pathLength;
  const char* name;  // points into the caller's key
  size_t nameLength;
};

bool appendPart(MappedKey* mapped, const char* part, size_t length) {
  if (mapped->pathLength + 1 + length > kConfigMaxKeyPath) return false;
  mapped->path[mapped->pathLength++] = '\\';
  memcpy(mapped->path + mapped->pathLength, part, length);
  mapped->pathLength += length;
  return true;
}

// Splits the key at "." (empty parts skipped); false when the key maps to nothing.
bool mapKey(const char* key, MappedKey* mapped) {
  if (!key) return false;
  memcpy(mapped->path, kRoot, kConfigRootLength);
  mapped->pathLength = kConfigRootLength;
  const char* pending = nullptr;
  size_t pendingLength = 0;
  for (const char* at = key; *at;) {
    if (*at == '.') {
      ++at;
      continue;
    }
    const char* part = at;
    while (*at && *at != '.') ++at;
    if (pending && !appendPart(mapped, pending, pendingLength)) return false;
    pending = part;
    pendingLength = static_cast<size_t>(at - part);
  }
  if (!pending || pendingLength > kConfigMaxValueName) return false;
  mapped->name = pending;
  mapped->nameLength = pendingLength;
  return true;
}

// A key that names a value: the value's name cannot hold a backslash, which the listings would read as a
// key's end.
bool mapValueKey(const char* key, MappedKey* mapped) {
  return mapKey(key, mapped) && !memchr(mapped->name, '\\', mapped->nameLength);
}

// A key that names a key to list: the whole key as a key path.
bool mapListedKey(const char* key, MappedKey* mapped) {
  if (!mapKey(key, mapped)) return false;
  mapped->path[mapped->pathLength++] = '\\';
  memcpy(mapped->path + mapped->pathLength, mapped->name, mapped->nameLength);
  mapped->pathLength += mapped->nameLength;
  mapped->path[mapped->pathLength] = '\0';
  return true;
}

// The key at the path, made when missing if `create` is set; null when it is missing, cannot be made, or the
// path holds an empty name (a backslash at either end of a part, or two in a row).
ConfigKey* findKey(ConfigTree* tree, const MappedKey& mapped, bool create) {
  ConfigKey* key = &tree->root;
  size_t at = kConfigRootLength;
  while (key && at < mapped.pathLength) {
    const size_t start = ++at;
    while (at < mapped.pathLength && mapped.path[at] != '\\') ++at;
    if (at == start) return nullptr;
    const char* name = mapped.path + start;
    key = create ? configAddChild(tree, key, name, at - start) : configFindChild(key, name, at - start);
  }
  return key;
}

// The value's text, or -2 when it does not fit with its terminator; the buffer is left as it is then.
int copyValueText(const ConfigValue* value, char* buffer, int32_t size) {
  char digits[16];
  const char* text = value->text;
  if (value->kind == ConfigKind::number) {
    JIF_snprintf(digits, sizeof digits, "%d", static_cast<int>(value->number));
    text = digits;
  }
  const size_t length = strlen(text);
  if (length >= static_cast<size_t>(size)) return -2;
  memcpy(buffer, text, length + 1);
  return 0;
}

// Stores a string (when `text` is set) or a number.
int putValue(const char* key, const char* text, int32_t number) {
  MappedKey mapped;
  if (!mapValueKey(key, &mapped)) return -1;
  ConfigStore store;
  if (configStoreOpen(&store, ConfigAccess::write) != 0) return -1;
  ConfigKey* holder = findKey(&store.tree, mapped, true);
  bool set = false;
  if (holder && text) {
    set = configSetString(&store.tree, holder, mapped.name, mapped.nameLength, text);
  } else if (holder) {
    set = configSetNumber(&store.tree, holder, mapped.name, mapped.nameLength, number);
  }
  const int result = set ? configStoreCommit(&store) : -1;
  configStoreClose(&store);
  return result;
}

char* copyName(const char* name, size_t length) {
  char* copy = static_cast<char*>(malloc(length + 1));
  if (!copy) return nullptr;
  memcpy(copy, name, length);
  copy[length] = '\0';
  return copy;
}

size_t countValues(const ConfigKey* key) {
  size_t count = 0;
  for (const ConfigValue* value = key->firstValue; value; value = value->next) ++count;
  for (const ConfigKey* child = key->firstChild; child; child = child->nextSibling) count += countValues(child);
  return count;
}

// Fills `entries` with the dotted keys of the values of a key and of its tree. `path` holds the key's path
// ("Software\VeskSoft\..."), of `length` characters, in a buffer large enough for any key path of the store
// with a value name after it.
bool listValues(const ConfigKey* key, char* path, size_t length, char** entries, size_t* count) {
  for (const ConfigValue* value = key->firstValue; value; value = value->next) {
    if (value->nameLength > kMaxListedValueName) continue;
    const size_t skipped = kConfigRootLength + 1;
    const size_t entryLength = length - skipped + 1 + value->nameLength;
    char* entry = static_cast<char*>(malloc(entryLength + 1));
    if (!entry) return false;
    memcpy(entry, path + skipped, length - skipped);
    entry[length - skipped] = '\\';
    memcpy(entry + length - skipped + 1, value->name, value->nameLength);
    entry[entryLength] = '\0';
    for (char* at = entry; *at; ++at) {
      if (*at == '\\') *at = '.';
    }
    entries[(*count)++] = entry;
  }
  for (const ConfigKey* child = key->firstChild; child; child = child->nextSibling) {
    path[length] = '\\';
    memcpy(path + length + 1, child->name, child->nameLength);
    if (!listValues(child, path, length + 1 + child->nameLength, entries, count)) return false;
  }
  return true;
}

}  // namespace

extern "C" int JIF_GetConfigString(const char* key, char* buffer, int32_t size) {
  if (size < 0 || (size > 0 && !buffer)) return -1;
  if (size > 0) buffer[0] = '\0';
  MappedKey mapped;
  if (!mapValueKey(key, &mapped)) return -1;
  ConfigStore store;
  if (configStoreOpen(&store, ConfigAccess::read) != 0) return -1;
  int result = -1;
  if (const ConfigKey* holder = findKey(&store.tree, mapped, false)) {
    const ConfigValue* value = configFindValue(holder, mapped.name, mapped.nameLength);
    if (value) result = copyValueText(value, buffer, size);
  }
  configStoreClose(&store);
  return result;
}

extern "C" int JIF_GetConfigNumber(const char* key, int32_t* number) {
  MappedKey mapped;
  if (!number || !mapValueKey(key, &mapped)) return -1;
  ConfigStore store;
  if (configStoreOpen(&store, ConfigAccess::read) != 0) return -1;
  int result = -1;
  if (const ConfigKey* holder = findKey(&store.tree, mapped, false)) {
    const ConfigValue* value = configFindValue(holder, mapped.name, mapped.nameLength);
    if (value && value->kind == ConfigKind::number) {
      *number = value->number;
      result = 0;
    }
  }
  configStoreClose(&store);
  return result;
}

extern "C" int JIF_PutConfigString(const char* key, const char* text) {
  return text ? putValue(key, text, 0) : -1;
}

extern "C" int JIF_PutConfigNumber(const char* key, int32_t number) { return putValue(key, nullptr, number); }

extern "C" int JIF_DeleteConfigValue(const char* key) {
  MappedKey mapped;
  if (!mapValueKey(key, &mapped)) return -1;
  ConfigStore store;
  if (configStoreOpen(&store, ConfigAccess::write) != 0) return -1;
  ConfigKey* holder = findKey(&store.tree, mapped, true);
  const bool deleted = holder && configDeleteValue(&store.tree, holder, mapped.name, mapped.nameLength);
  // The keys made on the way are kept even when there was no value to delete.
  const int committed = holder ? configStoreCommit(&store) : -1;
  configStoreClose(&store);
  return deleted && committed == 0 ? 0 : -1;
}

extern "C" int JIF_EnumerateConfigChildren(const char* key, char*** list) {
  if (!list) return -1;
  *list = nullptr;
  MappedKey mapped;
  if (!mapListedKey(key, &mapped)) return -1;
  ConfigStore store;
  if (configStoreOpen(&store, ConfigAccess::read) != 0) return -1;
  int result = -1;
  if (const ConfigKey* parent = findKey(&store.tree, mapped, false)) {
    char** names = static_cast<char**>(calloc(kMaxListedChildren + 1, sizeof(char*)));
    size_t count = 0;
    bool copied = names != nullptr;
    for (const ConfigKey* child = parent->firstChild; copied && child && count < kMaxListedChildren;
         child = child->nextSibling) {
      if (child->nameLength > kMaxListedChildName) continue;
      names[count] = copyName(child->name, child->nameLength);
      copied = names[count++] != nullptr;
    }
    if (copied) {
      *list = names;
      result = 0;
    } else {
      JIF_FreeEnumerateConfig(names);
    }
  }
  configStoreClose(&store);
  return result;
}

extern "C" int JIF_EnumerateConfigKeys(const char* key, char*** list) {
  if (!list) return -1;
  *list = nullptr;
  MappedKey mapped;
  if (!mapListedKey(key, &mapped)) return -1;
  ConfigStore store;
  if (configStoreOpen(&store, ConfigAccess::read) != 0) return -1;
  int result = -1;
  const ConfigKey* top = findKey(&store.tree, mapped, false);
  const size_t count = top ? countValues(top) : 0;
  if (count > 0) {
    char** entries = static_cast<char**>(calloc(count + 1, sizeof(char*)));
    size_t listed = 0;
    if (entries && listValues(top, mapped.path, mapped.pathLength, entries, &listed)) {
      *list = entries;
      result = 0;
    } else {
      JIF_FreeEnumerateConfig(entries);
    }
  }
  configStoreClose(&store);
  return result;
}

extern "C" int JIF_FreeEnumerateConfig(char** list) {
  if (!list) return 0;
  for (char** entry = list; *entry; ++entry) free(*entry);
  free(list);
  return 0;
}

extern "C" int JIF_ConfigStoreDamage(char* buffer, int32_t size) {
  char text[PATH_MAX + 256];
  const bool damaged = configStoreDamage(text, sizeof text);
  if (size > 0) JIF_snprintf(buffer, static_cast<size_t>(size), "%s", text);
  return damaged ? 1 : 0;
}

// The file behind the configuration store: the tree of keys and values in memory, the text form it is kept
// in, and the locked reading and atomic rewriting of that file.
//
// The file is "$JIF_CONFIG_FILE" when that is set, else "$XDG_CONFIG_HOME/VeskSoft/config", else
// "$HOME/.config/VeskSoft/config". Its text, format 1, is made of lines ended by "\n" (the last one may lack
// it); an empty file is an empty store:
//
//   VeskSoft configuration 1
//   key JUtils.Log
//   number JUtils.Log.Level 3
//   string JUtils.Log.File "C:\\logs\\run log.txt"
//
// The first line names the format. Each further line is one record:
//   key PATH              a key (the keys above it exist as well)
//   string PATH "TEXT"    a string value
//   number PATH NUMBER    a 32-bit number value, in decimal
// PATH is the names from the top of the tree down, joined by "."; for a value the last name is the value's
// and the others are its key's. A name is never empty and holds no ".", backslash or zero byte; each of its
// bytes outside "!".."~" is written "\xHH" (two hexadecimal digits, not 00). In TEXT a backslash is written
// "\\", a quote "\"", and a byte outside " ".."~" "\xHH". Fields are parted by one space. A second record of a
// key is allowed, a second record of a value is not, and neither are key paths or value names beyond the
// limits below. The store writes every key, each followed by its values in their order, and its children in
// their order, so a file read back gives the same listings.
//
// Writers hold an exclusive flock on "<file>.lock" while they read, change and replace the file; readers
// hold a shared one. The file is replaced by renaming a finished, synced file over it, so a reader that
// cannot take the lock still sees a whole store. A file that cannot be read or parsed is reported on the
// standard error stream (once while the trouble lasts), every operation fails, and it is never rewritten.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

namespace jsys {

// A key's path is "Software\VeskSoft" and a backslash before each of its names.
constexpr size_t kConfigRootLength = 17;
constexpr size_t kConfigMaxKeyPath = 1024;
constexpr size_t kConfigMaxValueName = 256;

enum class ConfigKind { string, number };

struct ConfigValue {
  ConfigValue* next;  // the key's values in the order they were created
  ConfigKind kind;
  int32_t number;
  char* text;  // string values only
  size_t nameLength;
  char* name;  // kept in the same block as the value
};

struct ConfigKey {
  ConfigKey* nextSibling;  // children in upper-case byte order, as the registry lists them
  ConfigKey* firstChild;
  ConfigValue* firstValue;
  ConfigValue* lastValue;
  size_t nameLength;
  char* name;  // kept in the same block as the key; empty for the top of the tree
};

struct ConfigTree {
  ConfigKey root;
  bool changed;  // set by every change, so that a store is rewritten only when it has to be
};

void configTreeInit(ConfigTree* tree);
void configTreeFree(ConfigTree* tree);

// Orders names as the store lists them: byte by byte after folding a-z to upper case.
int configNameCompare(const char* a, size_t aLength, const char* b, size_t bLength);

ConfigKey* configFindChild(const ConfigKey* key, const char* name, size_t length);
// Finds the child or makes it; null when out of memory.
ConfigKey* configAddChild(ConfigTree* tree, ConfigKey* key, const char* name, size_t length);
ConfigValue* configFindValue(const ConfigKey* key, const char* name, size_t length);
// Set a value, replacing one of the same name in place (its name and place kept); false when out of memory.
bool configSetString(ConfigTree* tree, ConfigKey* key, const char* name, size_t length, const char* text);
bool configSetNumber(ConfigTree* tree, ConfigKey* key, const char* name, size_t length, int32_t number);
// False when the key has no such value.
bool configDeleteValue(ConfigTree* tree, ConfigKey* key, const char* name, size_t length);

enum class ConfigParseResult { ok, corrupt, outOfMemory };
struct ConfigParseError {
  size_t line;
  const char* reason;
};

// Builds the tree from the text of a store file (`tree` freshly initialised; freed by the caller whatever
// the result). On `corrupt` the error tells the first bad line.
ConfigParseResult configParse(const char* data, size_t size, ConfigTree* tree, ConfigParseError* error);
// The text of a store file for the tree, malloc'd; null when out of memory.
char* configFormat(const ConfigTree* tree, size_t* size);

enum class ConfigAccess { read, write };

// One operation on the store file: open (lock and read), change the tree, commit, close.
struct ConfigStore {
  ConfigTree tree;
  int lockFd;
  char path[PATH_MAX];
};

// Locks and reads the store; a missing file is an empty store. For writing, the folders on the way are made
// (mode 0700). 0, or -1 after reporting why; the store needs no closing then.
int configStoreOpen(ConfigStore* store, ConfigAccess access);
// Replaces the file with the changed tree (mode 0600); 0 when nothing changed. 0 or -1 after reporting why.
int configStoreCommit(ConfigStore* store);
// Frees the tree and drops the lock.
void configStoreClose(ConfigStore* store);
// True, with its text, when the last read of the store refused it as damaged.
bool configStoreDamage(char* buffer, size_t size);

}  // namespace jsys

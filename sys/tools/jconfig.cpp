// jconfig: reads, writes, deletes and lists the keys of the configuration store from the command line.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "jsys/config.h"

namespace {

// Turns one command line into one operation on the configuration store. The command's name and the
// exact argument count together pick the branch, and anything else prints this text. Results go to
// standard output and complaints to standard error, while the exit status tells success (0) from a
// failed operation (1) and bad usage (2).
const char kUsage[] =
    "usage: jconfig get KEY             print the value of KEY\n"
    "       jconfig set KEY TEXT        store TEXT as the string value of KEY\n"
    "       jconfig set-number KEY N    store N as the 32-bit number value of KEY\n"
    "       jconfig delete KEY          delete the value of KEY\n"
    "       jconfig children KEY        print the names of the child keys of KEY\n"
    "       jconfig list KEY            print the keys of every value under KEY\n"
    "KEY is a dotted key such as JUtils.Log.Level. The store is $JIF_CONFIG_FILE when that is set,\n"
    "else $XDG_CONFIG_HOME/VeskSoft/config, else $HOME/.config/VeskSoft/config.\n";

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int fail(const char* message, const char* key) {
  fprintf(stderr, "jconfig: %s: %s\n", key, message);
  return kFailed;
}

// Starts with 256 bytes and doubles the buffer (512, 1024 and so on) as long as the store answers
// -2; any other failure ends the search. The size check comes before the doubling, so the 32-bit
// size cannot overflow.
int get(const char* key) {
  int32_t size = 256;
  for (;;) {
    char* buffer = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (!buffer) return fail("out of memory", key);
    const int result = JIF_GetConfigString(key, buffer, size);
    if (result == 0) puts(buffer);
    free(buffer);
    if (result == 0) return 0;
    if (result != -2 || size > INT32_MAX / 2) return fail("no such value", key);
    size *= 2;
  }
}

// Accepts decimal text only when all of it is used and it fits 32 bits: "12x" stops at the x and
// 2147483648 is one too large. On false, `number` is left unset.
bool parseNumber(const char* text, int32_t* number) {
  char* end;
  // strtoll sets errno on overflow but never clears it, so an older error would pass for one of
  // its own.
  errno = 0;
  const long long parsed = strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *number = static_cast<int32_t>(parsed);
  return true;
}

// Takes over the list, which ends with a null entry, and frees it after printing.
int printList(char** list) {
  for (char** entry = list; *entry; ++entry) puts(*entry);
  JIF_FreeEnumerateConfig(list);
  return 0;
}

int run(int argc, char** argv) {
  const char* command = argc >= 3 ? argv[1] : "";
  const char* key = argc >= 3 ? argv[2] : "";
  // Read only after an enumeration has returned 0.
  char** list;
  if (argc == 3 && strcmp(command, "get") == 0) return get(key);
  if (argc == 4 && strcmp(command, "set") == 0) {
    return JIF_PutConfigString(key, argv[3]) == 0 ? 0 : fail("cannot store the value", key);
  }
  if (argc == 4 && strcmp(command, "set-number") == 0) {
    int32_t number;
    if (!parseNumber(argv[3], &number)) return fail("not a 32-bit number", argv[3]);
    return JIF_PutConfigNumber(key, number) == 0 ? 0 : fail("cannot store the value", key);
  }
  if (argc == 3 && strcmp(command, "delete") == 0) {
    return JIF_DeleteConfigValue(key) == 0 ? 0 : fail("no such value", key);
  }
  if (argc == 3 && strcmp(command, "children") == 0) {
    return JIF_EnumerateConfigChildren(key, &list) == 0 ? printList(list) : fail("no such key", key);
  }
  if (argc == 3 && strcmp(command, "list") == 0) {
    return JIF_EnumerateConfigKeys(key, &list) == 0 ? printList(list) : fail("no such key or no value under it", key);
  }
  fputs(kUsage, stderr);
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }

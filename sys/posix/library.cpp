// Dynamic libraries over dlopen. A bare name is searched for in the folder of the program, the folder of the
// kit's libraries and along LD_LIBRARY_PATH and PATH, and the full path found is loaded; a name that is not
// found there is left to the system's own library folders. No folder is searched implicitly.
#include "jsys/library.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "jsys/print.h"
#include "jsys/report.h"
#include "posix/host_path.h"

namespace {

// Both texts are overwritten by later failures and not cleared by success. A failed symbol lookup
// or an overlong base name sets only importError, leaving the reason of an earlier load in place.
char importError[256];
char importReason[256];

constexpr size_t kMaximumFileName = 256;
constexpr const char kLibrarySuffix[] = ".so";

bool hasSeparator(const char* name) { return strchr(name, '/') || strchr(name, '\\'); }

// The folder of `file` (everything before its last "/") into `folder`.
bool folderOf(const char* file, char* folder, size_t size) {
  // A file directly under "/" gives an empty folder, which isLoadable turns down.
  const char* slash = strrchr(file, '/');
  if (!slash) return false;
  const size_t length = static_cast<size_t>(slash - file);
  if (length + 1 > size) return false;
  memcpy(folder, file, length);
  folder[length] = '\0';
  return true;
}

bool isLoadable(const char* folder, const char* name, char* found, size_t size) {
  // An empty list entry would otherwise turn into "/name" and search the file system's root.
  if (folder[0] == '\0') return false;
  const int length = JIF_snprintf(found, size, "%s/%s", folder, name);
  return length > 0 && static_cast<size_t>(length) < size && access(found, R_OK) == 0;
}

bool searchList(const char* list, const char* name, char* found, size_t size) {
  if (!list) return false;
  const char* entry = list;
  while (true) {
    const char* end = strchrnul(entry, ':');
    char folder[PATH_MAX];
    const size_t length = static_cast<size_t>(end - entry);
    // A folder too long for the buffer is skipped and the search goes on with the next entry.
    if (length < sizeof folder) {
      memcpy(folder, entry, length);
      folder[length] = '\0';
      if (isLoadable(folder, name, found, size)) return true;
    }
    if (*end == '\0') return false;
    entry = end + 1;
  }
}

bool searchKitFolders(const char* name, char* found, size_t size) {
  char folder[PATH_MAX];
  char program[PATH_MAX];
  // readlink does not terminate its result, hence the byte held back for it.
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length > 0) {
    program[length] = '\0';
    if (folderOf(program, folder, sizeof folder) && isLoadable(folder, name, found, size)) return true;
  }
  Dl_info self;
  // The address of a function in this code tells which file it was loaded from. A name without "/"
  // has no folder, and the search moves on to the two lists.
  if (dladdr(reinterpret_cast<void*>(&JIF_ImportExternalFile), &self) && self.dli_fname &&
      folderOf(self.dli_fname, folder, sizeof folder) && isLoadable(folder, name, found, size)) {
    return true;
  }
  return searchList(getenv("LD_LIBRARY_PATH"), name, found, size) ||
         searchList(getenv("PATH"), name, found, size);
}

void reportLoad(void* handle) {
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
    JIF_ReportDetail("Loaded library '%s'", map->l_name);
  }
}

}  // namespace

extern "C" int JIF_ImportExternal(const char* baseName, JIF_Library* library) {
  // The 4 covers ".so" and the terminator: 252 characters pass, 253 fail. This failure leaves
  // *library untouched, whereas a failed load sets it to null.
  if (strlen(baseName) + 4 > kMaximumFileName) {
    JIF_snprintf(importError, sizeof importError, "Filename too long");
    return -1;
  }
  char fileName[kMaximumFileName + 1];
  JIF_snprintf(fileName, sizeof fileName, "%s%s", baseName, kLibrarySuffix);
  return JIF_ImportExternalFile(fileName, library);
}

extern "C" int JIF_ImportExternalFile(const char* fileName, JIF_Library* library) {
  char host[PATH_MAX];
  char found[PATH_MAX];
  const char* target = host;
  const char* reason = nullptr;
  if (!jsys::hostPath(fileName, jsys::RootPrefixes::None, host, sizeof host)) {
    errno = ENAMETOOLONG;
  } else {
    // Only a bare name is searched for. When nothing is found, target stays the bare name and
    // dlopen tries the system's folders. A name with a separator goes to dlopen directly.
    if (!hasSeparator(fileName) && searchKitFolders(host, found, sizeof found)) target = found;
    // The search's failed access calls leave errno set; clearing it keeps their codes out of the
    // message below.
    errno = 0;
    // RTLD_NOW resolves all functions at once, so a missing one fails the load here and not at its
    // first call.
    if (void* handle = dlopen(target, RTLD_NOW)) {
      reportLoad(handle);
      *library = handle;
      return 0;
    }
    // The text belongs to the dl functions and later calls may replace it, so it is copied into
    // importReason below.
    reason = dlerror();
    if (errno == 0) errno = ENOENT;
  }
  JIF_snprintf(importReason, sizeof importReason, "%s", reason ? reason : strerror(errno));
  JIF_snprintf(importError, sizeof importError, "Could not load library '%s': %d", fileName, errno);
  *library = nullptr;
  return -1;
}

extern "C" int JIF_GetExternalFunction(JIF_Library library, const char* name, void** function) {
  *function = dlsym(library, name);
  // Tries the name again with a leading underscore. The underscore, at most 126 characters and the
  // terminator fill the 128 bytes. A symbol whose address is null counts as not found.
  if (!*function) {
    char underscored[128];
    JIF_snprintf(underscored, sizeof underscored, "_%.126s", name);
    *function = dlsym(library, underscored);
  }
  if (*function) return 0;
  JIF_snprintf(importError, sizeof importError, "Could not find symbol '%s'", name);
  return -1;
}

extern "C" int JIF_UnloadExternal(JIF_Library library) {
  // Null is accepted, so the handle left by a failed load can be passed. dlclose drops one
  // reference; the library stays while other loads hold it.
  if (library) dlclose(library);
  return 0;
}

extern "C" const char* JIF_ImportError(void) { return importError; }

extern "C" const char* JIF_ImportReason(void) { return importReason; }

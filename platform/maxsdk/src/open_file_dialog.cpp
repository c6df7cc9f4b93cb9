/*
 * Answers the Windows open-file call by asking the host's prompter. The caller's buffer supplies
 * the initial name and receives the chosen path; FALSE covers bad arguments, a cancelled dialog
 * and a path too long for the buffer.
 */
#include "maxsdk/open_file_dialog.h"

#include <string.h>
#include <sys/stat.h>

#include "hostcommon/files.h"
#include "maxsdk/prompter.h"

namespace {

// The list alternates descriptions and patterns, each null-terminated, and an empty description
// ends it: "Images\0*.png\0\0" is one filter.
std::vector<MaxHost::Filter> filtersOf(LPCSTR list) {
  std::vector<MaxHost::Filter> filters;
  while (list && *list) {
    MaxHost::Filter filter;
    filter.description = list;
    list += strlen(list) + 1;
    filter.pattern = list;
    list += strlen(list) + 1;
    filters.push_back(filter);
  }
  return filters;
}

bool exists(const std::string& path) {
  struct stat status;
  return stat(HostCommon::systemPath(path.c_str()).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
  if (!dialog || !dialog->lpstrFile || dialog->nMaxFile == 0) return FALSE;
  if (dialog->lStructSize != OPENFILENAME_SIZE_VERSION_400 && dialog->lStructSize != sizeof(OPENFILENAMEA)) {
    return FALSE;
  }
  MaxHost::OpenFileRequest request;
  request.title = dialog->lpstrTitle ? dialog->lpstrTitle : "Open";
  request.filters = filtersOf(dialog->lpstrFilter);
  // The caller counts filters from 1, the request from 0; an index of 0 also selects the first.
  request.selectedFilter = dialog->nFilterIndex > 0 ? static_cast<int>(dialog->nFilterIndex) - 1 : 0;
  request.initialName = dialog->lpstrFile;
  request.fileMustExist = (dialog->Flags & OFN_FILEMUSTEXIST) != 0;
  // As the system's dialog does, a missing file that must exist asks again.
  for (;;) {
    const std::optional<std::string> chosen = MaxHost::prompter().openFile(request);
    if (!chosen) return FALSE;
    if (request.fileMustExist && !exists(*chosen)) continue;
    if (chosen->size() + 1 > dialog->nMaxFile) return FALSE;
    memcpy(dialog->lpstrFile, chosen->c_str(), chosen->size() + 1);
    return TRUE;
  }
}

/*
 * Passes a path that stat finds to the prompter; ShellExecuteA's callers take results above 32 as
 * success, hence 42 against 2.
 */
#include "maxsdk/shell.h"

#include <sys/stat.h>

#include "hostcommon/files.h"
#include "maxsdk/prompter.h"

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, int) {
  struct stat status;
  const std::string path = HostCommon::systemPath(file);
  if (!file || stat(path.c_str(), &status) != 0) return reinterpret_cast<HINSTANCE>(2);
  MaxHost::prompter().shellOpen(path);
  return reinterpret_cast<HINSTANCE>(42);
}

#include "maxsdk/shell.h"

#include <sys/stat.h>

#include "maxsdk/prompter.h"

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, int) {
  struct stat status;
  if (!file || stat(file, &status) != 0) return reinterpret_cast<HINSTANCE>(2);
  MaxHost::prompter().shellOpen(file);
  return reinterpret_cast<HINSTANCE>(42);
}

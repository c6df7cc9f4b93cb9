/*
 * Answers Win32's file copy and attribute calls from the host's own file helpers, with read-only
 * and folder as the attributes it knows.
 */
#include "maxsdk/file_attributes.h"

#include "hostcommon/files.h"

BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
  return HostCommon::copyFile(existingName, newName, failIfExists) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  const HostCommon::FileKind kind = HostCommon::fileKind(name);
  if (kind == HostCommon::FileKind::Missing) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = 0;
  if (HostCommon::isReadOnly(name)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (kind == HostCommon::FileKind::Folder) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // FILE_ATTRIBUTE_NORMAL stands only alone; a read-only folder gives 0x11.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  // Attribute bits other than read-only are ignored.
  return HostCommon::setReadOnly(name, (attributes & FILE_ATTRIBUTE_READONLY) != 0) ? TRUE : FALSE;
}

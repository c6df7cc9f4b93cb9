// The configuration store: one tree of dotted keys ("JUtils.Log.Level") holding string and 32-bit number
// values for the current user, shared by every program of the kit. Keys and value names are compared without
// regard to case and keep the case they were created with.
#pragma once

#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// A key is split at "."; empty parts are skipped. The last part names the value, the parts before it the
// nested keys that hold it. A key of no part at all, a key path of more than 1024 characters
// ("Software\VeskSoft" and a backslash before each part but the last) or a value name of more than 256
// characters names nothing, and every function below fails with -1 for it. A backslash inside a part also
// parts key names ("A\B.C" is "A.B.C"); no key name may be empty, and a value name cannot hold a backslash.

// Reads a value as text: a number value is given in decimal. When `size` is not 0 the buffer holds an empty
// text before anything is read, so every failure leaves an empty text. Returns 0, -1 when there is no such
// value, or -2 when the text and its terminator do not fit in `size` bytes.
JSYS_API int JIF_GetConfigString(const char* key, char* buffer, int32_t size);

// Reads a number value; a string value is not converted. Returns 0, or -1 when there is no number value.
JSYS_API int JIF_GetConfigNumber(const char* key, int32_t* value);

// Store a value, creating the keys on its path as needed; a value of the same name is replaced, whatever its
// kind. Return 0 or -1.
JSYS_API int JIF_PutConfigString(const char* key, const char* text);
JSYS_API int JIF_PutConfigNumber(const char* key, int32_t value);

// Deletes a value. The keys on its path are created when missing, even though the value then does not exist.
// Returns 0, or -1 when there was no such value or it could not be deleted.
JSYS_API int JIF_DeleteConfigValue(const char* key);

// The listings take the whole key, its last part included, as the key to list. They return 0 and set `*list`
// to a malloc'd array of malloc'd texts ended by a null pointer, to be freed with JIF_FreeEnumerateConfig;
// on failure they return -1 and set `*list` to null.

// Lists the names of the key's direct child keys, sorted without regard to case, at most 255 of them (names
// of more than 256 characters are left out). Fails when the key does not exist.
JSYS_API int JIF_EnumerateConfigChildren(const char* key, char*** list);

// Lists the full dotted keys of every value under the key and all its descendants: first the key's own
// values in the order they were created, then each child key's in the children's order. Each entry starts
// with the listed key as it was given (empty parts dropped) and goes on with the names as stored. Value names
// of more than 255 characters are left out. Fails when the key does not exist or its whole tree holds no
// value.
JSYS_API int JIF_EnumerateConfigKeys(const char* key, char*** list);

// Frees a list made by the two functions above; a null list is ignored.
JSYS_API int JIF_FreeEnumerateConfig(char** list);

// 1 when the last read of the store refused it as damaged, with the text that says so and where (cut to
// `size` bytes); else 0 and an empty text.
JSYS_API int JIF_ConfigStoreDamage(char* buffer, int32_t size);

JSYS_END_DECLS

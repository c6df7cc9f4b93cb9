// The file properties of a scene as the host's property calls give them: a property is named by a UTF-16
// text and holds a typed value.
#pragma once

#include <stdint.h>

#include "maxsdk/win32.h"

// Property sets of the host's file-property calls.
#define PROPSET_SUMMARYINFO 0x01
#define PROPSET_DOCSUMMARYINFO 0x02
#define PROPSET_USERDEFINED 0x04

typedef uint16_t VARTYPE;
#define VT_EMPTY 0
#define VT_I4 3
#define VT_R8 5
#define VT_BOOL 11
#define VT_LPSTR 30

typedef int16_t VARIANT_BOOL;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

struct PROPVARIANT {
  VARTYPE vt;
  union {
    int32_t lVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    char* pszVal;
  };
};

#define PRSPEC_LPWSTR 0
#define PRSPEC_PROPID 1

struct PROPSPEC {
  uint32_t ulKind;
  union {
    uint32_t propid;
    LPWSTR lpwstr;
  };
};

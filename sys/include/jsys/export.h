// Export rules of jsys: every system-interface function is a plain C function with an unmangled name,
// visible outside the library; everything else in jsys stays hidden.
#pragma once

#define JSYS_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define JSYS_BEGIN_DECLS extern "C" {
#define JSYS_END_DECLS }
#else
#define JSYS_BEGIN_DECLS
#define JSYS_END_DECLS
#endif

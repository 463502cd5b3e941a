/* The binary contract between the program and a ".mox" problem plug-in, shared by the loader
   and the plug-ins built here. Plain C so that a plug-in can be written in either language. */
#ifndef UCHIKO_SOURCES_PLUGINS_MOX_H
#define UCHIKO_SOURCES_PLUGINS_MOX_H

#include <stdint.h>

/* The callee pops its arguments where the platform has such a convention (32-bit Windows);
   elsewhere the platform's C convention is the only one. */
#if defined(_WIN32)
#define MOX_CALL __stdcall
#define MOX_EXPORT __declspec(dllexport)
#elif defined(__GNUC__) || defined(__clang__)
#define MOX_CALL
#define MOX_EXPORT __attribute__((visibility("default")))
#else
#define MOX_CALL
#define MOX_EXPORT
#endif

#ifdef __cplusplus
#define MOX_EXTERN_C extern "C"
#else
#define MOX_EXTERN_C
#endif

/* The exported entry's name. On 32-bit Windows a __stdcall export is decorated ("_MoxMain@8")
   unless the plug-in lists it in a .def file, which it must. */
#define MOX_ENTRY_NAME "MoxMain"

/* Guard zone after the budget that must still be zero when the plug-in returns. */
#define MOX_GUARD_BYTES 1024

/* buffer: zero-filled, at least size + MOX_GUARD_BYTES + 1 bytes. The plug-in writes at most
   size bytes of Shift_JIS text and a terminating zero (which may stand at buffer[size]). */
typedef void(MOX_CALL* MoxMainFn)(char* buffer, int32_t size);

#endif

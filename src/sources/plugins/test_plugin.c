/* Plug-ins for the loader's tests, one behaviour per build (MOX_TEST_MODE_*). Each keeps a log
   of its calls that the tests read through the Test* exports. */
#include <stdint.h>

#include "mox.h"

#define LOG_MAX 64

static int32_t g_calls;
static int32_t g_sizes[LOG_MAX];
static int32_t g_dirty;

/* The loader promises a zero-filled buffer of at least size + guard + 1 bytes on every call. */
static inline void Log(const char* buffer, int32_t size) {
  if (g_calls < LOG_MAX) g_sizes[g_calls] = size;
  ++g_calls;
  for (int32_t i = 0; i < size + MOX_GUARD_BYTES + 1; ++i) {
    if (buffer[i] != 0) {
      ++g_dirty;
      break;
    }
  }
}

MOX_EXTERN_C MOX_EXPORT void TestReset(void) {
  g_calls = 0;
  g_dirty = 0;
}
MOX_EXTERN_C MOX_EXPORT int32_t TestCalls(void) { return g_calls; }
MOX_EXTERN_C MOX_EXPORT int32_t TestSize(int32_t i) {
  return i >= 0 && i < LOG_MAX ? g_sizes[i] : -1;
}
MOX_EXTERN_C MOX_EXPORT int32_t TestDirtyCalls(void) { return g_dirty; }

static inline void WriteAscii(char* buffer, int32_t count) {
  for (int32_t i = 0; i < count; ++i) buffer[i] = (char)('a' + i % 26);
}

/* あいうえお... in Shift_JIS: 0x82A0 + 2k (あ い う え お are 0x82A0 0x82A2 ...). */
static inline int32_t WriteKana(char* buffer, int32_t size) {
  int32_t n = size / 2;
  for (int32_t i = 0; i < n; ++i) {
    buffer[2 * i] = (char)0x82;
    buffer[2 * i + 1] = (char)(0xA0 + 2 * (i % 5));
  }
  return 2 * n;
}

#if !defined(MOX_TEST_MODE_NO_ENTRY)
MOX_EXTERN_C MOX_EXPORT void MOX_CALL MoxMain(char* buffer, int32_t size) {
  Log(buffer, size);
#if defined(MOX_TEST_MODE_FILL)
  WriteAscii(buffer, size); /* its zero lands on buffer[size] */
#elif defined(MOX_TEST_MODE_OVERFLOW)
  WriteAscii(buffer, size + 1); /* one byte into the guard zone */
#elif defined(MOX_TEST_MODE_KANA)
  if (WriteKana(buffer, size) == 0 && size > 0) buffer[0] = '.';
#elif defined(MOX_TEST_MODE_KANA_OVERFLOW)
  if (WriteKana(buffer, size) == 0 && size > 0) buffer[0] = '.';
  buffer[size] = 'x'; /* into the guard zone on every call */
#elif defined(MOX_TEST_MODE_KANA_ONLY)
  WriteKana(buffer, size); /* nothing at all once the budget is one byte */
#elif defined(MOX_TEST_MODE_SILENT)
  (void)buffer;
#else
#error "MOX_TEST_MODE_* not set"
#endif
}
#endif

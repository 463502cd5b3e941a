/* "n_数字.mox": groups of two to five random digits, each followed by a blank, for practising
   the number row. */
#include <stdint.h>
#include <time.h>

#include "mox.h"

static uint32_t g_state;

/* xorshift32: a plug-in has no access to the program's generator, and needs none. */
static uint32_t NextRandom(void) {
  uint32_t x = g_state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  g_state = x;
  return x;
}

static void SeedOnce(void) {
  if (g_state != 0) return;
  uint32_t s = (uint32_t)time(NULL) * 2654435761u;
  s ^= (uint32_t)clock();
  s ^= (uint32_t)(uintptr_t)&g_state;
  g_state = s != 0 ? s : 0x9E3779B9u;
}

static char RandomDigit(void) { return (char)('0' + NextRandom() % 10); }

MOX_EXTERN_C MOX_EXPORT void MOX_CALL MoxMain(char* buffer, int32_t size) {
  SeedOnce();
  int32_t pos = 0;
  while (size - pos >= 2) {
    int32_t group = 2 + (int32_t)(NextRandom() % 4);
    /* The last group shrinks so that the text fills the budget exactly. */
    if (group > size - pos - 1) group = size - pos - 1;
    for (int32_t i = 0; i < group; ++i) buffer[pos++] = RandomDigit();
    buffer[pos++] = ' ';
  }
  /* One byte left: a digit, so that every call with a budget yields something. */
  if (size - pos == 1) buffer[pos++] = RandomDigit();
  buffer[pos] = '\0';
}

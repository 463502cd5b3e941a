// The shorthands; the machine's clocks are in monotonic_counter_posix.cpp and
// monotonic_counter_win.cpp.
#include "platform/monotonic_counter.h"

namespace uchiko {

uint64_t CounterTicks() { return SystemClocks().Ticks(); }
uint32_t MillisecondTicks() { return SystemClocks().Milliseconds(); }
void SleepMilliseconds(uint32_t ms) { SystemClocks().Sleep(ms); }

}  // namespace uchiko

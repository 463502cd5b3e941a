// One finished run as the record store keeps it, the local clock that stamps it, and the
// texts that show it.
#pragma once

#include <cstdint>
#include <functional>

#include "support/text.h"

namespace uchiko {

// A local date and time as the store keeps it.
struct TLocalTime {
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CRecord {
public:
  // The time of an empty slot: sorts after every real result.
  static constexpr double kEmptyTime = 4294967295.0;

  CRecord() = default;

  void Clear() { *this = CRecord(); }
  bool IsEmpty() const { return misses == -1; }

  // Characters per minute; 0 when the time is not positive.
  double Speed() const;
  double Seconds() const { return timeMs * 0.001; }

  uint32_t count = 0;
  double timeMs = kEmptyTime;
  int32_t misses = -1;
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  str comment;

  friend bool operator==(const CRecord&, const CRecord&) = default;
};

// The local clock. Tests and tools replace it so that "today" is fixed; a null function
// restores the system clock. Returns the previous function (null for the system clock).
using LocalClockFn = std::function<TLocalTime()>;
LocalClockFn SetLocalClock(LocalClockFn clock);
TLocalTime LocalNow();

// Sets the date and time fields from the local clock.
void SetNow(CRecord& record);

// Days since 1970-01-01 of a proleptic Gregorian date, and back. Calendar arithmetic, so a
// day is a day whatever the clock did that night.
int64_t DayNumber(int year, unsigned month, unsigned day);
TLocalTime DateOfDay(int64_t dayNumber);
int64_t DayNumber(const CRecord& record);

// "%.2f秒 (%.2f字/分) %dミス %04d/%02d/%02d %02d:%02d:%02d %s"
str FormatDisplayLine(const CRecord& record);
// "%04d/%02d/%02d" and "%02d:%02d:%02d".
str FormatDate(const CRecord& record);
str FormatClock(const CRecord& record);

}  // namespace uchiko

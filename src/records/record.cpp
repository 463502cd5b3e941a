/*
 * Supplies the local time through a replaceable clock function, stamps records with it, and turns
 * records into speeds, day numbers and display text. SetLocalClock and LocalNow share one stored
 * function under a mutex, and an empty function falls back to the system time. DayNumber and
 * DateOfDay convert between calendar dates and days since 1970-01-01 in both directions.
 */
#include "records/record.h"

#include <ctime>
#include <mutex>

#include "platform/system_info.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

// Function-local statics are built on first use, so the clock works even when it is reached during
// static initialization elsewhere.
std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}

LocalClockFn& ClockStore() {
  static LocalClockFn clock;
  return clock;
}

TLocalTime SystemNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  LocalCalendarTime(t, tm);
  TLocalTime now;
  now.year = static_cast<uint16_t>(tm.tm_year + 1900);
  now.month = static_cast<uint8_t>(tm.tm_mon + 1);
  now.day = static_cast<uint8_t>(tm.tm_mday);
  now.hour = static_cast<uint8_t>(tm.tm_hour);
  now.minute = static_cast<uint8_t>(tm.tm_min);
  // A leap second shows as :60 on some systems; the store has no use for it.
  now.second = static_cast<uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  return now;
}

}  // namespace

// For 400 characters in 60000 ms: 400 × 60 / 60 = 400 characters per minute.
double CRecord::Speed() const {
  double seconds = Seconds();
  // 64-bit: count comes from stored values and may be anything; for real runs this is the
  // same as the 32-bit product.
  return seconds > 0 ? static_cast<double>(uint64_t{count} * 60) / seconds : 0.0;
}

LocalClockFn SetLocalClock(LocalClockFn clock) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  LocalClockFn previous = std::move(ClockStore());
  ClockStore() = std::move(clock);
  return previous;
}

// The function is copied under the lock and called outside it. A clock that itself calls
// SetLocalClock therefore does not deadlock, and a swap from another thread cannot destroy the
// function while it runs.
TLocalTime LocalNow() {
  LocalClockFn clock;
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    clock = ClockStore();
  }
  return clock ? clock() : SystemNow();
}

void SetNow(CRecord& record) {
  TLocalTime now = LocalNow();
  record.year = now.year;
  record.month = now.month;
  record.day = now.day;
  record.hour = now.hour;
  record.minute = now.minute;
  record.second = now.second;
}

// Howard Hinnant's days_from_civil / civil_from_days.
int64_t DayNumber(int year, unsigned month, unsigned day) {
  // January and February count as the last months of the previous year, so a leap day ends the
  // counted year. Tracing 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 ×
  // 146097 + 135080 − 719468 = 0.
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t m = month;
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<int64_t>(day) - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TLocalTime DateOfDay(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  TLocalTime t;
  // Months 1 and 2 belong to the following calendar year here, which undoes the shift in
  // DayNumber.
  t.year = static_cast<uint16_t>(y + (m <= 2 ? 1 : 0));
  t.month = static_cast<uint8_t>(m);
  t.day = static_cast<uint8_t>(d);
  return t;
}

int64_t DayNumber(const CRecord& record) {
  return DayNumber(record.year, record.month, record.day);
}

str FormatDisplayLine(const CRecord& r) {
  static const str kFormat =
      Utf8ToSjis("%.2f秒 (%.2f字/分) %dミス %04d/%02d/%02d %02d:%02d:%02d %s");
  return Format(kFormat.c_str(), r.Seconds(), r.Speed(), r.misses, r.year, r.month, r.day,
                r.hour, r.minute, r.second, r.comment.c_str());
}

str FormatDate(const CRecord& r) { return Format("%04d/%02d/%02d", r.year, r.month, r.day); }

str FormatClock(const CRecord& r) {
  return Format("%02d:%02d:%02d", r.hour, r.minute, r.second);
}

}  // namespace uchiko
